/*
 * Supplies the 20x zoom table and converts IR types, brightness and video output formats to and
 * from registers. Three methods scan one format table: two translate between id and register and
 * log an error on a miss, while the text lookup just returns null.
 */
#include "cameras/CameraParametersHitachiDisc220.h"
#include <iterator>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

// Both columns rise from row to row; 2000 in the second is 20x, and the 65535 of the last row is
// the 16-bit maximum, leaving no value beyond the table.
const ZRN_ZoomTableRow kZoomTableC[] = {
    {0, 100},     {1944, 200},  {2784, 300},  {3280, 400},  {3624, 500},  {3888, 600},  {4096, 700},
    {4272, 800},  {4416, 900},  {4544, 1000}, {4656, 1100}, {4752, 1200}, {4832, 1300}, {4896, 1400},
    {4960, 1500}, {5008, 1600}, {5048, 1700}, {5080, 1800}, {5104, 1900}, {65535, 2000},
};

constexpr int32_t kIrRegisters[3] = {0, 194, 193};
constexpr int32_t kBrightnessOffset = 91;

// One selectable format: its id, its display text and its camera register. Ids and registers each
// occur once in the table and must stay unique, or the searches would find only the first of two
// equal rows.
struct VideoFormat {
    int32_t format;
    const wchar_t* text;
    int32_t reg;
};

// Searched in this order.
const VideoFormat kVideoFormats[] = {
    {12, L"1080i/50", 0x00},     {0, L"720p/50", 0x01},     {8, L"1080p/25", 0x02},
    {13, L"1080i/50 (25 PsF)", 0x03},
    {17, L"1080i/60", 0x10},     {1, L"720p/60", 0x11},     {10, L"1080p/30", 0x12},
    {18, L"1080i/60 (30 PsF)", 0x13},
    {15, L"1080i/59.94", 0x30},  {2, L"720i/59.94", 0x31},  {9, L"1080p/29.97", 0x32},
    {16, L"1080i/59.94 (29.97 PsF)", 0x33},
};

}  // namespace

ZRN_Status ZRN_CameraParametersHitachiDisc220::GetZoomTable(const ZRN_ZoomTableRow*& rows, uint32_t& count) {
    rows = kZoomTableC;
    count = static_cast<uint32_t>(std::size(kZoomTableC));
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraParametersHitachiDisc220::IrTypeToRegister(int32_t irType, int32_t& reg) {
    return IrTypeToRegisterFrom(kIrRegisters, irType, reg);
}

ZRN_Status ZRN_CameraParametersHitachiDisc220::RegisterToIrType(int32_t reg, int32_t& irType) {
    return RegisterToIrTypeFrom(kIrRegisters, reg, irType);
}

ZRN_Status ZRN_CameraParametersHitachiDisc220::RegisterToBrightness(int32_t reg, int32_t& brightness) {
    brightness = reg - kBrightnessOffset;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraParametersHitachiDisc220::BrightnessToRegister(int32_t brightness, int32_t& reg) {
    reg = brightness + kBrightnessOffset;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraParametersHitachiDisc220::VideoFormatToRegister(int32_t format, int32_t& reg) {
    for (const VideoFormat& row : kVideoFormats) {
        if (row.format == format) {
            reg = row.reg;
            return ZRN_STATUS_OK;
        }
    }
    // 0 is also the register of format 12, so the caller can tell a failure only by the status.
    reg = 0;
    ZRN_LOG(ZRN_LOG_ERROR, L"Invalid video output format %d", format);
    return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
}

ZRN_Status ZRN_CameraParametersHitachiDisc220::RegisterToVideoFormat(int32_t reg, int32_t& format) {
    for (const VideoFormat& row : kVideoFormats) {
        if (row.reg == reg) {
            format = row.format;
            return ZRN_STATUS_OK;
        }
    }
    // No row has the id -1, so it cannot be mistaken for a format; register 0x12, by contrast,
    // gives 10.
    format = -1;
    ZRN_LOG(ZRN_LOG_ERROR, L"Invalid video output format register %d", reg);
    return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
}

const wchar_t* ZRN_CameraParametersHitachiDisc220::GetVideoFormatText(int32_t format) {
    for (const VideoFormat& row : kVideoFormats)
        if (row.format == format) return row.text;
    return nullptr;
}
