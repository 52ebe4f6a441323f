// The ONVIF sequences through a camera, the message factory and the TCP transport against
// tests/peers/onvif_responder.py on loopback.
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageIds.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraParametersCorvane.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageCallback.h"
#include "comm/MessageFactory.h"
#include "comm/TransportEthernetTcp.h"
#include "core/Clock.h"
#include "core/Condition.h"
#include "core/Semaphore.h"
#include "core/Task.h"
#include "core/WorkerThread.h"
#include "OnvifResponder.h"
#include "http/HttpTestSupport.h"
#include "onvifcam/MessageOnvif.h"
#include "onvifcam/MessageSequenceOnvifDefaultsGet.h"
#include "support/CameraCompletion.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

using namespace httptest;
using onviftest::OnvifResponder;

namespace {

// Waits for the final report of a message.
class Completion : public ZRN_MessageCallback {
public:
    // A report counts as final only at 100 percent with a phase other than 0. A 100 percent report
    // of phase 0 is dropped, so it cannot end the wait early.
    void OnProgress(uintptr_t, ZRN_Status status, int32_t phase, uint32_t, uint32_t percent) override {
        if (percent != 100 || phase == 0) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_status = status;
        }
        // Released only after the status is stored and the lock is gone, so a thread that wakes
        // from Wait reads the final status.
        m_done.Release(1);
    }
    // False when the time runs out. Each successful wait uses up one release, so a second wait
    // needs a second final report.
    bool Wait(uint32_t ms) { return m_done.Wait(ms) == ZRN_STATUS_OK; }
    ZRN_Status Status() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_status;
    }

private:
    std::mutex m_mutex;
    // An error until a final report comes, so a message that never finished cannot pass for a
    // success.
    ZRN_Status m_status = ZRN_STATUS_INTERNAL_ERROR;
    ZRN_Semaphore m_done{0, 1000};
};

using zrntest::DrainWorker;

class OnvifCamera : public ZRN_Camera {
public:
    OnvifCamera() : ZRN_Camera(6, ZRN_MessageOnvif::ZRN_PROTOCOL_ONVIF) {
        SetCameraParameters(new ZRN_CameraParametersCorvane);
    }
    // Accepts the model reply without looking at it, so this hook rejects none of the model names
    // that the tests let the responder give.
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
    // Notes the results of a model get before the camera files it.
    ZRN_Status OnChildDone(ZRN_Message* message) override {
        // A null message, or one of another kind, goes straight to the base class and leaves the
        // noted values alone.
        if (message && message->GetMessageId() == ZRN_MESSID_MODEL_GET) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Reset to values that no test case expects, type 0 and "?", so that nothing noted
            // from an earlier model get can be taken for a result of this one.
            m_modelType = 0;
            m_mac = L"?";
            message->GetResultUint(0, m_modelType);
            message->GetResultWString(1, m_mac);
            // Read before the base class handles the message, so the status tells whether the
            // serial number was already there when the sequence ended.
            m_serialState = GetSerialNumber(m_serial);
        }
        // The lock ends with the block above, so the base class runs without m_mutex held.
        return ZRN_Camera::OnChildDone(message);
    }
    uint32_t ModelType() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_modelType;
    }
    std::wstring Mac() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_mac;
    }
    // The serial number and its read status as the model get left them.
    ZRN_Status LearntSerial(std::wstring& serial) {
        // Text and status are copied under one lock, so both belong to the same model get.
        std::lock_guard<std::mutex> lock(m_mutex);
        serial = m_serial;
        return m_serialState;
    }

private:
    std::mutex m_mutex;
    uint32_t m_modelType = 0;
    std::wstring m_mac;
    std::wstring m_serial;
    // An error until a model get has been noted, so LearntSerial cannot report success before one
    // has run.
    ZRN_Status m_serialState = ZRN_STATUS_INTERNAL_ERROR;
};

