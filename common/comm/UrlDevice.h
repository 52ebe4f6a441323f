#pragma once
#include <cstdint>
#include <string>
#include "comm/Url.h"

class ZRN_Address;

// The device URL (scheme "zovdev") that names one camera completely:
//   zovdev://eth@10.0.0.5:55000/?prot=cohu&tran=udp&tms=500&devid=00-11-22-33-44-55&devdes=Gate
//   zovdev://COM3@2/?prot=pelcod&tran=serial&baud=9600&byte=8&stop=one
// A serial link named by its device path has the path percent-encoded in the authority
// (zovdev://%2Fdev%2FttyUSB0@2/?...), so that its slashes do not end the authority.
class ZRN_UrlDevice : public ZRN_Url {
public:
    ZRN_UrlDevice();
    explicit ZRN_UrlDevice(const std::wstring& text);
    ~ZRN_UrlDevice() override;

    // Builds the URL. Every component is encoded on its own (the link name as user information,
    // free-text query values as query values); an escape class outside 0..3 is refused.
    ZRN_Status SetParts(int32_t protocol, int32_t transport, const std::wstring& linkName, const ZRN_Address* address,
                        uint32_t timeout, const std::wstring& description, const std::wstring& deviceId,
                        int32_t escape);
    // Reads the URL into the given outputs (each may be null).
    ZRN_Status GetParts(int32_t* protocol, int32_t* transport, std::wstring* linkName, ZRN_Address* address,
                        uint32_t* timeout, std::wstring* description, std::wstring* deviceId) const;
    // Stores the text; the status says whether it is a usable device URL.
    ZRN_Status SetText(const std::wstring& text);
};
