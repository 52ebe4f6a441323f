// DeveloperTestThread: the setting and ID-line tests.
#include <string>
#include "camera/Camera.h"
#include "camera/DeveloperTestThread.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

using Setter = ZRN_Status (ZRN_Camera::*)(int32_t);
using Getter = ZRN_Status (ZRN_Camera::*)(int32_t&);

// One row of the 700 group: a read (getter, with its result line), a setter with one value, or the
// white-balance gain (mode and signed value).
struct SettingTest {
    // The last two digits of the test id, 0 to 99, and the key by which TestGroup700 finds the
    // row.
    uint32_t sub;
    const wchar_t* line;
    // Not null in read rows only. It is tested before the setter, so a row with both would only
    // read.
    Getter get;
    // A log format that takes the value read as its one %d argument.
    const wchar_t* resultLine;
    Setter set;
    // The setter's argument, or the signed amount in a gain row; read rows leave it 0.
    int32_t value;
    int32_t gainMode;  // -1: not a gain row
};

// The three builders below fill the columns that a kind of row does not use, so that TestGroup700
// can tell the kinds apart by which member pointer is set.
constexpr SettingTest Read(uint32_t sub, const wchar_t* line, Getter get, const wchar_t* result) {
    return {sub, line, get, result, nullptr, 0, -1};
}
// The value goes to the setter as it stands. What it means depends on that setter: SetCameraPower
// takes 2 for off, SetBrightness takes 0 to 255 in these rows.
constexpr SettingTest Write(uint32_t sub, const wchar_t* line, Setter set, int32_t value) {
    return {sub, line, nullptr, nullptr, set, value, -1};
}
// Leaves both member pointers null, which is how TestGroup700 recognises a gain row. In the rows
// below mode 0 goes with red and mode 2 with blue.
constexpr SettingTest Gain(uint32_t sub, const wchar_t* line, int32_t mode, int32_t value) {
    return {sub, line, nullptr, nullptr, nullptr, value, mode};
}