// An ONVIF camera object linked over TCP to the responder.
class LinkedCamera {
public:
    // Brings the camera to an opened, idle state. The order matters: message types are registered
    // before a message is created, the address and transport are in place before the transport
    // starts, and the settings are marked as read before ProcessPending lets the camera act on its
    // state.
    explicit LinkedCamera(int port) : m_camera(new OnvifCamera) {
        ZRN_MessageOnvif::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        ZRN_Address address;
        address.Parse(L"127.0.0.1:" + std::to_wstring(port));
        m_camera->GetCommParams()->SetResponseTimeout(5000);
        auto* transport = new ZRN_TransportEthernetTcp;
        m_camera->SetAddressAndTransport(transport, address);
        transport->Start();
        // The camera as it is once opened: every setting read, so that it sends nothing on its
        // own between the requests of a test.
        ZRN_CameraParameters* p = m_camera->GetCameraParameters();
        // Both flags are cleared before ProcessPending runs. A model or defaults read left pending
        // could otherwise become request 1, which several tests take to be their own.
        p->m_modelToRead = false;
        p->m_defaultsToRead = false;
        p->m_modelType = m_camera->GetModelType();
        m_camera->GetDeviceProperties()->SetLoaded(1);
        m_camera->GetCommParams()->SetOnvifProfileToken(L"main");  // the responder's profile with PTZ
        m_camera->ResetState(ZRN_STATUS_OK);
        m_camera->ProcessPending();
        // Lets the work that ProcessPending started run out, so the constructor returns with the
        // worker idle and a test may write to the camera's parameters directly.
        DrainWorker();
    }
    ~LinkedCamera() {
        // Work left over from Close may still use the camera, so the worker is drained before the
        // object goes. The second drain, after the reset, finishes what the destruction left, so
        // nothing runs on into the next test case.
        m_camera->Close();
        DrainWorker();
        m_camera.reset();
        DrainWorker();
    }
    // Sends one message through the camera and blocks until it is done. The numbers are added
    // first, in their order, then the text if there is one. The result is the message's final
    // status, the error of creating it, or ZRN_STATUS_INTERNAL_ERROR when no final report comes
    // within 60 seconds.
    ZRN_Status Run(uint32_t id, const std::vector<uint32_t>& args = {}, const std::wstring* text = nullptr) {
        ZRN_Message* message = nullptr;
        ZRN_Status st = CreateMessage(m_camera.get(), id, message);
        if (st != ZRN_STATUS_OK) return st;
        for (uint32_t a : args) message->AddArgUint(a);
        if (text) message->AddArgWString(*text);
        Completion completion;
        // Set before the message is queued, since the final report may come at any time after
        // that.
        message->SetCallback(&completion, 0, 0, 0, false);
        m_camera->QueueMessage(message);
        if (!completion.Wait(60000)) return ZRN_STATUS_INTERNAL_ERROR;
        // The tests read the camera's state right after Run, so the final report alone is not
        // enough: this also waits for the camera itself to be through with the message.
        zrntest::WaitForCameraCompletion(*m_camera, message);
        return completion.Status();
    }
    OnvifCamera& Camera() { return *m_camera; }
    // The parameters belong to the camera, so the reference must not outlive this object.
    ZRN_CameraCommParams& Comm() { return *m_camera->GetCommParams(); }

private:
    std::unique_ptr<OnvifCamera> m_camera;
};

