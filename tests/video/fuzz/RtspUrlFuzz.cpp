// A display cell's RTSP URL as the streaming client checks it before a connection: whatever the
// text holds, the check agrees with the client's own reading of the URL, and a refused URL always
// comes with its reason in words (an accepted one with none). A usable URL less its user
// information names the same stream. The same text typed as a password, or as a user name, never
// stays in the URL that is logged, and is read back with its %-escapes decoded.
#include <string>
#include "platform/rtsp/RTSPURL.h"
#include "support/FuzzTarget.h"
#include "video/RTSPClient.h"

namespace {

bool HoldsSpaceOrControl(const std::string& text) {
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f) return true;
    return false;
}

}  // namespace

ZRN_FUZZ_TARGET(RtspUrlFuzz) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    if (url.find('\0') != std::string::npos) return 0;
    std::wstring reason;
    const bool usable = ZRN_RTSPClient::CheckUrl(url.c_str(), reason);
    std::string user, password, host, path;
    uint16_t port = 0;
    if (usable != RTSPClient::parseRTSPURL(url.c_str(), user, password, host, port, path)) __builtin_trap();
    if (usable != reason.empty()) __builtin_trap();
    const RTSPURL parsed(url.c_str());
    if (usable) {
        const RTSPURL shown(parsed.withoutCredentials().c_str());
        if (!shown.usable() || shown.requestURL() != parsed.requestURL() || !shown.username().empty()) __builtin_trap();
    }

    const bool clean = !HoldsSpaceOrControl(url);
    const RTSPURL asPassword(("rtsp://viewer:" + url + "@127.0.0.1:8554/live").c_str());
    if (asPassword.withoutCredentials() != "rtsp://127.0.0.1:8554/live" || asPassword.usable() != clean) __builtin_trap();
    if (clean && (asPassword.username() != "viewer" || asPassword.password() != RTSPURL::percentDecode(url)))
        __builtin_trap();
    const RTSPURL asUser(("rtsp://" + url + ":Kq7@127.0.0.1/live").c_str());
    if (asUser.withoutCredentials() != "rtsp://127.0.0.1/live" || asUser.usable() != clean) __builtin_trap();
    const bool userHoldsColon = url.find(':') != std::string::npos;
    if (clean && !userHoldsColon && (asUser.username() != RTSPURL::percentDecode(url) || asUser.password() != "Kq7"))
        __builtin_trap();
    return 0;
}
