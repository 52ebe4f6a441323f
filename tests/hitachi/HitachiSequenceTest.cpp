#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include "HitachiCameraHarness.h"
#include "camera/MessageIds.h"
#include "support/LogCapture.h"

using namespace hitachitest;

namespace {

// Sequences of one camera model against a far block camera on a pty pair, run outside the
// camera's scheduler so that only their own requests reach the link.
class HitachiSequencePeer : public ::testing::Test {
protected:
    explicit HitachiSequencePeer(int32_t modelType = 1) : m_linked(modelType) {}
    void SetUp() override {
        m_log.Log().SetCategoryMask(0x3FFFF);
        ASSERT_TRUE(m_linked.Link());
        m_linked.MarkOpened();
    }
    Outcome Run(uint32_t id, std::vector<uint32_t> args = {}) { return m_linked.RunAlone(id, std::move(args)); }
    FarBlockCamera& Far() { return m_linked.Far(); }
    std::vector<std::string> Requests() { return Far().Requests(); }
    static size_t CountOf(const std::vector<std::string>& requests, const std::string& text) {
        return static_cast<size_t>(std::count(requests.begin(), requests.end(), text));
    }

    LogCapture m_log;
    LinkedCamera m_linked;
};

class HitachiX35SequencePeer : public HitachiSequencePeer {
protected:
    HitachiX35SequencePeer() : HitachiSequencePeer(2) {}
};

class HitachiHdSequencePeer : public HitachiSequencePeer {
protected:
    HitachiHdSequencePeer() : HitachiSequencePeer(11) {
        m_linked.Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_VIDEO_OUTPUT_FORMAT});
    }
};

// ----- Model, defaults and settings -----

TEST_F(HitachiSequencePeer, ModelGetAnswersTheModelAndVersionCodes) {
    const Outcome o = Run(ZRN_MESSID_MODEL_GET);
    EXPECT_EQ(ZRN_STATUS_OK, o.status);
    EXPECT_EQ((std::vector<uint32_t>{65, 1}), o.results);
    EXPECT_EQ((std::vector<std::string>{":RE1ED00", ":RE1EE00"}), Requests());
    EXPECT_EQ(1u, m_log.Count(L"RunGetModel read 41 01 step 5. --- Success"));
}

TEST_F(HitachiSequencePeer, DefaultsGetGivesTheCameraTheStateOfABlockCamera) {
    HitachiCamera& camera = m_linked.Camera();
    camera.ResetState(ZRN_STATUS_COM_READ_STATUS_NOT_READ);
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_DEFAULTS_GET).status);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(1, camera.GetPresetCount());
    EXPECT_EQ(0, camera.GetTourCount());
    EXPECT_EQ(0, camera.GetPanMax());
    EXPECT_EQ(-10, camera.GetBrightnessMin());
    EXPECT_EQ(10, camera.GetBrightnessMax());
    int32_t percent = 0;
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetMaxDigitalZoom(percent));
    EXPECT_EQ(100, percent);
    int32_t speed = 0;
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetShutterSpeed(speed));
    EXPECT_EQ(-1, speed);
    EXPECT_EQ(1, camera.GetAutoIrisEnabled());
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetAutoIrisStatus());
    EXPECT_EQ(1u, m_log.Count(L"RunGetDefaults  --- Success"));
}

TEST_F(HitachiSequencePeer, BrightnessMapsTheModelRangeOntoTheRegister) {
    // 255 is the top of the range (10): register 101 on the x23, default first.
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_BRIGHTNESS_SET, {255}).status);
    EXPECT_EQ((std::vector<std::string>{":WE09E65", ":WFD9E65"}), Requests());
    EXPECT_EQ(1u, m_log.Count(L"<SetBrightnessDefault><10>"));
    // A register of 81 is the bottom of the range.
    Far().SetByteRegister(0xFD9E, 81);
    Outcome o = Run(ZRN_MESSID_BRIGHTNESS_GET);
    EXPECT_EQ(ZRN_STATUS_OK, o.status);
    EXPECT_EQ((std::vector<uint32_t>{0}), o.results);
    EXPECT_EQ(1u, m_log.Count(L"Get Brightness: 0 step 3. --- Success"));
    // A write the camera does not answer leaves the brightness unset.
    Far().SetSilent(true);
    ZRN_Clock::SetScale(10);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, Run(ZRN_MESSID_BRIGHTNESS_SET, {0}).status);
}

