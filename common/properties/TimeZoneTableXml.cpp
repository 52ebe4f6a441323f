/*
 * Writes the table as nested XML elements and reads it back. Zones and their per-year entries
 * carry the same biases and rules, so both pass through RuleFields and share one writer and one
 * child reader. Values left out when writing are filled in with the same defaults when reading, so
 * the two sides must change together. One token object is reused for a zone and everything inside
 * it, which means that attributes have to be taken from it before the next element is read.
 * Reading is strict: an element that does not belong where it stands ends it with a format error,
 * while comments are skipped.
 */
#include <memory>
#include <vector>
#include "core/LogSite.h"
#include "properties/TimeZoneTable.h"
#include "xml/TokenTimeZone.h"
#include "xml/TokenTimeZoneTable.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

namespace {

// Rows of the "tztable" table.
enum : int32_t {
    ID_TZTABLE = 0,
    ID_TABLE_TZ = 1,
};
// Rows of the "tz" table.
enum : int32_t {
    ID_TZ = 0,
    ID_DYNDST = 1,
    ID_BIAS = 2,
    ID_DISP = 3,
    ID_DLT = 4,
    ID_STD = 5,
    ID_YEAR = 6,
    ID_TYPE = 7,
};

// The names of the rule types.
const TokenTableEntry kRuleTypes[] = {
    {L"na", 0, nullptr}, {L"md", 1, nullptr}, {L"mwd", 2, nullptr}, {L"j0", 3, nullptr},
    {L"j1", 4, nullptr}, {nullptr, -1, nullptr},
};

// Gives 0, the same as "na", for a name that is not in the list, so an unknown type reads as no
// rule and not as an error. The row with the null name ends the search.
int32_t RuleTypeOf(const std::wstring& name) {
    for (const TokenTableEntry* row = kRuleTypes; row->m_name; ++row)
        if (name == row->m_name) return row->m_id;
    return 0;
}

// Both types must lie in 1 to 4. With types 2 and 0, for example, the writer treats the zone as
// having no daylight time and leaves out both rules.
bool HasRuleTypes(int32_t standardType, int32_t daylightType) {
    return standardType >= 1 && standardType <= 4 && daylightType >= 1 && daylightType <= 4;
}

// The fields a "tz" and a "dyndst" element share.
struct RuleFields {
    int32_t bias = 0, standardBias = 0, daylightBias = 0;
    ZRN_Timestamp standardDate, daylightDate;
    int32_t standardRuleType = 0, daylightRuleType = 0;

