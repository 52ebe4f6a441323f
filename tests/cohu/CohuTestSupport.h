#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>
#include "CohuFarCamera.h"
#include "cohu/MessageCohu.h"
#include "pelcod/PelcoDTestSupport.h"

namespace cohutest {

using Frame = std::vector<uint8_t>;
using Arg = std::variant<uint32_t, std::wstring>;

// The context of codec messages on a Cohu link: a link address and model limits.
class CodecCamera : public pelcodtest::CodecCamera {
public:
    explicit CodecCamera(int32_t deviceId = 1) : pelcodtest::CodecCamera(deviceId) {}
    int32_t GetProtocol() override { return ZRN_MessageCohu::ZRN_PROTOCOL_COHU; }
};

// 0xF8, the address, the body and its checksum, as the far camera builds frames.
inline Frame CohuFrame(uint8_t address, const std::string& body) {
    Frame f = {0xF8, address};
    f.insert(f.end(), body.begin(), body.end());
    f.push_back(FarCamera::Checksum(f, f.size()));
    return f;
}

inline std::vector<uint8_t> Bytes(const ZRN_MessagePhysical& m) {
    return std::vector<uint8_t>(m.GetRawBuffer(), m.GetRawBuffer() + m.GetByteCount());
}

inline std::unique_ptr<ZRN_MessageCohu> NewCohuRequest(ZRN_CameraContext* camera, uint32_t id, const std::vector<Arg>& args) {
    std::unique_ptr<ZRN_MessageCohu> m(new ZRN_MessageCohu);
    m->SetCamera(camera);
    m->SetMessageId(id);
    for (const Arg& a : args) {
        if (const uint32_t* u = std::get_if<uint32_t>(&a))
            m->AddArgUint(*u);
        else
            m->AddArgWString(std::get<std::wstring>(a));
    }
    return m;
}

// The results of a message as texts: numbers as signed decimals, texts as they are.
inline std::vector<std::wstring> Results(ZRN_Message& m) {
    std::vector<std::wstring> out;
    uint32_t count = 0;
    if (m.GetResultCount(count) != ZRN_STATUS_OK) return out;
    for (uint32_t i = 0; i < count; ++i) {
        ZRN_Variant v;
        m.GetResult(i, v);
        int32_t n = 0;
        std::wstring text;
        if (v.GetInt32(n) == ZRN_STATUS_OK)
            out.push_back(std::to_wstring(n));
        else if (v.GetUnicode(text) == ZRN_STATUS_OK)
            out.push_back(text);
        else
            out.push_back(L"?");
    }
    return out;
}

}  // namespace cohutest
