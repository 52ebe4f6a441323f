#pragma once
#include <string>
#include "core/Guid.h"

// What a user's stored passwords are derived under: the realm of the camera's HTTP digest
// authentication and the camera's 16-byte device id (the caller builds it, for instance from the
// camera's MAC address).
struct ZRN_AuthRealm {
    std::string m_realm;
    ZRN_Guid m_deviceId;
};
