// The answer frame of the whole-configuration get as a camera might send it: parsed for the
// 177-item get and applied to a camera's device properties.
#include <memory>
#include "camera/Camera.h"
#include "cameras/CameraParametersCorvane.h"
#include "properties/DeviceProperties.h"
#include "support/FuzzTarget.h"
#include "zov/MessageSequenceZovPropertiesGet.h"
#include "zov/MessageZov.h"

namespace {

class FuzzCamera : public ZRN_Camera {
public:
    FuzzCamera() : ZRN_Camera(6, ZRN_MessageZov::ZRN_PROTOCOL_ZOV) { SetCameraParameters(new ZRN_CameraParametersCorvane); }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

}  // namespace

ZRN_FUZZ_TARGET(PropertiesGetFuzz) {
    // Sizes up to and including BUFFER_SIZE go on, an empty input too; this return comes before
    // the factory is installed, so it leaves nothing to undo.
    if (size > ZRN_MessagePhysical::BUFFER_SIZE) return 0;
    ZRN_DeviceProperties::InstallFactory();
    FuzzCamera camera;
    ZRN_MessageZov get;
    get.SetCamera(&camera);
    get.SetMessageId(ZRN_MessageZov::ZRN_MESSID_ZOV_FRAME);
    // The get carries the item ids it asks for, because ApplyAnswerList below is handed this
    // request along with the answer.
    get.WriteGetRequestForItems(ZRN_MessageSequenceZovPropertiesGet::ITEM_COUNT,
                                ZRN_MessageSequenceZovPropertiesGet::GetItemIds());
    // On the heap because a parsed response is adopted by the get; one that fails to parse is
    // never adopted and is deleted here instead.
    auto* response = new ZRN_MessageZov;
    response->SetCamera(&camera);
    response->SetMessageId(get.GetMessageId());
    response->SetRawBuffer(data, static_cast<uint32_t>(size));
    if (response->ParseRawReadBufferForAResponse() == ZRN_STATUS_OK) {
        get.AddChild(response);
        ZRN_MessageSequenceZovPropertiesGet sequence;
        sequence.SetCamera(&camera);
        sequence.ApplyAnswerList(get, *response);
        // Comes after ApplyAnswerList, which still reads the response.
        get.ReleaseChildren();
    } else {
        delete response;
    }
    // The factory is static state that would otherwise carry over into the next input.
    ZRN_IDeviceProperties::SetFactory(nullptr);
    return 0;
}