TEST(OnvifSequencePeer, DefaultsGetTakesServiceAddressesOnTheLinksHost) {
    const struct {
        std::vector<std::string> xaddrs;
        const char* device;  // the path expected on the link's host, "" for the URL as it was
        const char* media;
        const char* ptz;
    } cases[] = {
        // Another host's addresses keep their paths and take the link's host and port.
        {{"Device=http://10.1.2.3/onvif/dev", "Media=http://10.1.2.3:8080/onvif/media?x=1", "PTZ=http://127.0.0.1:{port}/onvif/ptz"},
         "/onvif/dev", "/onvif/media?x=1", "/onvif/ptz"},
        // An empty device address takes the usual path; an empty media address and an https one
        // leave their URLs as they were; an absent PTZ too.
        {{"Device=", "Media=", "PTZ=https://127.0.0.1/onvif/ptz"}, "/onvif/device_service", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xaddrs[0]);
        std::vector<std::string> options;
        // Each address becomes an option pair. The text {port} is passed on as it stands, because
        // the port is not known until the responder has started.
        for (const std::string& x : c.xaddrs) options.insert(options.end(), {"--xaddr", x});
        OnvifResponder responder;
        ASSERT_TRUE(responder.Start(options));
        LinkedCamera camera(responder.Port());
        // Recognisable old URLs without a port, so that a URL left alone can be told from one
        // rebuilt on the link's host and port.
        camera.Comm().SetMediaServiceUrl(L"http://127.0.0.1/old/media");
        camera.Comm().SetPtzServiceUrl(L"http://127.0.0.1/old/ptz");
        EXPECT_EQ(ZRN_STATUS_OK, camera.Run(ZRN_MESSID_DEFAULTS_GET));
        EXPECT_NE(std::string::npos, responder.Captured(1).find("Category>All<"));
        const std::wstring link = L"http://127.0.0.1:" + std::to_wstring(responder.Port());
        EXPECT_EQ(link + Wide(c.device), camera.Comm().GetDeviceServiceUrl().GetText());
        EXPECT_EQ(*c.media ? link + Wide(c.media) : L"http://127.0.0.1/old/media",
                  camera.Comm().GetMediaServiceUrl().GetText());
        EXPECT_EQ(*c.ptz ? link + Wide(c.ptz) : L"http://127.0.0.1/old/ptz", camera.Comm().GetPtzServiceUrl().GetText());
        ZRN_CameraParameters* p = camera.Camera().GetCameraParameters();
        // The same message also sets the parameter ranges. Pan counts in hundredths of a degree,
        // so 35999 is 359.99 degrees.
        EXPECT_EQ(35999, p->m_panMax.load());
        EXPECT_EQ(100, p->m_redGainMax.load());
    }
}

TEST(OnvifSequencePeer, DefaultsGetWithoutCapabilitiesFails) {
    OnvifResponder responder;
    ASSERT_TRUE(responder.Start({"--fault", "GetCapabilities"}));
    LinkedCamera camera(responder.Port());
    // The fault of this one request ends the whole sequence, and its SOAP status reaches the
    // caller unchanged.
    EXPECT_EQ(ZRN_STATUS_SOAP_INVALID_METHOD, camera.Run(ZRN_MESSID_DEFAULTS_GET));
}

TEST(OnvifSequencePeer, ModelGetLearnsModelMacSerialAndFirmware) {
    const struct {
        std::vector<std::string> options;
        // The names of the first two cases differ only in letter case, and both must be
        // recognised. The third differs in name and manufacturer.
        uint32_t modelType;
        // The expected form is upper case even where the responder sends lower case. A text that
        // is no hardware address, as in the third case, gives an empty string.
        const wchar_t* mac;
        // The major number is the part before the first dot: "2.7.0.r ..." gives 2. The third case
        // sends the same version and still expects -1.
        int32_t firmwareMajor;  // -1: left as it was
    } cases[] = {
        {{"--info", "Model=Corvane CV390P-H.264 HD", "--info", "FirmwareVersion=2.7.0.r 2014/09/24 00:00:00"},
         9, L"00-0A-0B-0C-0D-0E", 2},
        {{"--info", "Model=corvane cv390p-h.264 hd", "--hwaddress", "00-0a-0b-0c-0d-0e"}, 8, L"00-0A-0B-0C-0D-0E", -1},
        {{"--info", "Model=Corvane CV390P-H.264", "--info", "Manufacturer=Other Firm", "--info",
          "FirmwareVersion=2.7.0.r 2014/09/24 00:00:00", "--hwaddress", "../../etc"},
         6, L"", -1},
    };
    for (const auto& c : cases) {
        // The first option is a switch name, so the second one, the model text, identifies the
        // case.
        SCOPED_TRACE(c.options[1]);
        OnvifResponder responder;
        std::vector<std::string> options = c.options;
        // Added to every case, so the serial number has to be learnt whatever the model or
        // manufacturer.
        options.insert(options.end(), {"--info", "SerialNumber=SN-42"});
        ASSERT_TRUE(responder.Start(options));
        LinkedCamera camera(responder.Port());
        EXPECT_EQ(ZRN_STATUS_OK, camera.Run(ZRN_MESSID_MODEL_GET));
        EXPECT_EQ(c.modelType, camera.Camera().ModelType());
        EXPECT_EQ(std::wstring(c.mac), camera.Camera().Mac());
        // The camera itself holds the address too (all zeros when the answer held none).
        std::wstring held;
        EXPECT_EQ(ZRN_STATUS_OK, camera.Camera().GetMacAddress().ToString(held));
        EXPECT_EQ(*c.mac ? std::wstring(c.mac) : L"00-00-00-00-00-00", held);
        std::wstring serial;
        EXPECT_EQ(ZRN_STATUS_OK, camera.Camera().LearntSerial(serial));
        EXPECT_EQ(L"SN-42", serial);
        EXPECT_EQ(c.firmwareMajor, camera.Camera().GetVersion(1).m_major);
    }
}

