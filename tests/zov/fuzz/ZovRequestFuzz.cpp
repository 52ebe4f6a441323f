// A frame of the maker's protocol read as a request: the common head (start, address options,
// sequence number) and the extra response time read from a frame held in the raw buffer.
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

}  // namespace

ZRN_FUZZ_TARGET(ZovRequestFuzz) {
    if (size > ZRN_MessagePhysical::BUFFER_SIZE) return 0;
    Context context;
    ZRN_MessageZov frame;
    frame.SetCamera(&context);
    frame.SetMessageId(ZRN_MessageZov::ZRN_MESSID_ZOV_FRAME);
    frame.AddArgUint(150);
    frame.AddArgUint(1);
    frame.SetRawBuffer(data, static_cast<uint32_t>(size));
    frame.ParseRawReadBufferForARequest();
    frame.GetExtraTimeout();
    return 0;
}