TEST_F(HitachiSequencePeer, BrightnessOfAnUnknownModelSendsNothing) {
    m_linked.Camera().GetCommParams()->SetModelType(5);
    EXPECT_EQ(ZRN_STATUS_CAMERA_MODEL_INCORRECT, Run(ZRN_MESSID_BRIGHTNESS_GET).status);
    EXPECT_EQ(ZRN_STATUS_CAMERA_MODEL_INCORRECT, Run(ZRN_MESSID_BRIGHTNESS_SET, {128}).status);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(2u, m_log.Count(L"Unknown own Model"));
}

TEST_F(HitachiX35SequencePeer, IrTypeUsesTheRegistersOfTheModel) {
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_IR_TYPE_SET, {1}).status);
    EXPECT_EQ((std::vector<std::string>{":WF8A4E2", ":W1356E2"}), Requests());
    EXPECT_EQ(0xE2, Far().Byte(0x1356));
    Far().SetByteRegister(0x1356, 225);
    const Outcome o = Run(ZRN_MESSID_IR_TYPE_GET);
    EXPECT_EQ(ZRN_STATUS_OK, o.status);
    EXPECT_EQ((std::vector<uint32_t>{2}), o.results);
    // A type the model does not know reaches no register.
    Far().ClearReadings();
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, Run(ZRN_MESSID_IR_TYPE_SET, {3}).status);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(HitachiSequencePeer, AutoFocusIsSwitchedWithItsKey) {
    // Already on: the mode is asked and nothing else.
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_AUTO_FOCUS_ENABLED_SET, {1}).status);
    EXPECT_EQ((std::vector<std::string>{":RFF0E00"}), Requests());
    EXPECT_EQ(1u, m_log.Count(L"already is in the correct mode 1==1"));
    // Off: ask, press the key, ask again, release the key.
    Far().ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_AUTO_FOCUS_ENABLED_SET, {0}).status);
    EXPECT_EQ((std::vector<std::string>{":RFF0E00", ":WFCBBA8", ":RFF0E00", ":WFCBBFE"}), Requests());
    EXPECT_EQ(0x08, Far().Byte(0xFF0E));
}

TEST_F(HitachiHdSequencePeer, VideoOutputFormatSetRestartsTheCamera) {
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, {10}).status);  // 1080p/30
    EXPECT_EQ((std::vector<std::string>{":W170112", ":WFCAC00"}), Requests());
    EXPECT_EQ(1, Far().Restarts());
    const Outcome o = Run(ZRN_MESSID_VIDEO_OUTPUT_FORMAT_GET);
    EXPECT_EQ(ZRN_STATUS_OK, o.status);
    EXPECT_EQ((std::vector<uint32_t>{10}), o.results);
    Far().ClearReadings();
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, Run(ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, {5}).status);
    EXPECT_TRUE(Requests().empty());
}

// ----- Zoom -----

TEST_F(HitachiSequencePeer, OpticalZoomNarrowsTheWideLimitAndRestoresIt) {
    Far().SetWordRegister(0xF714, kTeleLimit);  // at 23x
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_ZOOM_SET, {1000}).status);
    int32_t position = 0;
    ASSERT_EQ(ZRN_STATUS_OK, m_linked.Params().MagnificationToZoomPosition(1000, position));
    char limit[16];
    std::snprintf(limit, sizeof(limit), ":wF71C%04X", static_cast<unsigned>(position));
    const auto requests = Requests();
    ASSERT_LE(8u, requests.size());
    EXPECT_EQ((std::vector<std::string>{":WFCCB00", ":rF7140000", limit, ":WFCBB9B"}),
              std::vector<std::string>(requests.begin(), requests.begin() + 4));
    EXPECT_LE(3u, CountOf(requests, ":RF75100"));
    EXPECT_EQ((std::vector<std::string>{":WFCBBFE", ":wF71C2710"}),
              std::vector<std::string>(requests.end() - 2, requests.end()));
    EXPECT_EQ((std::vector<int>{0x9B, 0xFE}), Far().KeyWrites());
    EXPECT_EQ(position, Far().Word(0xF714));
    EXPECT_EQ(kWideLimit, Far().Word(0xF71C));
    EXPECT_EQ(1u, m_log.Count(L"OPTICAL ZOOM ONLY"));
    EXPECT_EQ(1u, m_log.Count(L"ZOOM WIDE from 2300 to 1000"));
    // Tele: the tele limit is narrowed the same way.
    Far().ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_ZOOM_SET, {2000}).status);
    EXPECT_EQ((std::vector<int>{0x99, 0xFE}), Far().KeyWrites());
    EXPECT_EQ(kTeleLimit, Far().Word(0xF71E));
    ASSERT_EQ(ZRN_STATUS_OK, m_linked.Params().MagnificationToZoomPosition(2000, position));
    EXPECT_EQ(position, Far().Word(0xF714));
    // At the magnification asked for already: nothing moves.
    Far().SetWordRegister(0xF714, kTeleLimit);
    Far().ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_ZOOM_SET, {2300}).status);
    EXPECT_EQ((std::vector<std::string>{":WFCCB00", ":rF7140000"}), Requests());
}

