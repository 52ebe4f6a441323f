#include "pelcod/PelcoDCameraValues.h"
#include "camera/CameraParameters.h"
#include "comm/CameraContext.h"
#include "comm/Message.h"

int32_t ZRN_PelcoDCameraValues::GetMaxZoomMagnification(ZRN_Message& message) {
    ZRN_CameraParameters* params = message.GetCameraParameters();
    if (!params) return 0;
    const int64_t optical = params->m_zoomTeleMagnification.load();
    const int64_t digital = params->m_maxDigitalZoom.m_readValue.load();
    return static_cast<int32_t>(optical * digital / 100);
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

void ZRN_PelcoDCameraValues::GetMaxAgcRange(ZRN_Message&, int32_t& minimum, int32_t& maximum) {
    minimum = 0;
    maximum = 255;
}

uint32_t ZRN_PelcoDCameraValues::GetCameraPresetCount(ZRN_Message&) { return 0; }

int32_t ZRN_PelcoDCameraValues::GetOnScreenMenu(ZRN_Message&) { return -1; }

bool ZRN_PelcoDCameraValues::IsFeatureSupported(ZRN_Message& message, int32_t feature) {
    ZRN_CameraContext* camera = message.GetCamera();
    return camera && camera->IsFeatureSupported(feature);
}

bool ZRN_PelcoDCameraValues::GetPassThrough(ZRN_Message&) { return false; }

int32_t ZRN_PelcoDCameraValues::GetBlockCameraType(ZRN_Message&) { return 255; }

int32_t ZRN_PelcoDCameraValues::MapRange(int32_t value, int32_t fromLow, int32_t fromHigh, int32_t toLow,
                                          int32_t toHigh) {
    if (fromLow == fromHigh) return 0;
    if (fromLow == toLow && fromHigh == toHigh) return value;
    if (value <= fromLow) return toLow;
    if (value >= fromHigh) return toHigh;
    const int64_t span = static_cast<int64_t>(fromHigh) - fromLow;
    const int64_t scaled = (static_cast<int64_t>(toHigh) - toLow) * (static_cast<int64_t>(value) - fromLow) + span / 2;
    return static_cast<int32_t>(toLow + scaled / span);
}
