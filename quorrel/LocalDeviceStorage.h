#pragma once
#include <string>
#include "core/Status.h"

class ZRN_Camera;

// The per-device backup of a camera's configuration: "LastConfig.zovcfg" in the folder named by
// the camera's MAC address under "Devices" in the program's data folder. The backup is written
// without the access-control group (it holds users' password hashes and only its overlay is ever
// read back); folders are made 0700 and the file 0600, replaced in one rename.
class ZRN_LocalDeviceStorage {
public:
    virtual ~ZRN_LocalDeviceStorage() = default;

    // 0 also when the camera has no MAC address or the file cannot be written (logged).
    ZRN_Status SaveBackup(ZRN_Camera* camera);
    // Reads the backup's overlay into a copy and gives it to the camera's overlay group only when
    // it was read whole. 0 when there is no backup; 105 when the backup has no overlay section or
    // the camera no overlay group; the reader's status for a damaged backup.
    ZRN_Status LoadOverlayBackup(ZRN_Camera* camera);
    // 108 for a camera without a MAC address.
    ZRN_Status GetBackupPath(ZRN_Camera* camera, std::wstring& path);
};
