/*
 * Holds the settings shared by a camera's video outputs and the tables that turn their XML texts
 * into codes and back. A derived class looks a text up in one of the tables and passes the code to
 * a setter, which stores it and marks the group modified. The resolution code is later the key to
 * a size in pixels.
 */
#include "properties/DevicePropertiesVideoOutput.h"
#include <algorithm>
#include "xml/Token.h"

namespace {
// The row with a null text ends the table. Each code here needs a row in kSizes, or
// GetResolutionSize reports 0 x 0 for it.
const TokenTableEntry kResolutions[] = {
    {L"1920x1080", 4, nullptr}, {L"1280x720", 5, nullptr}, {L"720x480", 0, nullptr}, {L"640x480", 1, nullptr},
    {L"640x240", 2, nullptr},   {L"320x240", 3, nullptr},  {L"704x240", 6, nullptr}, {nullptr, -1, nullptr},
};

const TokenTableEntry kOverlayModes[] = {
    {L"on", 1, nullptr},
    {L"off", 0, nullptr},
    {nullptr, -1, nullptr},
};

// The codes are positions in kFrames of FrameRateFromLegacyIndex, so both lists must change
// together: "15" has code 4, and kFrames[4] is 15.
const TokenTableEntry kLegacyFrameRates[] = {
    {L"1", 0, nullptr}, {L"2", 1, nullptr},  {L"4", 2, nullptr},       {L"8", 3, nullptr},
    {L"15", 4, nullptr}, {L"30", 5, nullptr}, {nullptr, -1, nullptr},
};

struct ResolutionSize {
    int32_t m_code;
    int32_t m_width;
    int32_t m_height;
};

constexpr ResolutionSize kSizes[] = {
    {4, 1920, 1080}, {5, 1280, 720}, {0, 720, 480}, {1, 640, 480}, {2, 640, 240}, {3, 320, 240}, {6, 704, 240},
};

constexpr int32_t kMaxFrames = 256;
}  // namespace

const TokenTableEntry* ZRN_DevicePropertiesVideoOutput::ResolutionTable() {
    return kResolutions;
}

const TokenTableEntry* ZRN_DevicePropertiesVideoOutput::OverlayModeTable() {
    return kOverlayModes;
}

const TokenTableEntry* ZRN_DevicePropertiesVideoOutput::LegacyFrameRateTable() {
    return kLegacyFrameRates;
}

ZRN_FrameRate ZRN_DevicePropertiesVideoOutput::FrameRateFromLegacyIndex(int32_t index) {
    static constexpr int32_t kFrames[] = {1, 2, 4, 8, 15, 30};
    if (index < 0 || index >= static_cast<int32_t>(std::size(kFrames))) return ZRN_FrameRate(1, 1);
    return ZRN_FrameRate(kFrames[index], 30);
}

ZRN_DevicePropertiesVideoOutput::ZRN_DevicePropertiesVideoOutput(const ZRN_DevicePropertiesVideoOutput& other)
    : ZRN_DevicePropertiesBase(other),
      m_resolution(other.m_resolution),
      m_frameRate(other.m_frameRate),
      m_overlayMode(other.m_overlayMode) {}

ZRN_DevicePropertiesVideoOutput& ZRN_DevicePropertiesVideoOutput::operator=(
    const ZRN_DevicePropertiesVideoOutput& other) {
    if (this == &other) return *this;
    ZRN_DevicePropertiesBase::operator=(other);
    m_resolution = other.m_resolution;
    m_frameRate = other.m_frameRate;
    m_overlayMode = other.m_overlayMode;
    return *this;
}

void ZRN_DevicePropertiesVideoOutput::SetResolution(int32_t code) {
    m_resolution = code;
    SetModified(true);
}

void ZRN_DevicePropertiesVideoOutput::SetOverlayMode(int32_t mode) {
    m_overlayMode = mode;
    SetModified(true);
}

void ZRN_DevicePropertiesVideoOutput::SetFrameRate(const ZRN_FrameRate& rate) {
    // Clamping each count on its own can change the ratio: 300/400 becomes 256/256, while 0/30
    // becomes 1/30.
    const int32_t numerator = std::clamp(rate.GetNumerator(), 1, kMaxFrames);
    const int32_t denominator = std::clamp(rate.GetDenominator(), 1, kMaxFrames);
    // A refused pair is logged by Set and keeps the former rate.
    m_frameRate.Set(numerator, denominator);
    SetModified(true);
}

void ZRN_DevicePropertiesVideoOutput::GetResolutionSize(int32_t* width, int32_t* height) const {
    int32_t w = 0;
    int32_t h = 0;
    for (const ResolutionSize& row : kSizes) {
        if (row.m_code == m_resolution) {
            w = row.m_width;
            h = row.m_height;
            break;
        }
    }
    // Either pointer may be null when the caller wants just one side.
    if (width) *width = w;
    if (height) *height = h;
}
