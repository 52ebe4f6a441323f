#pragma once
#include <deque>
#include <string>
#include "core/Status.h"

class ZRN_Address;
class ZRN_SettingStringList;

// Serial links are named by their device path ("/dev/ttyUSB0"). A COMn name from a stored file
// (a saved device, a device URL) is kept as it is and resolved here through the map that the
// settings hold, entries of the form "COM3=/dev/ttyUSB0"; a name without an entry is never
// guessed.
class ZRN_SerialLinkNames {
public:
    // Replaces the map by the entries of the setting. Entries that are not "COMn=/absolute/path"
    // are logged and skipped.
    static ZRN_Status Load(const ZRN_SettingStringList& setting);
    static ZRN_Status Load(const std::deque<std::wstring>& entries);
    // The device path to open for a serial address: a device path as it is, a COMn name through
    // the map (ZRN_STATUS_NOT_FOUND with a log line when it has no entry). Other addresses: 200.
    static ZRN_Status Resolve(const ZRN_Address& address, std::wstring& devicePath);
};
