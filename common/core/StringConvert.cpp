/*
 * Converts text between ASCII, UTF-8 and wide strings, and reads the same encodings out of a
 * ZRN_Buffer. Each character loop asks a Replacer about input it cannot carry: strict mode empties
 * the output and stops, while the other modes write "?" and go on. Finish then turns what the
 * Replacer recorded into the status, so a failure can come with a complete output. The buffer
 * functions copy the bytes into a block with zeros at its end and pass the text to the string
 * converters.
 */
#include "core/StringConvert.h"
#include <cstring>
#include <vector>
#include "core/Buffer.h"
#include "core/BufferFixed.h"
#include "core/LogSite.h"

// Has to stand above Finish, which names the object declared here through ZRN_THIS_SOURCE_FILE.
ZRN_SOURCE_FILE();

namespace {

// Tracks the characters a conversion could not carry, by the error mode.
class Replacer {
public:
    explicit Replacer(uint32_t mode) : m_mode(mode) {}
    // True when the conversion goes on with a "?".
    bool Replace() {
        // Recorded in strict mode too, so that Failed holds even where a caller ignores the
        // answer.
        m_replaced = true;
        return m_mode != ZRN_CONVERT_STRICT;
    }
    // Only ZRN_CONVERT_REPLACE forgives a replacement; in the other modes a single "?" makes the
    // conversion fail.
    bool Failed() const { return m_replaced && m_mode != ZRN_CONVERT_REPLACE; }
    bool Logged() const { return m_mode == ZRN_CONVERT_REPLACE_LOG; }

private:
    uint32_t m_mode;
    bool m_replaced = false;
};

// Leaves out 0xD800 to 0xDFFF, the halves of UTF-16 pairs, which are not characters by themselves.
bool IsScalarValue(uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Expects a scalar value; the callers' IsScalarValue test sees to that. The lead byte takes the
// top bits and each later byte six more: 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one sequence at p (which is not at the terminating zero). Returns false for a malformed
// sequence; in both cases p moves past the bytes that belong to it.
bool DecodeSequence(const unsigned char*& p, uint32_t& value) {
    // The lead is consumed before it is judged, so a caller's loop moves on even after a malformed
    // byte.
    const unsigned char lead = *p++;
    int follow;
    uint32_t c;
    if (lead < 0x80) {
        value = lead;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        follow = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        follow = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        follow = 3;
        c = lead & 0x07;
    } else if ((lead & 0xFC) == 0xF8) {
        // The five- and six-byte forms are read to their end so that one such sequence costs one
        // "?". Their values lie above 0x10FFFF, and IsScalarValue turns them down.
        follow = 4;
        c = lead & 0x03;
    } else if ((lead & 0xFE) == 0xFC) {
        follow = 5;
        c = lead & 0x01;
    } else {
        return false;  // a continuation byte, 0xFE or 0xFF
    }
    for (int i = 0; i < follow; ++i) {
        // The zero is not consumed, since the caller's loop needs it to stop.
        if (*p == 0) return false;  // the text ends inside the sequence
        // For example, C3 41 42 gives "?B": the 41 is lost with the broken lead.
        if ((*p & 0xC0) != 0x80) {
            ++p;  // the breaking byte goes with the broken sequence
            return false;
        }
        c = c << 6 | (*p++ & 0x3F);
    }
    // Holds the largest value that one byte, two bytes and so on can carry; a longer sequence must
    // exceed it. C0 80 decodes to 0, which is not above 0x7F, and is refused.
    static const uint32_t limits[6] = {0x7F, 0x7FF, 0xFFFF, 0x1FFFFF, 0x3FFFFFF, 0x7FFFFFFF};
    if (c <= limits[follow - 1]) return false;  // overlong
    value = c;
    return true;
}

// The line comes from the calling converter, so that the log site is that converter's and not this
// helper's.
ZRN_Status Finish(const Replacer& replacer, int line) {
    if (!replacer.Failed()) return ZRN_STATUS_OK;
    if (replacer.Logged()) return static_cast<ZRN_Status>(ZRN_LogSite(ZRN_THIS_SOURCE_FILE, line).Error(ZRN_STATUS_OPERATION_FAILED));
    return ZRN_STATUS_OPERATION_FAILED;
}

}  // namespace

ZRN_Status AsciiToWide(const char* text, std::wstring& out, uint32_t mode) {
    // Emptied before the checks, so a refused call leaves no old text behind.
    out.clear();
    if (!text) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (mode > ZRN_CONVERT_REPLACE) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    Replacer replacer(mode);
    // Read as unsigned, because a signed char of 0x80 or more would be negative and pass the test
    // below.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80) {
            out += static_cast<wchar_t>(*p);
        } else if (replacer.Replace()) {
            out += L'?';
        } else {
            out.clear();
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
    }
    return Finish(replacer, __LINE__);
}