TEST(OnvifSequencePeer, PropertiesGetLearnsTheIpConfigurationAndTheUtcTime) {
    const struct {
        const char* ipv4;
        // 0 for a fixed address, 1 for DHCP. A camera still waiting for its lease reports mode 1
        // too, but has no address to store.
        int32_t mode;
        const wchar_t* address;  // "" when none is stored
    } cases[] = {
        {"manual", 0, L"192.168.0.20"},
        {"dhcp", 1, L"10.9.8.7"},
        {"dhcp-pending", 1, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ipv4);
        OnvifResponder responder;
        ASSERT_TRUE(responder.Start({"--ipv4", c.ipv4, "--utc", "2026,12,13,17,40,5"}));
        LinkedCamera camera(responder.Port());
        EXPECT_EQ(ZRN_STATUS_OK, camera.Run(ZRN_MESSID_PROPERTIES_GET));
        ZRN_IDeviceProperties* properties = camera.Camera().GetDeviceProperties();
        EXPECT_EQ(c.mode, properties->GetIpConfigMode());
        EXPECT_EQ(std::wstring(c.address), properties->GetAddress().GetText());
        // Values read from the camera must not count as changes still to be written to it.
        EXPECT_FALSE(properties->IsModified(false));
        const ZRN_Timestamp time = camera.Camera().GetDeviceTime();
        EXPECT_EQ(2026, time.m_year);
        EXPECT_EQ(12, time.m_month);
        EXPECT_EQ(13, time.m_day);
        EXPECT_EQ(17, time.m_hour);
        EXPECT_EQ(40, time.m_minute);
        EXPECT_EQ(5, time.m_second);
        // The option gives only date and time, so the weekday has to be worked out from the date,
        // counting Sunday as 0.
        EXPECT_EQ(0, time.m_dayOfWeek);  // a Sunday
    }
}

TEST(OnvifSequencePeer, PropertiesGetWithoutUtcTimeLeavesTheTime) {
    OnvifResponder responder;
    ASSERT_TRUE(responder.Start({"--utc", "-"}));
    LinkedCamera camera(responder.Port());
    // Only year and day are compared with this copy, so a device time that runs on by a few
    // seconds during the get does not matter.
    const ZRN_Timestamp before = camera.Camera().GetDeviceTime();
    EXPECT_EQ(ZRN_STATUS_OK, camera.Run(ZRN_MESSID_PROPERTIES_GET));
    EXPECT_EQ(before.m_year, camera.Camera().GetDeviceTime().m_year);
    EXPECT_EQ(before.m_day, camera.Camera().GetDeviceTime().m_day);
}