    // Dates start as all zeros, so a rule that is absent or of type "na" leaves a defined, empty
    // date in the record.
    RuleFields() {
        for (ZRN_Timestamp* t : {&standardDate, &daylightDate}) {
            t->m_year = t->m_month = t->m_day = t->m_dayOfWeek = 0;
            t->m_hour = t->m_minute = t->m_second = t->m_millisecond = 0;
        }
    }
    // Without both rules there is no daylight time and no bias beside the bias.
    void Normalise() {
        // One rule alone cannot describe a year, so a missing half drops the other as well. It
        // also clears the -60 that ReadRuleChild puts in daylightBias by default: a "bias" element
        // without attributes and without rules ends with both extra biases at 0. The dates stay as
        // they were read.
        if (standardRuleType == 0 || daylightRuleType == 0) {
            standardRuleType = daylightRuleType = 0;
            standardBias = daylightBias = 0;
        }
    }
};

// Writes one rule as the element "std" or "dlt", with the rule in POSIX form as its value and the
// type's name as an attribute. The type must have a row in kRuleTypes, the list that RuleTypeOf
// searches when the element is read back.
ZRN_Status WriteRule(ZRN_TokenTimeZone& token, ZRN_XmlWriter& writer, int32_t id, int32_t type,
                     const ZRN_Timestamp& rule) {
    wchar_t text[ZRN_TimeZone::ZRN_POSIX_BUFFER];
    ZRN_Status status = FormatPosixRule(text, ZRN_TimeZone::ZRN_POSIX_BUFFER, type, rule);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    token.SetValue(id, text);
    token.SetAttributeEnum(token.GetName(ID_TYPE), nullptr, type, kRuleTypes);
    status = token.Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status WriteRuleFields(ZRN_TokenTimeZone& token, ZRN_XmlWriter& writer, const RuleFields& f) {
    const bool rules = HasRuleTypes(f.standardRuleType, f.daylightRuleType);
    token.SetValueInt32(ID_BIAS, f.bias);
    // The extra biases become attributes of the "bias" element only where they differ from the
    // usual 0 and -60. A zone with standardBias 0 and daylightBias -60 gets neither attribute;
    // with daylightBias -30 it gets "dlt" as -30. ReadRuleChild must assume the same two defaults,
    // or files already written would change their meaning.
    if (rules && f.standardBias != 0) token.SetAttributeInt32(token.GetName(ID_STD), nullptr, f.standardBias);
    if (rules && f.daylightBias != -60) token.SetAttributeInt32(token.GetName(ID_DLT), nullptr, f.daylightBias);
    ZRN_Status status = token.Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // Without a pair of rules the bias stands alone, and the missing rule elements are what makes
    // Normalise clear the extra biases on reading.
    if (!rules) return ZRN_STATUS_OK;
    status = WriteRule(token, writer, ID_STD, f.standardRuleType, f.standardDate);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = WriteRule(token, writer, ID_DLT, f.daylightRuleType, f.daylightDate);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

RuleFields FieldsOf(const ZRN_TimeZone& z) {
    RuleFields f;
    f.bias = z.m_bias;
    f.standardBias = z.m_standardBias;
    f.daylightBias = z.m_daylightBias;
    f.standardDate = z.m_standardDate;
    f.daylightDate = z.m_daylightDate;
    f.standardRuleType = z.m_standardRuleType;
    f.daylightRuleType = z.m_daylightRuleType;
    return f;
}

// The year is not among the shared fields; Write sets it as an attribute of the "dyndst" start
// tag.
RuleFields FieldsOf(const ZRN_DynamicDstEntry& e) {
    RuleFields f;
    f.bias = e.m_bias;
    f.standardBias = e.m_standardBias;
    f.daylightBias = e.m_daylightBias;
    f.standardDate = e.m_standardDate;
    f.daylightDate = e.m_daylightDate;
    f.standardRuleType = e.m_standardRuleType;
    f.daylightRuleType = e.m_daylightRuleType;
    return f;
}

// The end of a simple element that was read as a start tag.
ZRN_Status ReadEndOf(ZRN_TokenTimeZone& token, ZRN_XmlReader& reader) {
    ZRN_Status status = token.ReadEndIfNotEmpty(reader);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

// "bias", "std" or "dlt" inside a "tz" or "dyndst" element; false for any other element.
ZRN_Status ReadRuleChild(ZRN_TokenTimeZone& token, ZRN_XmlReader& reader, RuleFields& f, bool& handled) {
    handled = false;
    // An end tag is reported as not handled, and both callers turn that into a format error. They
    // must therefore test for the end tag of their own element before they call this.
    if (token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_END) return ZRN_STATUS_OK;
    handled = true;
    const int32_t id = token.GetIdentifier();
    if (id == ID_BIAS) {
        f.bias = token.GetInt32();
        bool present = false;
        token.GetAttributeInt32(token.GetName(ID_STD), nullptr, f.standardBias, &present);
        // An absent attribute stands for the value that WriteRuleFields leaves out, 0 here and -60
        // for the daylight bias below.
        if (!present) f.standardBias = 0;
        token.GetAttributeInt32(token.GetName(ID_DLT), nullptr, f.daylightBias, &present);
        if (!present) f.daylightBias = -60;
        return ReadEndOf(token, reader);
    }
    if (id == ID_STD || id == ID_DLT) {
        std::wstring typeName;
        token.GetAttribute(token.GetName(ID_TYPE), nullptr, typeName);
        const int32_t type = RuleTypeOf(typeName);
        // The references select the half of the fields that the element fills, so "std" and "dlt"
        // may come in either order, before or after "bias".
        int32_t& ruleType = id == ID_STD ? f.standardRuleType : f.daylightRuleType;
        ZRN_Timestamp& rule = id == ID_STD ? f.standardDate : f.daylightDate;
        ruleType = type;
        // For type 0 the element's text is not parsed and the date keeps its zeros.
        if (type != 0) {
            const std::wstring& text = token.GetElement().GetValue();
            int32_t parsedType = 0;
            ZRN_Status status = ParsePosixRule(text.c_str(), text.size(), parsedType, rule);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        }
        return ReadEndOf(token, reader);
    }
    handled = false;
    return ZRN_STATUS_OK;
}

bool IsStart(const ZRN_Token& token) { return token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_START; }
bool IsComment(const ZRN_Token& token) { return token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_COMMENT; }

// Expects the token to hold the opening tag of a "dyndst" element and returns once its end tag has
// been read, so the caller's next read gives the following sibling. The entry is filled only after
// the whole element has been read; on failure it is left as it was.
ZRN_Status ReadDynamicDst(ZRN_TokenTimeZone& token, ZRN_XmlReader& reader, ZRN_DynamicDstEntry& entry) {
    bool present = false;
    int32_t year = 0;
    token.GetAttributeInt32(token.GetName(ID_YEAR), nullptr, year, &present);
    // The year says which year the rules belong to and has no default, so an entry without one is
    // refused.
    if (!present) {
        ZRN_LOG(ZRN_LOG_ERROR, L"TimeZoneTable - \"dyndst\" without \"year\"");
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    RuleFields f;
    // An element that is not a start tag has no children and no end tag to wait for. Its entry
    // keeps bias 0 and no daylight time.
    if (IsStart(token)) {
        while (true) {
            ZRN_Status status = token.Read(reader);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            if (IsComment(token)) continue;
            if (token.GetIdentifier() == ID_DYNDST && token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_END)
                break;
            bool handled = false;
            status = ReadRuleChild(token, reader, f, handled);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            // Unknown children are refused, not skipped, so an element added to the format makes
            // this reader fail.
            if (!handled) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
    }
    f.Normalise();
    entry.m_year = year;
    entry.m_bias = f.bias;
    entry.m_standardBias = f.standardBias;
    entry.m_daylightBias = f.daylightBias;
    entry.m_standardDate = f.standardDate;
    entry.m_daylightDate = f.daylightDate;
    entry.m_standardRuleType = f.standardRuleType;
    entry.m_daylightRuleType = f.daylightRuleType;
    return ZRN_STATUS_OK;
}

// The rest of a "tz" element whose start tag the token holds.
ZRN_Status ReadZone(ZRN_TokenTimeZone& token, ZRN_XmlReader& reader, ZRN_TimeZone& zone) {
    std::wstring name;
    // The names are attributes of the "tz" tag and have to be taken now, because the token is
    // overwritten by the first child that is read.
    token.GetAttribute(token.GetName(ID_DISP), nullptr, name);
    zone.SetDisplayName(name);
    token.GetAttribute(token.GetName(ID_STD), nullptr, name);
    zone.SetStandardName(name);
    token.GetAttribute(token.GetName(ID_DLT), nullptr, name);
    zone.SetDaylightName(name);
    RuleFields f;
    std::vector<ZRN_DynamicDstEntry> entries;
    ZRN_Status status = ZRN_STATUS_OK;
    if (IsStart(token)) {
        // A failure leaves the loop with its status instead of returning, so that the fields and
        // entries read up to then still reach the zone below.
        while (status == ZRN_STATUS_OK) {
            status = token.Read(reader);
            if (status != ZRN_STATUS_OK) break;
            if (IsComment(token)) continue;
            const int32_t id = token.GetIdentifier();
            // The zone's own end tag has to be caught here, as ReadRuleChild would report it as
            // not handled and the zone would fail.
            if (id == ID_TZ && token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_END) break;
            if (id == ID_DYNDST && token.GetElement().GetKind() != ZRN_XmlElement::ZRN_KIND_END) {
                ZRN_DynamicDstEntry entry;
                status = ReadDynamicDst(token, reader, entry);
                // Entries are kept in the order of the file; one that fails to read is not added.
                if (status == ZRN_STATUS_OK) entries.push_back(entry);
                continue;
            }
            bool handled = false;
            status = ReadRuleChild(token, reader, f, handled);
            if (status == ZRN_STATUS_OK && !handled) status = ZRN_STATUS_FILE_INVALID_FORMAT;
        }
    }
    // What was read stays in the record, also after a failure.
    if (status == ZRN_STATUS_OK) f.Normalise();
    // After a failure the fields arrive without Normalise, so such a record may hold one rule
    // without the other.
    zone.m_bias = f.bias;
    zone.m_standardBias = f.standardBias;
    zone.m_daylightBias = f.daylightBias;
    zone.m_standardDate = f.standardDate;
    zone.m_daylightDate = f.daylightDate;
    zone.m_standardRuleType = f.standardRuleType;
    zone.m_daylightRuleType = f.daylightRuleType;
    // The list moves into an immutable shared object that copies of the zone can hold together. A
    // zone without entries gets no list at all, which Write tests for before it loops.
    if (!entries.empty())
        zone.SetDynamicDst(std::make_shared<const std::vector<ZRN_DynamicDstEntry>>(std::move(entries)));
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

}  // namespace

// An empty table still gives a start and an end tag, which Read accepts. A failure returns at
// once, and what was written before it stays in the writer's output without its closing tags.
ZRN_Status ZRN_TimeZoneTable::Write(ZRN_XmlWriter& writer) const {
    ZRN_TokenTimeZoneTable table;
    ZRN_Status status = table.SetIdentifier(ID_TZTABLE).WriteStart(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    for (const ZRN_TimeZone& zone : m_zones) {
        ZRN_TokenTimeZone token;
        token.SetIdentifier(ID_TZ);
        // The attributes must be set before WriteStart, which puts them out with the tag.
        token.SetPlainAttribute(token.GetName(ID_DISP), zone.GetDisplayName());
        token.SetPlainAttribute(token.GetName(ID_STD), zone.GetStandardName());
        token.SetPlainAttribute(token.GetName(ID_DLT), zone.GetDaylightName());
        status = token.WriteStart(writer);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        status = WriteRuleFields(token, writer, FieldsOf(zone));
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        if (zone.GetDynamicDst()) {
            // The zone's start tag is already out, so its token can serve for the per-year
            // elements nested inside it.
            for (const ZRN_DynamicDstEntry& entry : *zone.GetDynamicDst()) {
                token.SetIdentifier(ID_DYNDST);
                token.SetAttributeInt32(token.GetName(ID_YEAR), nullptr, entry.m_year);
                status = token.WriteStart(writer);
                if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
                status = WriteRuleFields(token, writer, FieldsOf(entry));
                if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
                status = token.WriteEnd(writer);
                if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            }
        }
        status = token.WriteEnd(writer);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    status = table.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TimeZoneTable::Read(ZRN_XmlReader& reader) {
    Clear();
    ZRN_TokenTimeZoneTable table;
    while (true) {
        ZRN_Status status = table.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        if (IsComment(table)) continue;
        const int32_t kind = table.GetElement().GetKind();
        if (table.GetIdentifier() == ID_TZTABLE && kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_STATUS_OK;
        // Only "tz" elements may stand directly in the table; anything else, a stray end tag
        // included, is a format error.
        if (table.GetIdentifier() != ID_TABLE_TZ || kind == ZRN_XmlElement::ZRN_KIND_END)
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        // The token of the zone's own table takes over the start tag just read.
        ZRN_TokenTimeZone token;
        // Copying the element gives ReadZone the attributes of the "tz" tag, which the reader has
        // already moved past.
        token.GetElement() = table.GetElement();
        // The record joins the table before it is read, so a zone that fails halfway stays as the
        // last record with whatever was read of it. Records keep the order of the file, as no sort
        // follows.
        m_zones.emplace_back();
        ZRN_TimeZone& zone = m_zones.back();
        zone.m_bias = zone.m_standardBias = zone.m_daylightBias = 0;
        zone.m_standardRuleType = zone.m_daylightRuleType = 0;
        status = ReadZone(token, reader, zone);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
}
