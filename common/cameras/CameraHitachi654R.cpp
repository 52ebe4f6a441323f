/*
 * Sets up a camera of model 2 on protocol 2 with its parameters, features and serial link
 * defaults, and recognises the device by the first two results of its model reply.
 */
#include "cameras/CameraHitachi654R.h"
#include <new>
#include "camera/IDeviceProperties.h"
#include "cameras/CameraHitachiCommon.h"
#include "cameras/CameraParametersHitachi654R.h"
#include "comm/Message.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_CameraHitachi654R::ZRN_CameraHitachi654R() : ZRN_Camera(2, 2) {
    SetCameraParameters(new (std::nothrow) ZRN_CameraParametersHitachi654R());
    if (ZRN_CameraParameters* parameters = GetCameraParameters()) parameters->m_modelType = 2;
    // These cameras have no remote properties to fetch.
    if (ZRN_IDeviceProperties* properties = GetDeviceProperties()) properties->SetLoaded(1);
    // The leading 5 is the number of ids that follow and has to change with them.
    SetFeatures(5, ZRN_FEATURE_ZOOM, ZRN_FEATURE_FOCUS, ZRN_FEATURE_AUTO_FOCUS, ZRN_FEATURE_IR_TYPE, ZRN_FEATURE_BRIGHTNESS);
    ZRN_CameraHitachiCommon::SetLinkDefaults(*this, true);
}

ZRN_CameraHitachi654R::~ZRN_CameraHitachi654R() = default;

ZRN_Status ZRN_CameraHitachi654R::VerifyModelReply(ZRN_Message* reply) {
    if (!reply) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    uint32_t model = 0, type = 0;
    ZRN_Status st = reply->GetResultUint(0, model);
    // Read only if the first result was there, so an incomplete reply returns the read error and
    // not CAMERA_MODEL_INCORRECT.
    if (st == ZRN_STATUS_OK) st = reply->GetResultUint(1, type);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (!(model == 128 && type >= 4 && type <= 7)) return ZRN_FAIL(ZRN_STATUS_CAMERA_MODEL_INCORRECT);
    return ZRN_STATUS_OK;
}
