// The device side's extended commands (odd command 2): presets, patterns, the camera's picture
// settings and the queries, each answered as a Pelco-D camera answers it.
#include <cstdio>
#include <new>
#include "camera/Camera.h"
#include "camera/MessageCallbackRebootDevice.h"
#include "comm/DeviceSideLink.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "pelcod/CameraDataBlock.h"
#include "pelcod/MessagePelcoD.h"

// Carries out one extended command on the camera and builds the message that answers it.
// ProcessExtendedCommand creates the answer first, then switches on m_command2, with m_data1 and
// m_data2 as operands, so a query can fill the answer while a setter only changes the camera. The
// outcome travels in one status variable: on success a setter gets a general response and the
// answer becomes a child of this message, while on failure the answer is released and the error
// returned. The tables translate between protocol codes, which start at 1, and the camera's own
// numbers. Pattern recording spans several messages: 0x1F opens an edit, preset commands add steps
// and 0x21 commits it, with the edit state held in the camera.
ZRN_SOURCE_FILE();

namespace {

// Delay in milliseconds handed to the reboot callback of command 0x0F.
constexpr int32_t kRebootDelayMs = 1000;

// Camera format for each protocol code, indexed by code minus one. Code 1 gives format 17, and
// kCodeOfFormat[17] gives 1 again; the 15 codes here all come back to themselves that way, so a
// change in one table needs its counterpart in the other. Formats 13, 16 and 18 have no code of
// their own and are reported with the codes of 12, 15 and 17.
const uint32_t kFormatOfCode[] = {17, 1, 12, 0, 15, 3, 10, 4, 8, 5, 7, 9, 14, 11, 6};
// Ordered by protocol code, not by camera format, so both 0x7F and 0x81 index it with code minus
// one.
const wchar_t* const kFormatNames[] = {L"1080i/60",    L"720p/60",    L"1080i/50",          L"720p/50",
                                       L"1080i/59.94", L"720p/59.94", L"1080p/30",          L"720p/30",
                                       L"1080p/25",    L"720p/25",    L"720p/29.97 (NTSC)", L"1080p/29.97",
                                       L"1080p/59.94", L"1080p/50",   L"720p/29.97"};
// The code of each camera video format 0..18.
const uint32_t kCodeOfFormat[] = {4, 2, 0, 6, 8, 10, 15, 11, 9, 12, 7, 14, 3, 3, 13, 5, 5, 1, 1};
// Pairs by position with kShutterDenominators, so both arrays must keep the same length and order.
// The codes have gaps, which is why they are searched rather than used as an index: code 9 sits at
// position 6 and means 1/120, while 7 and 8 match nothing.
const uint32_t kShutterCodes[] = {1, 2, 3, 4, 5, 6, 9, 10, 11, 13, 15, 17, 19, 20, 21};
const uint32_t kShutterDenominators[] = {2, 4, 8, 15, 30, 60, 120, 180, 250, 500, 1000, 2000, 4000, 10000, 30000};
// The position serves twice: it is the protocol code minus one and also the mode number passed to
// SetExposureMode. Reordering the names would therefore make the log disagree with the mode set.
const wchar_t* const kExposureNames[] = {L"Auto",         L"Manual",      L"ShutterPriority",
                                         L"IrisPriority", L"BrightnessPriority", L"SpotAuto",
                                         L"ProgramAE01",  L"ProgramAE02", L"ProgramAE03"};
// Pairs the text for the log with the camera's own mode number; the protocol code is not stored,
// because the row's position supplies it.
struct WhiteBalanceRow {
    const wchar_t* name;
    int32_t mode;
};
// Row order is the protocol code minus one: code 2 selects row 1, AutoIndoor, camera mode 13.
// Command 0xA1 holds the reverse mapping in its own switch, so a row added or moved here must be
// changed there too.
const WhiteBalanceRow kWhiteBalanceModes[] = {
    {L"Auto", 7},           {L"AutoIndoor", 13},    {L"AutoOutdoor", 12},
    {L"AutoTracingWhiteMode", 15}, {L"Manual", 1},  {L"ManualOneShot", 10},
    {L"AutoOutdoorSunriseSunsetPriority", 14}, {L"AutoSodiumVapor", 8}, {L"AutoFixedSodiumVapor", 11}};

}  // namespace

