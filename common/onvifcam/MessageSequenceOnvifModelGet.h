#pragma once
#include <string>
#include "onvifcam/MessageSequenceOnvif.h"

// Model get (id 16): GetNetworkInterfaces for the first interface's hardware address, then
// GetDeviceInformation for the model type, serial number, model name and, on the maker's own
// cameras, the firmware version. Results: the model type (unsigned) and the MAC address text
// (empty when the camera's text is no MAC address).
class ZRN_MessageSequenceOnvifModelGet : public ZRN_MessageSequenceOnvif {
public:
    ZRN_MessageSequenceOnvifModelGet();
    ~ZRN_MessageSequenceOnvifModelGet() override;

    ZRN_Status RunStep() override;

    // The model type of a Model text, compared whole and with case.
    static int32_t ModelTypeOf(const std::wstring& model);
    // The text of a MAC address written with '-' or ':' between six two-digit fields; empty
    // (logged) for any other text.
    static std::wstring NormalizeMac(const std::wstring& text);

private:
    ZRN_Status ReadInterfaces();
    ZRN_Status ReadDeviceInformation();

    std::wstring m_macAddress;
};
