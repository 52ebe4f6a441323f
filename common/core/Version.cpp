/*
 * Converts a version between its fields and four numbered text forms, and compares versions.
 * Format, ToString and PackVersion all go through Write, which moves a cursor (place and room
 * left) along the buffer and empties the text on a failure. Parse goes through ParseText, which
 * fills the fields as it reads, so Parse clears them when it fails. A cleared version holds -1 in
 * its numbers, which the writers treat as nothing to write and not as an error.
 */
#include "core/Version.h"
#include "core/LogSite.h"
#include "core/TextCursor.h"

ZRN_SOURCE_FILE();

namespace {

bool IsForm(int32_t form) { return form == 11 || form == 16 || form == 28 || form == 36; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

void ZRN_Version::SetProgramVersion() {
    m_major = 2;
    m_minor = 7;
    m_build = 0;
    // Character 0 sits in the lowest byte, so this is 0x20202072. Write skips the blanks and the
    // version prints as 2.7.0.r.
    m_suffix = 'r' | ' ' << 8 | ' ' << 16 | ' ' << 24;
    m_dateTime.Clear();
    m_dateTime.SetDate(2014, 9, 24);
    m_dateTime.SetTime(0, 0, 0, 0);
}

void ZRN_Version::Clear() {
    m_major = m_minor = m_build = m_suffix = -1;
    m_dateTime.Clear();
}

ZRN_Status ZRN_Version::CopyFrom(const ZRN_Version& other) {
    *this = other;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Version::CopyTo(ZRN_Version& other) const {
    other = *this;
    return ZRN_STATUS_OK;
}

bool ZRN_Version::IsNumberValid() const {
    // A major number of 0 is refused, so 0.9.0 counts as unset and is written as an empty text.
    return m_major >= 1 && m_minor >= 0 && m_build >= 0 && m_suffix >= 0;
}

bool ZRN_Version::operator==(const ZRN_Version& o) const {
    // The suffix is compared as a whole word: an r followed by zeros (0x72) differs from an r
    // followed by blanks (0x20202072), although both are written alike.
    return m_major == o.m_major && m_minor == o.m_minor && m_build == o.m_build && m_suffix == o.m_suffix &&
           m_dateTime.Compare(o.m_dateTime) == 0;
}

int ZRN_Version::CompareNumbers(const ZRN_Version& o) const {
    const int32_t a[3] = {m_major, m_minor, m_build}, b[3] = {o.m_major, o.m_minor, o.m_build};
    // The first number that differs decides, and by value: 2.7.0 comes before 2.10.0 because 7 <
    // 10.
    for (int i = 0; i < 3; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

bool ZRN_Version::IsAtMostWithSuffix(const ZRN_Version& other) const {
    const int c = CompareNumbers(other);
    if (c != 0) return c < 0;
    // As a number the word weighs its last character most, since character 0 is in the lowest
    // byte.
    return m_suffix <= other.m_suffix;
}

ZRN_Status ZRN_Version::Write(wchar_t* buffer, size_t size, int32_t form, bool fill) const {
    if (size == 0) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    // Emptied first, so that the early return below leaves a terminated text.
    buffer[0] = 0;
    // Forms 11 and 16 show no date, so a version with an unset date can still be written in them.
    const bool numbersOnly = form == ZRN_FORM_NUMBERS || form == ZRN_FORM_NUMBERS_SUFFIX;
    if (!(numbersOnly ? IsNumberValid() : IsValid())) return ZRN_STATUS_OK;  // nothing to write
    wchar_t* p = buffer;
    size_t left = size;
    if (form == ZRN_FORM_DATED) {
        ZRN_Status st = m_dateTime.Format(p, left, ZRN_Timestamp::ZRN_FORM_DATE);
        if (st != ZRN_STATUS_OK) {
            buffer[0] = 0;
            return ZRN_FAIL(st);
        }
        // The date is eight characters, as in 20140924; the cursor has to be moved past it here
        // before the separator is put.
        p += 8;
        left -= 8;
        if (CursorPutChar(p, left, L' ') || CursorPutChar(p, left, L'-') || CursorPutChar(p, left, L' ') ||
            CursorPutChar(p, left, L'v')) {
            buffer[0] = 0;
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
    }
    // Each put gives true when it fails, so the chain stops at the first piece that does not fit.
    bool bad = PutDecimal(p, left, m_major) || CursorPutChar(p, left, L'.') || PutDecimal(p, left, m_minor) ||
               CursorPutChar(p, left, L'.') || PutDecimal(p, left, m_build);
    // Only form 11 drops a suffix of 0. With fill, the other forms still write its dot: 2.7.0 and
    // then a dot.
    if (!bad && !(form == ZRN_FORM_NUMBERS && m_suffix == 0)) {
        bool dot = false;
        if (fill) {
            bad = CursorPutChar(p, left, L'.');
            dot = true;
        }
        for (int k = 0; k < 4 && !bad; ++k) {
            // The unsigned cast keeps the shift from dragging the sign bit down into the
            // character.
            const wchar_t c = static_cast<wchar_t>((static_cast<uint32_t>(m_suffix) >> (8 * k)) & 0xFF);
            if (c == 0) continue;
            if (!dot) {
                bad = CursorPutChar(p, left, L'.');
                dot = true;
            }
            // A blank place brings out the dot but not itself, so the characters close up: a,
            // blank, b is written as ab.
            if (!bad && c != L' ') bad = CursorPutChar(p, left, c);
        }
    }
    if (!bad && form == ZRN_FORM_FULL) {
        // ParseText needs a blank in front of the date in form 36.
        if (p == buffer || p[-1] != L' ') bad = CursorPutChar(p, left, L' ');
        if (!bad) {
            ZRN_Status st = m_dateTime.Format(p, left, ZRN_Timestamp::ZRN_FORM_LOG);
            if (st != ZRN_STATUS_OK) {
                buffer[0] = 0;
                return ZRN_FAIL(st);
            }
            // The date and time take 19 characters, as in 2014/09/24 00:00:00.
            p += 19;
            left -= 19;
        }
    }
    if (!bad && fill) {
        // Both number forms fill to 16, but the fill stops while one place is left for the
        // terminator: in a field of 12, form 11 ends up with 11 characters.
        const size_t width = numbersOnly ? 16 : static_cast<size_t>(form);
        while (static_cast<size_t>(p - buffer) < width && left > 1) CursorPutChar(p, left, L' ');
    }
    // The terminator needs room too. A text that does not fit is emptied, not cut short.
    if (bad || CursorPutChar(p, left, 0)) {
        buffer[0] = 0;
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Version::Format(std::wstring& text, int32_t form) const {
    if (!IsForm(form)) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // The widest form, 36, and its terminator.
    wchar_t buffer[37];
    ZRN_Status st = Write(buffer, 37, form, true);
    // Assigned before the status is looked at, so that a failure also replaces the old text, with
    // the empty one Write left.
    text.assign(buffer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Version::ToString(std::wstring& text) const {
    text.clear();
    int32_t form;
    if (IsValid())
        form = ZRN_FORM_FULL;
    else if (IsNumberValid())
        form = ZRN_FORM_NUMBERS;
    else
        return ZRN_STATUS_OK;
    // Room for the longest case: three numbers of 10 digits, two dots, a dot with four suffix
    // characters, a blank and 19 for the date make 57, and the terminator 58.
    wchar_t buffer[64];
    ZRN_Status st = Write(buffer, 64, form, false);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    text.assign(buffer);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Version::PackVersion(wchar_t* buffer, size_t size, int32_t form) const {
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // The form number must be less than the size, so form 28 needs a field of at least 29.
    if (!IsForm(form) || static_cast<size_t>(form) >= size) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Status st = Write(buffer, size, form, true);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Version::Parse(const std::wstring& text, int32_t form) {
    ZRN_Status st = ParseText(text, form);
    if (st != ZRN_STATUS_OK) {
        Clear();
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Version::ParseText(const std::wstring& text, int32_t form) {
    if (!IsForm(form)) return ZRN_STATUS_INVALID_PARAMETER;
    // Digits are added onto these zeros, and a number left out stays 0: the text 2.7 reads as
    // 2.7.0.
    m_major = m_minor = m_build = m_suffix = 0;
    m_dateTime.m_year = m_dateTime.m_month = m_dateTime.m_day = m_dateTime.m_dayOfWeek = 0;
    m_dateTime.m_hour = m_dateTime.m_minute = m_dateTime.m_second = m_dateTime.m_millisecond = 0;
    const size_t length = text.size();
    size_t pos = 0;
    // Past the end this gives 0, which ends the loops below, so they need no length checks of
    // their own.
    auto at = [&](size_t i) -> wchar_t { return i < length ? text[i] : 0; };

    if (form == ZRN_FORM_DATED) {
        ZRN_Status st = m_dateTime.Parse(text, ZRN_Timestamp::ZRN_FORM_DATE);
        if (st != ZRN_STATUS_OK) return st;
        if (at(8) != L' ' || at(9) != L'-' || at(10) != L' ' || at(11) != L'v') return ZRN_STATUS_INVALID_PARAMETER;
        pos = 12;
    }

    // Numbers: major, minor, build.
    int32_t* const numbers[3] = {&m_major, &m_minor, &m_build};
    int index = 0;
    int digits = 0;
    bool suffix = false;
    bool afterBlank = false;
    while (!suffix) {
        const wchar_t c = at(pos);
        if (IsDigit(c)) {
            // Leading zeros count as digits too; the largest number accepted is 999999999.
            if (++digits > 9) return ZRN_STATUS_INVALID_PARAMETER;  // would not fit
            *numbers[index] = *numbers[index] * 10 + (c - L'0');
            ++pos;
        } else if (c == L'.') {
            ++pos;
            if (index < 2) {
                ++index;
                digits = 0;
            } else {
                // The third dot ends the numbers, as in 2.7.0.r; a blank, a dash or a letter ends
                // them sooner.
                suffix = true;
            }
        } else if (c == L' ' || c == L'-') {
            ++pos;
            suffix = true;
            afterBlank = c == L' ';
        } else if (IsLetter(c)) {
            // The position stays on the letter, because it is already the first suffix character:
            // 2.7.0r.
            suffix = true;
        } else if (c == 0) {
            break;
        } else {
            return ZRN_STATUS_INVALID_PARAMETER;
        }
    }

    if (suffix) {
        // Written without a suffix, form 36 has the date straight after the blank.
        const bool dateFollows = form == ZRN_FORM_FULL && afterBlank && IsDigit(at(pos)) && IsDigit(at(pos + 1)) &&
                                 IsDigit(at(pos + 2)) && IsDigit(at(pos + 3)) && at(pos + 4) == L'/';
        if (!dateFollows) {
            uint32_t word = 0;
            // Stops at a blank without consuming it, since form 36 needs that blank before its
            // date. In the other forms whatever follows, such as the fill, is not looked at.
            for (int k = 0; k < 4 && at(pos) != 0 && at(pos) != L' '; ++k, ++pos) {
                const wchar_t c = at(pos);
                if (c < 0 || c > 0xFF) return ZRN_STATUS_INVALID_PARAMETER;  // one byte per place
                word |= static_cast<uint32_t>(c) << (8 * k);
            }
            m_suffix = static_cast<int32_t>(word);
        } else {
            --pos;  // give the blank back to the date
        }
    }

    if (form == ZRN_FORM_FULL) {
        if (at(pos) != L' ') return ZRN_STATUS_INVALID_PARAMETER;
        ++pos;
        // The blank just found lies inside the text, so pos is at most length and the subtraction
        // cannot wrap.
        ZRN_Status st = m_dateTime.Parse(text.c_str() + pos, length - pos, ZRN_Timestamp::ZRN_FORM_LOG);
        if (st != ZRN_STATUS_OK) return st;
    } else if (form != ZRN_FORM_DATED) {
        // Forms 11 and 16 carry no date, so the zeros set at the start give way to the cleared
        // state; form 28 keeps the date it read first.
        m_dateTime.Clear();
    }
    return ZRN_STATUS_OK;
}
