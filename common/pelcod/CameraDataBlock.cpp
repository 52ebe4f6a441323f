/*
 * Translates the camera data block in both directions. CamDataGet decodes a received block into a
 * local array and appends it to the message's results in a fixed order, so a value is identified
 * by its position alone. BuildCameraDataBlock goes the other way, from the camera's remembered
 * settings to bytes. Both use the same shutter and exposure tables and the model ranges of
 * ZRN_PelcoDCameraValues, so a change to an encoding on one side usually needs its counterpart on
 * the other.
 */
#include "pelcod/CameraDataBlock.h"
#include <algorithm>
#include <cstdio>
#include <string>
#include "camera/Camera.h"
#include "comm/Message.h"
#include "core/LogSite.h"
#include "pelcod/PelcoDCameraValues.h"

ZRN_SOURCE_FILE();

namespace {

constexpr uint32_t kBlockLength = 17;
// Result value for an exposure mode or shutter code that is not in the tables.
constexpr uint32_t kUnknown = 0xFFFFFFFFu;

std::wstring Hex2(uint32_t value) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%02X", value);
    return text;
}

const wchar_t* OnOff(uint32_t bit) { return bit ? L"On" : L"Off"; }

// Shutter codes of the block and their denominators.
const uint32_t kShutterCodes[] = {1, 2, 3, 4, 5, 6, 9, 10, 11, 13, 15, 17, 19, 20, 21};
// Both arrays are read with the same index and must stay in step: code 6 stands at index 5, as
// does 60, which gives 1/60. Codes 7 and 8 have no entry and count as unknown.
const uint32_t kShutterDenominators[] = {2, 4, 8, 15, 30, 60, 120, 180, 250, 500, 1000, 2000, 4000, 10000, 30000};

// The index is the mode used in results and settings; the block carries the index plus one, so
// Auto is 1 there.
const wchar_t* const kExposureNames[] = {L"Auto",         L"Manual",      L"ShutterPriority",
                                         L"IrisPriority", L"BrightnessPriority", L"SpotAuto",
                                         L"ProgramAE01",  L"ProgramAE02", L"ProgramAE03"};

// A two-bit off/on field: 1 off, 2 on, 0 not reported, 3 unknown (off).
uint32_t TwoBitState(std::wostringstream& log, uint32_t field, const wchar_t* tag, const wchar_t* unknownLine) {
    switch (field) {
        case 1:
            log << tag << L"Off>";
            return 0;
        case 2:
            log << tag << L"On>";
            return 1;
        case 0:
            return 0;
        default:
            ZRN_LOG(ZRN_LOG_INFO, unknownLine, static_cast<int>(field));
            log << tag << L"Off>";
            return 0;
    }
}

}  // namespace

