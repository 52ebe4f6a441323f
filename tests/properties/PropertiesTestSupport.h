/*
 * Builds the time-zone records, timestamps and XML round trips that the property tests share.
 * PlainZone fills a record without rules and EasternZone changes that record, so a test sets just
 * the fields it is about. WriteDocument and ReadDocument carry a property group through a memory
 * buffer, and BufferText turns the written bytes into a string. Errors come back as a status for
 * the caller to assert.
 */
#pragma once
#include <ctime>
#include <string>
#include "core/BufferRam.h"
#include "core/Timestamp.h"
#include "properties/DevicePropertiesBase.h"
#include "properties/TimeZone.h"
#include "xml/Token.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

// A rule timestamp: year 0, the fields as given, milliseconds 0.
inline ZRN_Timestamp Rule(int32_t month, int32_t day, int32_t weekday, int32_t hour = 2, int32_t minute = 0,
                          int32_t second = 0) {
    ZRN_Timestamp r;
    r.m_year = 0;
    r.m_month = month;
    r.m_day = day;
    r.m_dayOfWeek = weekday;
    r.m_hour = hour;
    r.m_minute = minute;
    r.m_second = second;
    r.m_millisecond = 0;
    return r;
}

// A zone without daylight rules.
inline ZRN_TimeZone PlainZone(int32_t bias, const wchar_t* standardName = L"Test Standard Time") {
    ZRN_TimeZone z;
    z.m_bias = bias;
    z.m_standardBias = z.m_daylightBias = 0;
    z.m_standardRuleType = z.m_daylightRuleType = 0;
    // The hour is passed as 0 because Rule would otherwise put in 2.
    z.m_standardDate = z.m_daylightDate = Rule(0, 0, 0, 0);
    z.SetStandardName(standardName);
    z.SetDaylightName(standardName);
    return z;
}

// The Eastern zone: bias 300, daylight from the second Sunday of March to the first of November.
inline ZRN_TimeZone EasternZone() {
    ZRN_TimeZone z = PlainZone(300, L"Eastern Standard Time");
    z.SetDaylightName(L"Eastern Daylight Time");
    // Biases are minutes to add to local time to reach UTC: 300 - 60 = 240, so daylight time is
    // four hours behind UTC.
    z.m_daylightBias = -60;
    z.m_daylightDate = Rule(3, 2, 0);
    z.m_standardDate = Rule(11, 1, 0);
    z.m_daylightRuleType = z.m_standardRuleType = 2;
    return z;
}

inline ZRN_Timestamp Utc(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute = 0, int32_t second = 0) {
    ZRN_Timestamp t;
    t.SetDate(year, month, day);
    t.SetTime(hour, minute, second, 0);
    return t;
}

inline ZRN_Timestamp FromTimeT(time_t t) {
    struct tm tm;
    gmtime_r(&t, &tm);
    ZRN_Timestamp ts;
    ts.FromSystemTime(tm, 0);
    return ts;
}

inline std::string BufferText(ZRN_BufferRam& buffer) {
    uint32_t size = 0;
    // Reading starts again at the first byte, so the size covers the whole text.
    buffer.RewindRead();
    buffer.GetReadableSize(size);
    const uint8_t* data = buffer.GetData();
    return data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

// A group written alone as an XML document.
inline ZRN_Status WriteDocument(ZRN_DevicePropertiesBase& group, std::string& text) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    ZRN_Status st = writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_XML);
    if (st == ZRN_STATUS_OK) st = group.Write(writer);
    if (st == ZRN_STATUS_OK) st = writer.End();
    // Set after a failure too: the text then holds what was written up to the error.
    text = BufferText(buffer);
    return st;
}

// Reads a document whose root is the group's element, with the group's own token for the root.
template <class TokenType>
ZRN_Status ReadDocument(ZRN_DevicePropertiesBase& group, const std::string& text) {
    ZRN_BufferRam buffer;
    uint32_t length = static_cast<uint32_t>(text.size());
    if (length > 0) buffer.Write(text.data(), length);
    buffer.RewindRead();
    ZRN_XmlReader reader;
    ZRN_Status st = reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML);
    if (st != ZRN_STATUS_OK) return st;
    TokenType token;
    st = token.Read(reader);
    if (st != ZRN_STATUS_OK) return st;
    if (token.GetIdentifier() != 0) return ZRN_STATUS_FILE_INVALID_FORMAT;
    return group.Read(reader, &token);
}

inline std::string Narrow(const std::wstring& text) {
    std::string out;
    // The unsigned cast turns a negative wchar_t into a large number, so it becomes '?' like
    // everything else outside ASCII.
    for (wchar_t c : text) out.push_back(static_cast<uint32_t>(c) < 128 ? static_cast<char>(c) : '?');
    return out;
}
