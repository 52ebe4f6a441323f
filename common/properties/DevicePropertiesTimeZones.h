#pragma once
#include "properties/DevicePropertiesBase.h"
#include "properties/TimeZone.h"
#include "properties/TimeZoneTable.h"

// The time-zone settings of a camera's configuration, element "timezones": the camera's zone, whether
// it follows daylight saving time by itself, and the table of zones offered to choose from.
class ZRN_DevicePropertiesTimeZones : public ZRN_DevicePropertiesBase {
public:
    // UTC: no biases, no rules, named "(GMT) Coordinated Universal Time" and "Coordinated
    // Universal Time"; automatic daylight time off; an empty table.
    ZRN_DevicePropertiesTimeZones();
    ZRN_DevicePropertiesTimeZones(const ZRN_DevicePropertiesTimeZones& other);
    ~ZRN_DevicePropertiesTimeZones() override;
    // The base fields, the table, the zone and the flag.
    ZRN_DevicePropertiesTimeZones& operator=(const ZRN_DevicePropertiesTimeZones& other);

    ZRN_DevicePropertiesBase* Clone() const override;
    // Clears the table, reads the attributes and the children; then the zone becomes the table's
    // record that matches it, when one does.
    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_Token* parent) override;
    // "tz" (the zone's POSIX text with its display name), "autodst", "tztable".
    ZRN_Status Write(ZRN_XmlWriter& writer) override;
    std::pair<const wchar_t*, const wchar_t*> GetKeyAndCaption() const override;

    const ZRN_TimeZone& GetTimeZone() const { return m_zone; }
    void SetTimeZone(const ZRN_TimeZone& zone);
    bool GetAutoDst() const { return m_autoDst; }
    void SetAutoDst(bool autoDst);
    const ZRN_TimeZoneTable& GetTimeZoneTable() const { return m_table; }
    void SetTimeZoneTable(const ZRN_TimeZoneTable& table);

private:
    ZRN_TimeZoneTable m_table;
    ZRN_TimeZone m_zone;
    bool m_autoDst = false;
};
