/*
 * Lends the 35x block camera's zoom table, IR registers and brightness offset to the maker's own
 * line, so a change to those values in ZRN_CameraParametersHitachi654R changes both. The iris,
 * gain and brightness limits alone are chosen here, from the current model type.
 */
#include "cameras/CameraParametersCorvane.h"
#include "cameras/CameraParametersHitachi654R.h"

ZRN_Status ZRN_CameraParametersCorvane::GetZoomTable(const ZRN_ZoomTableRow*& rows, uint32_t& count) {
    ZRN_CameraParametersHitachi654R::GetTable35x(rows, count);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraParametersCorvane::IrTypeToRegister(int32_t irType, int32_t& reg) {
    return IrTypeToRegisterFrom(ZRN_CameraParametersHitachi654R::IR_REGISTERS, irType, reg);
}

ZRN_Status ZRN_CameraParametersCorvane::RegisterToIrType(int32_t reg, int32_t& irType) {
    return RegisterToIrTypeFrom(ZRN_CameraParametersHitachi654R::IR_REGISTERS, reg, irType);
}

ZRN_Status ZRN_CameraParametersCorvane::RegisterToBrightness(int32_t reg, int32_t& brightness) {
    // Register 116 is brightness 0 and 130 is 14; a lower register gives a negative value, as
    // nothing is clamped.
    brightness = reg - ZRN_CameraParametersHitachi654R::BRIGHTNESS_OFFSET;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraParametersCorvane::BrightnessToRegister(int32_t brightness, int32_t& reg) {
    reg = brightness + ZRN_CameraParametersHitachi654R::BRIGHTNESS_OFFSET;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraParametersCorvane::ResetModelLimits() {
    int32_t irisMin = 0, irisMax = 0, gainMax = 0, brightnessMax = 0;
    switch (m_modelType.load()) {
        case 6:
        case 7:
        case 10:
            irisMin = 1;
            irisMax = 100;
            break;
        case 9:
        case 13:
            irisMax = 17;
            gainMax = 15;
            brightnessMax = 31;
            break;
        default:
            break;
    }
    // All six limits are written on each call, so a model without a case, such as 8, keeps nothing
    // an earlier model set.
    m_irisMin = irisMin;
    m_irisMax = irisMax;
    m_gainMin = 0;
    m_gainMax = gainMax;
    m_brightnessMin = 0;
    m_brightnessMax = brightnessMax;
    return ZRN_STATUS_OK;
}
