#pragma once
#include <string>
#include "core/Status.h"

// The path text of the system. "/" and "\" both count as separators in the text operations; the
// file system itself (CreateFolders, the special folders) knows only "/".
class ZRN_FilePath {
public:
    enum ZRN_eSpecialFolder : int {
        ZRN_FOLDER_PROGRAM = 0,          // the folder of the program file
        ZRN_FOLDER_APPLICATION_DATA = 1, // the user's application data, ".../ZOV/"
        ZRN_FOLDER_PROGRAM_DATA = 2,     // the folder of the program file
    };

    ZRN_FilePath() = default;
    ZRN_FilePath(const ZRN_FilePath&) = default;
    ZRN_FilePath& operator=(const ZRN_FilePath&) = default;

    // A null text gives the empty path.
    void Assign(const wchar_t* text);
    const std::wstring& GetPath() const { return m_path; }
    const wchar_t* c_str() const { return m_path.c_str(); }

    // The text after (GetFileName) or before (GetFolder) the last "/", or the last "\" when there
    // is no "/"; empty without a separator.
    ZRN_Status GetFileName(std::wstring& name) const;
    ZRN_Status GetFolder(std::wstring& folder) const;
    // The text after the last "." anywhere in the path; empty without one.
    ZRN_Status GetExtension(std::wstring& extension) const;
    ZRN_Status RemoveExtension();
    // Cuts after the later of the last "/" and the last "\" (the separator stays).
    ZRN_Status RemoveFileName();
    // Appends "\" when the path holds a "\" and no "/", else "/" (an empty path becomes "/"),
    // unless it already ends with a separator.
    ZRN_Status AddTrailingSeparator();
    // AddTrailingSeparator, then the name without one leading separator.
    ZRN_Status Append(const wchar_t* name);
    ZRN_Status Append(const std::wstring& name) { return Append(name.c_str()); }
    // Append, then AddTrailingSeparator.
    ZRN_Status AppendFolder(const wchar_t* name);
    ZRN_Status AppendFolder(const std::wstring& name) { return AppendFolder(name.c_str()); }
    // Append and AppendFolder with the characters that cannot stand in a file name replaced by
    // "_" ("/" and "\" included, so the name stays one component).
    ZRN_Status AppendSafe(const std::wstring& name);
    ZRN_Status AppendFolderSafe(const std::wstring& name);
    // Creates the missing folders of the path: every text before a "/"; the text after the last
    // one is not created. ZRN_STATUS_OPERATION_FAILED on failure.
    ZRN_Status CreateFolders() const;
    // Replaces the path by a special folder with a trailing separator; another kind leaves it.
    ZRN_Status SetSpecialFolder(int kind);
    ZRN_Status SetSpecialFolderPath(int kind, const wchar_t* name);
    // Resolves "." and ".." segments; ".." never climbs above the root.
    ZRN_Status Normalize();

private:
    std::wstring m_path;
};
