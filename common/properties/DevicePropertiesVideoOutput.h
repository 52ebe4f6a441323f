#pragma once
#include <cstdint>
#include "properties/DevicePropertiesBase.h"
#include "properties/FrameRate.h"

struct TokenTableEntry;

// What every video output of a camera has: the resolution code, the frame rate and whether the
// overlay is drawn into it. An output is an encoder (type 0) or the analog display (type 1).
class ZRN_DevicePropertiesVideoOutput : public ZRN_DevicePropertiesBase {
public:
    enum : int32_t { ZRN_OUTPUT_ENCODER = 0, ZRN_OUTPUT_DISPLAY = 1 };

    // The element texts of the resolution codes, in lookup order ("1920x1080" 4 ... "704x240" 6).
    static const TokenTableEntry* ResolutionTable();
    // "on" 1, "off" 0.
    static const TokenTableEntry* OverlayModeTable();
    // The older "framerate" texts: "1" 0, "2" 1, "4" 2, "8" 3, "15" 4, "30" 5.
    static const TokenTableEntry* LegacyFrameRateTable();
    // Codes 0..5 give 1/30, 2/30, 4/30, 8/30, 15/30 and 30/30; any other code 1/1.
    static ZRN_FrameRate FrameRateFromLegacyIndex(int32_t index);

    ZRN_DevicePropertiesVideoOutput() = default;
    ZRN_DevicePropertiesVideoOutput(const ZRN_DevicePropertiesVideoOutput& other);
    ZRN_DevicePropertiesVideoOutput& operator=(const ZRN_DevicePropertiesVideoOutput& other);

    virtual int32_t GetOutputType() const = 0;

    // Store and mark modified; no range test.
    void SetResolution(int32_t code);
    void SetOverlayMode(int32_t mode);
    // Each count clamped to 1..256, then taken when the numerator does not pass the denominator
    // (a refused pair keeps the former value); modified in any case.
    void SetFrameRate(const ZRN_FrameRate& rate);

    int32_t GetResolution() const { return m_resolution; }
    int32_t GetOverlayMode() const { return m_overlayMode; }
    const ZRN_FrameRate& GetFrameRate() const { return m_frameRate; }
    // The size of the resolution code; 0 x 0 for a code outside the table.
    void GetResolutionSize(int32_t* width, int32_t* height) const;

private:
    int32_t m_resolution = 0;
    ZRN_FrameRate m_frameRate{1, 1};
    int32_t m_overlayMode = 1;
};
