#pragma once
#include <set>
#include <string>
#include <vector>
#include "camera/CameraParameters.h"
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "pelcod/MessagePelcoD.h"

namespace pelcodtest {

inline std::vector<uint8_t> Bytes(const ZRN_MessagePhysical& m) {
    return std::vector<uint8_t>(m.GetRawBuffer(), m.GetRawBuffer() + m.GetByteCount());
}

// Camera parameters with the model conversions left neutral.
class PlainParameters : public ZRN_CameraParameters {
public:
    ZRN_Status IrTypeToRegister(int32_t, int32_t& reg) override { reg = 0; return ZRN_STATUS_OK; }
    ZRN_Status RegisterToIrType(int32_t, int32_t& type) override { type = 0; return ZRN_STATUS_OK; }
    ZRN_Status RegisterToBrightness(int32_t reg, int32_t& b) override { b = reg; return ZRN_STATUS_OK; }
    ZRN_Status BrightnessToRegister(int32_t b, int32_t& reg) override { reg = b; return ZRN_STATUS_OK; }
};

// The context of codec messages: a link address and model limits, no scheduler.
class CodecCamera : public ZRN_CameraContext {
public:
    explicit CodecCamera(int32_t deviceId = 1) {
        ZRN_Address address;
        address.Parse(L"127.0.0.1:55001");
        address.SetDeviceId(deviceId);
        m_comm.SetAddress(address);
    }
    ZRN_CameraCommParams* GetCommParams() override { return &m_comm; }
    ZRN_CameraParameters* GetCameraParameters() override { return &m_params; }
    int32_t GetProtocol() override { return 3; }
    bool IsFeatureSupported(int32_t feature) override { return m_features.count(feature) != 0; }
    int32_t GetModelType() override { return m_params.m_modelType; }

    ZRN_CameraCommParams m_comm;
    PlainParameters m_params;
    std::set<int32_t> m_features;
};

// A codec message for the camera with an id and unsigned arguments, built and ready to send.
inline ZRN_MessagePelcoD* NewRequest(ZRN_CameraContext* camera, uint32_t id, std::vector<uint32_t> args = {}) {
    auto* m = new ZRN_MessagePelcoD;
    m->SetCamera(camera);
    m->SetMessageId(id);
    for (uint32_t a : args) m->AddArgUint(a);
    return m;
}

}  // namespace pelcodtest
