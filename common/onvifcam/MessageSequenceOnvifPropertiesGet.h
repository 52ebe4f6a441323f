#pragma once
#include <string>
#include "onvifcam/MessageSequenceOnvif.h"

class ZRN_IDeviceProperties;

// Properties get (id 18): GetNetworkInterfaces for the first interface's IPv4 configuration
// (DHCP or manual, and its address) into the device properties, then GetSystemDateAndTime for
// the camera's UTC date and time, with its weekday.
class ZRN_MessageSequenceOnvifPropertiesGet : public ZRN_MessageSequenceOnvif {
public:
    ZRN_MessageSequenceOnvifPropertiesGet();
    ~ZRN_MessageSequenceOnvifPropertiesGet() override;

    ZRN_Status RunStep() override;

private:
    ZRN_Status ReadInterfaces();
    ZRN_Status ReadDateAndTime();
    // The address text into the properties; 200 when it does not parse.
    static ZRN_Status StoreAddress(ZRN_IDeviceProperties* properties, const std::wstring& text);
};
