#pragma once
#include "camera/CameraParameters.h"

// Parameters of the HD 20x colour/night block camera (model 11): zoom table C, IR registers
// 0 / 194 / 193, brightness = register - 91, and its twelve selectable output formats.
class ZRN_CameraParametersHitachiDisc220 : public ZRN_CameraParameters {
public:
    ZRN_CameraParametersHitachiDisc220() = default;
    ~ZRN_CameraParametersHitachiDisc220() override = default;

    ZRN_Status GetZoomTable(const ZRN_ZoomTableRow*& rows, uint32_t& count) override;
    ZRN_Status IrTypeToRegister(int32_t irType, int32_t& reg) override;
    ZRN_Status RegisterToIrType(int32_t reg, int32_t& irType) override;
    ZRN_Status RegisterToBrightness(int32_t reg, int32_t& brightness) override;
    ZRN_Status BrightnessToRegister(int32_t brightness, int32_t& reg) override;
    // The model get answers the camera's model byte, not a model type.
    bool ModelGetAnswersModelType() const override { return false; }
    // A format id outside the table: register 0 and 200; a register outside it: format -1, 200.
    ZRN_Status VideoFormatToRegister(int32_t format, int32_t& reg) override;
    ZRN_Status RegisterToVideoFormat(int32_t reg, int32_t& format) override;

    // The text the user interface shows for a format id (null when the model has no such format).
    static const wchar_t* GetVideoFormatText(int32_t format);
};
