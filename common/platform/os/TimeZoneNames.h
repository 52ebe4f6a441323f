#pragma once
#include <memory>
#include <string>
#include "core/Status.h"

// The long English names of a zone's standard and daylight time ("Eastern Standard Time",
// "Eastern Daylight Time") as the system's Unicode library (ICU) knows them today.
class ZRN_TimeZoneNames {
public:
    ZRN_TimeZoneNames();
    ~ZRN_TimeZoneNames();
    ZRN_TimeZoneNames(const ZRN_TimeZoneNames&) = delete;
    ZRN_TimeZoneNames& operator=(const ZRN_TimeZoneNames&) = delete;

    // Either name is empty when the library has none for the zone. ZRN_STATUS_OPERATION_FAILED
    // when the library's name data could not be opened (logged on the first call only).
    ZRN_Status GetLongNames(const std::string& zoneId, std::wstring& standard, std::wstring& daylight);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
