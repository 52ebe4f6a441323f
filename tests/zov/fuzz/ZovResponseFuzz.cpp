// A response frame of the maker's protocol as a camera might send it: parsed for a request of
// one of the operations whose answers get adapted, adopted by it and validated.
#include <memory>
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "support/FuzzTarget.h"
#include "zov/MessageZov.h"

namespace {

class Context : public ZRN_CameraContext {
public:
    ZRN_CameraCommParams* GetCommParams() override { return &m_comm; }
    ZRN_CameraParameters* GetCameraParameters() override { return nullptr; }
    int32_t GetProtocol() override { return 0; }
    bool IsFeatureSupported(int32_t) override { return false; }
    int32_t GetModelType() override { return 6; }
    ZRN_CameraCommParams m_comm;
};

// Operations with their own adaptation of the answer (the moves among them fail on an item the
// camera refused), and plain ones.
const uint32_t kIds[] = {33,  130, 131, 132, 145, 211, 225, 226, 227, 237, 247, 248,
                         250, 0x2003, 0x2006, 16, 112, 128, 129, 146, 147};

}  // namespace

ZRN_FUZZ_TARGET(ZovResponseFuzz) {
    if (size < 1 || size > ZRN_MessagePhysical::BUFFER_SIZE + 1) return 0;
    Context context;
    ZRN_MessageZov request;
    request.SetCamera(&context);
    request.SetMessageId(kIds[data[0] % (sizeof(kIds) / sizeof(kIds[0]))]);
    request.AddArgUint(data[0]);
    auto* response = new ZRN_MessageZov;
    response->SetCamera(&context);
    response->SetMessageId(request.GetMessageId());
    response->SetRawBuffer(data + 1, static_cast<uint32_t>(size - 1));
    if (response->ParseRawReadBufferForAResponse() == ZRN_STATUS_OK) {
        request.AddChild(response);
        request.ValidateResponse();
        uint32_t count = 0;
        request.GetResultCount(count);
        for (uint32_t i = 0; i < count; ++i) {
            ZRN_Variant value;
            ZRN_Status status;
            request.GetResult(i, value);
            request.GetResultStatus(i, status);
        }
        request.ReleaseChildren();
    } else {
        delete response;
    }
    return 0;
}
