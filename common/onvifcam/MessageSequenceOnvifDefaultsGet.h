#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "onvifcam/MessageSequenceOnvif.h"

// Defaults get (id 17): the camera's ONVIF defaults, then GetCapabilities for the category All,
// whose device, media and PTZ service addresses become the link's. An address is taken only
// with the scheme http, and always on the link's host and port (an address naming another host
// keeps its path and query); an empty one leaves the link's address as it was.
// Then, with a media service, GetProfiles: the first profile with a PTZ configuration becomes the
// profile that PTZ requests name; and with it and a PTZ service, GetPresets: the camera's preset
// tokens are numbered (AssignPresetTokens). A camera that cannot answer these keeps no profile
// and unknown presets; the defaults are read all the same (logged).
class ZRN_MessageSequenceOnvifDefaultsGet : public ZRN_MessageSequenceOnvif {
public:
    ZRN_MessageSequenceOnvifDefaultsGet();
    ~ZRN_MessageSequenceOnvifDefaultsGet() override;

    ZRN_Status RunStep() override;

    // The service address to store for an XAddr on the link whose host (and port) text is
    // given; false when the XAddr is empty, not http or does not parse (the address stays).
    static bool ServiceUrlFromXAddr(const std::wstring& xaddr, const std::wstring& linkHost, std::wstring& out);

    // The preset number (0 to 63) of each of the camera's preset tokens, in the camera's order:
    // a token "Preset_N" (a client's, which the camera took) is N, a decimal token T from 1 to
    // 64 is T - 1, and any other token the lowest number still free; tokens beyond the 64
    // numbers are left out (logged).
    static std::map<int32_t, std::wstring> AssignPresetTokens(const std::vector<std::wstring>& tokens);

private:
    ZRN_Status ReadCapabilities();
    void ReadProfiles();
    void ReadPresets();
};
