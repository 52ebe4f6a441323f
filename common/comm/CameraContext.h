#pragma once
#include <cstdint>

class ZRN_CameraCommParams;
class ZRN_CameraParameters;

// What a message needs of the camera it works for. The camera class of the camera model
// implements it; messages and the factory see the camera only through it.
class ZRN_CameraContext {
public:
    virtual ~ZRN_CameraContext() = default;

    // The link: address, transport, link ownership and held-off queue. May be null.
    virtual ZRN_CameraCommParams* GetCommParams() = 0;
    // The model's limits and conversions. May be null.
    virtual ZRN_CameraParameters* GetCameraParameters() = 0;
    // The link protocol number (0 to 14) that the factory dispatches on.
    virtual int32_t GetProtocol() = 0;
    // One of the camera's feature flags.
    virtual bool IsFeatureSupported(int32_t feature) = 0;
    // The camera model number, -1 before it is known.
    virtual int32_t GetModelType() = 0;
};
