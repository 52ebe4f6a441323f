/*
 * Holds a path as text and cuts, joins and normalises it. Those edits work on m_path alone; only
 * CreateFolders and the special folders ask the system. Joining is layered: the safe variants
 * clean the name and call Append or AppendFolder, and Append relies on AddTrailingSeparator to set
 * the boundary. SetSpecialFolderPath sets the base first and then appends to it.
 */
#include "core/FilePath.h"
#include <sys/stat.h>
#include <cerrno>
#include <vector>
#include "core/LogSite.h"
#include "core/ProgramFolders.h"
#include "core/StringHelpers.h"
#include "core/TextUtf.h"

ZRN_SOURCE_FILE();

namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// The last "/", or the last "\" when the path holds no "/".
size_t LastSeparator(const std::wstring& path) {
    // A "/" wins even over a "\" further right: "a/b\c" has the folder "a" and the file name
    // "b\c".
    const size_t slash = path.rfind(L'/');
    return slash != std::wstring::npos ? slash : path.rfind(L'\\');
}

}  // namespace

void ZRN_FilePath::Assign(const wchar_t* text) {
    if (text)
        m_path.assign(text);
    else
        m_path.clear();
}

ZRN_Status ZRN_FilePath::GetFileName(std::wstring& name) const {
    const size_t pos = LastSeparator(m_path);
    name = pos == std::wstring::npos ? std::wstring() : m_path.substr(pos + 1);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FilePath::GetFolder(std::wstring& folder) const {
    const size_t pos = LastSeparator(m_path);
    folder = pos == std::wstring::npos ? std::wstring() : m_path.substr(0, pos);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FilePath::GetExtension(std::wstring& extension) const {
    const size_t pos = m_path.rfind(L'.');
    extension = pos == std::wstring::npos ? std::wstring() : m_path.substr(pos + 1);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FilePath::RemoveExtension() {
    // Uses the same dot as GetExtension and removes it too: "clip.tar.gz" becomes "clip.tar".
    const size_t pos = m_path.rfind(L'.');
    if (pos != std::wstring::npos) m_path.erase(pos);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FilePath::RemoveFileName() {
    // Unlike LastSeparator, this takes whichever separator comes last, so "a/b\c" becomes "a/b\".
    const size_t pos = m_path.find_last_of(L"/\\");
    if (pos != std::wstring::npos) m_path.erase(pos + 1);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FilePath::AddTrailingSeparator() {
    if (!m_path.empty() && IsSeparator(m_path.back())) return ZRN_STATUS_OK;
    const bool backslashOnly = m_path.find(L'\\') != std::wstring::npos && m_path.find(L'/') == std::wstring::npos;
    m_path += backslashOnly ? L'\\' : L'/';
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FilePath::Append(const wchar_t* name) {
    // Runs even for a null name, which then only adds the separator. On an empty path it yields
    // "/", so appending "a" gives "/a".
    AddTrailingSeparator();
    if (name) {
        // Only one leading separator is dropped; an empty name is left alone, since its first
        // character is the terminator.
        if (IsSeparator(*name)) ++name;
        m_path += name;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FilePath::AppendFolder(const wchar_t* name) {
    Append(name);
    return AddTrailingSeparator();
}

ZRN_Status ZRN_FilePath::AppendSafe(const std::wstring& name) {
    // Sized before the call because the helper writes through a raw pointer and cannot grow the
    // string.
    std::wstring safe(name.size(), L'_');
    ReplaceInvalidFileNameChars(name.data(), name.data() + name.size(), safe.data(), L'_');
    return Append(safe);
}

ZRN_Status ZRN_FilePath::AppendFolderSafe(const std::wstring& name) {
    std::wstring safe(name.size(), L'_');
    ReplaceInvalidFileNameChars(name.data(), name.data() + name.size(), safe.data(), L'_');
    return AppendFolder(safe);
}

ZRN_Status ZRN_FilePath::CreateFolders() const {
    const std::string path = ZRN_WideToUtf8(m_path);
    // Parents come before children, since mkdir makes one level at a time: "/a/b/c.txt" tries
    // "/a", then "/a/b".
    for (size_t pos = path.find('/'); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        if (pos == 0) continue;  // the root
        const std::string folder = path.substr(0, pos);
        struct stat st;
        if (stat(folder.c_str(), &st) == 0) continue;
        // Another thread or process may create the folder between stat and mkdir, so EEXIST counts
        // as success. The process's umask narrows the 0777.
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            std::wstring text;
            // errno is taken first, before the conversions for the log line can change it.
            GetSystemErrorText(errno, text);
            ZRN_LOG(ZRN_LOG_ERROR, L"Failed to create folder '%S' (%S)", ZRN_Utf8ToWide(folder).c_str(), text.c_str());
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FilePath::SetSpecialFolder(int kind) {
    std::wstring folder;
    ZRN_Status st;
    switch (kind) {
    case ZRN_FOLDER_PROGRAM:
    case ZRN_FOLDER_PROGRAM_DATA:
        st = OsGetProgramFolder(folder);
        break;
    case ZRN_FOLDER_APPLICATION_DATA:
        st = OsGetApplicationDataFolder(folder);
        break;
    default:
        return ZRN_STATUS_OK;
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Replaced only after success, so a failed lookup keeps the old path.
    m_path = folder;
    return AddTrailingSeparator();
}

ZRN_Status ZRN_FilePath::SetSpecialFolderPath(int kind, const wchar_t* name) {
    ZRN_Status st = SetSpecialFolder(kind);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // An unknown kind passes the step above without a change, so the name is then added to the
    // existing path.
    return Append(name);
}

ZRN_Status ZRN_FilePath::Normalize() {
    std::vector<std::wstring> components;
    // Counts the leading components that ".." may not remove: 1 for "/", 2 for "C:\".
    size_t roots = 0;
    size_t pos = 0;
    const size_t length = m_path.size();
    if (length >= 2 && m_path[1] == L':') {
        components.push_back(m_path.substr(0, 2));
        ++roots;
        pos = 2;
    } else if (length >= 2 && m_path[0] == L'\\' && m_path[1] == L'\\') {
        components.push_back(m_path.substr(0, 2));
        // A network path keeps its server name as well.
        roots += 2;
        pos = 2;
    }
    if (pos < length && IsSeparator(m_path[pos])) {
        components.push_back(m_path.substr(pos, 1));
        ++roots;
        ++pos;
    }
    while (pos < length) {
        // A "\" ends a segment only when no "/" lies ahead: "a\b/c" splits into "a\b/" and "c".
        size_t end = m_path.find(L'/', pos);
        if (end == std::wstring::npos) end = m_path.find(L'\\', pos);
        end = end == std::wstring::npos ? length : end + 1;
        std::wstring segment = m_path.substr(pos, end - pos);
        pos = end;
        // Segments keep their separator so that joining is plain concatenation; the comparison
        // with "." and ".." needs the text without it.
        std::wstring bare = segment;
        if (!bare.empty() && IsSeparator(bare.back())) bare.pop_back();
        if (bare == L".") continue;
        if (bare == L"..") {
            // For "/a/../../b" the first ".." removes "a/", the second finds only the root and is
            // dropped, and the result is "/b".
            if (components.size() > roots) components.pop_back();
            continue;
        }
        components.push_back(segment);
    }
    std::wstring result;
    for (const std::wstring& c : components) {
        // Drops one of two separators that meet: "a//b" gives the segments "a/", "/" and "b",
        // which join to "a/b".
        if (!result.empty() && IsSeparator(result.back()) && !c.empty() && IsSeparator(c.front()))
            result.append(c, 1, std::wstring::npos);
        else
            result += c;
    }
    m_path.swap(result);
    return ZRN_STATUS_OK;
}
