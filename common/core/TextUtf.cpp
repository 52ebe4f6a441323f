#include "core/TextUtf.h"

namespace {

// The range the second byte of a sequence must lie in, by lead byte; the other trailing bytes
// are 0x80..0xBF. Leads that begin no sequence (0x80..0xC1, 0xF5..0xFF) have length 0. The ranges
// leave out the overlong forms, the surrogates (ED A0..BF) and everything above U+10FFFF.
struct Lead {
    size_t length;
    unsigned char low;
    unsigned char high;
};

Lead LeadOf(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
    if (c == 0xE0) return {3, 0xA0, 0xBF};
    if (c == 0xED) return {3, 0x80, 0x9F};
    if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF};
    if (c == 0xF0) return {4, 0x90, 0xBF};
    if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
    if (c == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

std::wstring ZRN_Utf8ToWide(const std::string& s) {
    std::wstring out;
    out.reserve(s.size());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(static_cast<wchar_t>(c));
            ++i;
            continue;
        }
        const Lead lead = LeadOf(c);
        if (lead.length == 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The longest valid beginning of the sequence becomes one U+FFFD when the sequence
        // breaks off; reading goes on at the byte that broke it.
        uint32_t cp = c & (0x7Fu >> lead.length);
        size_t k = 1;
        for (; k < lead.length && i + k < n; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            const unsigned char low = k == 1 ? lead.low : 0x80;
            const unsigned char high = k == 1 ? lead.high : 0xBF;
            if (cc < low || cc > high) break;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        if (k < lead.length) {
            out.push_back(0xFFFD);
            i += k;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += lead.length;
    }
    return out;
}

std::string ZRN_WideToUtf8(const std::wstring& w) {
    std::string out;
    out.reserve(w.size());
    ZRN_AppendUtf8(out, w.data(), w.size());
    return out;
}

void ZRN_AppendUtf8(std::string& out, const wchar_t* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        uint32_t cp = static_cast<uint32_t>(text[i]);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp < 0x80) out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}
