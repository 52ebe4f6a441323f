#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include "core/Status.h"
#include "properties/TimeZone.h"

class ZRN_TimeZoneDatabase;
class ZRN_TimeZoneNames;
class ZRN_TzifFile;
class ZRN_XmlReader;
class ZRN_XmlWriter;

// The list of time zones a user chooses from and that goes to the maker's cameras with their
// configuration: built from the system's tz database, sorted by bias (west to east) and display
// name, searched for the record that matches a zone read from a camera, and kept in the
// configuration as the element "tztable".
//
// Records share their per-year entries with the zones copied from them (immutable, counted), so
// clearing or re-reading the table never takes rules away from a zone.
class ZRN_TimeZoneTable {
public:
    using const_iterator = std::deque<ZRN_TimeZone>::const_iterator;

    // Per-year entries kept for one zone at most.
    static constexpr size_t ZRN_MAX_DYNAMIC_DST = 512;
    // Years before this one get no per-year entries: the database's data before it is not kept
    // for every zone, and local mean times are no whole minutes.
    static constexpr int32_t ZRN_FIRST_DYNAMIC_DST_YEAR = 1970;
    // Nor do years after this one (the entries span ZRN_MAX_DYNAMIC_DST years at most): they keep
    // the zone's current rules.
    static constexpr int32_t ZRN_LAST_DYNAMIC_DST_YEAR =
        ZRN_FIRST_DYNAMIC_DST_YEAR + static_cast<int32_t>(ZRN_MAX_DYNAMIC_DST) - 1;

    ZRN_TimeZoneTable() = default;
    ZRN_TimeZoneTable(const ZRN_TimeZoneTable&) = default;
    ZRN_TimeZoneTable& operator=(const ZRN_TimeZoneTable&) = default;
    virtual ~ZRN_TimeZoneTable();

    void Clear() { m_zones.clear(); }

    // Rebuilds the table from the system's tz database and sorts it: every zone of the zone table
    // whose TZif file reads and whose footer the zone record and its POSIX text can carry (rule
    // times up to 167 hours after the rule's day begins, as glibc takes them). A zone whose file
    // does not read is left out with an error; one that cannot be carried with an Info line naming
    // it. A database whose zone table cannot be read leaves the table empty:
    // ZRN_STATUS_OPERATION_FAILED (logged).
    // The system's database is read once per process (thread-safe) and again only when its folder
    // or zone table changes; later calls copy that table, without reading or logging again.
    ZRN_Status LoadFromRegistry();
    ZRN_Status LoadFromRegistry(const ZRN_TimeZoneDatabase& database);
    // The record of one zone from its TZif file; ZRN_STATUS_OPERATION_FAILED when the file has no
    // footer or one that does not read, or a transition in a year beyond 32 bits (logged as errors
    // with the id), or a footer that the record or its POSIX text cannot carry (one Info line with
    // the id and the reason). Transitions after ZRN_LAST_DYNAMIC_DST_YEAR are left to the footer's
    // rule (one Dev line).
    static ZRN_Status BuildZone(const std::string& id, const ZRN_TzifFile& file, ZRN_TimeZoneNames* names,
                                ZRN_TimeZone& zone);

    size_t GetCount() const { return m_zones.size(); }
    const_iterator Begin() const { return m_zones.begin(); }
    const_iterator End() const { return m_zones.end(); }
    const_iterator begin() const { return m_zones.begin(); }
    const_iterator end() const { return m_zones.end(); }
    // Appends a record (tests and readers); the table is not sorted again.
    void Append(const ZRN_TimeZone& zone) { m_zones.push_back(zone); }
    // Bias descending, then display name.
    void Sort();

    // The record that matches a zone: the same biases, rules and names; else, for a zone with a
    // display name, the same display name, or the same POSIX text with the same biases and rules;
    // else, for a zone without one, the same biases and rules. End when none matches.
    const_iterator Find(const ZRN_TimeZone& zone) const;

    // "tztable" with one "tz" per record.
    ZRN_Status Write(ZRN_XmlWriter& writer) const;
    // Clears, then reads the children of a "tztable" element whose start tag was just read, up to
    // its end tag. On failure the table holds the records read so far.
    ZRN_Status Read(ZRN_XmlReader& reader);

private:
    std::deque<ZRN_TimeZone> m_zones;
};