// Returns OK only once the answer has been attached as a child. Until AddChild succeeds this
// method is responsible for the answer, so a new early return after its creation must release it
// first; the switch therefore reports errors through st and break instead of returning.
ZRN_Status ZRN_MessagePelcoD::ProcessExtendedCommand(uint32_t address) {
    ZRN_Camera* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
    if (!camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_Message* created = nullptr;
    ZRN_Status st = CreateMessage(GetCamera(), ZRN_MESSID_PELCOD_RAW, created);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The factory hands back the base type, but the Write helpers and the log calls below need the
    // Pelco-D type. If the cast fails, answer is null, so the release has to go through created.
    auto* answer = dynamic_cast<ZRN_MessagePelcoD*>(created);
    if (!answer) {
        created->Release();
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    answer->SetResponseAddress(GetResponseAddress());
    answer->LogText() << L"<Adr=" << address << L">";

    const uint32_t d1 = m_data1;
    const uint32_t d2 = m_data2;
    // The first data byte is the high one: d1 = 1 and d2 = 44 give 300. Only the pan, tilt and
    // zoom position commands use this combined value.
    const uint32_t value16 = d1 * 256 + d2;
    // Query cases clear this because they write their own answer; leaving it set would make the
    // code after the switch write a general response into that same answer.
    bool general = true;  // answer with a general response
    const ZRN_Status bad = ZRN_STATUS_COM_MESSAGE_BAD;
    // Success is the starting assumption, so a case that only logs and breaks is acknowledged like
    // one that was carried out.
    st = ZRN_STATUS_OK;

    // Appends a preset to the pattern being recorded and does nothing when no edit is open, which
    // the camera shows by a negative index. A first data byte of 0 is replaced by 10, so d1 = 0
    // adds the step with 10 and d1 = 25 adds it with 25.
    auto tourStep = [&](int32_t preset) {
        if (camera->GetTourEditIndex() >= 0) camera->AddTourStep(preset, d1 == 0 ? 10 : static_cast<int32_t>(d1));
    };
    // Gate for the two commands that reset something, 0x0F and 0x29. The permission belongs to the
    // link this message came over, and a refusal is logged here, so callers only need to set the
    // bad status.
    auto allowReset = [&](const wchar_t* what) {
        if (ZRN_DeviceSideLink::AllowsResetCommands(*this)) return true;
        ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - %S refused: \"allow reset commands\" is off for this link", what);
        return false;
    };

    switch (m_command2) {
        case 0x03: {
            const int32_t n = static_cast<int32_t>(d2);
            // Protocol presets count from 1 and camera presets from 0. The range test comes before
            // the special numbers below, so those depend on the camera's preset count: with 64
            // presets, 69 switches pass-through on, while with 80 it stores preset 69. Only 60 is
            // held back whatever the count.
            if (n >= 1 && n <= camera->GetPresetCount() && n != 60) {
                m_logText << L"<SavePreset><" << n << L">";
                st = camera->SavePreset(n - 1);
                // The step is recorded only after the camera has stored the preset, so a failed
                // save leaves the pattern unchanged.
                if (st == ZRN_STATUS_OK) tourStep(n - 1);
                break;
            }
            switch (n) {
                // Stores index 59 like an ordinary save of preset 60, but adds no step to a
                // pattern being recorded and does not depend on the preset count.
                case 60:
                    m_logText << L"<SetBlockCameraDefaults>";
                    st = camera->SavePreset(59);
                    break;
                case 69:
                    m_logText << L"<SetCameraPassThrough=On>";
                    st = camera->SetPassThrough(true);
                    break;
                case 70: {
                    // The result of the read is not checked; if it leaves the variable alone, the
                    // 0 here counts as off and the toggle switches defog on. A mode other than 1
                    // is also treated as off.
                    int32_t defog = 0;
                    camera->GetDefogMode(defog);
                    m_logText << L"<DefogToggle=" << (defog == 1 ? L"Off>" : L"On>");
                    st = camera->SetDefogMode(defog == 1 ? 0 : 1);
                    break;
                }
                case 80:
                    m_logText << L"<EISModeSet><Off>";
                    st = camera->SetImageStabilization(0);
                    break;
                case 81:
                case 83:
                    m_logText << L"<EISModeSet><10Hz>";
                    st = camera->SetImageStabilization(1);
                    break;
                case 82:
                    m_logText << L"<EISModeSet><5Hz>";
                    st = camera->SetImageStabilization(2);
                    break;
                // Digital zoom limits are given in hundredths: 1200 stands for 12X here and 100
                // for 1X in the next case.
                case 86:
                    m_logText << L"<MaxDigitalZoomSet><12X>";
                    st = camera->SetMaxDigitalZoom(1200);
                    break;
                case 87:
                    m_logText << L"<MaxDigitalZoomSet><1X>";
                    st = camera->SetMaxDigitalZoom(100);
                    break;
                case 95:
                    m_logText << L"<ShowOnScreenMenu>";
                    st = camera->SetOnScreenMenu(1);
                    if (st != ZRN_STATUS_OK)
                        ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - Error showing on screen menu: %S", GetStatusName(st));
                    break;
                default:
                    st = bad;
            }
            break;
        }
        case 0x07: {
            const int32_t n = static_cast<int32_t>(d2);
            // These two numbers, 33 and 34 in decimal, are tested before the preset range, so they
            // never reach GotoPreset even when the camera has that many presets. They leave the
            // status at OK and are acknowledged without any movement.
            if (n == 0x21) {
                m_logText << L"<Flip180><NotHandled>";
            } else if (n == 0x22) {
                m_logText << L"<GotoZeroPan><NotHandled>";
            } else if (n >= 1 && n <= camera->GetPresetCount()) {
                m_logText << L"<GotoPreset><" << n << L">";
                st = camera->GotoPreset(n - 1);
                // While a pattern is being recorded, a preset recall adds a step just as a save
                // does, but only if the camera accepted the move.
                if (st == ZRN_STATUS_OK) tourStep(n - 1);
            } else {
                st = bad;
            }
            break;
        }
        case 0x0F: {
            if (!allowReset(L"Remote reset")) {
                st = bad;
                break;
            }
            auto* reboot = new (std::nothrow) ZRN_MessageCallbackRebootDevice(camera, kRebootDelayMs);
            // The allocation does not throw, and the object is usable only if it also obtained its
            // task, so both are checked. Deleting a null pointer does nothing, which lets one
            // branch cover both failures.
            if (!reboot || !reboot->HasTask()) {
                delete reboot;
                st = ZRN_STATUS_MALLOC_FAILED;
                break;
            }
            // Nothing reboots at this point. The callback is parked on this message and handed to
            // the answer near the end of the method, which ties the reboot to the reply.
            SetCallback(reboot, 0, 0, 0, true);
            break;
        }
        case 0x1F: {
            const int32_t n = static_cast<int32_t>(d2);
            if (n >= 1 && n <= camera->GetTourCount()) {
                m_logText << L"<SetPatternStart><" << n << L">";
                // Opens the edit that later 0x03 and 0x07 commands add steps to, until 0x21
                // commits it.
                st = camera->BeginTourEdit(n - 1);
            } else {
                st = bad;
            }
            break;
        }
        case 0x21: {
            // The pattern to commit comes from the camera's edit state, not from the data bytes.
            // With no edit open the index is -1 and the command is rejected.
            const int32_t index = camera->GetTourEditIndex();
            if (index != -1 && index < camera->GetTourCount()) {
                m_logText << L"<SetPatternStop>";
                st = camera->CommitTourEdit(index);
            } else {
                st = bad;
            }
            break;
        }
        case 0x23: {
            const int32_t n = static_cast<int32_t>(d2);
            if (n >= 1 && n <= camera->GetTourCount()) {
                m_logText << L"<RunPattern><" << n << L">";
                st = camera->StartTour(n - 1);
            } else {
                st = bad;
            }
            break;
        }
        case 0x25:
            m_logText << L"<ZoomSpeedSet><" << d2 << L">";
            if (d2 > 3) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Pelco-D - Invalid zoom speed %u", d2);
                st = bad;
            } else {
                // The protocol has four speeds and the camera call gets three: 0 and 1 pass
                // unchanged, while 2 and 3 both become 2.
                st = camera->SetZoomSpeed(d2 < 2 ? static_cast<int32_t>(d2) : 2, 0, 2);
            }
            break;
        case 0x29:
            if (!allowReset(L"Camera settings reset")) {
                st = bad;
                break;
            }
            m_logText << L"<CameraSettingsReset>";
            st = camera->ResetCameraSettings(0);
            break;
        case 0x2B:
        case 0x2D: {
            // Focus and iris share one encoding, so the command byte only chooses the setter.
            // Values 0 and 1 both enable the automatic mode, and 2 turns it off.
            const bool focus = m_command2 == 0x2B;
            m_logText << (focus ? L"<AutoFocusSet=" : L"<AutoIrisSet=");
            if (d2 > 2) {
                st = bad;
                break;
            }
            m_logText << (d2 == 0 ? L"Auto>" : d2 == 1 ? L"On>" : L"Off>");
            st = focus ? camera->SetAutoFocusEnabled(d2 != 2) : camera->SetAutoIrisEnabled(d2 != 2);
            break;
        }
        case 0x2F: {
            m_logText << L"<MaxAGC=" << d2 << L">";
            int32_t minimum = 0, maximum = 0, current = 0;
            camera->GetMaxAgcRange(minimum, maximum);
            camera->GetMaxAgc(current);
            // Size of one up or down step: a single unit of the protocol's 0..15 scale carried
            // over to 0..255, which is 17.
            const int32_t step = MapRange(1, 0, 15, 0, 255);
            switch (d1) {
                case 1:
                    st = camera->SetMaxAgc((maximum - minimum + 1) / 2);
                    break;
                case 2:
                case 3:
                    if (current > minimum) {
                        // The sum is made in 64 bits so that it cannot overflow, and a negative
                        // result becomes 0 before the unsigned conversion. With current = 10 and a
                        // step down, next is -7; converted directly it would turn into a huge
                        // number and be clamped to the maximum instead of the minimum.
                        const int64_t next = static_cast<int64_t>(current) + (d1 == 2 ? step : -step);
                        const uint32_t clamped = ClampToRange(next < 0 ? 0u : static_cast<uint32_t>(next),
                                                              static_cast<uint32_t>(minimum),
                                                              static_cast<uint32_t>(maximum));
                        st = camera->SetMaxAgc(static_cast<int32_t>(clamped));
                    }
                    break;
                case 4:
                    // The absolute setting arrives on the 0..15 scale: 15 becomes 255 and 8
                    // becomes 136.
                    st = camera->SetMaxAgc(MapRange(static_cast<int32_t>(d2), 0, 15, 0, 255));
                    break;
                default:
                    ZRN_LOG(ZRN_LOG_ERROR, L"Pelco-D - Unknown max AGC command %d", static_cast<int>(d1));
                    st = bad;
            }
            break;
        }
        case 0x33:
            m_logText << L"<WhiteBalance=";
            // The check keeps d2 - 1 within the nine rows of the table, so it must follow the
            // table's length.
            if (d2 >= 1 && d2 <= 9) {
                m_logText << kWhiteBalanceModes[d2 - 1].name << L">";
                st = camera->SetWhiteBalance(kWhiteBalanceModes[d2 - 1].mode);
            } else {
                ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - Invalid white balance mode %d", static_cast<int>(d2));
                st = bad;
            }
            break;
        case 0x37:
            m_logText << L"<SlowShutterMode=";
            if (d1 == 1 || d1 == 2) {
                m_logText << (d1 == 1 ? L"Auto>" : L"Manual>");
                st = camera->SetSlowShutterMode(d1 == 1 ? 0 : 1);
            } else {
                ZRN_LOG(ZRN_LOG_ERROR, L"Pelco-D - Unknown slow shutter mode %d", static_cast<int>(d1));
                st = bad;
            }
            break;
        case 0x3B: {
            m_logText << L"<WhiteBalanceGain=";
            const int32_t rMin = camera->GetWhiteBalanceGainRedMin(), rMax = camera->GetWhiteBalanceGainRedMax();
            const int32_t bMin = camera->GetWhiteBalanceGainBlueMin(), bMax = camera->GetWhiteBalanceGainBlueMax();
            const int32_t v = static_cast<int32_t>(d2);
            // The first data byte picks the action; only the two absolute settings, 4 and 8, read
            // d2, stretching its 0..255 onto the camera's own range for that colour. The more and
            // less actions pass a direction of 1 or -1.
            switch (d1) {
                case 1: m_logText << L"RedReset>"; st = camera->SetWhiteBalanceGain(9, (rMax - rMin) / 2); break;
                case 2: m_logText << L"MoreRed>"; st = camera->SetWhiteBalanceGain(0, 1); break;
                case 3: m_logText << L"LessRed>"; st = camera->SetWhiteBalanceGain(0, -1); break;
                case 4:
                    m_logText << L"RedSet><" << d2 << L">";
                    st = camera->SetWhiteBalanceGain(5, MapRange(v, 0, 255, rMin, rMax));
                    break;
                case 5: m_logText << L"BlueReset>"; st = camera->SetWhiteBalanceGain(10, (bMax - bMin) / 2); break;
                case 6: m_logText << L"MoreBlue>"; st = camera->SetWhiteBalanceGain(2, 1); break;
                case 7: m_logText << L"LessBlue>"; st = camera->SetWhiteBalanceGain(2, -1); break;
                case 8:
                    m_logText << L"BlueSet><" << d2 << L">";
                    st = camera->SetWhiteBalanceGain(6, MapRange(v, 0, 255, bMin, bMax));
                    break;
                case 9: m_logText << L"Stop>"; st = camera->SetWhiteBalanceGain(4, 0); break;
                default:
                    ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - Invalid white balance gain mode 0x%02X", d1);
                    st = bad;
            }
            break;
        }
        case 0x3F:
            m_logText << L"<GainPositionSet=" << d2 << L">";
            st = camera->MoveAxis(6, 3, 0,
                                  MapRange(static_cast<int32_t>(d2), camera->GetGainPositionMin(),
                                           camera->GetGainPositionMax(), 0, 255));
            break;
        case 0x45:
            m_logText << L"<Query>";
            general = false;
            st = WriteModelAnswer(*answer, address);
            break;
        case 0x4B:
            m_logText << L"<PanSet=" << value16 << L">";
            // Pan and tilt hand the 16-bit value to the camera unchanged; only the axis number, 0
            // or 1, differs.
            st = camera->MoveAxis(0, 3, 65535, static_cast<int32_t>(value16));
            break;
        case 0x4D:
            m_logText << L"<TiltSet=" << value16 << L">";
            st = camera->MoveAxis(1, 3, 65535, static_cast<int32_t>(value16));
            break;
        case 0x4F: {
            m_logText << L"<ZoomSet=" << value16 << L">";
            const int64_t m = camera->GetMaxZoomMagnification();
            // The position is a fraction of the largest magnification, with 65535 as full zoom.
            // For a maximum of 3000, a value of 32768 gives 1500. The product needs 64 bits, since
            // a maximum above 32768 could overflow 32 bits, and multiplying before dividing keeps
            // the fraction from being cut to 0.
            st = camera->MoveAxis(2, 3, 65535, static_cast<int32_t>(static_cast<int64_t>(value16) * m / 65535));
            break;
        }
        case 0x51:
        case 0x53:
        case 0x61: {
            general = false;
            uint32_t v = 0;
            uint32_t code = 0;
            if (m_command2 == 0x51) {
                m_logText << L"<PanGet>";
                // The mask keeps the low 16 bits, all that two data bytes can hold, so a negative
                // reading wraps round: -1 is sent as 65535. Tilt and magnification are treated
                // alike.
                v = static_cast<uint32_t>(camera->GetPan()) & 0xFFFF;
                answer->LogText() << L"<Pan=" << v << L">";
                code = 0x59;
            } else if (m_command2 == 0x53) {
                m_logText << L"<TiltGet>";
                v = static_cast<uint32_t>(camera->GetTilt()) & 0xFFFF;
                answer->LogText() << L"<Tilt=" << v << L">";
                code = 0x5B;
            } else {
                m_logText << L"<MagnificationGet>";
                v = static_cast<uint32_t>(camera->GetZoom()) & 0xFFFF;
                answer->LogText() << L"<Magnification=" << v << L">";
                code = 0x63;
            }
            // Splits the reading into high and low byte, the reverse of value16: 300 goes out as 1
            // and 44. The answer code tells the receiver which of the three readings it carries.
            st = WriteExtendedAnswer(*answer, code, address, v / 256, v % 256);
            break;
        }
        case 0x69:
            m_logText << L"<ExposureMode=";
            if (d2 >= 1 && d2 <= 9) {
                m_logText << kExposureNames[d2 - 1] << L">";
                // Code 1 is mode 0 and code 9 is mode 8.
                st = camera->SetExposureMode(static_cast<int32_t>(d2) - 1);
            } else {
                st = bad;
            }
            break;
        case 0x6F:
            m_logText << L"<ShutterSpeed=";
            switch (d1) {
                case 1:
                    m_logText << L"Auto>";
                    st = camera->SetShutterSpeed(0);
                    break;
                // Stepping up or down changes nothing on the camera but leaves the status at OK,
                // so the sender still gets a general response.
                case 2:
                    ZRN_LOG(ZRN_LOG_INFO, L"PelcoD - ShutterSpeedUp not implemented");
                    m_logText << L"UpNotImplemented>";
                    break;
                case 3:
                    ZRN_LOG(ZRN_LOG_INFO, L"PelcoD - ShutterSpeedDown not implemented");
                    m_logText << L"DownNotImplemented>";
                    break;
                case 4: {
                    // Zero marks a code that was not found, which works because no denominator in
                    // the table is 0.
                    uint32_t denominator = 0;
                    for (size_t i = 0; i < sizeof(kShutterCodes) / sizeof(kShutterCodes[0]); ++i)
                        if (kShutterCodes[i] == d2) denominator = kShutterDenominators[i];
                    if (denominator == 0) {
                        ZRN_LOG(ZRN_LOG_ERROR, L"Pelco-D - Unknown shutter speed %d", static_cast<int>(d2));
                        st = bad;
                        // Leaves only the inner switch; the bad status set above is what makes the
                        // whole command fail.
                        break;
                    }
                    m_logText << L"1/" << denominator << L">";
                    st = camera->SetShutterSpeed(static_cast<int32_t>(denominator));
                    break;
                }
                default:
                    ZRN_LOG(ZRN_LOG_ERROR, L"Pelco-D - Unknown shutter speed command %d", static_cast<int>(d1));
                    st = bad;
            }
            break;
        case 0x71:
            m_logText << L"<Brightness=";
            switch (d1) {
                case 1:
                    ZRN_LOG(ZRN_LOG_INFO, L"PelcoD - BrightnessReset not implemented");
                    m_logText << L"ResetNotImplemented>";
                    break;
                case 2:
                    ZRN_LOG(ZRN_LOG_INFO, L"PelcoD - BrightnessUp not implemented");
                    m_logText << L"UpNotImplemented>";
                    break;
                case 3:
                    ZRN_LOG(ZRN_LOG_INFO, L"PelcoD - BrightnessDown not implemented");
                    m_logText << L"DownNotImplemented>";
                    break;
                case 4:
                    m_logText << d2 << L">";
                    st = camera->SetBrightness(MapRange(static_cast<int32_t>(d2), camera->GetBrightnessMin(),
                                                        camera->GetBrightnessMax(), 0, 255));
                    break;
                default:
                    ZRN_LOG(ZRN_LOG_ERROR, L"Pelco-D - Unknown brightness command %d", static_cast<int>(d1));
                    st = bad;
            }
            break;
        case 0x7B:
            m_logText << L"<DayNightModeSet=";
            // The camera numbers these modes in the opposite order to the protocol: 1, 2 and 3
            // become 2, 1 and 0. Controls 4 and 5 are logged and acknowledged without touching the
            // camera.
            switch (d1) {
                case 1: m_logText << L"Night>"; st = camera->SetDayNightMode(2); break;
                case 2: m_logText << L"Day>"; st = camera->SetDayNightMode(1); break;
                case 3: m_logText << L"Auto>"; st = camera->SetDayNightMode(0); break;
                case 4:
                    ZRN_LOG(ZRN_LOG_INFO, L"Pelco-D - Day/Night Auto Off not supported");
                    m_logText << L"AutoOff>";
                    break;
                case 5:
                    ZRN_LOG(ZRN_LOG_INFO, L"Pelco-D - Day/Night threshold not supported");
                    m_logText << L"Threshold><" << d2 << L">";
                    break;
                default:
                    ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - Unknown day/night control %d", static_cast<int>(d1));
                    st = bad;
            }
            break;
        case 0x7D:
            m_logText << L"<IrisPositionSet=" << d2 << L">";
            st = camera->MoveAxis(4, 3, 0,
                                  MapRange(static_cast<int32_t>(d2), camera->GetIrisPositionMin(),
                                           camera->GetIrisPositionMax(), 0, 255));
            break;
        case 0x7F:
            m_logText << L"<VideoOutputFormat=";
            // The format code is read from the first data byte, whereas the answer to 0x81 carries
            // it in the second.
            if (d1 >= 1 && d1 <= 15) {
                m_logText << kFormatNames[d1 - 1] << L">";
                st = camera->SetVideoOutputFormat(static_cast<int32_t>(kFormatOfCode[d1 - 1]));
            } else {
                ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - Unknown video format %d", static_cast<int>(d1));
                st = bad;
            }
            break;
        case 0x81: {
            general = false;
            int32_t format = -1;
            camera->GetVideoOutputFormat(format);
            uint32_t code = 255;
            answer->AppendLogText(L"<VideoOutputFormatGet><");
            if (format >= 0 && format <= 18) {
                code = kCodeOfFormat[format];
                answer->AppendLogText(kFormatNames[code - 1]);
            } else {
                answer->AppendLogText(L"???");
                ZRN_LOG(ZRN_LOG_ERROR, L"Pelco-D - Unknown video format %d", static_cast<int>(format));
            }
            answer->AppendLogText(L">");
            st = WriteExtendedAnswer(*answer, 0x83, address, 0, code);
            break;
        }
        case 0x87: {
            // Number 0 is acknowledged whatever the action in d1. Handling it first also keeps the
            // subtraction below from wrapping to the largest unsigned value.
            if (d2 == 0) {
                m_logText << L"<CameraPresetCustomUnsupported>";
                break;
            }
            const uint32_t slot = d2 - 1;
            // A negative count is treated as 0 before the unsigned conversion; -1 would otherwise
            // become 4294967295 and let any slot through.
            if (slot >= static_cast<uint32_t>(camera->GetCameraPresetCount() < 0 ? 0 : camera->GetCameraPresetCount())) {
                ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - Invalid camera preset index %u", slot);
                st = bad;
                break;
            }
            const int32_t s = static_cast<int32_t>(slot);
            switch (d1) {
                case 0: m_logText << L"<CameraPresetReset><" << d2 << L">"; st = camera->ResetCameraPreset(s); break;
                case 1: m_logText << L"<CameraPresetSave><" << d2 << L">"; st = camera->SaveCameraPreset(s); break;
                case 2: m_logText << L"<CameraPresetLoad><" << d2 << L">"; st = camera->LoadCameraPreset(s); break;
                default:
                    ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - Unknown camera preset control code %d", static_cast<int>(d1));
                    st = bad;
            }
            break;
        }
        case 0xA1: {
            general = false;
            m_logText << L"<WhiteBalanceModeGet>";
            int32_t mode = -1;
            camera->GetWhiteBalance(mode);
            // Code 1, Auto, is also what an unknown mode reports, so the query is answered even
            // when the camera returns a number not listed here.
            uint32_t code = 1;
            const wchar_t* name = nullptr;
            switch (mode) {
                case 1: code = 5; name = L"Manual"; break;
                case 7: code = 1; name = L"Auto"; break;
                case 8: code = 8; name = L"AutoSodiumVapor"; break;
                // Mode 9 has no protocol code of its own and shares 8 with mode 8. It can
                // therefore be reported but not selected through 0x33, whose table has no row for
                // it.
                case 9: code = 8; name = L"AutoMercuryVapor"; break;
                case 10: code = 6; name = L"ManualOneShot"; break;
                case 11: code = 9; name = L"AutoFixedSodiumVapor"; break;
                case 12: code = 3; name = L"AutoOutdoor"; break;
                case 13: code = 2; name = L"AutoIndoor"; break;
                case 14: code = 7; name = L"AutoSunriseSunsetPriority"; break;
                case 15: code = 4; name = L"AutoTracingWhiteMode"; break;
                default:
                    name = L"Unknown (Auto)";
                    ZRN_LOG(ZRN_LOG_DEV, L"PelcoD - Unknown white balance %d", static_cast<int>(mode));
            }
            answer->LogText() << L"<WhiteBalanceModeGet><Mode=" << name << L">";
            st = WriteExtendedAnswer(*answer, 0xB1, address, 0, code);
            break;
        }
        case 0xA3: {
            general = false;
            m_logText << L"<WhiteBalanceGainGet>";
            answer->AppendLogText(L"<WhiteBalanceGainGet>");
            int32_t red = 0, blue = 0;
            camera->GetWhiteBalanceGain(red, blue);
            // Brings the camera's range onto 0..255 so that each gain fits one data byte, the
            // reverse of the mapping used by the absolute settings in 0x3B. Red goes into the
            // first byte and blue into the second.
            const int32_t r = MapRange(red, camera->GetWhiteBalanceGainRedMin(), camera->GetWhiteBalanceGainRedMax(), 0, 255);
            const int32_t b =
                MapRange(blue, camera->GetWhiteBalanceGainBlueMin(), camera->GetWhiteBalanceGainBlueMax(), 0, 255);
            answer->LogText() << L"<RedGain=" << r << L"><BlueGain=" << b << L">";
            st = WriteExtendedAnswer(*answer, 0xB3, address, static_cast<uint32_t>(r), static_cast<uint32_t>(b));
            break;
        }
        case 0xA5: {
            general = false;
            m_logText << L"<CameraDataGet>";
            uint8_t block[17] = {};
            st = BuildCameraDataBlock(*this, block, 17);
            // The block is sent only if it was built successfully; otherwise the error reaches the
            // end of the method and the answer is dropped.
            if (st == ZRN_STATUS_OK) st = WriteDataAnswer(*answer, address, block, 17);
            break;
        }
        case 0xA7:
            m_logText << L"<DefogMode=";
            if (d2 <= 1) {
                m_logText << (d2 == 0 ? L"Off>" : L"On>");
                st = camera->SetDefogMode(static_cast<int32_t>(d2));
            } else {
                st = bad;
            }
            break;
        case 0xA9:
            m_logText << L"<WideDynamicRangeMode=";
            // The first data byte must be 1, the only control accepted here, before the second is
            // read as off or on.
            if (d1 != 1) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Pelco-D - Unknown WideDynamicRange command %d", static_cast<int>(d1));
                st = bad;
            } else if (d2 > 1) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Pelco-D - Unknown WideDynamicRange mode %d", static_cast<int>(d2));
                st = bad;
            } else {
                m_logText << (d2 == 0 ? L"Off>" : L"On>");
                st = camera->SetWideDynamicRangeMode(static_cast<int32_t>(d2));
            }
            break;
        default:
            st = bad;
    }

    // Commands that changed or merely acknowledged something get their reply here, after the
    // camera call has succeeded, so a failed one is never confirmed.
    if (st == ZRN_STATUS_OK && general) st = WriteGeneralResponse(*answer, address, 0);
    if (st != ZRN_STATUS_OK) {
        answer->Release();
        return ZRN_FAIL(st);
    }
    // Must come after the answer has been written and before it is attached: a pending callback,
    // such as the reboot, then belongs to the reply and not to the request.
    if (GetCallback()) answer->TakeCallback(*this);
    FlushLogText(ZRN_LOG_MSGPARSED);
    // On success the answer stays with this message as its child and must not be released here; on
    // failure it is still this method's to release.
    st = AddChild(answer);
    if (st != ZRN_STATUS_OK) {
        answer->Release();
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}
