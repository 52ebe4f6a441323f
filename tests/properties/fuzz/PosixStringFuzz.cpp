// The reader of POSIX time-zone texts over arbitrary text (bytes taken as characters, so that
// characters above 126 occur too), in both modes, and the rule reader; a zone that reads and is
// valid must format, and a text it writes that reads again gives the same biases and rules.
#include <cstdlib>
#include <string>
#include "properties/TimeZone.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(PosixStringFuzz) {
    if (size > 4096) return 0;
    std::wstring text;
    for (size_t i = 0; i < size; ++i) text.push_back(data[i] == 0 ? L' ' : static_cast<wchar_t>(data[i]));
    for (int32_t mode : {0, 1}) {
        ZRN_TimeZone zone;
        if (zone.SetPosixString(text, mode) != ZRN_STATUS_OK || !zone.IsValid()) continue;
        std::wstring written;
        if (zone.GetPosixString(written, 0) != ZRN_STATUS_OK) abort();
        // Short names filled up with "_" make texts that no reader takes; the others read back.
        ZRN_TimeZone back;
        if (back.SetPosixString(written, 0) == ZRN_STATUS_OK) {
            if (back.m_bias != zone.m_bias + zone.m_standardBias) abort();
            if (zone.HasDaylightRules() && (!back.SameRules(zone) || back.m_daylightBias != zone.m_daylightBias))
                abort();
        }
        ZRN_Timestamp t;
        t.SetDate(2014, 3, 9);
        t.SetTime(6, 59, 0, 0);
        zone.UtcToLocal(t, true);
    }
    int32_t type = 0;
    ZRN_Timestamp rule;
    if (ParsePosixRule(text.c_str(), text.size(), type, rule) == ZRN_STATUS_OK) {
        wchar_t buffer[ZRN_TimeZone::ZRN_POSIX_BUFFER];
        FormatPosixRule(buffer, ZRN_TimeZone::ZRN_POSIX_BUFFER, type, rule);
    }
    return 0;
}
