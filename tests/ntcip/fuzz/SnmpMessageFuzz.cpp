// A datagram as a far NTCIP device might send it: read as the reply to one of the operations
// whose answers get converted, adopted by that request and validated; read as a received request
// too, and dumped the way the log shows it (the community masked).
#include <vector>
#include "ntcip/MessageNtcip.h"
#include "support/FuzzTarget.h"

namespace {

// Operations with their own conversion of the answer, and plain ones.
const uint32_t kIds[] = {35, 37, 64, 84, 100, 129, 132, 173, 200, 202, 203, 205, 222, 0x3006, 0x3007, 0x3001};

}  // namespace

ZRN_FUZZ_TARGET(SnmpMessageFuzz) {
    if (size < 1 || size > ZRN_MessagePhysical::BUFFER_SIZE + 1) return 0;
    const uint8_t* bytes = data + 1;
    const uint32_t length = static_cast<uint32_t>(size - 1);

    ZRN_MessageNtcip request;
    request.SetMessageId(kIds[data[0] % (sizeof(kIds) / sizeof(kIds[0]))]);
    auto* response = new ZRN_MessageNtcip;
    response->SetMessageId(request.GetMessageId());
    response->SetRawBuffer(bytes, length);
    if (response->ParseRawReadBufferForAResponse() == ZRN_STATUS_OK) {
        request.AddChild(response);
        request.ValidateResponse();
        uint32_t count = 0;
        request.GetResultCount(count);
        for (uint32_t i = 0; i < count; ++i) {
            ZRN_Variant value;
            request.GetResult(i, value);
        }
        request.ReleaseChildren();
    } else {
        delete response;
    }

    ZRN_MessageNtcip received;
    received.SetMessageId(ZRN_MessageNtcip::ZRN_MESSID_NTCIP);
    received.SetRawBuffer(bytes, length);
    if (received.ParseRawReadBufferForARequest() == ZRN_STATUS_OK) received.ParseMessage();
    std::vector<uint8_t> masked;
    received.MaskDumpBytes(bytes, length, masked);
    return 0;
}
