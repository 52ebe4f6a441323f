#pragma once
#include <string>
#include "comm/QueryString.h"
#include "core/Duration.h"
#include "core/Timestamp.h"

// The query of a camera's snapshot-upload ftp URL: the upload period ("freq", ISO 8601 duration),
// the daily time window ("start" and "end", hh:mm:ss[.fff]Z) and the time-of-day flag ("tod").
class ZRN_QueryStringFtpImageUpload : public ZRN_QueryString {
public:
    ZRN_QueryStringFtpImageUpload();
    ~ZRN_QueryStringFtpImageUpload() override;

    // Zero period, both times unset, flag clear, empty list.
    virtual void Reset();
    ZRN_Status Parse(const std::wstring& query) override;
    ZRN_Status Write(std::wstring& out) const override;

    ZRN_Status SetFrequency(const ZRN_Duration& frequency);
    ZRN_Status SetStartTime(const ZRN_Timestamp& time);
    ZRN_Status SetEndTime(const ZRN_Timestamp& time);
    ZRN_Status SetTimeOfDay(bool timeOfDay);
    ZRN_Status GetFrequency(ZRN_Duration& frequency) const;
    ZRN_Status GetStartTime(ZRN_Timestamp& time) const;
    ZRN_Status GetEndTime(ZRN_Timestamp& time) const;
    ZRN_Status GetTimeOfDay(bool& timeOfDay) const;

private:
    ZRN_Status SetTime(const wchar_t* key, const ZRN_Timestamp& time, ZRN_Timestamp& field);

    ZRN_Duration m_frequency;
    ZRN_Timestamp m_start;
    ZRN_Timestamp m_end;
    bool m_timeOfDay = false;
};