TEST_F(HitachiSequencePeer, ZoomBeyondTheOpticsUsesTheDigitalZoom) {
    m_linked.Params().m_maxDigitalZoom.m_readValue = 1200;  // 12x: an overall maximum of 276x
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_ZOOM_SET, {4600}).status);
    const auto requests = Requests();
    EXPECT_EQ((std::vector<std::string>{":WFCCB01", ":RFC9100", ":WFDF080", ":WFCBB99"}),
              std::vector<std::string>(requests.begin(), requests.begin() + 4));
    EXPECT_EQ((std::vector<std::string>{":WFCBBFE", ":WFDF0EB"}),
              std::vector<std::string>(requests.end() - 2, requests.end()));
    EXPECT_EQ(1u, m_log.Count(L"DIGITAL ZOOM REQUIRED"));
    EXPECT_EQ(1u, m_log.Count(L"Setting Optical = 2300  Digital = 200  Total = 4600"));
    // Coming down from 4x lowers the digital maximum until it is below the target.
    Far().ClearReadings();
    Far().SetDigitalRegisterOverride(63);  // 25600 / 64 = 400
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_ZOOM_SET, {4600}).status);
    EXPECT_EQ((std::vector<std::string>{":WFCCB01", ":RFC9100", ":RFC9100", ":WFDF0AB", ":WFDF0AB", ":WFDF080",
                                        ":WFDF080", ":WFDF080", ":WFDF000"}),
              Requests());
}

TEST_F(HitachiSequencePeer, ALensThatNeverStopsIsReleasedAfterTheBound) {
    ZRN_Clock::SetScale(10);
    Far().SetWordRegister(0xF714, kTeleLimit);
    Far().SetLensStuck(true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, Run(ZRN_MESSID_ZOOM_SET, {1000}).status);
    const auto real = std::chrono::steady_clock::now() - start;
    EXPECT_GE(real, std::chrono::milliseconds(900));  // 10000 ms on a clock ten times faster
    EXPECT_LT(real, std::chrono::milliseconds(5000));
    EXPECT_EQ(0xFE, Far().Byte(0xFCBB));
    EXPECT_EQ(kWideLimit, Far().Word(0xF71C));
    EXPECT_EQ(1u, m_log.Count(L"The lens did not stop in 10000 ms"));
    // The same for the digital zoom: the key is released and the maximum restored.
    m_linked.Params().m_maxDigitalZoom.m_readValue = 1200;
    Far().SetLensStuck(false);
    Far().SetDigitalRegisterOverride(255);  // stays at 1x
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, Run(ZRN_MESSID_ZOOM_SET, {23000}).status);
    EXPECT_EQ(0xFE, Far().Byte(0xFCBB));
    EXPECT_EQ(235, Far().Byte(0xFDF0));
}