// All values are decoded before the first one is appended. Unknown codes do not end the decoding:
// they get a substitute value, so the positions of the later values do not move.
ZRN_Status CamDataGet(ZRN_Message& message, const uint8_t* block, uint32_t length) {
    if (!block) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (length != kBlockLength) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    std::wostringstream& log = message.LogText();
    // The size must match the number of values stored below on every path: nine up to the video
    // output, then seventeen more.
    uint32_t values[26];
    uint32_t n = 0;

    // Block camera type.
    log << L"<Res=" << Hex2(block[0]) << L">";
    if (block[1] != 0) log << L"<CamType=" << block[1] << L">";
    values[n++] = block[1];

    // Flags.
    const uint32_t flags = block[2];
    static const wchar_t* const flagNames[] = {L" AF=", L" AI=", L" BC=", L" EC=", L" AICR=", L" AS="};
    log << L"<Flags";
    // Bit 0 is AF and bit 5 is AS, so flags of 0x21 give 1, 0, 0, 0, 0, 1.
    for (uint32_t bit = 0; bit < 6; ++bit) {
        const uint32_t on = (flags >> bit) & 1;
        log << flagNames[bit] << OnOff(on);
        values[n++] = on;
    }
    const bool autoShutter = (flags & 0x20) != 0;
    const bool autoDayNight = (flags & 0x10) != 0;
    log << L" CamPwr=" << ((flags & 0x40) ? L"On" : L"Off");
    // Power is reported as 1 for on and 2 for off, unlike the 0 and 1 of the six flags before it.
    values[n++] = (flags & 0x40) ? 1 : 2;
    if (ZRN_PelcoDCameraValues::IsFeatureSupported(message, 49)) {
        log << L" VidOut=" << ((flags & 0x80) ? L"Live" : L"Freeze");
        values[n++] = (flags & 0x80) ? 1 : 2;
    } else {
        // A placeholder keeps the following values at their positions when the model lacks this
        // feature.
        values[n++] = 0;
    }
    log << L">";

    // Exposure mode.
    log << L"<ExposureMode=";
    if (block[4] >= 1 && block[4] <= 9) {
        log << kExposureNames[block[4] - 1];
        values[n++] = block[4] - 1u;
    } else {
        ZRN_LOG(ZRN_LOG_ERROR, L"CamDataGet - Unknown exposure mode %d", static_cast<int>(block[4]));
        log << L"Unknown";
        values[n++] = kUnknown;
    }
    log << L">";

    // Shutter speed.
    log << L"<ShutterSpeed=";
    // The automatic shutter flag outranks byte 5: a speed code that is still in the block is
    // ignored while the flag is set.
    if (autoShutter || block[5] == 0) {
        log << L"Auto";
        values[n++] = 0;
    } else {
        uint32_t denominator = kUnknown;
        for (size_t i = 0; i < sizeof(kShutterCodes) / sizeof(kShutterCodes[0]); ++i)
            if (kShutterCodes[i] == block[5]) denominator = kShutterDenominators[i];
        // The marker found nowhere in the denominator table shows that no code matched; it is also
        // what goes into the results.
        if (denominator == kUnknown) {
            ZRN_LOG(ZRN_LOG_ERROR, L"CamDataGet - Unknown shutter speed %d", static_cast<int>(block[5]));
            log << L"Unknown";
        } else {
            log << L"1/" << denominator;
        }
        values[n++] = denominator;
    }
    log << L">";

    // Slow shutter limit and mode.
    uint32_t limit = 3;
    switch (block[6]) {
        case 0: limit = 2; break;
        case 2: limit = 4; break;
        case 3: limit = 5; break;
        case 4: limit = 6; break;
        case 5: limit = 7; break;
        default: break;
    }
    log << L"<SlowShutter Limit=" << limit;
    values[n++] = limit;
    log << L" Mode=" << (autoShutter ? L"Auto>" : L"Manual>");
    // The mode is taken from the automatic shutter flag, since byte 6 supplies just the limit.
    values[n++] = autoShutter ? 0 : 1;

    // Iris, maximum AGC, brightness, exposure compensation, aperture.
    int32_t low = 0, high = 0;
    ZRN_PelcoDCameraValues::GetIrisRange(message, low, high);
    // Iris, brightness and gain go from the model's range to 0 to 255. The AGC below runs the
    // other way: the block holds 0 to 15, which is spread over the model's own range.
    const int32_t iris = MapRange(block[7], low, high, 0, 255);
    log << L"<Iris=" << iris << L">";
    values[n++] = static_cast<uint32_t>(iris);
    ZRN_PelcoDCameraValues::GetMaxAgcRange(message, low, high);
    const int32_t agc = MapRange(block[8], 0, 15, low, high);
    log << L"<AGC=" << agc << L">";
    values[n++] = static_cast<uint32_t>(agc);
    ZRN_PelcoDCameraValues::GetBrightnessRange(message, low, high);
    const int32_t brightness = MapRange(block[9], low, high, 0, 255);
    log << L"<Brightness=" << brightness << L">";
    values[n++] = static_cast<uint32_t>(brightness);
    log << L"<ExposureComp=" << block[10] << L">";
    values[n++] = block[10];
    log << L"<Aperture=" << block[11] << L">";
    values[n++] = block[11];

    // Day/night and the IR-cut level.
    log << L"<ICR Mode=";
    // The automatic flag outranks the day/night bit in byte 12. The results are 0 for automatic, 1
    // for day and 2 for night.
    if (autoDayNight) {
        log << L"Auto";
        values[n++] = 0;
    } else if (block[12] & 1) {
        log << L"Night";
        values[n++] = 2;
    } else {
        log << L"Day";
        values[n++] = 1;
    }
    log << L" Level=" << Hex2(block[12] / 2u) << L">";
    // Bit 0 is the day/night bit and the other seven hold the level: a byte of 0x15 means night
    // with level 10, unless the mode is automatic.
    values[n++] = block[12] / 2u;

    // Gain position.
    ZRN_PelcoDCameraValues::GetGainRange(message, low, high);
    const int32_t gain = MapRange(block[13], low, high, 0, 255);
    log << L"<Gain=" << gain << L">";
    values[n++] = static_cast<uint32_t>(gain);

    // White balance and the maximum digital zoom.
    if (ZRN_PelcoDCameraValues::IsFeatureSupported(message, 48)) {
        static const uint32_t modes[] = {7, 13, 12, 15, 1, 10, 14, 8, 11};
        // Byte 14 is shared: the low four bits are the white balance code, the high four the zoom
        // factor. A byte of 0x35 gives code 5, which is mode 1, and a zoom of 300.
        const uint32_t code = block[14] & 0x0F;
        uint32_t mode = 7;
        if (code >= 1 && code <= 9) {
            mode = modes[code - 1];
        } else {
            ZRN_LOG(ZRN_LOG_ERROR, L"CamDataGet - Unknown white balance mode %d; returning Auto", static_cast<int>(code));
        }
        log << L"<WhiteBalance=" << mode << L">";
        values[n++] = mode;
    } else {
        values[n++] = 0;
    }
    // A zoom factor of 0 is read as 1, so the result is at least 100.
    const uint32_t zoomFactor = block[14] < 16 ? 1 : block[14] / 16u;
    log << L"<DigitalZoom=" << zoomFactor * 100 << L">";
    values[n++] = zoomFactor * 100;

    // Image stabilisation, defog and wide dynamic range.
    const uint32_t eis = block[15] & 0x07;
    // The order of codes and results differs: code 2 is result 2 and code 3 is result 1. A code of
    // 0 means not reported and gives 255 without a tag, which keeps it apart from off.
    switch (eis) {
        case 1: log << L"<EIS=Off>"; values[n++] = 0; break;
        case 2: log << L"<EIS=5Hz>"; values[n++] = 2; break;
        case 3: log << L"<EIS=10Hz>"; values[n++] = 1; break;
        case 0: values[n++] = 255; break;
        default:
            ZRN_LOG(ZRN_LOG_INFO, L"CamDataGet - Unknown EIS state: %d; returning EIS Off", static_cast<int>(eis));
            log << L"<EIS=Off>";
            values[n++] = 0;
            break;
    }
    // Byte 15 packs three fields. For 0x31 the low three bits are 1 (stabilisation off), the next
    // two are 2 (defog on) and the two after that are 1 (wide dynamic range off).
    values[n++] = TwoBitState(log, (block[15] >> 3) & 3, L"<Defog=",
                              L"CamDataGet - Unknown Defog state: %d; returning Defog Off");
    values[n++] = TwoBitState(log, (block[15] >> 5) & 3, L"<WideDynamicRange=",
                              L"CamDataGet - Unknown WideDynamicRange state: %d; returning WDR Off");
    log << L"<Res=" << Hex2(block[15] >> 7) << Hex2(block[16]) << L">";

    for (uint32_t i = 0; i < n; ++i) {
        const ZRN_Status st = message.AddResultUint(values[i]);
        // A failure here leaves the values appended so far in the message's results.
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Settings that the block cannot express are replaced by a code for automatic or unknown and
// traced; once the two argument checks have passed, the function succeeds.
ZRN_Status BuildCameraDataBlock(ZRN_Message& message, uint8_t* block, uint32_t length) {
    if (!block) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (length != kBlockLength) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    std::wostringstream& log = message.LogText();
    ZRN_Camera* camera = dynamic_cast<ZRN_Camera*>(message.GetCamera());

    // The last known settings; without a camera object, the values of a camera that reported
    // nothing.
    int32_t blockType = 255, autoFocus = 0, autoIris = 0, dayNight = -1, shutter = -1, power = 0, video = 0;
    int32_t exposure = -1, slowShutter = -1, iris = 0, maxAgc = 0, agcMin = 0, agcMax = 255, brightness = 0;
    int32_t gain = 0, whiteBalance = -1, digitalZoom = 100, eis = -1, defog = -1, wdr = -1;
    if (camera) {
        camera->GetBlockCameraType(blockType);
        autoFocus = camera->GetAutoFocusEnabled();
        autoIris = camera->GetAutoIrisEnabled();
        camera->GetDayNightMode(dayNight);
        camera->GetShutterSpeed(shutter);
        camera->GetCameraPower(power);
        camera->GetVideoOutput(video);
        camera->GetExposureMode(exposure);
        camera->GetSlowShutterMode(slowShutter);
        camera->GetIrisPosition(iris);
        camera->GetMaxAgc(maxAgc);
        camera->GetMaxAgcRange(agcMin, agcMax);
        brightness = camera->GetBrightness();
        camera->GetGainPosition(gain);
        camera->GetWhiteBalance(whiteBalance);
        camera->GetMaxDigitalZoom(digitalZoom);
        camera->GetImageStabilization(eis);
        camera->GetDefogMode(defog);
        camera->GetWideDynamicRangeMode(wdr);
    }

    uint8_t b[kBlockLength] = {};
    log << L"<Res00>";
    // The starting 255 goes out as camera type when there is no camera object.
    b[1] = static_cast<uint8_t>(blockType);
    log << L"<CamType=" << b[1] << L">";

    // Flags.
    if (autoFocus == 1) b[2] |= 0x01;
    if (autoIris == 1) b[2] |= 0x02;
    if (dayNight == 0) b[2] |= 0x10;
    if (shutter == 0) b[2] |= 0x20;
    // Power and video are tested against their off value 2, so an unknown 0 counts as on and live.
    // Without a camera object the flags therefore come out as 0xC0.
    if (power != 2) b[2] |= 0x40;
    if (video != 2) b[2] |= 0x80;
    log << L"<Flags AF=" << OnOff(b[2] & 0x01) << L" AI=" << OnOff(b[2] & 0x02) << L" BC=Off EC=Off AICR="
        << OnOff(b[2] & 0x10) << L" AS=" << OnOff(b[2] & 0x20) << L" CamPwr=" << OnOff(b[2] & 0x40)
        << L" VidOut=" << ((b[2] & 0x80) ? L"Live" : L"Freeze") << L">";

    // Exposure mode.
    log << L"<ExposureMode=";
    if (exposure >= 0 && exposure <= 8) {
        b[4] = static_cast<uint8_t>(exposure + 1);
        log << kExposureNames[exposure];
    } else {
        b[4] = 1;
        log << L"Unknown (Auto)";
        ZRN_LOG(ZRN_LOG_DEV, L"PelcoD - Unknown exposure mode %d", exposure);
    }
    log << L">";

    // Shutter speed.
    log << L"<ShutterSpeed=";
    if (shutter == 0) {
        log << L"Auto";
    } else {
        // No shutter code equals 0xFF, so it marks a failed search; it also stays in the block as
        // the unknown speed. The automatic case leaves byte 5 at 0.
        b[5] = 0xFF;
        for (size_t i = 0; i < sizeof(kShutterCodes) / sizeof(kShutterCodes[0]); ++i)
            if (static_cast<int64_t>(kShutterDenominators[i]) == shutter) b[5] = static_cast<uint8_t>(kShutterCodes[i]);
        if (b[5] == 0xFF) {
            log << L"Unknown";
            ZRN_LOG(ZRN_LOG_DEV, L"PelcoD - Unknown shutter speed %d", shutter);
        } else {
            log << L"1/" << shutter;
        }
    }
    log << L">";

    // Slow shutter.
    switch (slowShutter) {
        case 0: case 2: b[6] = 0; break;
        case 4: b[6] = 2; break;
        case 5: b[6] = 3; break;
        case 6: b[6] = 4; break;
        case 7: b[6] = 5; break;
        default: b[6] = 1; break;
    }
    log << L"<SlowShutter=" << b[6] << L">";

    // Iris, maximum AGC, brightness on the model's ranges.
    int32_t low = 0, high = 0;
    ZRN_PelcoDCameraValues::GetIrisRange(message, low, high);
    b[7] = static_cast<uint8_t>(MapRange(iris, 0, 255, low, high));
    // The scale comes from the range the camera object holds, with 0 to 255 as the starting range,
    // and not from the model lookup used for the iris and brightness.
    b[8] = static_cast<uint8_t>(MapRange(maxAgc, agcMin, agcMax, 0, 15));
    ZRN_PelcoDCameraValues::GetBrightnessRange(message, low, high);
    b[9] = static_cast<uint8_t>(MapRange(brightness, 0, 255, low, high));
    log << L"<Iris=" << b[7] << L"><AGC=" << b[8] << L"><Brightness=" << b[9] << L">";
    log << L"<ExposureComp=0><Aperture=0>";

    // Day (also automatic) or night; no IR-cut level.
    b[12] = (dayNight != 0 && dayNight != 1) ? 1 : 0;
    log << L"<ICR Mode=" << (b[12] ? L"Night" : L"Day") << L">";

    ZRN_PelcoDCameraValues::GetGainRange(message, low, high);
    // The remainder keeps the byte below 16 by wrapping, not by limiting: a mapped value of 17
    // goes out as 1.
    b[13] = static_cast<uint8_t>(MapRange(gain, 0, 255, low, high) % 16);
    log << L"<Gain=" << b[13] << L">";

    // White balance and the maximum digital zoom share byte 14.
    uint8_t code = 1;
    // Reverses the mode table of CamDataGet. Modes 8 and 9 share code 8, so a mode 9 that is sent
    // and decoded again comes back as 8.
    switch (whiteBalance) {
        case 1: code = 5; break;
        case 7: code = 1; break;
        case 8: case 9: code = 8; break;
        case 10: code = 6; break;
        case 11: code = 9; break;
        case 12: code = 3; break;
        case 13: code = 2; break;
        case 14: code = 7; break;
        case 15: code = 4; break;
        default:
            ZRN_LOG(ZRN_LOG_DEV, L"PelcoD - Unknown white balance %d", whiteBalance);
            log << L"<WB=Unknown (Auto)>";
            break;
    }
    // Four bits hold the zoom factor: a larger one would spill out of the byte.
    int32_t factor = digitalZoom / 100;
    if (factor < 0) factor = 0;
    if (factor > 15) factor = 15;
    // The factor moves to the high four bits: automatic white balance with a zoom of 1200 gives 1
    // + 16 * 12 = 193, or 0xC1.
    b[14] = static_cast<uint8_t>(code + 16 * factor);
    log << L"<WB=" << code << L"><DigitalZoom=" << factor * 100 << L">";

    // Image stabilisation, defog, wide dynamic range.
    uint8_t field = 0;
    // An unknown setting leaves the field at 0, which CamDataGet reads as not reported. The same
    // holds for defog and wide dynamic range below.
    switch (eis) {
        case 0: field = 1; break;
        case 1: field = 3; break;
        case 2: field = 2; break;
        default:
            ZRN_LOG(ZRN_LOG_INFO, L"PelcoD - Unknown EIS state: %d; returning EIS unknown", eis);
            break;
    }
    b[15] = field;
    field = 0;
    switch (defog) {
        case 0: field = 1; break;
        case 1: field = 2; break;
        default:
            ZRN_LOG(ZRN_LOG_INFO, L"PelcoD - Unknown Defog state: %d; returning Defog unknown", defog);
            break;
    }
    b[15] = static_cast<uint8_t>(b[15] + 8 * field);
    field = 0;
    switch (wdr) {
        case 0: field = 1; break;
        case 1: field = 2; break;
        default:
            ZRN_LOG(ZRN_LOG_INFO,
                    L"PelcoD - Unknown WideDynamicRange state: %d; returning WideDynamicRange unknown", wdr);
            break;
    }
    // The factors 8 and 32 place the two-bit fields at bits 3 and 5: stabilisation off, defog on
    // and wide dynamic range off add up to 1 + 16 + 32 = 0x31.
    b[15] = static_cast<uint8_t>(b[15] + 32 * field);
    log << L"<Stabilization=" << Hex2(b[15]) << L">";

    std::copy(b, b + kBlockLength, block);
    return ZRN_STATUS_OK;
}
