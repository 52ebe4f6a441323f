/*
 * Looks up the English long standard and daylight names of a zone through ICU. The ICU object is
 * created once, in the constructor; a failure there is only stored, and each later lookup then
 * fails, with a log entry for the first one.
 */
#include "platform/os/TimeZoneNames.h"
#include <unicode/locid.h>
#include <unicode/tznames.h>
#include <unicode/ucal.h>
#include <unicode/unistr.h>
#include "core/LogSite.h"
#include "core/TextUtf.h"

ZRN_SOURCE_FILE();

struct ZRN_TimeZoneNames::Impl {
    std::unique_ptr<icu::TimeZoneNames> names;
    UErrorCode openStatus = U_ZERO_ERROR;
    bool reported = false;  // the failure to open is logged once
};

namespace {

std::wstring ToWide(const icu::UnicodeString& text) {
    // ICU marks a missing name with a bogus string; it becomes an empty text.
    if (text.isBogus()) return std::wstring();
    std::string utf8;
    text.toUTF8String(utf8);
    return ZRN_Utf8ToWide(utf8);
}

}  // namespace

ZRN_TimeZoneNames::ZRN_TimeZoneNames() : m_impl(new Impl) {
    m_impl->names.reset(icu::TimeZoneNames::createInstance(icu::Locale::getEnglish(), m_impl->openStatus));
    // After a failure the pointer is null, which is the one test GetLongNames makes.
    if (U_FAILURE(m_impl->openStatus)) m_impl->names.reset();
}

ZRN_TimeZoneNames::~ZRN_TimeZoneNames() = default;

ZRN_Status ZRN_TimeZoneNames::GetLongNames(const std::string& zoneId, std::wstring& standard, std::wstring& daylight) {
    standard.clear();
    daylight.clear();
    if (!m_impl->names) {
        if (m_impl->reported) return ZRN_STATUS_OPERATION_FAILED;
        m_impl->reported = true;
        std::wstring error = ZRN_Utf8ToWide(u_errorName(m_impl->openStatus));
        ZRN_LOG(ZRN_LOG_ERROR, L"Time zone names are not available: %S", error.c_str());
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    const icu::UnicodeString id = icu::UnicodeString::fromUTF8(zoneId);
    // Zone names can change over time, so both lookups use the same moment. A zone without a
    // daylight name still gives ZRN_STATUS_OK, with that text empty.
    const UDate now = ucal_getNow();
    icu::UnicodeString name;
    m_impl->names->getDisplayName(id, UTZNM_LONG_STANDARD, now, name);
    standard = ToWide(name);
    name.remove();
    m_impl->names->getDisplayName(id, UTZNM_LONG_DAYLIGHT, now, name);
    daylight = ToWide(name);
    return ZRN_STATUS_OK;
}
