#pragma once

// A font made by a rendering device. Its owner deletes it when done; deleting it is the normal way
// to free it on its device.
class ZRN_VideoDeviceFont {
public:
    virtual ~ZRN_VideoDeviceFont() = default;
};