TEST_F(HitachiSequencePeer, AnAbortedZoomReleasesTheKeyAndRestoresTheLimit) {
    Far().SetWordRegister(0xF714, kTeleLimit);
    Far().SetLensStuck(true);
    std::thread abort([&] {
        for (int i = 0; i < 2500 && Far().KeyWrites().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_linked.AloneRunner().CancelChildren();
    });
    EXPECT_EQ(ZRN_STATUS_ABORT, Run(ZRN_MESSID_ZOOM_SET, {1000}).status);
    abort.join();
    EXPECT_EQ((std::vector<int>{0x9B, 0xFE}), Far().KeyWrites());
    EXPECT_EQ(kWideLimit, Far().Word(0xF71C));
    EXPECT_EQ(":wF71C2710", Requests().back());
}

TEST_F(HitachiSequencePeer, CleanUpFailuresAreLoggedAndTheFirstFailureStays) {
    // The tele key is pressed, then the camera falls silent: the release and the limit are
    // tried, their failures logged, and the sequence ends with the first failure.
    ZRN_Clock::SetScale(10);
    std::thread silence([&] {
        for (int i = 0; i < 500 && Far().KeyWrites().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Far().SetSilent(true);
    });
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, Run(ZRN_MESSID_ZOOM_SET, {2000}).status);
    silence.join();
    EXPECT_EQ(2u, m_log.Count(L"Restoring the camera failed: ZRN_STATUS_TIME_OUT"));
    const auto requests = Requests();
    EXPECT_EQ(3u, CountOf(requests, ":WFCBBFE"));  // each clean-up request was sent three times
    EXPECT_EQ(3u, CountOf(requests, ":wF71E0A28"));
}

TEST_F(HitachiSequencePeer, ZoomGetCombinesOpticsAndDigitalZoom) {
    const struct {
        uint16_t position;
        int digitalRegister;
        int32_t maxDigitalZoom;  // the camera's digital maximum as read: 100 none, 1200 12x
        uint32_t total;
    } cases[] = {
        {kWideLimit, 1, 1200, 100},    // a register of 1 is no digital magnification
        {kWideLimit, 0, 1200, 100},
        {kTeleLimit, 1, 1200, 2300},
        {kTeleLimit, 129, 1200, 4600},  // 25600 / 128 = 2x
        // The total stays within the camera's range: at most the optical end times the digital
        // maximum (25600 / 19 would make 13.47x, 309.81x in all), the optical end without one.
        {kTeleLimit, 20, 1200, 27600},
        {kTeleLimit, 20, 100, 2300},
        {kTeleLimit, 129, 100, 2300},
    };
    for (const auto& c : cases) {
        Far().SetWordRegister(0xF714, c.position);
        Far().SetDigitalRegisterOverride(c.digitalRegister);
        m_linked.Params().m_maxDigitalZoom.m_readValue = c.maxDigitalZoom;
        const Outcome o = Run(ZRN_MESSID_ZOOM_GET);
        EXPECT_EQ(ZRN_STATUS_OK, o.status);
        EXPECT_EQ((std::vector<uint32_t>{c.total}), o.results) << c.digitalRegister << " " << c.maxDigitalZoom;
    }
}

TEST_F(HitachiSequencePeer, ZoomRangeGetStoresTheLimits) {
    Far().SetWordRegister(0xF71C, 0x3000);
    Far().SetWordRegister(0xF71E, 0x1000);
    const struct {
        int32_t model;
        uint32_t maximum;
    } cases[] = {{1, 2300}, {2, 3500}, {11, 2000}, {7, 100}};
    for (const auto& c : cases) {
        m_linked.Camera().GetCommParams()->SetModelType(c.model);
        const Outcome o = Run(ZRN_MESSID_ZOOM_RANGE_GET);
        EXPECT_EQ(ZRN_STATUS_OK, o.status);
        EXPECT_EQ((std::vector<uint32_t>{100, c.maximum}), o.results) << c.model;
    }
    EXPECT_EQ(0x3000, m_linked.Params().m_zoomWidePosition.load());
    EXPECT_EQ(0x1000, m_linked.Params().m_zoomTelePosition.load());
}

TEST_F(HitachiSequencePeer, ZoomByFactorGoesThroughTheMailbox) {
    for (const auto& args : {std::vector<uint32_t>{24, 1}, std::vector<uint32_t>{2, 13}, std::vector<uint32_t>{0, 1}})
        EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, Run(67, args).status);
    EXPECT_TRUE(Requests().empty());
    Far().SetByteRegister(0xFDFC, 1);
    Far().SetMailboxBusyReads(1);
    EXPECT_EQ(ZRN_STATUS_OK, Run(67, {10, 1}).status);
    EXPECT_EQ((std::vector<std::string>{":RFDFC00", ":WFDFC00", ":RF8B200", ":wF8B00000", ":wF8B0040A", ":RF8B200",
                                        ":RF8B200"}),
              Requests());
    // The camera refuses the command.
    Far().SetMailboxAnswer(1);
    EXPECT_EQ(ZRN_STATUS_COM_CAMERA_RETURNED_ERROR, Run(67, {3, 2}).status);
    EXPECT_EQ(1u, m_log.Count(L"--- Camera reported an Error"));
}

// ----- Presets and position lists -----

