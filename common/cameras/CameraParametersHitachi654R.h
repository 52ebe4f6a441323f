#pragma once
#include "camera/CameraParameters.h"

// Parameters of the 35x colour/night block camera (model 2): zoom table B, IR registers
// 224 / 226 / 225, brightness = register - 116.
class ZRN_CameraParametersHitachi654R : public ZRN_CameraParameters {
public:
    ZRN_CameraParametersHitachi654R() = default;
    ~ZRN_CameraParametersHitachi654R() override = default;

    ZRN_Status GetZoomTable(const ZRN_ZoomTableRow*& rows, uint32_t& count) override;
    ZRN_Status IrTypeToRegister(int32_t irType, int32_t& reg) override;
    ZRN_Status RegisterToIrType(int32_t reg, int32_t& irType) override;
    ZRN_Status RegisterToBrightness(int32_t reg, int32_t& brightness) override;
    ZRN_Status BrightnessToRegister(int32_t brightness, int32_t& reg) override;
    // The model get answers the camera's model byte, not a model type.
    bool ModelGetAnswersModelType() const override { return false; }

    // The 35x optics' table (table B), shared with the maker's camera line.
    static void GetTable35x(const ZRN_ZoomTableRow*& rows, uint32_t& count);
    // The 35x optics' IR registers and brightness offset, shared with the maker's camera line.
    static constexpr int32_t IR_REGISTERS[3] = {224, 226, 225};
    static constexpr int32_t BRIGHTNESS_OFFSET = 116;
};
