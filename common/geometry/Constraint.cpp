/*
 * Turns a constraint text such as X[.5]+CY into flags and factors. Parse cuts the text at each
 * plus sign, sets the flag and factor of each term it knows, and at the end drops the flags that a
 * stronger term of the same direction overrides. ReadFactor supplies the bracketed numbers,
 * limited to the range of a float. Flags are only added while terms are read, so the record must
 * start zeroed.
 */
#include "geometry/Constraint.h"
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cstring>
#include <string>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace Geometry {

namespace {

// The decimal number at the start of [p, end), read as the C library's atof reads one (leading
// blanks, a sign, digits with a point, an exponent) but without the locale; 0 when none.
float ReadFactor(const char* p, const char* end) {
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    // Rebuilt piece by piece because std::from_chars accepts neither leading blanks nor a plus
    // sign.
    std::string number;
    if (p < end && (*p == '+' || *p == '-')) {
        if (*p == '-') number += '-';
        ++p;
    }
    size_t digits = 0;
    while (p < end && std::isdigit(static_cast<unsigned char>(*p))) {
        number += *p++;
        ++digits;
    }
    if (p < end && *p == '.') {
        number += *p++;
        while (p < end && std::isdigit(static_cast<unsigned char>(*p))) {
            number += *p++;
            ++digits;
        }
    }
    // A sign or a point alone is no number.
    if (digits == 0) return 0.0f;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        // Kept apart until a digit follows, so that 2e reads as 2. The letter is stored in lower
        // case, which the search for a negative exponent below relies on.
        std::string exponent = "e";
        if (q < end && (*q == '+' || *q == '-')) exponent += *q++;
        size_t expDigits = 0;
        while (q < end && std::isdigit(static_cast<unsigned char>(*q))) {
            exponent += *q++;
            ++expDigits;
        }
        if (expDigits) number += exponent;
    }
    double value = 0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // std::from_chars leaves value unchanged here and does not tell which way it went, so the text
    // decides: 1e400 becomes the largest double, 1e-400 becomes 0.
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: the largest magnitude, or zero for a tiny one.
        const bool negative = number[0] == '-';
        const bool tiny = number.find("e-") != std::string::npos;
        value = tiny ? 0.0 : (negative ? -DBL_MAX : DBL_MAX);
    } else if (result.ec != std::errc()) {
        return 0.0f;
    }
    // Converting a double outside the range of a float is undefined, so 1e39 becomes FLT_MAX
    // first.
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

}  // namespace

int CConstraint::Parse(const char* text) {
    if (!text) return 0;
    // Looks at no more than 256 characters; a result of 256 means the text is too long.
    const size_t length = strnlen(text, GEOMETRY_MAX_TEXT + 1);
    if (length > static_cast<size_t>(GEOMETRY_MAX_TEXT)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Geometry - Constraint text longer than %d characters refused", GEOMETRY_MAX_TEXT);
        ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        return 0;
    }
    const char* p = text;
    const char* const end = text + length;
    while (p < end) {
        const char* termEnd = static_cast<const char*>(std::memchr(p, '+', static_cast<size_t>(end - p)));
        if (!termEnd) termEnd = end;
        const char* q = p;
        // The next term is set up before this one is read, so the continue below still moves on.
        // At the last term p stops at end, not beyond it.
        p = termEnd + (termEnd < end ? 1 : 0);
        if (q == termEnd) continue;  // leading, trailing and doubled '+'

        // Stays 0 for an unknown letter or an M alone, and such a term changes nothing.
        uint16_t term = 0;
        const bool scaled = *q == 'M';
        if (scaled) ++q;
        if (q < termEnd) {
            float* factor = nullptr;
            switch (*q++) {
                case 'C':
                    if (q < termEnd && *q == 'X') {
                        term = GEOMETRY_CX;
                        factor = &m_cx;
                    } else if (q < termEnd && *q == 'Y') {
                        term = GEOMETRY_CY;
                        factor = &m_cy;
                    } else {
                        return 0;
                    }
                    ++q;
                    break;
                case 'X':
                    term = GEOMETRY_X;
                    factor = &m_x;
                    break;
                case 'Y':
                    term = GEOMETRY_Y;
                    factor = &m_y;
                    break;
                case 'x':
                    term = GEOMETRY_CENTRE_X;
                    break;
                case 'y':
                    term = GEOMETRY_CENTRE_Y;
                    break;
                default:
                    break;
            }
            // A repeated term overwrites the earlier factor. The closing bracket is not checked,
            // since the number ends at the first character that cannot belong to it. The centred
            // terms take no factor.
            if (factor) *factor = (q < termEnd && *q == '[') ? ReadFactor(q + 1, termEnd) : 1.0f;
        }
        m_flags |= term;
        // The scaled twin lies eight bits higher: MX gives 0x0004 and 0x0400, together 0x0404. The
        // mask leaves out the centred terms, so Mx sets just 0x0010.
        if (scaled)
            m_flags |= static_cast<uint16_t>((term & (GEOMETRY_CX | GEOMETRY_CY | GEOMETRY_X | GEOMETRY_Y)) << 8);
    }
    // Scaled beats centred, and centred beats the plain terms of the same direction.
    if (m_flags & (GEOMETRY_M_X | GEOMETRY_M_CX)) m_flags &= static_cast<uint16_t>(~GEOMETRY_CENTRE_X);
    if (m_flags & (GEOMETRY_M_Y | GEOMETRY_M_CY)) m_flags &= static_cast<uint16_t>(~GEOMETRY_CENTRE_Y);
    // Must come after the scaled test. MX+x starts as 0x0414, loses the centred flag there and
    // keeps X; x+X is 0x0014 and drops to 0x0010 here. The factor of a dropped term stays in its
    // field.
    if (m_flags & GEOMETRY_CENTRE_X) m_flags &= static_cast<uint16_t>(~(GEOMETRY_CX | GEOMETRY_X));
    if (m_flags & GEOMETRY_CENTRE_Y) m_flags &= static_cast<uint16_t>(~(GEOMETRY_CY | GEOMETRY_Y));
    return 1;
}

}  // namespace Geometry
