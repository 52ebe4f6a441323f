#pragma once
#include <deque>
#include <string>
#include "LayoutRecord.h"
#include "core/Status.h"

// The layouts the user can choose: the files of the user's layout folder and those of the
// program's layout folder, "Default.xml" excepted. The folders are set for tests; by default
// the user's is "Layout" in the application-data folder and the program's "Layout" beside the
// program file.
class ZRN_LayoutList {
public:
    static const wchar_t* GetExtension() { return L".xml"; }
    // Scans both folders again (the user's is created when missing).
    ZRN_Status Rescan();
    const std::deque<ZRN_LayoutRecord>& GetRecords() const { return m_records; }
    size_t GetCount() const { return m_records.size(); }
    // The record whose user file has the file name (case ignored); null when none.
    const ZRN_LayoutRecord* FindByFileName(const std::wstring& fileName) const;

    // The user's folder plus the file name with / \ " * : < > ? | replaced by '_'.
    static ZRN_Status GetUserLayoutPath(const std::wstring& fileName, std::wstring& path);
    static ZRN_Status GetDefaultPath(std::wstring& path) { return GetUserLayoutPath(L"Default.xml", path); }
    static ZRN_Status GetUserFolder(std::wstring& folder);
    static ZRN_Status GetProgramFolder(std::wstring& folder);
    // Overrides of the two folders (empty: the default ones).
    static void SetFolders(const std::wstring& userFolder, const std::wstring& programFolder);
    // The file name of a path, without folder.
    static std::wstring FileNameOf(const std::wstring& path);
    // Copies a file (of at most the size of a layout) over another through a temporary file that
    // is written, flushed to the disk and renamed into place; a new file gets mode 0600. A failure
    // leaves the target as it was (and no file under its name), logs the system's reason and gives
    // it in the error text and its error number in systemError (when given; 0 otherwise).
    static ZRN_Status CopyFile(const std::wstring& from, const std::wstring& to, std::wstring& error,
                               int* systemError = nullptr);

private:
    std::deque<ZRN_LayoutRecord> m_records;
};
