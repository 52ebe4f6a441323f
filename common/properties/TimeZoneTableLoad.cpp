// Building the table from the system's tz database: each zone's current rules come from the
// footer of its TZif file, the rules of earlier years that differ from them from its transitions.
#include <sys/stat.h>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "platform/os/TimeZoneDatabase.h"
#include "platform/os/TimeZoneNames.h"
#include "platform/os/TzFooter.h"
#include "platform/os/TzifFile.h"
#include "properties/TimeZoneTable.h"

ZRN_SOURCE_FILE();

namespace {

constexpr int64_t kDay = 86400;

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int32_t& m, int32_t& d) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

int64_t YearStart(int32_t year) { return DaysFromCivil(year, 1, 1) * kDay; }

// The year of an instant; false when it lies beyond the years a zone record can hold.
bool YearOf(int64_t t, int32_t& year) {
    int64_t y;
    int32_t m, d;
    CivilFromDays(FloorDiv(t, kDay), y, m, d);
    if (y < INT32_MIN || y > INT32_MAX) return false;
    year = static_cast<int32_t>(y);
    return true;
}

// The year of an instant of the years that get per-year entries, the only ones the history of a
// zone is asked about.
int32_t EntryYearOf(int64_t t) {
    int32_t year = ZRN_TimeZoneTable::ZRN_FIRST_DYNAMIC_DST_YEAR;
    YearOf(t, year);
    return year;
}

ZRN_Timestamp TimestampOf(int64_t t) {
    const int64_t days = FloorDiv(t, kDay);
    const int64_t secs = t - days * kDay;
    int64_t y;
    int32_t m, d;
    CivilFromDays(days, y, m, d);
    ZRN_Timestamp ts;
    ts.SetDate(static_cast<int32_t>(y), m, d);
    ts.SetTime(static_cast<int32_t>(secs / 3600), static_cast<int32_t>(secs / 60 % 60), static_cast<int32_t>(secs % 60),
               0);
    return ts;
}

int64_t SecondsOf(const ZRN_Timestamp& ts) {
    return DaysFromCivil(ts.m_year, ts.m_month, ts.m_day) * kDay + ts.m_hour * 3600 + ts.m_minute * 60 + ts.m_second;
}

// Local time minus UTC in seconds at an instant, under a zone's rules as UtcToLocal applies them.
int64_t ModelOffset(const ZRN_TimeZone& zone, int64_t t) {
    const ZRN_Timestamp utc = TimestampOf(t);
    ZRN_Timestamp local = utc;
    zone.UtcToLocal(local, true);
    return SecondsOf(local) - t;
}

bool YearHasRules(const ZRN_TimeZone& zone, int32_t year) {
    const ZRN_DynamicDstEntry* e = zone.FindDynamicDst(year);
    if (!e) return zone.HasDaylightRules();
    return e->m_standardRuleType > 0 && e->m_daylightRuleType < 5 &&
           IsTimeZoneRuleValid(e->m_standardDate, e->m_standardRuleType) &&
           IsTimeZoneRuleValid(e->m_daylightDate, e->m_daylightRuleType);
}

// The UTC instants at which a zone's rules of a year change the offset.
void AddModelBreaks(const ZRN_TimeZone& zone, int32_t year, std::vector<int64_t>& points) {
    if (!YearHasRules(zone, year)) return;
    ZRN_Timestamp standardDate, daylightDate;
    int32_t standardOffset = 0, daylightOffset = 0;
    if (zone.GetTransitions(year, standardDate, standardOffset, daylightDate, daylightOffset) != ZRN_STATUS_OK) return;
    points.push_back(SecondsOf(daylightDate) + int64_t(standardOffset) * 60);
    points.push_back(SecondsOf(standardDate) + int64_t(daylightOffset) * 60);
}

ZRN_Timestamp RuleAt(int64_t localSeconds) {
    const ZRN_Timestamp t = TimestampOf(localSeconds);
    ZRN_Timestamp rule;
    rule.m_year = 0;
    rule.m_month = t.m_month;
    rule.m_day = (t.m_day - 1) / 7 + 1;  // exact for this year; day 29 to 31 is also the last
    rule.m_dayOfWeek = t.m_dayOfWeek;
    rule.m_hour = t.m_hour;
    rule.m_minute = t.m_minute;
    rule.m_second = t.m_second;
    rule.m_millisecond = 0;
    return rule;
}

struct State {
    int64_t offset = 0;  // local minus UTC, seconds
    bool isDst = false;
};

