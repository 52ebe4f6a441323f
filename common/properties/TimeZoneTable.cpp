/*
 * Orders the table and looks up the record that matches a given zone, from the strictest
 * comparison to the loosest. Each pass covers the whole table before a weaker one starts, so an
 * exact match near the end wins over a weaker match near the front.
 */
#include "properties/TimeZoneTable.h"
#include <algorithm>

ZRN_TimeZoneTable::~ZRN_TimeZoneTable() = default;

void ZRN_TimeZoneTable::Sort() {
    std::sort(m_zones.begin(), m_zones.end(), [](const ZRN_TimeZone& a, const ZRN_TimeZone& b) {
        if (a.m_bias != b.m_bias) return a.m_bias > b.m_bias;
        return a.GetDisplayName() < b.GetDisplayName();
    });
}

namespace {

bool SameBiasesAndRules(const ZRN_TimeZone& a, const ZRN_TimeZone& b) {
    return a.m_bias == b.m_bias && a.m_standardBias == b.m_standardBias && a.m_daylightBias == b.m_daylightBias &&
           a.SameRules(b);
}

}  // namespace

ZRN_TimeZoneTable::const_iterator ZRN_TimeZoneTable::Find(const ZRN_TimeZone& zone) const {
    for (auto it = m_zones.begin(); it != m_zones.end(); ++it)
        if (SameBiasesAndRules(*it, zone) && it->SameNames(zone)) return it;
    if (!zone.GetDisplayName().empty()) {
        for (auto it = m_zones.begin(); it != m_zones.end(); ++it)
            if (it->SameDisplayName(zone)) return it;
        std::wstring text;
        if (zone.GetPosixString(text, 0) != ZRN_STATUS_OK) return m_zones.end();
        for (auto it = m_zones.begin(); it != m_zones.end(); ++it) {
            // Biases and rules are compared first, so a POSIX text is made only for records that
            // can still match. A record whose text cannot be made is passed over, not treated as a
            // failure.
            if (!SameBiasesAndRules(*it, zone) || !it->IsValid()) continue;
            std::wstring other;
            if (it->GetPosixString(other, 0) == ZRN_STATUS_OK && other == text) return it;
        }
        return m_zones.end();
    }
    for (auto it = m_zones.begin(); it != m_zones.end(); ++it)
        if (SameBiasesAndRules(*it, zone)) return it;
    return m_zones.end();
}
