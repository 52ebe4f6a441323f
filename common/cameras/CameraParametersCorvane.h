#pragma once
#include "camera/CameraParameters.h"

// Parameters of the maker's camera line (models 6 to 10 and 12 to 15): the 35x optics' zoom
// table, IR registers and brightness offset, and iris, gain and brightness ranges by model.
class ZRN_CameraParametersCorvane : public ZRN_CameraParameters {
public:
    ZRN_CameraParametersCorvane() = default;
    ~ZRN_CameraParametersCorvane() override = default;

    ZRN_Status GetZoomTable(const ZRN_ZoomTableRow*& rows, uint32_t& count) override;
    ZRN_Status IrTypeToRegister(int32_t irType, int32_t& reg) override;
    ZRN_Status RegisterToIrType(int32_t reg, int32_t& irType) override;
    ZRN_Status RegisterToBrightness(int32_t reg, int32_t& brightness) override;
    ZRN_Status BrightnessToRegister(int32_t brightness, int32_t& reg) override;
    // By the model type: 6, 7, 10 iris 1..100; 9, 13 iris 0..17, gain 0..15, brightness 0..31;
    // others all 0. The range read states stay.
    ZRN_Status ResetModelLimits() override;
};
