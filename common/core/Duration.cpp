/*
 * Converts between the eight duration fields and text such as "-P1DT2H30M". Format writes the
 * non-zero fields from years down to seconds, and Parse reads number and designator pairs back
 * into them. Both move a pointer together with the count of characters left, which the cursor
 * helpers advance. The wstring overloads only wrap the buffer overloads.
 */
#include "core/Duration.h"
#include "core/LogSite.h"
#include "core/TextCursor.h"

ZRN_SOURCE_FILE();

void ZRN_Duration::Clear() {
    m_sign = m_years = m_months = m_days = m_hours = m_minutes = m_seconds = m_milliseconds = 0;
}

ZRN_Status ZRN_Duration::Set(int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds, int32_t sign) {
    m_years = m_months = m_days = 0;
    m_hours = hours;
    m_minutes = minutes;
    m_seconds = seconds;
    m_milliseconds = milliseconds;
    m_sign = sign;
    return ZRN_STATUS_OK;
}

// Compares field by field without normalising: 60 seconds and 1 minute differ, and so do the signs
// 0 and +1.
bool ZRN_Duration::operator==(const ZRN_Duration& o) const {
    return m_sign == o.m_sign && m_years == o.m_years && m_months == o.m_months && m_days == o.m_days &&
           m_hours == o.m_hours && m_minutes == o.m_minutes && m_seconds == o.m_seconds &&
           m_milliseconds == o.m_milliseconds;
}

ZRN_Status ZRN_Duration::Format(wchar_t* buffer, size_t size, int32_t form) const {
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (form != ZRN_FORM_ISO_DURATION) {
        if (size > 0) buffer[0] = 0;
        return ZRN_STATUS_OK;
    }
    if (size <= 2) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    wchar_t* p = buffer;
    size_t left = size;
    bool bad = false;
    bool written = false;  // any component so far
    bool timeOpen = false;
    // Skips zero fields and puts the "T" once, before the first time field, so 1 day and 30
    // minutes give "P1DT30M". After a failure, later calls do nothing.
    auto component = [&](int32_t value, wchar_t designator, bool timePart) {
        if (value == 0 || bad) return;
        if (timePart && !timeOpen) {
            bad = bad || CursorPutChar(p, left, L'T');
            timeOpen = true;
        }
        bad = bad || PutDecimal(p, left, value) || CursorPutChar(p, left, designator);
        written = true;
    };
    // A true result from a cursor helper means failure; the || chains then skip the remaining
    // writes.
    if (m_sign < 0) bad = CursorPutChar(p, left, L'-');
    bad = bad || CursorPutChar(p, left, L'P');
    component(m_years, L'Y', false);
    component(m_months, L'M', false);
    component(m_days, L'D', false);
    component(m_hours, L'H', true);
    component(m_minutes, L'M', true);
    // Seconds are also written when no other field was, because a duration of zero still needs one
    // component.
    if (!bad && (m_seconds != 0 || m_milliseconds != 0 || !written)) {
        if (!timeOpen) bad = CursorPutChar(p, left, L'T');
        bad = bad || PutDecimal(p, left, m_seconds);
        // Three digits are asked for because a lone 5 after the point would mean 500 ms to Parse.
        if (m_milliseconds != 0) bad = bad || CursorPutChar(p, left, L'.') || PutDigits(p, left, m_milliseconds, 3);
        bad = bad || CursorPutChar(p, left, L'S');
    }
    // The terminator goes through the same room check, so a text that fills the buffer without it
    // counts as a failure.
    bad = bad || CursorPutChar(p, left, 0);
    if (bad) {
        // Callers see an empty text rather than a cut one.
        buffer[0] = 0;
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Duration::Format(std::wstring& text, int32_t form) const {
    wchar_t buffer[256] = {};
    ZRN_Status st = Format(buffer, 256, form);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    text.assign(buffer);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Duration::Parse(const std::wstring& text, int32_t form) {
    return Parse(text.c_str(), text.size(), form);
}

ZRN_Status ZRN_Duration::Parse(const wchar_t* text, size_t length, int32_t form) {
    if (!text) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (form != ZRN_FORM_ISO_DURATION) return ZRN_STATUS_OK;
    size_t n = 0;
    while (n < length && text[n] != 0) ++n;
    // Too short for any component; the old value is still untouched here. From Clear() on it is
    // lost, even when parsing fails later.
    if (n <= 2) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const wchar_t* p = text;
    size_t left = n;
    Clear();
    m_sign = 1;
    if (*p == L'-') {
        m_sign = -1;
        ++p;
        --left;
    }
    if (CursorExpectChar(p, left, L'P') != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    // Decides what "M" means: "P2MT5M" is 2 months and 5 minutes.
    bool timePart = false;
    while (left > 0) {
        if (*p == L'T') {
            timePart = true;
            ++p;
            --left;
            continue;
        }
        int32_t value;
        // A component is digits (at most nine, so that it fits) followed by its designator.
        if (ReadDigits(p, left, 1, 9, value) != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        // A number needs a designator after it, and a further digit here means that it had more
        // than nine.
        if (left == 0 || (*p >= L'0' && *p <= L'9')) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        const wchar_t designator = *p++;
        --left;
        if (!timePart && designator == L'Y') {
            m_years = value;
        } else if (!timePart && designator == L'M') {
            m_months = value;
        } else if (!timePart && designator == L'D') {
            m_days = value;
        } else if (timePart && designator == L'H') {
            m_hours = value;
        } else if (timePart && designator == L'M') {
            m_minutes = value;
        } else if (timePart && designator == L'S') {
            m_seconds = value;
        } else if (timePart && designator == L'.') {
            // The digits before the point were the whole seconds; the fraction follows.
            m_seconds = value;
            int64_t fraction = 0, scale = 1;
            int digits = 0;
            while (left > 0 && *p >= L'0' && *p <= L'9') {
                // Digits after the tenth are read but not counted, which keeps fraction * 1000
                // within 64 bits.
                if (digits < 10) {
                    fraction = fraction * 10 + (*p - L'0');
                    scale *= 10;
                    ++digits;
                }
                ++p;
                --left;
            }
            if (CursorExpectChar(p, left, L'S') != ZRN_STATUS_OK) return ZRN_STATUS_OPERATION_FAILED;
            // Rounds half up: ".0005" has fraction 5 and scale 10000, so (5000 + 5000) / 10000
            // gives 1 ms.
            int64_t ms = digits == 0 ? 0 : (fraction * 1000 + scale / 2) / scale;
            // ".9996" rounds to 1000 and is held at 999 rather than carried into the seconds.
            m_milliseconds = static_cast<int32_t>(ms > 999 ? 999 : ms);
        } else {
            // An unknown designator (weeks among them) is the caller's to report.
            return ZRN_STATUS_OPERATION_FAILED;
        }
    }
    return ZRN_STATUS_OK;
}
