/*
 * Holds the 35x zoom table and converts IR types and brightness to and from registers. GetTable35x
 * and the two public constants need no object, which lets another camera class use the same
 * values.
 */
#include "cameras/CameraParametersHitachi654R.h"
#include <iterator>

namespace {
// Both columns rise from row to row. The second is the zoom factor times 100, so 3500 is 35x, and
// the final 65535 leaves no 16-bit value beyond the table.
const ZRN_ZoomTableRow kZoomTableB[] = {
    {0, 100},     {1988, 150},  {3140, 200},  {3916, 250},  {4484, 300},  {5276, 400},  {5816, 500},
    {6216, 600},  {6788, 800},  {7192, 1000}, {7708, 1350}, {7936, 1500}, {8084, 1700}, {8256, 1900},
    {8400, 2100}, {8592, 2450}, {8688, 2700}, {8760, 2950}, {8812, 3200}, {8836, 3350}, {65535, 3500},
};
}  // namespace

void ZRN_CameraParametersHitachi654R::GetTable35x(const ZRN_ZoomTableRow*& rows, uint32_t& count) {
    // The caller gets a pointer to the static table and must not free it.
    rows = kZoomTableB;
    count = static_cast<uint32_t>(std::size(kZoomTableB));
}

ZRN_Status ZRN_CameraParametersHitachi654R::GetZoomTable(const ZRN_ZoomTableRow*& rows, uint32_t& count) {
    GetTable35x(rows, count);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraParametersHitachi654R::IrTypeToRegister(int32_t irType, int32_t& reg) {
    return IrTypeToRegisterFrom(IR_REGISTERS, irType, reg);
}

ZRN_Status ZRN_CameraParametersHitachi654R::RegisterToIrType(int32_t reg, int32_t& irType) {
    return RegisterToIrTypeFrom(IR_REGISTERS, reg, irType);
}

ZRN_Status ZRN_CameraParametersHitachi654R::RegisterToBrightness(int32_t reg, int32_t& brightness) {
    brightness = reg - BRIGHTNESS_OFFSET;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraParametersHitachi654R::BrightnessToRegister(int32_t brightness, int32_t& reg) {
    reg = brightness + BRIGHTNESS_OFFSET;
    return ZRN_STATUS_OK;
}
