#include "zov/ZovTrace.h"
#include <ostream>
#include "core/TextUtf.h"
#include "ntcip/NtcipPrintableText.h"
#include "zov/MessageEnumZov.h"
#include "zov/MessageEnumZovStrings.h"

bool ZRN_ZovTrace::IsPassword(uint32_t itemId) { return GetItemIdentifier(itemId) == ZRN_ZMGID_USER_PASSWORD_INDEXED; }

bool ZRN_ZovTrace::IsSecret(uint32_t itemId) {
    return IsPassword(itemId) || GetItemIdentifier(itemId) == ZRN_ZMGID_SNAPSHOT_UPLOAD_URL;
}

void ZRN_ZovTrace::Redacted(std::wostream& stream, size_t byteCount) {
    stream << L"<redacted " << byteCount << L" bytes>";
}

void ZRN_ZovTrace::Text(std::wostream& stream, uint32_t itemId, const std::wstring& text, size_t byteCount,
                        bool quoted) {
    if (IsPassword(itemId)) {
        Redacted(stream, byteCount);
        return;
    }
    const std::wstring shown = IsSecret(itemId) ? UrlWithoutPassword(text) : text;
    if (quoted) stream << L'"' << shown << L'"';
    else stream << shown;
}

void ZRN_ZovTrace::Bytes(std::wostream& stream, uint32_t itemId, const std::string& bytes) {
    if (IsPassword(itemId)) {
        Redacted(stream, bytes.size());
        return;
    }
    if (IsSecret(itemId)) {
        // A URL sent as bytes: shown as text without its password.
        std::wstring text = ZRN_Utf8ToWide(bytes);
        stream << UrlWithoutPassword(text);
        return;
    }
    NtcipPrintableText(stream, bytes);
}

std::wstring ZRN_ZovTrace::UrlWithoutPassword(const std::wstring& url) {
    const size_t scheme = url.find(L"://");
    const size_t authorityStart = scheme == std::wstring::npos ? 0 : scheme + 3;
    size_t authorityEnd = url.find_first_of(L"/?#", authorityStart);
    if (authorityEnd == std::wstring::npos) authorityEnd = url.size();
    const size_t at = url.rfind(L'@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at == std::wstring::npos || at < authorityStart) return url;
    const size_t colon = url.find(L':', authorityStart);
    if (colon == std::wstring::npos || colon > at) return url;
    return url.substr(0, colon) + url.substr(at);
}