// Searched from the top, and the first row with a matching number wins, so a second row with the
// same number would never run. Numbers may be left out: there is no row 23, and test 723 therefore
// ends as an invalid option.
const SettingTest kSettingTests[] = {
    Read(0, L"Get Camera Power", &ZRN_Camera::GetCameraPower, L"%d == GetCameraPower()"),
    Write(1, L"Camera Power On", &ZRN_Camera::SetCameraPower, 1),
    Write(2, L"Camera Power Off", &ZRN_Camera::SetCameraPower, 2),
    Write(3, L"Camera Power Pulse Off", &ZRN_Camera::SetCameraPower, 3),
    Read(10, L"Get Video Output", &ZRN_Camera::GetVideoOutput, L"%d == GetVideoOutput()"),
    Write(11, L"Set Video Output Live", &ZRN_Camera::SetVideoOutput, 1),
    Write(12, L"Set Video Output Freeze", &ZRN_Camera::SetVideoOutput, 2),
    Write(13, L"Set Video Output Live/Freeze toggle", &ZRN_Camera::SetVideoOutput, 3),
    Read(20, L"Get White Balance", &ZRN_Camera::GetWhiteBalance, L"%d == GetWhiteBalance()"),
    Write(21, L"Set White Balance AUTO", &ZRN_Camera::SetWhiteBalance, 7),
    Write(22, L"Set White Balance MANUAL", &ZRN_Camera::SetWhiteBalance, 1),
    Gain(24, L"Set White Balance RED +500", 0, 500),
    Gain(25, L"Set White Balance RED -500", 0, -500),
    Gain(26, L"Set White Balance BLUE +500", 2, 500),
    Gain(27, L"Set White Balance BLUE -500", 2, -500),
    Gain(28, L"Set White Balance RED +1000", 0, 1000),
    Gain(29, L"Set White Balance RED -1000", 0, -1000),
    Gain(30, L"Set White Balance BLUE +1000", 2, 1000),
    Gain(31, L"Set White Balance BLUE -1000", 2, -1000),
    Gain(32, L"Set White Balance RED +2000", 0, 2000),
    Gain(33, L"Set White Balance RED -2000", 0, -2000),
    Gain(34, L"Set White Balance BLUE +2000", 2, 2000),
    Gain(35, L"Set White Balance BLUE -2000", 2, -2000),
    Gain(36, L"Set White Balance RED +5000", 0, 5000),
    Gain(37, L"Set White Balance RED -5000", 0, -5000),
    Gain(38, L"Set White Balance BLUE +5000", 2, 5000),
    Gain(39, L"Set White Balance BLUE -5000", 2, -5000),
    Write(40, L"Set Direction Label Enable", &ZRN_Camera::SetDirectionLabel, 1),
    Write(41, L"Set Direction Label Disable", &ZRN_Camera::SetDirectionLabel, 2),
    Write(42, L"Set Direction Label show then timeout", &ZRN_Camera::SetDirectionLabel, 3),
    Write(43, L"Set Direction Label always present", &ZRN_Camera::SetDirectionLabel, 4),
    Write(44, L"Set Direction Label 8 zones", &ZRN_Camera::SetDirectionLabel, 5),
    Write(45, L"Set Direction Label 16 zones", &ZRN_Camera::SetDirectionLabel, 6),
    Write(50, L"Clear North", &ZRN_Camera::SetNorthOffset, 1),
    Write(51, L"Set North to current pan position", &ZRN_Camera::SetNorthOffset, 2),
    Write(60, L"Set Pan/Tilt Label Enable", &ZRN_Camera::SetPositionLabel, 1),
    Write(61, L"Set Pan/Tilt Label Disable", &ZRN_Camera::SetPositionLabel, 2),
    Write(62, L"Set Pan/Tilt Label show then timeout", &ZRN_Camera::SetPositionLabel, 3),
    Write(63, L"Set Pan/Tilt Label always present", &ZRN_Camera::SetPositionLabel, 4),
    Write(80, L"Set Exposure mode Auto", &ZRN_Camera::SetExposureMode, 0),
    Write(81, L"Set Exposure mode Manual", &ZRN_Camera::SetExposureMode, 1),
    Write(82, L"Set Exposure mode Shutter Priority", &ZRN_Camera::SetExposureMode, 2),
    Write(83, L"Set Exposure mode Iris Priority", &ZRN_Camera::SetExposureMode, 3),
    Write(84, L"Set Exposure mode Brightness Priority", &ZRN_Camera::SetExposureMode, 4),
    Write(85, L"Set Exposure mode AE Spot", &ZRN_Camera::SetExposureMode, 5),
    Write(86, L"Set Exposure mode ProgramAE+ (DSS) (Manual day/night mode)", &ZRN_Camera::SetExposureMode, 6),
    Write(87, L"Set Exposure mode ProgramAER+ (DSS) (Auto day/night mode)", &ZRN_Camera::SetExposureMode, 7),
    Write(88, L"Set Exposure mode ProgramAE (Auto shutter, manual day/night mode)", &ZRN_Camera::SetExposureMode, 8),
    Write(89, L"Set Brightness 255", &ZRN_Camera::SetBrightness, 255),
    Write(90, L"Set Brightness 128", &ZRN_Camera::SetBrightness, 128),
    Write(91, L"Set Brightness 0", &ZRN_Camera::SetBrightness, 0),
};

}  // namespace

