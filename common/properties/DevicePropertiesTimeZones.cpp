/*
 * Reads and writes the time-zone group of a camera's configuration. Write emits the zone, the
 * daylight flag and the table between the group's tags, and Read takes them back in any order.
 * Once the end tag is reached, Read looks the zone up in the table, which therefore has to be
 * complete by then. The setters mark the group as modified, while a successful Read or Write
 * clears the mark.
 */
#include "properties/DevicePropertiesTimeZones.h"
#include <new>
#include "core/LogSite.h"
#include "properties/DevicePropertiesKeys.h"
#include "xml/TokenTimeZones.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the "timezones" table.
enum : int32_t {
    // Rows of the ZRN_TokenTimeZones table, whose order they must follow. ID_DISP names an
    // attribute of "tz", not a child element, which is why Read has no case for it.
    ID_TIMEZONES = 0,
    ID_TZTABLE = 1,
    ID_TZ = 2,
    ID_DISP = 3,
    ID_AUTODST = 4,
};
}  // namespace

ZRN_DevicePropertiesTimeZones::ZRN_DevicePropertiesTimeZones() {
    m_zone.m_bias = m_zone.m_standardBias = m_zone.m_daylightBias = 0;
    m_zone.m_standardRuleType = m_zone.m_daylightRuleType = 0;
    m_zone.SetDisplayName(L"(GMT) Coordinated Universal Time");
    m_zone.SetStandardName(L"Coordinated Universal Time");
    m_zone.SetDaylightName(L"Coordinated Universal Time");
}

// The base part brings the modified flag along, so a copy or clone of a modified group is modified
// too.
ZRN_DevicePropertiesTimeZones::ZRN_DevicePropertiesTimeZones(const ZRN_DevicePropertiesTimeZones& other)
    : ZRN_DevicePropertiesBase(other), m_table(other.m_table), m_zone(other.m_zone), m_autoDst(other.m_autoDst) {}

ZRN_DevicePropertiesTimeZones::~ZRN_DevicePropertiesTimeZones() = default;

ZRN_DevicePropertiesTimeZones& ZRN_DevicePropertiesTimeZones::operator=(const ZRN_DevicePropertiesTimeZones& other) {
    if (this == &other) return *this;
    ZRN_DevicePropertiesBase::operator=(other);
    m_table = other.m_table;
    m_zone = other.m_zone;
    m_autoDst = other.m_autoDst;
    return *this;
}

ZRN_DevicePropertiesBase* ZRN_DevicePropertiesTimeZones::Clone() const {
    return new (std::nothrow) ZRN_DevicePropertiesTimeZones(*this);
}

std::pair<const wchar_t*, const wchar_t*> ZRN_DevicePropertiesTimeZones::GetKeyAndCaption() const {
    return {ZRN_KEY_TIME_ZONES.m_key, ZRN_KEY_TIME_ZONES.m_caption};
}

void ZRN_DevicePropertiesTimeZones::SetTimeZone(const ZRN_TimeZone& zone) {
    m_zone = zone;
    // Set without comparing, so storing an equal zone also marks the group; the other two setters
    // do the same.
    SetModified(true);
}

void ZRN_DevicePropertiesTimeZones::SetAutoDst(bool autoDst) {
    m_autoDst = autoDst;
    SetModified(true);
}

void ZRN_DevicePropertiesTimeZones::SetTimeZoneTable(const ZRN_TimeZoneTable& table) {
    m_table = table;
    SetModified(true);
}

ZRN_Status ZRN_DevicePropertiesTimeZones::Write(ZRN_XmlWriter& writer) {
    ZRN_TokenTimeZones token;
    ZRN_Status status = StartElement(token, ID_TIMEZONES, writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // The value and the "disp" attribute are both placed on the token before Write, so that they
    // go out as one "tz" element.
    token.SetValueTimeZone(ID_TZ, m_zone, false);
    token.SetPlainAttribute(token.GetName(ID_DISP), m_zone.GetDisplayName());
    status = token.Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.SetValueBool(ID_AUTODST, m_autoDst).Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = m_table.Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // Reached only after the end tag is written; an earlier failure returns with the flag as it
    // was.
    SetModified(false);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesTimeZones::Read(ZRN_XmlReader& reader, ZRN_Token* parent) {
    // Cleared up front, so a document without "tztable" leaves an empty table. The zone and the
    // daylight flag are not reset and keep their old values when their elements are missing.
    m_table.Clear();
    ZRN_Status status = ReadAttributes(parent);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    ZRN_TokenTimeZones token;
    // An empty-element "timezones" has no children to read.
    const bool empty = parent && parent->IsEmptyElement();
    // With a null parent the element counts as not empty, and the loop runs until the end tag.
    while (!empty) {
        status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        if (id == ID_TIMEZONES && kind == ZRN_XmlElement::ZRN_KIND_END) break;
        if (kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        switch (id) {
        case ID_TZ: {
            std::wstring display;
            bool present = false;
            // Fetched while the token still stands on the start tag of "tz", because
            // ReadEndIfNotEmpty moves it on. The present flag tells a missing attribute from an
            // empty one.
            token.GetPlainAttribute(token.GetName(ID_DISP), display, &present);
            status = token.GetTimeZone(m_zone, false);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            // Applied after GetTimeZone, which fills the zone and could otherwise overwrite the
            // name. Without the attribute, the zone stays as GetTimeZone left it.
            if (present) m_zone.SetDisplayName(display);
            status = token.ReadEndIfNotEmpty(reader);
            break;
        }
        case ID_AUTODST:
            m_autoDst = token.GetBool();
            status = token.ReadEndIfNotEmpty(reader);
            break;
        // The table reads its own children and end tag, so ReadEndIfNotEmpty is not called as in
        // the other cases.
        case ID_TZTABLE:
            // An empty-element "tztable" holds no zone; the table is already clear.
            if (kind == ZRN_XmlElement::ZRN_KIND_START) status = m_table.Read(reader);
            break;
        default:
            // A second "timezones", "disp" as an element, or an element of another name.
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    // Done after the loop because "tz" is written ahead of "tztable", so the table is not yet
    // there when the zone is parsed. A match replaces the whole zone, including a display name
    // taken from "disp"; without a match the parsed zone stays.
    auto found = m_table.Find(m_zone);
    if (found != m_table.End()) {
        // Copied apart first, so that a failing copy leaves the parsed zone in place.
        ZRN_TimeZone record;
        if (record.SetRecord(*found) == ZRN_STATUS_OK) m_zone = record;
    }
    SetModified(false);
    return ZRN_STATUS_OK;
}
