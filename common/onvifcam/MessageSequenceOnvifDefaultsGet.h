#pragma once
#include <string>
#include "onvifcam/MessageSequenceOnvif.h"

// Defaults get (id 17): the camera's ONVIF defaults, then GetCapabilities for the category All,
// whose device, media and PTZ service addresses become the link's. An address is taken only
// with the scheme http, and always on the link's host and port (an address naming another host
// keeps its path and query); an empty one leaves the link's address as it was.
class ZRN_MessageSequenceOnvifDefaultsGet : public ZRN_MessageSequenceOnvif {
public:
    ZRN_MessageSequenceOnvifDefaultsGet();
    ~ZRN_MessageSequenceOnvifDefaultsGet() override;

    ZRN_Status RunStep() override;

    // The service address to store for an XAddr on the link whose host (and port) text is
    // given; false when the XAddr is empty, not http or does not parse (the address stays).
    static bool ServiceUrlFromXAddr(const std::wstring& xaddr, const std::wstring& linkHost, std::wstring& out);

private:
    ZRN_Status ReadCapabilities();
};
