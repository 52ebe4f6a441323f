#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "core/Status.h"

// A length of time of eight fields (ISO 8601 durations of SOAP and ONVIF). The sign is +1 or -1
// once set, 0 after construction.
class ZRN_Duration {
public:
    enum : int32_t { ZRN_FORM_ISO_DURATION = 23 };

    ZRN_Duration() { Clear(); }
    void Clear();
    // Clears years, months and days.
    ZRN_Status Set(int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds, int32_t sign);

    bool operator==(const ZRN_Duration& o) const;
    bool operator!=(const ZRN_Duration& o) const { return !(*this == o); }

    // Form 23 only: another form leaves the value unchanged (Parse) or yields an empty text
    // (Format), both with status 0.
    ZRN_Status Parse(const std::wstring& text, int32_t form);
    ZRN_Status Parse(const wchar_t* text, size_t length, int32_t form);
    ZRN_Status Format(std::wstring& text, int32_t form) const;
    ZRN_Status Format(wchar_t* buffer, size_t size, int32_t form) const;

    int32_t m_sign, m_years, m_months, m_days, m_hours, m_minutes, m_seconds, m_milliseconds;
};