// What the database says local time was: the file's transitions, then its footer.
class ZoneHistory {
public:
    ZoneHistory(const ZRN_TzifFile& file, const ZRN_TimeZone& footerZone) : m_file(file), m_footer(footerZone) {}

    State At(int64_t t) const {
        const auto& transitions = m_file.GetTransitions();
        if (transitions.empty() || t >= transitions.back().m_time) {
            State s;
            s.offset = ModelOffset(m_footer, t);
            s.isDst = YearHasRules(m_footer, EntryYearOf(t)) && m_footer.IsDaylightTime(TimestampOf(t), true);
            return s;
        }
        const ZRN_TzifFile::LocalTimeType* type = m_file.FindType(t);
        State s;
        s.offset = type ? type->m_utcOffset : 0;
        s.isDst = type && type->m_isDst;
        return s;
    }

    // The instants of a year at which the offset may change.
    std::vector<int64_t> Breaks(int32_t year) const {
        const int64_t start = YearStart(year), end = YearStart(year + 1);
        std::vector<int64_t> points;
        const auto& transitions = m_file.GetTransitions();
        auto tr = std::lower_bound(transitions.begin(), transitions.end(), start,
                                   [](const ZRN_TzifFile::Transition& a, int64_t t) { return a.m_time < t; });
        for (; tr != transitions.end() && tr->m_time < end; ++tr) points.push_back(tr->m_time);
        AddModelBreaks(m_footer, year, points);
        return points;
    }

    // Whether the rules of a zone give the offsets of the history for the whole of a year.
    bool Matches(const ZRN_TimeZone& zone, int32_t year, const std::vector<int64_t>& breaks) const {
        const int64_t start = YearStart(year), end = YearStart(year + 1);
        std::vector<int64_t> points = breaks;
        AddModelBreaks(zone, year, points);
        points.push_back(start);
        for (int64_t q : points) {
            if (q < start || q >= end) continue;
            if (At(q).offset != ModelOffset(zone, q)) return false;
        }
        return true;
    }

private:
    const ZRN_TzifFile& m_file;
    const ZRN_TimeZone& m_footer;
};

ZRN_DynamicDstEntry NoDaylightEntry(int32_t year, int64_t offset) {
    ZRN_DynamicDstEntry e;
    e.m_year = year;
    e.m_bias = static_cast<int32_t>(-offset / 60);
    for (ZRN_Timestamp* t : {&e.m_standardDate, &e.m_daylightDate}) {
        t->m_year = t->m_month = t->m_day = t->m_dayOfWeek = 0;
        t->m_hour = t->m_minute = t->m_second = t->m_millisecond = 0;
    }
    return e;
}

ZRN_DynamicDstEntry DaylightEntry(int32_t year, const State& standard, const State& daylight, int64_t standardLocal,
                                  int64_t daylightLocal) {
    ZRN_DynamicDstEntry e;
    e.m_year = year;
    e.m_bias = static_cast<int32_t>(-standard.offset / 60);
    e.m_daylightBias = static_cast<int32_t>((standard.offset - daylight.offset) / 60);
    e.m_standardDate = RuleAt(standardLocal);
    e.m_daylightDate = RuleAt(daylightLocal);
    e.m_standardRuleType = 2;
    e.m_daylightRuleType = 2;
    return e;
}

// The ways to write the changes of one year as one entry, most likely first.
std::vector<ZRN_DynamicDstEntry> Candidates(int32_t year, const State& s0, const std::vector<int64_t>& changes,
                                            const std::vector<State>& after) {
    std::vector<ZRN_DynamicDstEntry> out;
    const int64_t firstLocalSecond = YearStart(year), lastLocalSecond = YearStart(year + 1) - 1;
    if (changes.empty()) {
        out.push_back(NoDaylightEntry(year, s0.offset));
    } else if (changes.size() == 2) {
        const State& a = s0;
        const State& b = after[0];
        if (a.isDst && !b.isDst) {
            // Daylight time at both ends of the year (southern hemisphere).
            out.push_back(DaylightEntry(year, b, a, changes[0] + a.offset, changes[1] + b.offset));
        } else {
            out.push_back(DaylightEntry(year, a, b, changes[1] + b.offset, changes[0] + a.offset));
        }
    } else {
        const State& before = s0;
        const State& later = after[0];
        if (later.isDst && !before.isDst) {
            // Daylight time from the change to the end of the year.
            out.push_back(DaylightEntry(year, before, later, lastLocalSecond, changes[0] + before.offset));
            out.push_back(DaylightEntry(year, before, later, firstLocalSecond, changes[0] + before.offset));
        } else {
            // The earlier offset counts as daylight time, up to the change.
            out.push_back(DaylightEntry(year, later, before, changes[0] + before.offset, firstLocalSecond));
            out.push_back(DaylightEntry(year, later, before, changes[0] + before.offset, lastLocalSecond));
        }
    }
    return out;
}

