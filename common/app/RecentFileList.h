#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include "core/Status.h"

class ZRN_Profile;

// The files a program opened or saved last, newest first, at most a given number. They are kept
// in the application profile, section "Recent File List", as the texts "File1" (the newest) to
// "File<n>". Paths are kept absolute; one path is listed once.
class ZRN_RecentFileList {
public:
    static constexpr wchar_t SECTION[] = L"Recent File List";
    // The longest name a menu shows for an entry, in characters.
    static constexpr size_t DISPLAY_LENGTH = 30;

    explicit ZRN_RecentFileList(size_t maxEntries);

    // The entries of the profile, in their order; empty and repeated ones are left out.
    ZRN_Status Load(const ZRN_Profile& profile);
    // Every entry into the profile; the values of entries that are gone are deleted.
    ZRN_Status Save(ZRN_Profile& profile) const;

    // The path (made absolute) becomes the newest entry: moved up when it is listed already; the
    // oldest entry goes when the list would grow beyond its maximum.
    void Add(const std::wstring& path);
    // Takes the path (made absolute) out of the list, when it is listed.
    void Remove(const std::wstring& path);

    size_t GetCount() const { return m_paths.size(); }
    size_t GetMaxEntries() const { return m_maxEntries; }
    // The entry's path; empty beyond the list.
    std::wstring GetPath(size_t index) const;

    // A path as a menu shows it in at most maxLength characters: whole when it fits, else the
    // root, "...", and as many of its last folders as fit before the file's name; the file's name
    // alone when even that does not fit.
    static std::wstring GetDisplayName(const std::wstring& path, size_t maxLength = DISPLAY_LENGTH);

private:
    static std::wstring EntryName(size_t index);

    size_t m_maxEntries;
    std::deque<std::wstring> m_paths;
};
