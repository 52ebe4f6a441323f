/*
 * Feeds scripted answers to an opened camera and checks where a completed message ends up: stored
 * settings, read states, log lines and owner callbacks. A test installs an answer function in the
 * shared Recorder, starts a message through Run or a camera call, waits until the camera is idle
 * and then reads the getters. The function also applies to the reads of an open, so tests that
 * rely on the default open install theirs after OpenCamera. It stays in place until it is replaced
 * or the fixture resets the Recorder.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>
#include "CameraFixture.h"
#include "camera/CameraParameters.h"
#include "camera/DevicePropertiesPlain.h"
#include "comm/CameraCommParams.h"
#include "support/LogCapture.h"

using namespace cameratest;

class CameraDispatcher : public CameraFixture {
protected:
    // Queues a message of the id (with unsigned arguments) and waits until the camera is idle.
    void Run(TestCamera& camera, uint32_t id, std::vector<uint32_t> args = {}) {
        ZRN_Message* message = nullptr;
        // A failed ASSERT leaves only Run, not the test that called it, so the caller's later
        // checks still execute after a failure here.
        ASSERT_EQ(ZRN_STATUS_OK, CreateMessage(&camera, id, message));
        ASSERT_EQ(ZRN_STATUS_OK, message->SetUintArgList(args));
        ASSERT_EQ(ZRN_STATUS_OK, camera.QueueMessage(message));
        // Without this wait the caller would read the getters while the answer may still be in
        // flight.
        Settle(camera);
    }
};

TEST_F(CameraDispatcher, AStatusListWithoutTheLaterResultsLeavesThoseSettings) {
    TestCamera& camera = OpenCamera();  // every setting read as 1
    // The inner lambda captures count by value because it is kept by the Recorder after this call
    // has returned.
    auto answer = [](size_t count) {
        return [count](RecordingMessage& m) {
            m.ClearResults();
            // A result carries its own index plus 20, so a stored value tells which result it came
            // from: a power of 27 is result 7, a maximum AGC of 34 is result 14. Result 12 is 0 to
            // switch off the use of result 11.
            for (uint32_t i = 0; i < count; ++i) m.AddResultUint(i == 12 ? 0 : 20 + i);
        };
    };
    // 23 results fill the indexes 0 to 22, so the settings taken from 23 and up must keep the 1
    // they got during the open.
    Recorder::Get().SetAnswer(answer(23));
    Run(camera, ZRN_MESSID_PELCOD_STATUS_LIST);
    int32_t value = 0;
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetImageStabilization(value));
    EXPECT_EQ(1, value);
    camera.GetDefogMode(value);
    EXPECT_EQ(1, value);
    camera.GetCameraPower(value);
    EXPECT_EQ(27, value);
    camera.GetMaxAgc(value);
    EXPECT_EQ(34, value);
    camera.GetSlowShutterMode(value);
    EXPECT_EQ(0, value);  // result 12 is 0: result 11 does not apply

    // With 26 results the indexes 23 to 25 exist, and the settings that kept their 1 above now
    // become 43, 44 and 45.
    Recorder::Get().SetAnswer(answer(26));
    Run(camera, ZRN_MESSID_COHU_STATUS_LIST);
    camera.GetImageStabilization(value);
    EXPECT_EQ(43, value);
    camera.GetDefogMode(value);
    EXPECT_EQ(44, value);
    camera.GetWideDynamicRangeMode(value);
    EXPECT_EQ(45, value);
}

TEST_F(CameraDispatcher, DspStatusTranslatesAndReportsUnknownValues) {
    LogCapture log;
    TestCamera& camera = OpenCamera();
    Recorder::Get().SetAnswer([](RecordingMessage& m) {
        // white balance, shutter, WDR, day/night, digital zoom, AI, power, zoom speed, AF, -, -, -, home, output
        m.ClearResults();
        for (uint32_t v : {3u, 16u, 1u, 2u, 4u, 1u, 0u, 0u, 1u, 0u, 0u, 0u, 100u, 0u}) m.AddResultUint(v);
    });
    // The getters give translated values, not the raw ones: white balance 3 becomes 13, digital
    // zoom 4 becomes 1200, and power 0 and output 0 both become 2.
    Run(camera, ZRN_MESSID_COHU_DSP_STATUS);
    int32_t value = 0;
    camera.GetWhiteBalance(value);
    EXPECT_EQ(13, value);
    camera.GetShutterSpeed(value);
    // A raw value with no translation is stored as -1 and logged; it does not leave the earlier
    // reading in place.
    EXPECT_EQ(-1, value);
    EXPECT_EQ(1u, log.Count(L"DSP status returned unknown Shutter Speed value of 16"));
    camera.GetMaxDigitalZoom(value);
    EXPECT_EQ(1200, value);
    EXPECT_EQ(0, camera.GetAutoIrisEnabled());  // inverted
    camera.GetCameraPower(value);
    EXPECT_EQ(2, value);
    EXPECT_EQ(1, camera.GetZoomSpeed());
    // Raw 1 reads back as 0 here too, as for the auto iris.
    EXPECT_EQ(0, camera.GetAutoFocusEnabled());
    int32_t preset = -1;
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetCurrentPreset(preset));
    // The home field, raw 100, arrives as the current preset 51. The start value of -1 makes sure
    // that the getter really wrote it.
    EXPECT_EQ(51, preset);
    camera.GetVideoOutput(value);
    EXPECT_EQ(2, value);
}

TEST_F(CameraDispatcher, ALatchedStatusThatTimesOutCountsAsDone) {
    LogCapture log;
    TestCamera& camera = OpenCamera();
    // This fails whatever message it sees, so it must come after the open, whose own reads would
    // time out otherwise.
    Recorder::Get().SetAnswer([](RecordingMessage& m) { m.SetStatus(ZRN_STATUS_TIME_OUT); });
    Run(camera, ZRN_MESSID_COHU_LATCHED_STATUS);
    EXPECT_EQ(1u, log.Count(L"The Corvane does not respond to GetLatchedStatus."));
    EXPECT_EQ(1u, log.Count(L"Ignoring timeout."));
    // The usual error line with the status name must be missing: the time-out is reported by the
    // two lines above and then treated as a normal end.
    EXPECT_EQ(0u, log.Count(L"ZRN_STATUS_TIME_OUT at"));
}

TEST_F(CameraDispatcher, TextRepliesForLinesAndPresets) {
    LogCapture log;
    TestCamera& camera = OpenCamera();
    std::wstring before;
    camera.GetIdLineText(0, before);
    Run(camera, ZRN_MESSID_ID_LINE_TEXT_GET, {5});  // a line the camera does not have
    EXPECT_GE(log.Count(L"ZRN_STATUS_COM_MESSAGE_BAD at"), 1u);
    for (int32_t line = 0; line < 5; ++line) {
        std::wstring text;
        EXPECT_EQ(ZRN_STATUS_OK, camera.GetIdLineText(line, text));
        EXPECT_EQ(L"Text " + std::to_wstring(line), text);
    }

    // A reply for another preset marks the preset asked for as not readable.
    Recorder::Get().SetAnswer([](RecordingMessage& m) {
        if (m.GetMessageId() == ZRN_MESSID_PRESET_NAME_GET) {
            m.ClearResults();
            // The reply names preset 4 although 3 was asked for. Its text may go to neither: 3
            // ends as a read error, and 4 keeps its own name instead of becoming "Other".
            m.AddResultUint(4);
            m.AddResultWString(L"Other");
        }
    });
    ASSERT_EQ(ZRN_STATUS_OK, camera.RequestPresetName(3));
    Settle(camera);
    EXPECT_EQ(1u, log.Count(L"Send index does not match receive index: send 3 / recv 4"));
    std::wstring name;
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_READ_ERROR, camera.GetPresetName(3, name));
    EXPECT_EQ(L"Read Error", name);
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetPresetName(4, name));
    EXPECT_EQ(L"Text 4", name);

    // A name read that times out counts as done.
    Recorder::Get().SetAnswer([](RecordingMessage& m) {
        if (m.GetMessageId() == ZRN_MESSID_PRESET_NAME_GET) m.SetStatus(ZRN_STATUS_TIME_OUT);
    });
    ASSERT_EQ(ZRN_STATUS_OK, camera.RequestPresetName(5));
    // Asked while the name read is still to be answered, this command shows that the time-out does
    // not hold up what comes after it.
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetCameraPower(2));
    Settle(camera);
    EXPECT_EQ(1u, log.Count(L"Ignoring timeout."));
    // Done means that the camera goes on, not that a name was read: the state of preset 5 is still
    // a read error.
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_READ_ERROR, camera.GetPresetName(5, name));
    EXPECT_EQ(1u, CountSent(ZRN_MESSID_CAMERA_POWER_SET));
}

TEST_F(CameraDispatcher, PropertiesListFillsTheDeviceIdentity) {
    TestCamera& camera = OpenCamera();
    Recorder::Get().SetAnswer([](RecordingMessage& m) {
        m.ClearResults();
        for (const wchar_t* text : {L"10.0.0.5", L"10.0.0.1", L"255.255.255.0", L"Gate camera"})
            m.AddResultWString(text);
    });
    // The arguments are item numbers, and the answers are matched to them by position: 11 is the
    // address, 12 the gateway, 13 the netmask and 16 the device name.
    Run(camera, ZRN_MESSID_ZOV_PROPERTIES_LIST, {11, 12, 13, 16});
    // The static_cast checks nothing at run time, so this relies on the camera holding properties
    // of the plain type.
    auto* properties = static_cast<ZRN_DevicePropertiesPlain*>(camera.GetDeviceProperties());
    EXPECT_EQ(3, properties->GetLoaded());
    EXPECT_EQ(L"10.0.0.5", properties->GetAddress().GetText());
    EXPECT_EQ(L"10.0.0.1", properties->GetGateway().GetText());
    EXPECT_EQ(L"255.255.255.0", properties->GetNetmask().GetText());
    EXPECT_EQ(L"Gate camera", properties->GetDeviceName());
    // Values that come from the device do not count as changes made by the user.
    EXPECT_FALSE(properties->IsModified(true));

    LogCapture log;
    // Set back from 3 so that a list worked through to its end would show again; the unknown item
    // 99 in second place must keep it at 1.
    properties->SetLoaded(1);
    Run(camera, ZRN_MESSID_ZOV_PROPERTIES_LIST, {11, 99, 13, 16});
    EXPECT_EQ(1, properties->GetLoaded());  // the unknown item ends it before the end
    EXPECT_GE(log.Count(L"ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE at"), 1u);
}

TEST_F(CameraDispatcher, UnknownChildrenAndStrangers) {
    LogCapture log;
    TestCamera& camera = OpenCamera();
    Run(camera, ZRN_MESSID_ZOV_SEQUENCE);
    // 0x2005 is 2 * 4096 + 5 = 8197. The message completes as a child of the camera, but the
    // camera has no handling for its id and just logs it.
    EXPECT_EQ(1u, log.Count(L"Unknown Child messageId 8197 (0x2005)"));

    // A message that the camera did not send is still handled (and released).
    ScopedClockScale fast(100);
    ZRN_Message* stranger = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage1(&camera, ZRN_MESSID_TOUR_START, 1, stranger));
    // Handed over directly, without QueueMessage, so the camera has no record of it. The test must
    // not delete the message afterwards, because the camera releases it.
    EXPECT_EQ(ZRN_STATUS_OK, camera.OnChildDone(stranger));
    EXPECT_EQ(1u, log.Count(L"The camera received a response from a message that it did not send!!!"));
    Settle(camera);
}

TEST_F(CameraDispatcher, DeviceTimeAndSerialNumber) {
    TestCamera& camera = OpenCamera();
    Recorder::Get().SetAnswer([](RecordingMessage& m) {
        m.ClearResults();
        m.AddResultWString(L"2024/05/06 07:08:09");
    });
    Run(camera, ZRN_MESSID_DEVICE_TIME_GET);
    const ZRN_Timestamp time = camera.GetDeviceTime();
    // The first and the last field are checked, which shows that the text was read through to its
    // end.
    EXPECT_EQ(2024, time.m_year);
    EXPECT_EQ(9, time.m_second);
    const std::vector<int32_t> settings = camera.m_callback.Settings();
    // The owner is told which setting changed, so the recorded list must contain the device time.
    EXPECT_NE(settings.end(), std::find(settings.begin(), settings.end(), ZRN_Camera::ZRN_SETTING_DEVICE_TIME));

    Recorder::Get().SetAnswer([](RecordingMessage& m) {
        m.ClearResults();
        m.AddResultWString(L"not a time");
    });
    LogCapture log;
    Run(camera, ZRN_MESSID_DEVICE_TIME_GET);
    EXPECT_EQ(2024, camera.GetDeviceTime().m_year);  // unchanged
    EXPECT_GE(log.Count(L" at "), 1u);

    // Taking the answer function away brings back the Recorder's default answers, here the serial
    // number "SN-READ".
    Recorder::Get().SetAnswer(nullptr);
    Run(camera, ZRN_MESSID_SERIAL_NUMBER_GET);
    std::wstring serial;
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetSerialNumber(serial));
    EXPECT_EQ(L"SN-READ", serial);
    EXPECT_FALSE(camera.m_callback.Properties().empty());
    EXPECT_EQ(ZRN_Camera::ZRN_PROPERTY_SERIAL_NUMBER, camera.m_callback.Properties().back());
}

TEST_F(CameraDispatcher, AChangedBlockCameraTypeReadsTheDefaultsAgain) {
    TestCamera& camera = OpenCamera(8, {ZRN_Camera::ZRN_FEATURE_BLOCK_CAMERA_TYPE});
    int32_t type = 0;
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetBlockCameraType(type));
    EXPECT_EQ(1, type);  // read during the open (it was 255 before)
    const std::vector<uint32_t> ids = Recorder::Get().Ids();
    EXPECT_TRUE(ids.empty());
    // The change made during the open was followed by a second defaults read.
    Recorder::Get().SetAnswer([](RecordingMessage& m) {
        // Other messages keep their default answers, so the type going from 1 to 9 is the one
        // difference from the first open.
        if (m.GetMessageId() == ZRN_MESSID_BLOCK_CAMERA_TYPE_GET) m.SetResultUint(9);
    });
    ASSERT_EQ(ZRN_STATUS_OK, camera.Reopen(false));
    Settle(camera);
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetBlockCameraType(type));
    EXPECT_EQ(9, type);
    // One defaults read belongs to the reopen itself, the second follows from the changed type.
    EXPECT_EQ(2u, CountSent(ZRN_MESSID_DEFAULTS_GET));
}

TEST_F(CameraDispatcher, NotRespondingDevicesAnswerOnlyTheOpen) {
    LogCapture log;
    // Not OpenCamera: the link has to be marked as not responding before SetModelType, or the open
    // would read real values.
    TestCamera& camera = MakeCamera();
    camera.GetCommParams()->SetResponding(false);
    camera.SetModelType(8);
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetCameraPower(3));
    ASSERT_TRUE(WaitUntil([&] { return camera.IsReadingFinished() && camera.IsIdle(); }));
    EXPECT_GE(log.Count(L"Camera - Not processing empty response message"), 1u);
    int32_t power = 0;
    camera.GetCameraPower(power);
    EXPECT_EQ(-1, power);  // nothing was stored
}

// A failed answer does not stall the camera: what was asked while it was in flight goes out at
// once, and the failed read is not left in progress.
TEST_F(CameraDispatcher, AFailedAnswerIsFollowedByTheWorkAskedMeanwhile) {
    LogCapture log;
    ScopedClockScale fast(100);  // the reads after a recall come a second later
    TestCamera& camera = OpenCamera(8, {ZRN_Camera::ZRN_FEATURE_PAN});
    // The test writes this state itself. Setting it to not read is what makes the next
    // ProcessPending send a pan read.
    std::atomic<ZRN_Status>& pan = camera.GetCameraParameters()->GetAxis(ZRN_CameraParameters::ZRN_AXIS_PAN).m_readState;
    std::atomic<int> failures{1};
    Recorder::Get().SetAnswer([&](RecordingMessage& m) {
        if (m.GetMessageId() != ZRN_MESSID_PAN_GET) return;
        // fetch_sub gives the value before the subtraction: with failures at 1 the first pan read
        // sees 1 and fails, the next sees 0 and gets 4321.
        if (failures.fetch_sub(1) > 0) {
            m.ClearResults();
            m.SetStatus(ZRN_STATUS_FILE_INVALID_FORMAT);  // an answer that does not parse
        } else {
            m.SetResultUint(4321);
        }
    });

    // A read that fails alone ends as a read error, not in progress.
    pan = ZRN_STATUS_COM_READ_STATUS_NOT_READ;
    ASSERT_EQ(ZRN_STATUS_OK, camera.ProcessPending());
    Settle(camera);
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_READ_ERROR, pan.load());
    EXPECT_FALSE(camera.IsBusy());

    // A recall asked while a pan read is in flight goes out once the read has failed.
    failures = 1;
    // The counts below start here, so the pan read of the first part is not among them.
    Recorder::Get().ClearSends();
    Recorder::Get().SetHold(true);
    pan = ZRN_STATUS_COM_READ_STATUS_NOT_READ;
    ASSERT_EQ(ZRN_STATUS_OK, camera.ProcessPending());
    // The recall must be asked with the read really in flight, so the test waits until the
    // Recorder holds it.
    ASSERT_TRUE(WaitUntil([] { return Recorder::Get().HeldCount() == 1; }));
    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(3));
    EXPECT_EQ(0u, CountSent(ZRN_MESSID_PRESET_GOTO));
    Recorder::Get().ReleaseAll();
    // From here the worker is just drained, without waiting for a condition, so the recall has to
    // follow from the failed answer itself and not from some later poll.
    DrainWorker();
    DrainWorker();
    EXPECT_EQ(1u, CountSent(ZRN_MESSID_PRESET_GOTO));
    // The camera reads its position after the recall, and the answers are good again.
    ASSERT_TRUE(WaitUntil([&] { return camera.IsIdle() && pan == ZRN_STATUS_OK; }));
    EXPECT_EQ(4321, camera.GetPan());
    EXPECT_EQ(2u, CountSent(ZRN_MESSID_PAN_GET));  // the one that failed and the one after the recall
    // One line for the read that failed alone and one for the read that had the recall waiting
    // behind it.
    EXPECT_GE(log.Count(L"ZRN_STATUS_FILE_INVALID_FORMAT at"), 2u);
}

// A camera opened without its model known takes the model that it reports.
TEST_F(CameraDispatcher, AModelGetOfAnotherModelMakesTheCameraThatModel) {
    // Built as model 6 while the accepted model is 8, so the 8 found at the end is not the number
    // it started with.
    TestCamera& camera = MakeCamera(kRecordingProtocol, 6);
    camera.m_acceptedModel = 8;
    ASSERT_EQ(ZRN_STATUS_OK, camera.Reopen(true));
    ASSERT_TRUE(WaitUntil([&] { return camera.IsReadingFinished() && camera.IsIdle(); }));
    EXPECT_EQ(8, camera.GetModelType());
    const std::vector<int32_t> settings = camera.m_callback.Settings();
    EXPECT_NE(settings.end(), std::find(settings.begin(), settings.end(), ZRN_Camera::ZRN_SETTING_MODEL_TYPE));
}

// The owner hears of a command the open camera did not carry out, once, with the status and what
// the answer refused; a failed read, and a position list the camera sends again, are not told.
TEST_F(CameraDispatcher, ACommandThatFailsIsToldOnceAndAFailedReadIsNot) {
    using Failure = CallbackRecorder::CommandFailure;
    // One row: the message id whose answer is made to fail, the status and detail that this answer
    // carries, the call that sends the message, and the failures the owner should have heard of.
    // An empty told means that the callback must stay silent.
    struct Case {
        const char* name;
        uint32_t failing;
        ZRN_Status status;
        const wchar_t* detail;
        std::function<void(TestCamera&)> give;
        std::vector<Failure> told;
    };
    const Case cases[] = {
        {"preset not reached", ZRN_MESSID_PRESET_GOTO, ZRN_STATUS_TIME_OUT, L"",
         [](TestCamera& c) { ASSERT_EQ(ZRN_STATUS_OK, c.GotoPreset(3)); },
         {{ZRN_MESSID_PRESET_GOTO, ZRN_STATUS_TIME_OUT, L""}}},
        {"setting refused", ZRN_MESSID_CAMERA_POWER_SET, ZRN_STATUS_COM_CAMERA_RETURNED_ERROR, L"",
         [](TestCamera& c) { ASSERT_EQ(ZRN_STATUS_OK, c.SetCameraPower(2)); },
         {{ZRN_MESSID_CAMERA_POWER_SET, ZRN_STATUS_COM_CAMERA_RETURNED_ERROR, L""}}},
        {"binding refused", ZRN_MESSID_POSITION_LIST_SET, ZRN_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME,
         L"SNMP binding 2, positionTilt.0",
         [](TestCamera& c) { ASSERT_EQ(ZRN_STATUS_OK, c.MoveAxis(ZRN_CameraParameters::ZRN_AXIS_PAN, 4, 300, 0)); },
         {{ZRN_MESSID_POSITION_LIST_SET, ZRN_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME, L"SNMP binding 2, positionTilt.0"}}},
        {"move never answered", ZRN_MESSID_POSITION_LIST_SET, ZRN_STATUS_TIME_OUT, L"",
         [](TestCamera& c) { ASSERT_EQ(ZRN_STATUS_OK, c.MoveAxis(ZRN_CameraParameters::ZRN_AXIS_PAN, 4, 300, 0)); },
         {{ZRN_MESSID_POSITION_LIST_SET, ZRN_STATUS_TIME_OUT, L""}}},
        {"read not answered", ZRN_MESSID_TILT_GET, ZRN_STATUS_TIME_OUT, L"",
         [this](TestCamera& c) { Run(c, ZRN_MESSID_TILT_GET); },
         {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new camera for each row, so its list of command failures starts empty.
        TestCamera& camera = OpenCamera();
        const uint32_t failing = test.failing;
        const ZRN_Status status = test.status;
        const std::wstring detail = test.detail;
        // The values are captured as copies, and the detail as a string of its own, so the
        // function does not depend on the loop's variables.
        Recorder::Get().SetAnswer([failing, status, detail](RecordingMessage& m) {
            if (m.GetMessageId() != failing) return;
            m.SetStatus(status);
            m.SetFailureDetail(detail);
        });
        test.give(camera);
        Settle(camera);
        // The whole list is compared, so a failure told twice would fail the test as well as one
        // not told.
        EXPECT_EQ(test.told, camera.m_callback.CommandFailures());
        // The next row opens another camera, and its reads must not meet this row's failing
        // answer.
        Recorder::Get().SetAnswer(nullptr);
    }
}