ZRN_Status WideToAscii(const wchar_t* text, std::string& out, uint32_t mode) {
    out.clear();
    if (!text) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (mode > ZRN_CONVERT_REPLACE) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    Replacer replacer(mode);
    for (const wchar_t* p = text; *p; ++p) {
        // The lower bound keeps negative values out where wchar_t is signed. Units are judged one
        // by one, so a surrogate pair becomes two "?".
        if (*p > 0 && *p < 0x80) {
            out += static_cast<char>(*p);
        } else if (replacer.Replace()) {
            out += '?';
        } else {
            out.clear();
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
    }
    return Finish(replacer, __LINE__);
}

ZRN_Status Utf8ToWide(const char* text, std::wstring& out, uint32_t mode) {
    out.clear();
    if (!text) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (mode > ZRN_CONVERT_REPLACE) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    Replacer replacer(mode);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t c = 0;
        bool ok = DecodeSequence(p, c);
        // DecodeSequence checks only the form and lets surrogates through. ED A0 BD ED B8 80
        // yields 0xD83D and 0xDE00, which join to 0x1F600.
        if (ok && c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate in its own 3-byte sequence: the low one must follow the same way.
            const unsigned char* q = p;
            uint32_t low = 0;
            // ED is the lead byte of every low surrogate. Testing it first also keeps
            // DecodeSequence away from the terminating zero.
            if (*q == 0xED && DecodeSequence(q, low) && low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                p = q;
            } else {
                // p stays just behind the high half, so whatever follows is decoded for itself in
                // the next round.
                ok = false;
            }
        }
        if (ok && IsScalarValue(c)) {
            out += static_cast<wchar_t>(c);
        } else if (replacer.Replace()) {
            out += L'?';
        } else {
            out.clear();
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
    }
    return Finish(replacer, __LINE__);
}

ZRN_Status WideToUtf8(const wchar_t* text, std::string& out, uint32_t mode) {
    out.clear();
    if (!text) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (mode > ZRN_CONVERT_REPLACE) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    Replacer replacer(mode);
    for (const wchar_t* p = text; *p; ++p) {
        uint32_t c = static_cast<uint32_t>(*p);
        // Reading p[1] stays inside the text: *p is not zero, so p[1] is at worst the terminator,
        // which fails the range test.
        if (c >= 0xD800 && c <= 0xDBFF && static_cast<uint32_t>(p[1]) >= 0xDC00 &&
            static_cast<uint32_t>(p[1]) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(p[1]) - 0xDC00);
            ++p;
        }
        if (IsScalarValue(c)) {
            AppendUtf8(out, c);
        } else if (replacer.Replace()) {
            out += '?';
        } else {
            out.clear();
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
    }
    return Finish(replacer, __LINE__);
}

ZRN_Status Utf8BufferToWide(ZRN_Buffer& buffer, std::wstring& out, uint32_t mode) {
    out.clear();
    uint32_t size = 0;
    ZRN_Status st = buffer.GetReadableSize(size);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (size == 0) return ZRN_STATUS_OK;
    // One more byte would wrap the size to 0.
    if (size == UINT32_MAX) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_BufferFixed block;
    st = block.Resize(size + 1);  // cleared: the extra byte ends the text
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint32_t length = size;
    st = buffer.Read(block.GetData(), length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The conversion ends at the first zero byte, even if the buffer holds more after it.
    st = Utf8ToWide(reinterpret_cast<const char*>(block.GetData()), out, mode);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status WideBufferToUtf8(ZRN_Buffer& buffer, std::string& out, uint32_t mode) {
    out.clear();
    uint32_t size = 0;
    ZRN_Status st = buffer.GetReadableSize(size);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (size == 0) return ZRN_STATUS_OK;
    if (size > UINT32_MAX - 2) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_BufferFixed block;
    // Two spare bytes, so that an odd last byte still has a partner and a full text still ends in
    // a zero unit.
    st = block.Resize(size + 2);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint32_t length = size;
    st = buffer.Read(block.GetData(), length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // UTF-16LE units, up to the first zero unit.
    const uint8_t* bytes = block.GetData();
    std::wstring wide;
    wide.reserve(length / 2);
    // An odd size pairs its last byte with a spare one: 41 00 42 gives "AB".
    for (uint32_t i = 0; i + 1 < length + 2; i += 2) {
        const wchar_t unit = static_cast<wchar_t>(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0) break;
        wide += unit;
    }
    // Surrogates were copied as separate units; WideToUtf8 joins the pairs.
    st = WideToUtf8(wide.c_str(), out, mode);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Decodes wide text in which each character holds one UTF-8 byte: the two characters C3 A9 become
// the single character E9. An invalid mode leaves the text untouched.
ZRN_Status Utf8WideToWide(std::wstring& text, uint32_t mode) {
    if (mode > ZRN_CONVERT_REPLACE) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    Replacer replacer(mode);
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t c : text) {
        if (c == 0) break;
        if (c > 0 && c <= 0xFF) {
            bytes += static_cast<char>(c);
        } else if (replacer.Replace()) {
            bytes += '?';
        } else {
            text.clear();
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
    }
    std::wstring decoded;
    // The inner pass replaces and still reports, so the whole text is decoded; its failure is
    // entered in the outer replacer, and the caller's mode decides the status.
    if (Utf8ToWide(bytes.c_str(), decoded, ZRN_CONVERT_REPLACE_FAIL) != ZRN_STATUS_OK) replacer.Replace();
    text.swap(decoded);
    return Finish(replacer, __LINE__);
}

// Copies the bytes unconverted up to the first zero. The text must not point into out, which is
// emptied before it is read.
ZRN_Status NarrowTextToString(const char* text, std::string& out) {
    out.clear();
    if (!text) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    out.assign(text);
    return ZRN_STATUS_OK;
}