bool WholeMinutes(int64_t seconds) { return seconds % 60 == 0; }

// The per-year entries of the years whose offsets the footer alone does not give. The years
// stepped end with the last one an entry can have: the footer's rule holds after the file's last
// transition, and the transitions past that year are left to it as well. A transition in a year
// beyond those of a zone record refuses the zone (logged).
ZRN_Status BuildDynamicDst(const std::wstring& id, const ZRN_TzifFile& file, const ZRN_TimeZone& footerZone,
                           std::vector<ZRN_DynamicDstEntry>& entries) {
    entries.clear();
    const auto& transitions = file.GetTransitions();
    if (transitions.empty()) return ZRN_STATUS_OK;
    int32_t last = 0;
    if (!YearOf(transitions.back().m_time, last)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Time zone '%S' left out: its file has a transition at %lld s, in a year out of range",
                id.c_str(), static_cast<long long>(transitions.back().m_time));
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    constexpr int32_t kFirstYear = ZRN_TimeZoneTable::ZRN_FIRST_DYNAMIC_DST_YEAR;
    constexpr int32_t kLastYear = ZRN_TimeZoneTable::ZRN_LAST_DYNAMIC_DST_YEAR;
    if (last > kLastYear) {
        ZRN_LOG(ZRN_LOG_DEV, L"Time zone '%S': transitions up to the year %d; those after %d left to the current rules",
                id.c_str(), last, kLastYear);
        last = kLastYear;
    }
    // The first transition lies in a year that fits whenever the last one does.
    const int32_t first =
        transitions.front().m_time < YearStart(kFirstYear) ? kFirstYear : EntryYearOf(transitions.front().m_time);
    const ZoneHistory history(file, footerZone);
    // Years left to the current rules: one line for the zone, with the first of them.
    int left = 0;
    std::pair<int32_t, const char*> firstLeft = {0, ""};
    for (int32_t year = first; year <= last; ++year) {
        std::vector<int64_t> breaks = history.Breaks(year);
        if (history.Matches(footerZone, year, breaks)) continue;
        // The changes of the year in order, and the state after each.
        std::sort(breaks.begin(), breaks.end());
        breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
        const int64_t start = YearStart(year), end = YearStart(year + 1);
        const State s0 = history.At(start);
        std::vector<int64_t> changes;
        std::vector<State> after;
        bool minutes = WholeMinutes(s0.offset);
        for (int64_t q : breaks) {
            if (q <= start || q >= end) continue;
            const State s = history.At(q);
            if (s.offset == history.At(q - 1).offset) continue;
            changes.push_back(q);
            after.push_back(s);
            minutes = minutes && WholeMinutes(s.offset);
        }
        const char* reason = nullptr;
        if (changes.size() > 2) {
            reason = "more than two transitions";
        } else if (!minutes) {
            reason = "an offset that is not whole minutes";
        } else if (changes.size() == 2 && after[1].offset != s0.offset) {
            reason = "three different offsets";
        }
        bool carried = false;
        if (!reason) {
            for (const ZRN_DynamicDstEntry& candidate : Candidates(year, s0, changes, after)) {
                ZRN_TimeZone probe = footerZone;
                probe.SetDynamicDst(std::make_shared<const std::vector<ZRN_DynamicDstEntry>>(1, candidate));
                if (history.Matches(probe, year, breaks)) {
                    entries.push_back(candidate);
                    carried = true;
                    break;
                }
            }
            if (!carried) reason = "transitions that no rules of the year give";
        }
        if (!carried && left++ == 0) firstLeft = {year, reason};
    }
    if (left > 0) {
        const std::wstring why = ZRN_Utf8ToWide(firstLeft.second);
        ZRN_LOG(ZRN_LOG_DEV, L"Time zone '%S': %d years left to the current rules, the first %d (%S)", id.c_str(), left,
                firstLeft.first, why.c_str());
    }
    return ZRN_STATUS_OK;
}

// The latest time after a rule's day at which the zone's text may move the clock: the hours
// glibc takes in a POSIX text, up to 167.
constexpr int32_t kLatestRuleTime = 168 * 3600;

