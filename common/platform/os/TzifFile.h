#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "core/Status.h"

// One compiled zone of the system's tz database (a TZif file): its transitions, its local time
// types and, from version 2 on, the footer that gives the rule in force after the last
// transition. Files are read with bounded reads and never past a size cap; anything that does not
// hold together (counts past the data, indexes out of range, times out of order, a footer without
// its line ends) is refused.
class ZRN_TzifFile {
public:
    // Larger files are refused; the largest zone of the database is a few kilobytes.
    static constexpr size_t ZRN_MAX_FILE_SIZE = 256 * 1024;

    struct LocalTimeType {
        int32_t m_utcOffset = 0;  // seconds east of UTC
        bool m_isDst = false;
        std::string m_abbreviation;
    };
    struct Transition {
        int64_t m_time = 0;    // seconds since 1970 UTC
        uint32_t m_type = 0;   // index into the local time types
    };

    ZRN_TzifFile() = default;

    // Reads the file at a path. A missing or unreadable file gives ZRN_STATUS_FILE_OPEN_FAILED, a
    // file past the cap or one that does not parse ZRN_STATUS_FILE_INVALID_FORMAT; each is logged
    // with the path.
    ZRN_Status Load(const std::string& path);
    // Parses the bytes of a file; ZRN_STATUS_FILE_INVALID_FORMAT (logged) when they do not parse.
    // On failure the object is left empty.
    ZRN_Status Parse(const uint8_t* data, size_t size);
    void Clear();

    int GetVersion() const { return m_version; }
    // Version 1 files have no footer; an empty footer line counts as none.
    bool HasFooter() const { return !m_footer.empty(); }
    const std::string& GetFooter() const { return m_footer; }
    const std::vector<Transition>& GetTransitions() const { return m_transitions; }
    const std::vector<LocalTimeType>& GetTypes() const { return m_types; }
    // The type in force at an instant: the type of the last transition at or before it, the first
    // type before the first transition. Null when the file holds no type.
    const LocalTimeType* FindType(int64_t time) const;

private:
    int m_version = 0;
    std::vector<Transition> m_transitions;
    std::vector<LocalTimeType> m_types;
    std::string m_footer;
};