TEST(OnvifSequencePeer, PresetNameSetWaitsForTheCameraToStandStill) {
    // The 20 s wait for a camera that keeps moving lasts 2 s; three polls of a loaded responder
    // under a sanitizer still fit well inside it.
    ZRN_Clock::SetScale(10);
    const struct {
        std::vector<std::string> options;
        ZRN_Status expected;
        // True when the sequence must get as far as SetPreset. It goes to the preset, polls the
        // status until the camera stands still and only then saves the name, so a refused move or
        // endless movement must leave the name unsent.
        bool saved;
    } cases[] = {
        {{"--moving", "2"}, ZRN_STATUS_OK, true},
        {{"--fault", "GotoPreset"}, ZRN_STATUS_SOAP_INVALID_METHOD, false},
        {{"--moving", "-1"}, ZRN_STATUS_TIME_OUT, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options[0] + " " + c.options[1]);
        OnvifResponder responder;
        ASSERT_TRUE(responder.Start(c.options));
        LinkedCamera camera(responder.Port());
        // No defaults get runs in this test, so the PTZ address is set by hand.
        camera.Comm().SetPtzServiceUrl(L"http://127.0.0.1:" + std::to_wstring(responder.Port()) + L"/onvif/ptz");
        // The responder's preset "20", numbered as the open numbers it.
        camera.Comm().ClearOnvifPresetTokens(true);
        // Presets are indexed from 0 here: index 19, the argument passed to Run below, holds the
        // token "20" that the requests must carry.
        camera.Comm().SetOnvifPresetToken(19, L"20");
        // The ampersand and the angle brackets have to be escaped in the XML of the request, which
        // the check on SetPreset below looks for.
        const std::wstring name = L"Gate & <North>";
        EXPECT_EQ(c.expected, camera.Run(ZRN_MESSID_PRESET_NAME_SET, {19}, &name));
        const int count = responder.CountCaptured();
        ASSERT_GE(count, 1);
        EXPECT_NE(std::string::npos, responder.Captured(1).find("GotoPreset"));
        EXPECT_NE(std::string::npos, responder.Captured(1).find("PresetToken>20<"));
        EXPECT_EQ(std::string::npos, responder.Captured(1).find("PresetName"));
        // Looking at the last request shows both outcomes: SetPreset ends a successful run, and in
        // the failing cases something else was sent last.
        const std::string last = responder.Captured(count);
        EXPECT_EQ(c.saved, last.find("SetPreset") != std::string::npos);
        if (c.saved) {
            // With "--moving 2" the first two polls find the camera moving and the third finds it
            // still: 1 + 3 + 1 = 5 requests.
            EXPECT_EQ(5, count);  // GotoPreset, GetStatus three times, SetPreset
            EXPECT_NE(std::string::npos, last.find("PresetToken>20<"));
            EXPECT_NE(std::string::npos, last.find(">Gate &amp; &lt;North&gt;<"));
            EXPECT_EQ("", responder.Errors());
        }
    }
    // A preset that the camera does not have is not renamed: nothing goes out.
    OnvifResponder responder;
    ASSERT_TRUE(responder.Start({}));
    LinkedCamera camera(responder.Port());
    camera.Comm().ClearOnvifPresetTokens(true);
    const std::wstring name = L"Nowhere";
    // All tokens were cleared, so index 3 has none and the message fails before any request is
    // made.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.Run(ZRN_MESSID_PRESET_NAME_SET, {3}, &name));
    EXPECT_EQ(0, responder.CountCaptured());
    // The clock's scale is shared by the whole process, so it is put back for the tests that
    // follow.
    ZRN_Clock::Reset();
}

