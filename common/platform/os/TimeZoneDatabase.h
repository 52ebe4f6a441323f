#pragma once
#include <string>
#include <vector>
#include "core/Status.h"

class ZRN_TzifFile;

// The system's tz database: a folder holding the zone table "zone1970.tab" and one TZif file per
// zone id (the folder of the TZDIR environment variable when it is set, else the system's
// "/usr/share/zoneinfo").
class ZRN_TimeZoneDatabase {
public:
    // The system's database.
    ZRN_TimeZoneDatabase();
    // A database in another folder (tests).
    explicit ZRN_TimeZoneDatabase(const std::string& folder);

    const std::string& GetFolder() const { return m_folder; }

    // The zone ids of the zone table in table order, each once. A table that cannot be read gives
    // ZRN_STATUS_FILE_OPEN_FAILED, one larger than its cap ZRN_STATUS_FILE_INVALID_FORMAT (both
    // logged); lines that name no usable id are passed over.
    ZRN_Status ReadZoneTable(std::vector<std::string>& ids) const;
    // The TZif file of a zone. An id that is not a plain relative name inside the folder (empty,
    // absolute, with "." or ".." parts or characters other than letters, digits, "/", "_", "+"
    // and "-") gives ZRN_STATUS_INVALID_PARAMETER (logged).
    ZRN_Status LoadZone(const std::string& id, ZRN_TzifFile& file) const;

    static bool IsValidZoneId(const std::string& id);

private:
    std::string m_folder;
};
