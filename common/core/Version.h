#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "core/Status.h"
#include "core/Timestamp.h"

// A software version: three numbers, a suffix of up to four characters (character k in bits
// 8k..8k+7; empty places hold 0 or a blank) and the build date-time.
class ZRN_Version {
public:
    // The numbered text forms (the number is the width the form is filled to, less one for 11).
    enum : int32_t {
        ZRN_FORM_NUMBERS = 11,       // 2.7.0 (suffix only when not 0)
        ZRN_FORM_NUMBERS_SUFFIX = 16, // 2.7.0.r
        ZRN_FORM_DATED = 28,         // 20140924 - v2.7.0.r
        ZRN_FORM_FULL = 36,          // 2.7.0.r 2014/09/24 00:00:00
    };

    ZRN_Version() { SetProgramVersion(); }

    // The program's own version.
    void SetProgramVersion();
    void Clear();
    ZRN_Status CopyFrom(const ZRN_Version& other);
    ZRN_Status CopyTo(ZRN_Version& other) const;

    bool IsNumberValid() const;
    bool IsValid() const { return IsNumberValid() && m_dateTime.IsValid(); }
    bool IsDateBefore(const ZRN_Timestamp& time) const { return m_dateTime < time; }

    // Every field, the date-time's day of week excepted.
    bool operator==(const ZRN_Version& o) const;
    bool operator!=(const ZRN_Version& o) const { return !(*this == o); }
    // Order over (major, minor, build); suffix and date take no part.
    bool operator<(const ZRN_Version& o) const { return CompareNumbers(o) < 0; }
    bool operator>(const ZRN_Version& o) const { return CompareNumbers(o) > 0; }
    bool operator>=(const ZRN_Version& o) const { return CompareNumbers(o) >= 0; }
    // (major, minor, build, suffix word) at most the other's.
    bool IsAtMostWithSuffix(const ZRN_Version& other) const;

    // A form with blank fill; the text is always replaced, by an empty one when nothing was written.
    ZRN_Status Format(std::wstring& text, int32_t form) const;
    // Form 36 for a valid version, form 11 when only the numbers are valid, else empty; no fill.
    ZRN_Status ToString(std::wstring& text) const;
    // A form with blank fill into a fixed-size field larger than the form number.
    ZRN_Status PackVersion(wchar_t* buffer, size_t size, int32_t form) const;
    // Reads a form; a failure leaves every field -1.
    ZRN_Status Parse(const std::wstring& text, int32_t form);

    int32_t m_major, m_minor, m_build;
    int32_t m_suffix;
    ZRN_Timestamp m_dateTime;

private:
    int CompareNumbers(const ZRN_Version& o) const;
    ZRN_Status Write(wchar_t* buffer, size_t size, int32_t form, bool fill) const;
    ZRN_Status ParseText(const std::wstring& text, int32_t form);
};
