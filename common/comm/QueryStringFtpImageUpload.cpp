/*
 * Keeps the upload period, the time window and the time-of-day flag both as typed values and as
 * text pairs in the inherited list. Parse goes from text to typed values, the setters go the other
 * way and update both, the getters copy the typed values, and Write puts out the list. The two
 * sides agree as long as changes go through these methods.
 */
#include "comm/QueryStringFtpImageUpload.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_QueryStringFtpImageUpload::ZRN_QueryStringFtpImageUpload() { Reset(); }

ZRN_QueryStringFtpImageUpload::~ZRN_QueryStringFtpImageUpload() = default;

// Clears the list and the typed values together; Parse relies on this, since it assigns a period
// or time just for the keys it finds.
void ZRN_QueryStringFtpImageUpload::Reset() {
    Clear();
    m_frequency.Clear();
    m_start.Clear();
    m_end.Clear();
    m_timeOfDay = false;
}

ZRN_Status ZRN_QueryStringFtpImageUpload::Parse(const std::wstring& query) {
    Reset();
    ZRN_Status st = ZRN_QueryString::Parse(query);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The keys are read in a fixed order and the first bad value ends the parse. With a bad
    // "start", the period is already taken, while the end time and the flag keep their cleared
    // state.
    auto it = Find(L"freq");
    if (it != End()) {
        st = m_frequency.Parse(it->second, ZRN_Duration::ZRN_FORM_ISO_DURATION);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    it = Find(L"start");
    if (it != End()) {
        st = m_start.Parse(it->second, ZRN_Timestamp::ZRN_FORM_ISO_TIME);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    it = Find(L"end");
    if (it != End()) {
        st = m_end.Parse(it->second, ZRN_Timestamp::ZRN_FORM_ISO_TIME);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    it = Find(L"tod");
    // Needs exactly "true"; "TRUE", "1" or a missing pair give false.
    m_timeOfDay = it != End() && it->second == L"true";
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QueryStringFtpImageUpload::Write(std::wstring& out) const { return ZRN_QueryString::Write(out); }

ZRN_Status ZRN_QueryStringFtpImageUpload::SetFrequency(const ZRN_Duration& frequency) {
    std::wstring text;
    // Formatting comes before any change, so a period that cannot be written leaves both field and
    // list as they were.
    ZRN_Status st = frequency.Format(text, ZRN_Duration::ZRN_FORM_ISO_DURATION);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_frequency = frequency;
    st = SetValue(L"freq", text.c_str());
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Does the work for both ends of the window. The field must be the member that Parse fills from
// the same key, otherwise text and typed value would drift apart.
ZRN_Status ZRN_QueryStringFtpImageUpload::SetTime(const wchar_t* key, const ZRN_Timestamp& time, ZRN_Timestamp& field) {
    std::wstring text;
    ZRN_Status st = time.Format(text, ZRN_Timestamp::ZRN_FORM_ISO_TIME);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    field = time;
    st = SetValue(key, text.c_str());
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QueryStringFtpImageUpload::SetStartTime(const ZRN_Timestamp& time) { return SetTime(L"start", time, m_start); }

ZRN_Status ZRN_QueryStringFtpImageUpload::SetEndTime(const ZRN_Timestamp& time) { return SetTime(L"end", time, m_end); }

ZRN_Status ZRN_QueryStringFtpImageUpload::SetTimeOfDay(bool timeOfDay) {
    m_timeOfDay = timeOfDay;
    // False is stored as the absence of the pair, which Parse reads back as false.
    ZRN_Status st = timeOfDay ? SetValue(L"tod", L"true") : Remove(L"tod");
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QueryStringFtpImageUpload::GetFrequency(ZRN_Duration& frequency) const {
    frequency = m_frequency;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QueryStringFtpImageUpload::GetStartTime(ZRN_Timestamp& time) const {
    time = m_start;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QueryStringFtpImageUpload::GetEndTime(ZRN_Timestamp& time) const {
    time = m_end;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QueryStringFtpImageUpload::GetTimeOfDay(bool& timeOfDay) const {
    timeOfDay = m_timeOfDay;
    return ZRN_STATUS_OK;
}
