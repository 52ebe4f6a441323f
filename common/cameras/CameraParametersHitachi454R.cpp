/*
 * Converts IR types and brightness to and from registers, each pair of methods sharing one
 * constant so that both directions agree.
 */
#include "cameras/CameraParametersHitachi454R.h"

namespace {
constexpr int32_t kIrRegisters[3] = {0, 194, 193};
constexpr int32_t kBrightnessOffset = 91;
}  // namespace

ZRN_Status ZRN_CameraParametersHitachi454R::IrTypeToRegister(int32_t irType, int32_t& reg) {
    return IrTypeToRegisterFrom(kIrRegisters, irType, reg);
}

ZRN_Status ZRN_CameraParametersHitachi454R::RegisterToIrType(int32_t reg, int32_t& irType) {
    return RegisterToIrTypeFrom(kIrRegisters, reg, irType);
}

ZRN_Status ZRN_CameraParametersHitachi454R::RegisterToBrightness(int32_t reg, int32_t& brightness) {
    // Register 100 is brightness 9, and one below 91 comes out negative; no range is checked.
    brightness = reg - kBrightnessOffset;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraParametersHitachi454R::BrightnessToRegister(int32_t brightness, int32_t& reg) {
    reg = brightness + kBrightnessOffset;
    return ZRN_STATUS_OK;
}
