#pragma once
#include <cstdint>

// A protocol's listening port on the device and whether the device serves that protocol.
struct ZRN_DevicePort {
    int32_t port = 0;
    bool enabled = false;

    bool operator==(const ZRN_DevicePort&) const = default;
};
