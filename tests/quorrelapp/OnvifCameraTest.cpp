// The controller as it starts, connecting to an ONVIF camera (tests/peers/onvif_responder.py on
// loopback, as strict as cameras in the field) and saving and recalling its presets through the
// model controller, as the Tour/Preset bar and the Setup panel do.
#include <gtest/gtest.h>
#include <string>
#include "ModelController.h"
#include "QuorrelAppTestSupport.h"
#include "QuorrelModel.h"
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "camera/LearnDevice.h"
#include "camera/LearnDeviceList.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageSequenceUnsupported.h"
#include "onvifcam/MessageOnvif.h"
#include "platform/ui/CommandTarget.h"
#include "onvifcam/OnvifResponder.h"
#include "core/Log.h"
#include "core/LogEntry.h"
#include "support/UIHooksRecorder.h"

namespace {

class QuorrelOnvifE2e : public QuorrelAppFixture {};

constexpr uint32_t kRefresh = 32807;  // Device menu: Refresh

TEST_F(QuorrelOnvifE2e, TheCamerasPresetsAreSavedAndRecalledByItsOwnTokens) {
    UIHooksRecorder hooks;  // a box of the program would be a failed connect
    onviftest::OnvifResponder responder;
    ASSERT_TRUE(responder.Start({"--info", "SerialNumber=SN-42"}));
    // The program's main puts the protocols into the message factory before the start-up; the
    // ONVIF rows are put in here as it puts them.
    ZRN_MessageOnvif::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    auto app = Start();
    // The program's log keeps its lines, to be shown when the connect fails.
    ZRN_Log* log = app->GetLog();
    log->SetCategoryMask(0x3FFFF);
    log->SetFlags(ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES, false);
    ZRN_QuorrelModel* model = app->GetModel();
    ZRN_ModelController* controller = app->GetModelController();
    ASSERT_NE(nullptr, model);
    ASSERT_NE(nullptr, controller);

    // A connect as the Connection panel asks for it: ONVIF over TCP to the responder.
    ZRN_Address address;
    ASSERT_EQ(ZRN_STATUS_OK, address.Parse(L"127.0.0.1:" + std::to_wstring(responder.Port())));
    ZRN_LearnDevice device;
    ASSERT_EQ(ZRN_STATUS_OK, device.Set(address, ZRN_MessageOnvif::ZRN_PROTOCOL_ONVIF, 1, L"Ethernet", 0, 1, 0));
    ZRN_LearnDeviceList list;
    ASSERT_EQ(ZRN_STATUS_OK, list.AddDevice(device));
    ASSERT_EQ(ZRN_STATUS_OK, model->Connect(list, nullptr));
    // What the program said, when it did not do what it was asked.
    auto said = [&] {
        std::string lines;
        for (int n = 1; n <= responder.CountCaptured(); ++n) {
            const std::string request = responder.Captured(n);
            const size_t body = request.find("Body>");
            lines += "request " + std::to_string(n) + ": " + (body == std::string::npos ? request : request.substr(body)) + "\n";
        }
        for (const auto& box : hooks.boxes) lines += "box: " + std::string(box.text.begin(), box.text.end()) + "\n";
        for (int32_t i = 0; i < static_cast<int32_t>(log->GetEntryCount()); ++i) {
            ZRN_LogEntry entry;
            if (log->GetEntry(i, entry) == ZRN_STATUS_OK) lines += std::string(entry.m_text.begin(), entry.m_text.end()) + "\n";
        }
        return lines;
    };
    ASSERT_TRUE(WaitFor([&] { return model->GetCurrentCamera() != nullptr || !hooks.boxes.empty(); }, 30000)) << said();
    ASSERT_TRUE(hooks.boxes.empty()) << said();
    ZRN_Camera* camera = model->GetCurrentCamera();
    auto idle = [&] { return !camera->IsBusy() && camera->GetChildCount() == 0; };
    // The camera reads its state when asked: the Device menu's Refresh, as the technician asks.
    auto* frame = dynamic_cast<ZRN_CommandTarget*>(app->GetMainWindow());
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(frame->ExecuteCommand(kRefresh));
    ASSERT_TRUE(WaitFor([&] { return camera->IsReadingFinished() && idle(); }, 30000)) << said();

    // The open learnt the profile with PTZ and the camera's presets "1" and "20".
    ZRN_CameraCommParams* comm = camera->GetCommParams();
    EXPECT_EQ(L"main", comm->GetOnvifProfileToken());
    std::wstring serial;
    EXPECT_EQ(ZRN_STATUS_OK, camera->GetSerialNumber(serial));
    EXPECT_EQ(L"SN-42", serial);

    // Preset 6 (index 5) is new: the camera makes it and gives it its own token.
    ASSERT_EQ(ZRN_STATUS_OK, controller->SelectPreset(camera, 5, nullptr));
    ASSERT_EQ(ZRN_STATUS_OK, controller->SaveSelectedPreset());
    std::wstring token;
    ASSERT_TRUE(WaitFor([&] { return idle() && comm->GetOnvifPresetToken(5, token); }, 20000));
    EXPECT_EQ(L"2", token);
    // Recalled by that token (chosen again, as in the bar, and gone to at once); the camera's
    // "Gate" (token 20) as preset 20.
    ASSERT_EQ(ZRN_STATUS_OK, controller->SelectPreset(camera, 5, nullptr));
    ASSERT_EQ(ZRN_STATUS_OK, controller->GotoSelectedPreset());
    ASSERT_TRUE(WaitFor([&] { return idle() && responder.CountCaptured("PresetToken>2<", 1) == 1; }, 20000))
        << said();
    ASSERT_EQ(ZRN_STATUS_OK, controller->SelectPreset(camera, 19, nullptr));
    ASSERT_EQ(ZRN_STATUS_OK, controller->GotoSelectedPreset());
    ASSERT_TRUE(WaitFor([&] { return idle() && responder.CountCaptured("PresetToken>20<", 1) == 1; }, 20000))
        << said();

    // No request was refused: every PTZ request named the profile, no recall held a name.
    EXPECT_EQ(0, responder.CountCaptured("PresetName", 1));
    EXPECT_EQ("", responder.Errors());
    app->ExitInstance();
}

}  // namespace
