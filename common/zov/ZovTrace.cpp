/*
 * Appends item values to a trace string and withholds secrets on the way. Text and Bytes first ask
 * whether the item is a password, which is replaced by its byte count, then whether it is another
 * secret, which is treated as a URL and passed through UrlWithoutPassword. Other values are
 * printed as they are or in printable form. Everything is appended to the caller's string, and no
 * state is kept.
 */
#include "zov/ZovTrace.h"
#include <sstream>
#include "core/TextUtf.h"
#include "ntcip/NtcipPrintableText.h"
#include "zov/MessageEnumZov.h"
#include "zov/MessageEnumZovStrings.h"

bool ZRN_ZovTrace::IsPassword(uint32_t itemId) { return GetItemIdentifier(itemId) == ZRN_ZMGID_USER_PASSWORD_INDEXED; }

bool ZRN_ZovTrace::IsSecret(uint32_t itemId) {
    return IsPassword(itemId) || GetItemIdentifier(itemId) == ZRN_ZMGID_SNAPSHOT_UPLOAD_URL;
}

void ZRN_ZovTrace::Field(std::wstring& trace, const wchar_t* open, int64_t value, const wchar_t* close) {
    wchar_t digits[24];
    wchar_t* end = digits + 24;
    wchar_t* p = end;
    // Negates in unsigned arithmetic, because the smallest int64_t has no positive counterpart and
    // negating it as signed would overflow.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Digits are filled in from the end of the array. The loop runs at least once, so 0 prints as
    // "0"; the longest value takes 19 digits and a sign, which fits in 24.
    do {
        *--p = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--p = L'-';
    trace += open;
    trace.append(p, end);
    trace += close;
}

// The bracket is left open so that the value can follow; the caller has to close it.
void ZRN_ZovTrace::Item(std::wstring& trace, uint32_t itemId) {
    trace += L'<';
    AppendItemIdText(trace, itemId);
}

void ZRN_ZovTrace::Redacted(std::wstring& trace, size_t byteCount) {
    Field(trace, L"<redacted ", static_cast<int64_t>(byteCount), L" bytes>");
}

void ZRN_ZovTrace::Text(std::wstring& trace, uint32_t itemId, const std::wstring& text, size_t byteCount,
                        bool quoted) {
    // Must come before the IsSecret test, which is also true for passwords and would treat them as
    // a URL.
    if (IsPassword(itemId)) {
        Redacted(trace, byteCount);
        return;
    }
    if (quoted) trace += L'"';
    trace += IsSecret(itemId) ? UrlWithoutPassword(text) : text;
    if (quoted) trace += L'"';
}

void ZRN_ZovTrace::Bytes(std::wstring& trace, uint32_t itemId, const std::string& bytes) {
    if (IsPassword(itemId)) {
        Redacted(trace, bytes.size());
        return;
    }
    if (IsSecret(itemId)) {
        // A URL sent as bytes: shown as text without its password.
        trace += UrlWithoutPassword(ZRN_Utf8ToWide(bytes));
        return;
    }
    std::wostringstream printable;
    NtcipPrintableText(printable, bytes);
    trace += printable.str();
}

std::wstring ZRN_ZovTrace::UrlWithoutPassword(const std::wstring& url) {
    const size_t scheme = url.find(L"://");
    const size_t authorityStart = scheme == std::wstring::npos ? 0 : scheme + 3;
    // A password the user typed may hold a '/', '?', '#' or '@' as it is: where a ':' comes before
    // any of them, everything from it to the last '@' is taken for the password. A path holding an
    // '@' then loses more than the password in the trace, never less.
    const size_t firstColon = url.find(L':', authorityStart);
    const size_t lastAt = url.rfind(L'@');
    if (firstColon != std::wstring::npos && lastAt != std::wstring::npos && firstColon < lastAt &&
        firstColon < url.find_first_of(L"/?#@", authorityStart))
        return url.substr(0, firstColon) + url.substr(lastAt);
    size_t authorityEnd = url.find_first_of(L"/?#", authorityStart);
    if (authorityEnd == std::wstring::npos) authorityEnd = url.size();
    // Looks for the last '@' inside the authority only. The guard keeps the subtraction from
    // wrapping when the authority ends at 0, as with an empty URL.
    const size_t at = url.rfind(L'@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at == std::wstring::npos || at < authorityStart) return url;
    const size_t colon = url.find(L':', authorityStart);
    if (colon == std::wstring::npos || colon > at) return url;
    return url.substr(0, colon) + url.substr(at);
}
