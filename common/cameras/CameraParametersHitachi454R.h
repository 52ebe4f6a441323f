#pragma once
#include "camera/CameraParameters.h"

// Parameters of the 23x colour/night block camera (model 1): zoom table A, IR registers
// 0 / 194 / 193, brightness = register - 91.
class ZRN_CameraParametersHitachi454R : public ZRN_CameraParameters {
public:
    ZRN_CameraParametersHitachi454R() = default;
    ~ZRN_CameraParametersHitachi454R() override = default;

    ZRN_Status IrTypeToRegister(int32_t irType, int32_t& reg) override;
    ZRN_Status RegisterToIrType(int32_t reg, int32_t& irType) override;
    ZRN_Status RegisterToBrightness(int32_t reg, int32_t& brightness) override;
    ZRN_Status BrightnessToRegister(int32_t brightness, int32_t& reg) override;
    // The model get answers the camera's model byte, not a model type.
    bool ModelGetAnswersModelType() const override { return false; }
};