// Tests 700 to 799: one setting command (or read) per id, chosen by the last two digits.
ZRN_Status DeveloperTestThread::TestGroup700() {
    ZRN_Camera* camera = m_camera;
    // Test 721 gives 21 and so calls SetWhiteBalance(7); test 733 gives 33 and calls
    // SetWhiteBalanceGain(0, -2000).
    const uint32_t sub = m_testId % 100;
    ZRN_LOG(ZRN_LOG_INFO, L"Test Group 700 etc");
    for (const SettingTest& t : kSettingTests) {
        if (t.sub != sub) continue;
        // The row's text serves as the log format, so a percent sign in it would have to be
        // doubled.
        ZRN_LOG(ZRN_LOG_INFO, t.line);
        if (t.get) {
            int32_t value = 0;
            // The inner parentheses are required, because a call binds tighter than ->*. A failing
            // getter leaves the method here, so the result line is logged only for a value that
            // was really read.
            ZRN_TEST_CALL((camera->*t.get)(value));
            ZRN_LOG(ZRN_LOG_INFO, t.resultLine, value);
            return ZRN_STATUS_OK;
        }
        if (t.set) {
            ZRN_TEST_CALL((camera->*t.set)(t.value));
            return ZRN_STATUS_OK;
        }
        // Reached only by rows with neither getter nor setter, which are the gain rows.
        ZRN_TEST_CALL(camera->SetWhiteBalanceGain(t.gainMode, t.value));
        return ZRN_STATUS_OK;
    }
    // No row matched. The id is reported as a wrong parameter, unlike TestIdLines, where an
    // unassigned number still succeeds.
    ZRN_LOG(ZRN_LOG_ERROR, L"Invalid test option %d", static_cast<int>(sub));
    return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
}

// Tests 800 to 899: one ID-line command, chosen by the case (last two digits / 5) on the line
// (last two digits mod 5), then 20 seconds to watch it.
ZRN_Status DeveloperTestThread::TestIdLines() {
    ZRN_Camera* camera = m_camera;
    const uint32_t sub = m_testId % 100;
    const int32_t testCase = static_cast<int32_t>(sub / 5);
    const int32_t line = static_cast<int32_t>(sub % 5);
    ZRN_LOG(ZRN_LOG_INFO, L"Group of ID Lines Test  Case %d Line %d", testCase, line + 1);
    // Cases 6 and 7 move all lines together and ignore the line number, so tests 830 to 834 do the
    // same thing, as do 835 to 839.
    switch (testCase) {
        case 0:
        case 1: {
            const std::wstring text = testCase == 0
                                          ? L"Line Label " + std::to_wstring(line + 1) + L" cool."
                                          : L"This is a seconds label for line " + std::to_wstring(line + 1) + L"!!!";
            ZRN_LOG(ZRN_LOG_INFO, L"Setting Line %d to %S", line, text.c_str());
            ZRN_TEST_CALL(camera->SetIdLineText(line, text));
            break;
        }
        case 2:
            ZRN_LOG(ZRN_LOG_INFO, L"Enable Line %d.", line);
            // Here 1 switches on and 0 switches off, unlike the label setters of the 700 group,
            // where 2 disables.
            ZRN_TEST_CALL(camera->SetIdLineMode(line, 1));
            break;
        case 3:
            ZRN_LOG(ZRN_LOG_INFO, L"Disable Line %d.", line);
            ZRN_TEST_CALL(camera->SetIdLineMode(line, 0));
            break;
        case 4:
            ZRN_LOG(ZRN_LOG_INFO, L"Blink Line %d.", line);
            ZRN_TEST_CALL(camera->SetIdLineAlarmBlink(line, true));
            break;
        case 5:
            ZRN_LOG(ZRN_LOG_INFO, L"No Blink Line %d.", line);
            ZRN_TEST_CALL(camera->SetIdLineAlarmBlink(line, false));
            break;
        case 6:
            ZRN_LOG(ZRN_LOG_INFO, L"All lines to top.");
            ZRN_TEST_CALL(camera->SetIdLinePosition(1));
            break;
        case 7:
            ZRN_LOG(ZRN_LOG_INFO, L"All lines to bottom.");
            ZRN_TEST_CALL(camera->SetIdLinePosition(0));
            break;
        // Cases 8 to 19, tests 840 to 899, send no command but still wait below and return
        // ZRN_STATUS_OK.
        default:
            ZRN_LOG(ZRN_LOG_INFO, L"No test to run");
            break;
    }
    // The time is split into five waits of 4000 ms. A stop request leaves the method from within a
    // wait, so the test does not have to run out its 20 seconds.
    for (int i = 0; i < 5; ++i) ZRN_TEST_WAIT(4000);
    return ZRN_STATUS_OK;
}