TEST(OnvifSequencePeer, PositionListSetSendsContinuousAndAbsoluteMoves) {
    // Arguments are unsigned, so a negative speed travels as its two's complement: -32768 becomes
    // 4294934528.
    const uint32_t minus32768 = static_cast<uint32_t>(-32768);
    const struct {
        const char* name;
        // Groups of four: axis (0 pan, 1 tilt, 2 zoom), kind of move (3 absolute, 4 speed, 5
        // relative), speed, position. Full speed is 65535, so 32768 gives 0.500008, while 65882
        // would give 1.005 and is held at 1. Absolute pan 18000 gives 2 * 18000 / 35999 - 1 =
        // 0.000028.
        std::vector<uint32_t> args;
        std::vector<std::string> options;
        ZRN_Status expected;
        // The number of entries must match the moves sent exactly. An empty list means that
        // nothing may go out, whether the message succeeds, as with a relative move by nothing, or
        // fails.
        std::vector<std::vector<std::string>> requests;  // per request: texts it holds
        std::vector<std::string> absent;                  // texts no request holds
        bool tiltRead = true;                             // the camera reported its tilt
    } cases[] = {
        {"pan speed", {0, 4, 32768, 0}, {}, ZRN_STATUS_OK, {{"ContinuousMove", "x=\"0.500008\"", "y=\"0.000000\""}},
         {"Timeout", "Zoom", "AbsoluteMove", "space="}},
        {"negative pan speed", {0, 4, minus32768, 0}, {}, ZRN_STATUS_OK, {{"ContinuousMove", "x=\"-0.500008\""}}, {}},
        // The edge of the pad or the video window gives a little more than full speed: the
        // camera gets its full speed, never a velocity outside -1 .. 1.
        {"pan and tilt past full speed", {0, 4, 65882, 0, 1, 4, static_cast<uint32_t>(-65882), 0}, {}, ZRN_STATUS_OK,
         {{"ContinuousMove", "x=\"1.000000\"", "y=\"-1.000000\""}}, {"1.005"}},
        {"zoom past full speed", {2, 4, 65882, 0}, {}, ZRN_STATUS_OK, {{"ContinuousMove", "Zoom", "x=\"1.000000\""}},
         {"1.005"}},
        {"pan and zoom speed", {0, 4, 32768, 0, 2, 4, 65535, 0}, {}, ZRN_STATUS_OK,
         {{"ContinuousMove", "PanTilt", "Zoom xmlns:ns2=\"http://www.onvif.org/ver10/schema\" x=\"1.000000\""}}, {"AbsoluteMove"}},
        {"pan absolute", {0, 3, 0, 18000}, {}, ZRN_STATUS_OK, {{"AbsoluteMove", ":Position>", "x=\"0.000028\""}},
         {"ContinuousMove", "Zoom", "Speed", "Destination"}},
        {"relative by nothing", {0, 5, 0, 0}, {}, ZRN_STATUS_OK, {}, {}},
        {"axis 7", {7, 1, 0, 0}, {}, ZRN_STATUS_INVALID_PARAMETER, {}, {}},
        {"refused absolute", {0, 3, 0, 18000}, {"--fault", "AbsoluteMove"}, ZRN_STATUS_SOAP_INVALID_METHOD,
         {{"AbsoluteMove"}}, {}},
        // Pan and tilt go out together: a pan move needs the tilt where the camera reported it.
        {"pan absolute, the tilt not read", {0, 3, 0, 18000}, {}, ZRN_STATUS_COM_READ_STATUS_NOT_READ, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnvifResponder responder;
        ASSERT_TRUE(responder.Start(c.options));
        LinkedCamera camera(responder.Port());
        camera.Comm().SetPtzServiceUrl(L"http://127.0.0.1:" + std::to_wstring(responder.Port()) + L"/onvif/ptz");
        ZRN_CameraParameters* p = camera.Camera().GetCameraParameters();
        // Where the camera reported it stands: pan 1 degree, tilt level.
        const struct {
            // In hundredths of a degree: pan 100 is 1 degree, and a level tilt is 18000.
            int32_t axis, position;
        } read[] = {{ZRN_CameraParameters::ZRN_AXIS_PAN, 100}, {ZRN_CameraParameters::ZRN_AXIS_TILT, 18000}};
        for (const auto& r : read) {
            // The tilt keeps its unread state, which an absolute pan move must report instead of
            // sending a guessed tilt.
            if (r.axis == ZRN_CameraParameters::ZRN_AXIS_TILT && !c.tiltRead) continue;
            ZRN_CameraAxisState& axis = p->GetAxis(r.axis);
            axis.m_readPosition = r.position;
            axis.m_readState = ZRN_STATUS_OK;
            axis.m_positionRead = true;
        }
        EXPECT_EQ(c.expected, camera.Run(ZRN_MESSID_POSITION_LIST_SET, c.args));
        // The moves sent; the camera may read its position on its own afterwards.
        std::vector<std::string> moves;
        // The count is taken anew on each pass, so a status request that arrives meanwhile is seen
        // and filtered out as well.
        for (int i = 1; i <= responder.CountCaptured(); ++i) {
            const std::string sent = responder.Captured(i);
            if (sent.find("GetStatus") == std::string::npos) moves.push_back(sent);
        }
        // Stops the test on a mismatch, because the loop below uses the same index for both lists.
        ASSERT_EQ(c.requests.size(), moves.size());
        if (c.expected == ZRN_STATUS_OK) {
            EXPECT_EQ("", responder.Errors());
        }
        for (size_t i = 0; i < c.requests.size(); ++i) {
            EXPECT_NE(std::string::npos, moves[i].find("ProfileToken>main<"));
            for (const std::string& text : c.requests[i]) EXPECT_NE(std::string::npos, moves[i].find(text)) << text;
            for (const std::string& text : c.absent) EXPECT_EQ(std::string::npos, moves[i].find(text)) << text;
        }
        // The pan position follows an accepted absolute move only.
        const int32_t pan = p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_PAN).m_readPosition.load();
        // The case is picked by its exact name, so renaming it needs a change here too. The
        // refused move and the one without a tilt must leave the pan at 100.
        EXPECT_EQ(std::string(c.name) == "pan absolute" ? 18000 : 100, pan);
    }
}

}  // namespace
