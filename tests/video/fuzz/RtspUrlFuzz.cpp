// A display cell's RTSP URL as the streaming client checks it before a connection: whatever the
// text holds, the check agrees with the client's own reading of the URL, and a refused URL always
// comes with its reason in words (an accepted one with none).
#include <string>
#include "support/FuzzTarget.h"
#include "video/RTSPClient.h"

ZRN_FUZZ_TARGET(RtspUrlFuzz) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    if (url.find('\0') != std::string::npos) return 0;
    std::wstring reason;
    const bool usable = ZRN_RTSPClient::CheckUrl(url.c_str(), reason);
    std::string user, password, host, path;
    uint16_t port = 0;
    if (usable != RTSPClient::parseRTSPURL(url.c_str(), user, password, host, port, path)) __builtin_trap();
    if (usable != reason.empty()) __builtin_trap();
    return 0;
}