// A footer's rule as the zone keeps it, or what keeps the zone's text from carrying it. Times past
// the rule's day stay as hours (24 and more), as a POSIX text writes them; times before it have no
// place in the text: it takes no sign there.
const wchar_t* ConvertRule(const ZRN_TzFooter::Rule& in, int32_t& type, ZRN_Timestamp& rule) {
    rule.m_year = rule.m_month = rule.m_day = rule.m_dayOfWeek = 0;
    rule.m_millisecond = 0;
    if (in.m_time < 0) return L"a transition before the midnight that begins its day";
    if (in.m_time >= kLatestRuleTime) return L"a transition more than 167 hours after its day begins";
    rule.m_hour = in.m_time / 3600;
    rule.m_minute = in.m_time / 60 % 60;
    rule.m_second = in.m_time % 60;
    switch (in.m_kind) {
    case ZRN_TzFooter::ZRN_RULE_MONTH_WEEK_DAY:
        type = 2;
        rule.m_month = in.m_month;
        rule.m_day = in.m_week;
        rule.m_dayOfWeek = in.m_weekday;
        return nullptr;
    case ZRN_TzFooter::ZRN_RULE_JULIAN_1:
        type = 4;
        rule.m_day = in.m_day;
        return nullptr;
    case ZRN_TzFooter::ZRN_RULE_JULIAN_0:
        type = 3;
        rule.m_day = in.m_day;
        return nullptr;
    default:
        return L"a rule of a kind the zone does not keep";
    }
}

// Whether the POSIX text that goes to a camera for a zone reads back to the zone's biases and
// rules (under plain names: the names are not what decides whether a zone can be kept).
bool TextCarries(const ZRN_TimeZone& zone) {
    ZRN_TimeZone plain = zone;
    plain.SetStandardName(L"STD");
    plain.SetDaylightName(L"DST");
    std::wstring text;
    ZRN_TimeZone back;
    return plain.GetPosixString(text, 0) == ZRN_STATUS_OK && back.SetPosixString(text, 0) == ZRN_STATUS_OK &&
           back.m_bias == zone.m_bias && back.m_daylightBias == zone.m_daylightBias && back.SameRules(zone);
}

}  // namespace