TEST_F(HitachiSequencePeer, PresetSaveCopiesTheLensIntoTheRecord) {
    const uint16_t words[] = {0xF710, 0xF714, 0xF718, 0xF71A, 0xF7BE, 0xF7C2, 0xF7C4};
    for (int i = 0; i < 7; ++i) Far().SetWordRegister(words[i], static_cast<uint16_t>(0x1111 * (i + 1)));
    Far().SetWordRegister(0xFC6E, 0xABCD);
    Far().SetByteRegister(0xF895, 0x5A);
    Far().SetByteRegister(0x11E1, 0x01);
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_PRESET_SAVE, {0}).status);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(0x1111 * (i + 1), Far().Word(static_cast<uint16_t>(0x1800 + 2 * i))) << i;
    EXPECT_EQ(0xABCD, Far().Word(0x180E));
    EXPECT_EQ(0x5A, Far().Byte(0x1810));
    EXPECT_EQ(0x81, Far().Byte(0x11E1));
    EXPECT_EQ(2, Far().Byte(0x1811));
    EXPECT_EQ(0x08, Far().Byte(0xFF0E));  // auto focus stays off
    EXPECT_EQ(1u, m_log.Count(L"RunSetPreset_1 step 45. --- Success"));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, Run(ZRN_MESSID_PRESET_SAVE, {64}).status);
}

TEST_F(HitachiSequencePeer, PresetGotoRecallsThroughTheMailbox) {
    Far().SetWordRegister(0x1802, 0x1234);  // the record's zoom position
    Far().SetByteRegister(0x1811, 2);
    Far().SetMailboxBusyReads(2);
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_PRESET_GOTO, {0}).status);
    const auto requests = Requests();
    const auto recall = std::find(requests.begin(), requests.end(), ":wF8B00201");
    ASSERT_NE(requests.end(), recall);
    // The status answers 0, 0, 2: three reads, then the digital zoom goes off.
    EXPECT_EQ((std::vector<std::string>{":RF8B200", ":RF8B200", ":RF8B200", ":WFCCB00"}),
              std::vector<std::string>(recall + 1, requests.end()));
    EXPECT_EQ(0x1234, Far().Word(0xF714));

    // A preset that is not saved is only warned about.
    Far().ClearReadings();
    Far().SetByteRegister(0x1811, 255);
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_PRESET_GOTO, {0}).status);
    EXPECT_EQ(1u, CountOf(Requests(), ":wF8B00201"));
    EXPECT_EQ(1u, m_log.Count(L"Goto Preset 1 failed.  Preset 1 is not saved"));

    // Any other flag is refused before the recall; an error of the camera ends the recall.
    Far().ClearReadings();
    Far().SetByteRegister(0x1811, 7);
    EXPECT_EQ(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE, Run(ZRN_MESSID_PRESET_GOTO, {0}).status);
    EXPECT_EQ(0u, CountOf(Requests(), ":wF8B00201"));
    EXPECT_EQ(1u, m_log.Count(L"Goto Preset 1 failed. Unexpected preset flag 0x07"));
    Far().SetByteRegister(0x1811, 2);
    Far().SetMailboxAnswer(5);
    EXPECT_EQ(ZRN_STATUS_COM_CAMERA_RETURNED_ERROR, Run(ZRN_MESSID_PRESET_GOTO, {0}).status);

    Far().ClearReadings();
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, Run(ZRN_MESSID_PRESET_GOTO, {64}).status);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(HitachiSequencePeer, PositionListsPressKeysAndZoom) {
    // Zoom speed +5 and focus speed -1: tele, then near; pan and iris are logged and ignored.
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_POSITION_LIST_SET, {0, 4, 10, 0, 2, 4, 5, 0, 3, 4, 0xFFFFFFFF, 0, 4, 4, 1, 0})
                                 .status);
    EXPECT_EQ((std::vector<std::string>{":WFCBB99", ":WFCBBAA"}), Requests());
    EXPECT_EQ(1u, m_log.Count(L"Ignoring Pan Speed command"));
    EXPECT_EQ(1u, m_log.Count(L"Ignoring Iris Close command"));
    // Zoom to 15x: the commanded zoom becomes 1500 and the zoom sequence runs with it.
    Far().ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_POSITION_LIST_SET, {2, 3, 0, 1500, 3, 3, 0, 40}).status);
    EXPECT_EQ(1500, m_linked.Params().GetAxis(2).m_readPosition.load());
    EXPECT_EQ(1u, m_log.Count(L"Setting Optical = 1500  Digital = 100  Total = 1500"));
    EXPECT_EQ(1u, m_log.Count(L"<Focus><40>"));
    int32_t position = 0;
    ASSERT_EQ(ZRN_STATUS_OK, m_linked.Params().MagnificationToZoomPosition(1500, position));
    EXPECT_EQ(position, Far().Word(0xF714));
    // An axis that does not exist moves nothing.
    Far().ClearReadings();
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, Run(ZRN_MESSID_POSITION_LIST_SET, {2, 1, 0, 0, 7, 1, 0, 0}).status);
    EXPECT_TRUE(Requests().empty());
}

}  // namespace
