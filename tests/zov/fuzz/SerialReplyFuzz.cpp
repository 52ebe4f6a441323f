// Bytes that a processor's ROM, a variant camera's boot loader or the remote unit might send
// while a serial exchange waits: the first byte picks the exchange (the ROM's text match, a
// block's reply, a flush, the boot loader's text match) and, for a text match, the length of
// the awaited text taken from the next bytes; the rest is what arrived. The frame finder runs
// over them as the link would, a little at a time, and a complete reply is parsed.
#include <algorithm>
#include <string>
#include <vector>
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "support/FuzzTarget.h"
#include "zov/MessageTi.h"
#include "zov/MessageZovBrenn.h"

namespace {

class Context : public ZRN_CameraContext {
public:
    ZRN_CameraCommParams* GetCommParams() override { return &m_comm; }
    ZRN_CameraParameters* GetCameraParameters() override { return nullptr; }
    int32_t GetProtocol() override { return 10; }
    bool IsFeatureSupported(int32_t) override { return false; }
    int32_t GetModelType() override { return 7; }
    ZRN_CameraCommParams m_comm;
};

const uint32_t kIds[] = {ZRN_MessageTi::ZRN_MESSID_TI_EXCHANGE, ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_BLOCK,
                         ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_FLUSH, ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_TEXT};

}  // namespace

ZRN_FUZZ_TARGET(SerialReplyFuzz) {
    if (size < 2 || size > 3 * ZRN_MessagePhysical::BUFFER_SIZE) return 0;
    Context context;
    const uint32_t id = kIds[data[0] % 4];
    const size_t textLength = std::min<size_t>(data[1] % 24, size - 2);
    const std::string expected(reinterpret_cast<const char*>(data + 2), textLength);
    const uint8_t* received = data + 2 + textLength;
    const size_t receivedLength = size - 2 - textLength;

    ZRN_MessagePhysical* request;
    ZRN_MessageTi ti;
    ZRN_MessageZovBrenn brenn;
    if (id == ZRN_MessageTi::ZRN_MESSID_TI_EXCHANGE) request = &ti;
    else request = &brenn;
    request->SetCamera(&context);
    request->SetMessageId(id);
    if (id == ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_BLOCK) {
        request->AddArgUint(data[1]);
        request->AddArgString(expected);
    } else {
        request->AddArgString(std::string());
        request->AddArgString(expected);
    }
    request->GenerateRawSendBuffer();
    request->GetExtraTimeout();

    // The link's receive buffer, filled a few bytes at a time.
    std::vector<uint8_t> buffer(ZRN_MessagePhysical::BUFFER_SIZE);
    uint32_t count = 0;
    size_t at = 0;
    while (at < receivedLength) {
        const size_t step = std::min<size_t>(1 + received[at] % 7, receivedLength - at);
        if (count + step > buffer.size()) count = 0;
        std::copy(received + at, received + at + step, buffer.begin() + count);
        count += static_cast<uint32_t>(step);
        at += step;
        uint32_t needed = 0, frame = 0;
        if (request->ScanRawReadBufferForNextMessage(buffer.data(), count, needed, frame) != ZRN_STATUS_OK) return 0;
        if (count > buffer.size() || frame > count) __builtin_trap();
        if (needed == 0 && count > 0) {
            ZRN_MessageZovBrenn response;
            ZRN_MessageTi tiResponse;
            ZRN_MessagePhysical* parsed = id == ZRN_MessageTi::ZRN_MESSID_TI_EXCHANGE
                                              ? static_cast<ZRN_MessagePhysical*>(&tiResponse)
                                              : static_cast<ZRN_MessagePhysical*>(&response);
            parsed->SetMessageId(id);
            const uint32_t length = frame != 0 ? frame : count;
            parsed->SetRawBuffer(buffer.data(), length);
            if (parsed->ParseRawReadBufferForAResponse() == ZRN_STATUS_OK) {
                uint32_t reply = 0;
                parsed->GetResultUint(0, reply);
            }
            count = 0;
        }
    }
    return 0;
}