ZRN_Status ZRN_TimeZoneTable::BuildZone(const std::string& id, const ZRN_TzifFile& file, ZRN_TimeZoneNames* names,
                                        ZRN_TimeZone& zone) {
    const std::wstring wideId = ZRN_Utf8ToWide(id);
    if (!file.HasFooter()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Time zone '%S' left out: its file has no rule footer", wideId.c_str());
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    ZRN_TzFooter footer;
    if (footer.Parse(file.GetFooter()) != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Time zone '%S' left out: its rule footer does not read", wideId.c_str());
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    const wchar_t* problem = nullptr;
    if (!WholeMinutes(footer.m_standardOffset) || !WholeMinutes(footer.m_daylightOffset)) {
        problem = L"an offset that is not whole minutes";
    } else if (footer.m_hasDaylight && !footer.m_hasRules) {
        problem = L"daylight time without rules";
    }
    ZRN_TimeZone z;
    z.m_bias = footer.m_standardOffset / 60;
    z.m_standardBias = 0;
    z.m_daylightBias = 0;
    z.m_standardRuleType = z.m_daylightRuleType = 0;
    if (!problem && footer.m_hasDaylight) {
        z.m_daylightBias = (footer.m_daylightOffset - footer.m_standardOffset) / 60;
        problem = ConvertRule(footer.m_start, z.m_daylightRuleType, z.m_daylightDate);
        if (!problem) problem = ConvertRule(footer.m_end, z.m_standardRuleType, z.m_standardDate);
    }
    if (!problem && !z.IsValid()) problem = L"rules out of range";

    std::wstring standardName, daylightName;
    if (!problem && names) names->GetLongNames(id, standardName, daylightName);
    // Where daylight time moves the clock back (winter is the daylight time of the footer), the
    // library's standard name belongs to the footer's daylight time and the other way round.
    if (z.m_daylightBias > 0) std::swap(standardName, daylightName);
    if (standardName.empty()) standardName = ZRN_Utf8ToWide(footer.m_standardName);
    if (daylightName.empty())
        daylightName = footer.m_hasDaylight ? ZRN_Utf8ToWide(footer.m_daylightName) : standardName;
    z.SetDisplayName(wideId);
    z.SetStandardName(standardName);
    z.SetDaylightName(daylightName);
    if (!problem && !TextCarries(z)) problem = L"rules that the zone's POSIX text does not carry";
    if (problem) {
        // The database is sound; the zone is one that the record and the text a camera takes
        // cannot hold. It is left out with a note, not an error.
        const std::wstring footerText = ZRN_Utf8ToWide(file.GetFooter());
        ZRN_LOG(ZRN_LOG_INFO, L"Time zone '%S' left out: its rule '%S' has %S", wideId.c_str(), footerText.c_str(),
                problem);
        return ZRN_STATUS_OPERATION_FAILED;
    }

    std::vector<ZRN_DynamicDstEntry> entries;
    const ZRN_Status status = BuildDynamicDst(wideId, file, z, entries);
    if (status != ZRN_STATUS_OK) return status;
    if (!entries.empty()) z.SetDynamicDst(std::make_shared<const std::vector<ZRN_DynamicDstEntry>>(std::move(entries)));
    zone = z;
    return ZRN_STATUS_OK;
}

namespace {

// What identifies one state of a database folder: an update of the tz data replaces the zone
// table (a new inode and modification time) and renames files into the folder.
struct FolderStamp {
    std::string folder;
    dev_t device = 0;
    ino_t tableInode = 0;
    off_t tableSize = 0;
    struct timespec folderTime = {};
    struct timespec tableTime = {};

    bool Read(const std::string& path) {
        struct stat folderStat = {}, tableStat = {};
        if (stat(path.c_str(), &folderStat) != 0 || stat((path + "/zone1970.tab").c_str(), &tableStat) != 0)
            return false;
        folder = path;
        device = tableStat.st_dev;
        tableInode = tableStat.st_ino;
        tableSize = tableStat.st_size;
        folderTime = folderStat.st_mtim;
        tableTime = tableStat.st_mtim;
        return true;
    }

    bool operator==(const FolderStamp& other) const {
        return folder == other.folder && device == other.device && tableInode == other.tableInode &&
               tableSize == other.tableSize && folderTime.tv_sec == other.folderTime.tv_sec &&
               folderTime.tv_nsec == other.folderTime.tv_nsec && tableTime.tv_sec == other.tableTime.tv_sec &&
               tableTime.tv_nsec == other.tableTime.tv_nsec;
    }
};

// The table of the system's database, built once per process and again only when the folder
// changes: building it reads every zone file and takes tens of milliseconds.
struct SystemTableCache {
    std::mutex mutex;
    bool valid = false;
    FolderStamp stamp;
    ZRN_TimeZoneTable table;
};

SystemTableCache& SystemCache() {
    static SystemTableCache* cache = new SystemTableCache;  // lives to the end of the process
    return *cache;
}

}  // namespace

ZRN_Status ZRN_TimeZoneTable::LoadFromRegistry() {
    const ZRN_TimeZoneDatabase database;
    FolderStamp stamp;
    if (!stamp.Read(database.GetFolder())) return LoadFromRegistry(database);
    SystemTableCache& cache = SystemCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (!cache.valid || !(cache.stamp == stamp)) {
        cache.valid = false;
        const ZRN_Status status = cache.table.LoadFromRegistry(database);
        if (status != ZRN_STATUS_OK) {
            Clear();
            return ZRN_FAIL(status);
        }
        cache.stamp = stamp;
        cache.valid = true;
    }
    m_zones = cache.table.m_zones;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TimeZoneTable::LoadFromRegistry(const ZRN_TimeZoneDatabase& database) {
    Clear();
    std::vector<std::string> ids;
    if (database.ReadZoneTable(ids) != ZRN_STATUS_OK) {
        const std::wstring folder = ZRN_Utf8ToWide(database.GetFolder());
        ZRN_LOG(ZRN_LOG_ERROR, L"Error opening the time zone database: %S", folder.c_str());
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    ZRN_TimeZoneNames names;
    for (const std::string& id : ids) {
        ZRN_TzifFile file;
        if (database.LoadZone(id, file) != ZRN_STATUS_OK) {
            const std::wstring wideId = ZRN_Utf8ToWide(id);
            ZRN_LOG(ZRN_LOG_ERROR, L"Time zone '%S' left out: its file does not read", wideId.c_str());
            continue;
        }
        ZRN_TimeZone zone;
        if (BuildZone(id, file, &names, zone) == ZRN_STATUS_OK) m_zones.push_back(std::move(zone));
    }
    Sort();
    return ZRN_STATUS_OK;
}
