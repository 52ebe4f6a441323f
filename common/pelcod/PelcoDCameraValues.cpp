/*
 * Looks up camera ranges and states for a message, so that its callers need not know what kind of
 * context the message has. Most getters try the context as a camera object and fall back to a
 * fixed value; the brightness, iris and gain ranges come straight from the camera parameters.
 * Nothing is stored here, so an answer reflects the moment of the call.
 */
#include "pelcod/PelcoDCameraValues.h"
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "comm/CameraContext.h"
#include "comm/Message.h"

namespace {
// Null both for a message without a context and for a context of another type, so one test by the
// caller covers the two cases.
ZRN_Camera* CameraOf(ZRN_Message& message) { return dynamic_cast<ZRN_Camera*>(message.GetCamera()); }
}  // namespace

int32_t ZRN_PelcoDCameraValues::GetMaxZoomMagnification(ZRN_Message& message) {
    if (ZRN_Camera* camera = CameraOf(message)) return camera->GetCameraParameters() ? camera->GetMaxZoomMagnification() : 0;
    ZRN_CameraParameters* params = message.GetCameraParameters();
    if (!params) return 0;
    int64_t digital = params->m_maxDigitalZoom.m_readValue.load();
    // A digital maximum below 100, such as 0, counts as no digital zoom; otherwise it would shrink
    // the optical figure. With tele 3000 and digital 1200 the result is 3000 * 1200 / 100 = 36000,
    // multiplied in 64 bits before the division.
    if (digital < 100) digital = 100;
    return static_cast<int32_t>(params->m_zoomTeleMagnification.load() * digital / 100);
}

void ZRN_PelcoDCameraValues::GetBrightnessRange(ZRN_Message& message, int32_t& minimum, int32_t& maximum) {
    ZRN_CameraParameters* params = message.GetCameraParameters();
    minimum = params ? params->m_brightnessMin.load() : 0;
    maximum = params ? params->m_brightnessMax.load() : 0;
}

void ZRN_PelcoDCameraValues::GetIrisRange(ZRN_Message& message, int32_t& minimum, int32_t& maximum) {
    ZRN_CameraParameters* params = message.GetCameraParameters();
    minimum = params ? params->m_irisMin.load() : 0;
    maximum = params ? params->m_irisMax.load() : 0;
}

void ZRN_PelcoDCameraValues::GetGainRange(ZRN_Message& message, int32_t& minimum, int32_t& maximum) {
    ZRN_CameraParameters* params = message.GetCameraParameters();
    minimum = params ? params->m_gainMin.load() : 0;
    maximum = params ? params->m_gainMax.load() : 0;
}

void ZRN_PelcoDCameraValues::GetMaxAgcRange(ZRN_Message& message, int32_t& minimum, int32_t& maximum) {
    // Set before the lookup, so that the outputs hold a range even without a camera object.
    minimum = 0;
    maximum = 255;
    if (ZRN_Camera* camera = CameraOf(message)) camera->GetMaxAgcRange(minimum, maximum);
}

uint32_t ZRN_PelcoDCameraValues::GetCameraPresetCount(ZRN_Message& message) {
    ZRN_Camera* camera = CameraOf(message);
    const int32_t count = camera ? camera->GetCameraPresetCount() : 0;
    // A negative count becomes 0; cast directly it would turn into a huge unsigned number.
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

int32_t ZRN_PelcoDCameraValues::GetOnScreenMenu(ZRN_Message& message) {
    ZRN_Camera* camera = CameraOf(message);
    if (!camera) return -1;
    // The value last read (-1 until the camera has one), whether or not a new read is pending.
    int32_t shown = -1;
    camera->GetOnScreenMenu(shown);
    return shown;
}

bool ZRN_PelcoDCameraValues::IsFeatureSupported(ZRN_Message& message, int32_t feature) {
    // Works on the plain context without the cast, so a context that is no camera object can
    // answer too.
    ZRN_CameraContext* camera = message.GetCamera();
    return camera && camera->IsFeatureSupported(feature);
}

bool ZRN_PelcoDCameraValues::GetPassThrough(ZRN_Message& message) {
    ZRN_Camera* camera = CameraOf(message);
    int32_t on = 0;
    if (camera) camera->GetPassThrough(on);
    return on != 0;
}

int32_t ZRN_PelcoDCameraValues::GetBlockCameraType(ZRN_Message& message) {
    ZRN_Camera* camera = CameraOf(message);
    int32_t type = 255;
    if (camera) camera->GetBlockCameraType(type);
    return type;
}
