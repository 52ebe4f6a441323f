/*
 * Sets up a camera of model 11 on protocol 2 with its parameters, features and serial link
 * defaults, and recognises the device by one exact pair of values in its model reply.
 */
#include "cameras/CameraHitachiDisc220.h"
#include <new>
#include "camera/IDeviceProperties.h"
#include "cameras/CameraHitachiCommon.h"
#include "cameras/CameraParametersHitachiDisc220.h"
#include "comm/Message.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_CameraHitachiDisc220::ZRN_CameraHitachiDisc220() : ZRN_Camera(11, 2) {
    SetCameraParameters(new (std::nothrow) ZRN_CameraParametersHitachiDisc220());
    if (ZRN_CameraParameters* parameters = GetCameraParameters()) parameters->m_modelType = 11;
    // These cameras have no remote properties to fetch.
    if (ZRN_IDeviceProperties* properties = GetDeviceProperties()) properties->SetLoaded(1);
    // The leading 6 is the number of ids that follow, one more than for model 2 because of the
    // video output format.
    SetFeatures(6, ZRN_FEATURE_ZOOM, ZRN_FEATURE_FOCUS, ZRN_FEATURE_AUTO_FOCUS, ZRN_FEATURE_IR_TYPE, ZRN_FEATURE_BRIGHTNESS,
                ZRN_FEATURE_VIDEO_OUTPUT_FORMAT);
    // With false the baud list starts at 4800 instead of 38400.
    ZRN_CameraHitachiCommon::SetLinkDefaults(*this, false);
}

ZRN_CameraHitachiDisc220::~ZRN_CameraHitachiDisc220() = default;

ZRN_Status ZRN_CameraHitachiDisc220::VerifyModelReply(ZRN_Message* reply) {
    if (!reply) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    uint32_t model = 0, type = 0;
    ZRN_Status st = reply->GetResultUint(0, model);
    // A failed first read skips this one, and its status is returned as it is, apart from
    // CAMERA_MODEL_INCORRECT for a readable reply of another device.
    if (st == ZRN_STATUS_OK) st = reply->GetResultUint(1, type);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (!(model == 225 && type == 132)) return ZRN_FAIL(ZRN_STATUS_CAMERA_MODEL_INCORRECT);
    return ZRN_STATUS_OK;
}
