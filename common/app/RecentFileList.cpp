/*
 * Keeps a list of file paths with the newest first, stores it in a profile and shortens paths for
 * display. Paths are made absolute on loading, adding and removing, so that they can be compared
 * as plain text. Add and Remove change only the list in memory; Save writes it out.
 */
#include "app/RecentFileList.h"
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include "core/LogSite.h"
#include "platform/os/Profile.h"

ZRN_SOURCE_FILE();

namespace {
std::wstring AbsolutePath(const std::wstring& path) {
    if (path.empty()) return path;
    // A relative path is taken from the current directory, and "/a/../b/x" becomes "/b/x".
    // Symbolic links are not resolved, so a link and its target count as two files.
    return QDir::cleanPath(QFileInfo(QString::fromStdWString(path)).absoluteFilePath()).toStdWString();
}
}  // namespace

ZRN_RecentFileList::ZRN_RecentFileList(size_t maxEntries) : m_maxEntries(maxEntries) {}

std::wstring ZRN_RecentFileList::EntryName(size_t index) { return L"File" + std::to_wstring(index + 1); }

ZRN_Status ZRN_RecentFileList::Load(const ZRN_Profile& profile) {
    m_paths.clear();
    for (size_t i = 0; i < m_maxEntries; ++i) {
        std::wstring path;
        ZRN_Status st = profile.GetString(SECTION, EntryName(i), path, L"");
        // A failed read leaves the paths loaded so far in the list.
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        path = AbsolutePath(path);
        // Empty and repeated entries are skipped and later ones move up: File1 "/a", File2 empty
        // and File3 "/b" load as "/a", "/b".
        if (path.empty() || std::find(m_paths.begin(), m_paths.end(), path) != m_paths.end()) continue;
        m_paths.push_back(path);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_RecentFileList::Save(ZRN_Profile& profile) const {
    for (size_t i = 0; i < m_maxEntries; ++i) {
        // Entries beyond the list are deleted, or the next Load would bring old paths back. With 2
        // paths and a maximum of 4, File1 and File2 are written, File3 and File4 deleted.
        ZRN_Status st = i < m_paths.size() ? profile.WriteString(SECTION, EntryName(i), m_paths[i])
                                           : profile.DeleteValue(SECTION, EntryName(i));
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

void ZRN_RecentFileList::Add(const std::wstring& path) {
    const std::wstring absolute = AbsolutePath(path);
    if (absolute.empty() || m_maxEntries == 0) return;
    // Removing the old place first moves a known path to the front without pushing another one
    // out.
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), absolute), m_paths.end());
    m_paths.push_front(absolute);
    while (m_paths.size() > m_maxEntries) m_paths.pop_back();
}

void ZRN_RecentFileList::Remove(const std::wstring& path) {
    const std::wstring absolute = AbsolutePath(path);
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), absolute), m_paths.end());
}

std::wstring ZRN_RecentFileList::GetPath(size_t index) const {
    return index < m_paths.size() ? m_paths[index] : std::wstring();
}

std::wstring ZRN_RecentFileList::GetDisplayName(const std::wstring& path, size_t maxLength) {
    if (path.size() <= maxLength) return path;
    const size_t last = path.rfind(L'/');
    if (last == std::wstring::npos) return path;
    const std::wstring root = path[0] == L'/' ? L"/" : L"";
    // The longest tail of folders that fits after the root and the marker.
    for (size_t at = path.find(L'/', root.size()); at != std::wstring::npos && at <= last; at = path.find(L'/', at + 1)) {
        // Each pass drops one more leading folder, so the first fit is the longest. For
        // "/home/data/docs/a.txt" and a maximum of 16, "/.../data/docs/a.txt" has 20 characters
        // and "/.../docs/a.txt" has 15, so the second is returned.
        std::wstring shown = root + L"..." + path.substr(at);
        if (shown.size() <= maxLength) return shown;
    }
    // Nothing fitted with a folder, so the bare file name is returned, even if it is longer than
    // maxLength.
    return path.substr(last + 1);
}
