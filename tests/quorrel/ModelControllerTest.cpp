// The model controller: transfers, tour commands, interruptions and the power block.
#include <QDBusConnection>
#include <QDBusMessage>
#include <sstream>
#include "ModelTestSupport.h"
#include "rtsp/PipedPeerProcess.h"

namespace {

// Puts one camera into the model, makes it the current one and fetches its record. The tests begin
// transfers straight on the record, which makes the controller see a running transfer without any
// device, and then call the controller and compare its answers with the events in m_sink.
class ModelController_ : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        m_camera = MakeModelCamera();
        ASSERT_EQ(m_model->AddCamera(m_camera), ZRN_STATUS_OK);
        ASSERT_EQ(m_model->SetCurrentCamera(m_camera), ZRN_STATUS_OK);
        ASSERT_EQ(m_model->GetCameraRecord(m_camera, m_record), ZRN_STATUS_OK);
        // Adding and selecting the camera may be announced too. Clearing the list lets the tests
        // compare it exactly with what their own calls cause.
        m_sink.heard.clear();
    }
    ZRN_Camera* m_camera = nullptr;
    ZRN_ModelCameraRecord* m_record = nullptr;
};

}  // namespace

using ModelControllerUnit = ModelController_;

TEST_F(ModelControllerUnit, ASecondTransferIsRefusedAndALeftTransferEndsItself) {
    uint32_t first = m_record->BeginTransfer(6, 0);  // an operations-log read that runs
    uint32_t token = 77;
    // Refused because the record already has a transfer. The next lines check that the attempt
    // left no power flags or block window behind and that the first token is still the current
    // one.
    EXPECT_EQ(m_controller.WriteConfiguration(m_camera, nullptr, token), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(m_controller.GetHeldFlags(), 0u);
    EXPECT_EQ(m_controller.GetShutdownBlockWindow(), nullptr);
    EXPECT_TRUE(m_controller.IsCurrentFileTransfer(m_camera, first));

    // The window that started it closes; the next report of the end ends it.
    EXPECT_EQ(m_controller.ReleaseFileTransfer(m_camera, first), ZRN_STATUS_OK);
    // Releasing sets the caller's token to zero, while the transfer itself stays in the record, as
    // the update below shows.
    EXPECT_EQ(first, 0u);
    uint32_t adopted = 0;
    // The transfer was begun with 6, so asking for 5 finds nothing to adopt.
    EXPECT_EQ(m_controller.AdoptFileTransfer(m_camera, 5, adopted), ZRN_STATUS_NO_MORE_ITEMS);
    // State 4 is not the finished state, so the released transfer goes on. The finished report
    // further down ends it without a call to EndFileTransfer, since no window holds the token any
    // more.
    m_controller.UpdateFileTransfer(m_camera, ZRN_STATUS_OK, 4, 10, 50);
    EXPECT_TRUE(m_controller.HasFileTransfer(m_camera, true));
    m_controller.UpdateFileTransfer(m_camera, ZRN_STATUS_OK, ZRN_ModelController::ZRN_STATE_FINISHED, 20, 100);
    EXPECT_FALSE(m_controller.HasFileTransfer(m_camera, false));
    // Two events in all, over the release and both updates.
    EXPECT_EQ(m_sink.heard, (std::vector<std::string>{"setting:4", "setting:4"}));
}

TEST_F(ModelControllerUnit, EndingWithAnotherTokenIsRefused) {
    uint32_t token = m_record->BeginTransfer(6, 0);
    // One more than the token handed out, so it differs from the running transfer's and must leave
    // that transfer in place.
    uint32_t other = token + 1;
    EXPECT_EQ(m_controller.EndFileTransfer(m_camera, ZRN_STATUS_OK, nullptr, other), ZRN_STATUS_INVALID_CALL);
    EXPECT_TRUE(m_record->HasTransfer());
    // Joins after the refused call, so it hears only what follows from the successful end.
    ModelSink files;
    m_model->GetFileEventSource()->Add(&files);
    EXPECT_EQ(m_controller.EndFileTransfer(m_camera, ZRN_STATUS_OK, nullptr, token), ZRN_STATUS_OK);
    EXPECT_FALSE(m_record->HasTransfer());
    EXPECT_EQ(files.heard.back(), "file:10");
    // The sink is a local object, so it has to leave the source before it goes out of scope.
    m_model->GetFileEventSource()->Remove(&files);
}

TEST_F(ModelControllerUnit, InterruptionsAndShutdownBlocks) {
    // Nothing has been blocked yet, so there is nothing to release.
    EXPECT_EQ(m_controller.ReleaseShutdownBlock(), ZRN_STATUS_INVALID_CALL);
    m_record->BeginTransfer(7, 1);
    // Answers No to the question, which makes ConfirmInterrupt return false.
    m_hooks.boxAnswers = {UIHooksRecorder::ZRN_IDNO};
    EXPECT_FALSE(m_controller.ConfirmInterrupt(m_camera, 181));
    ASSERT_EQ(m_hooks.boxes.size(), 1u);
    // The mask keeps the button, icon and default button bits and ignores higher flags. The second
    // button, No, is the default, so a hasty Enter does not interrupt the transfer.
    EXPECT_EQ(m_hooks.boxes[0].type & 0xFFF,
              ZRN_UIHooks::ZRN_MB_YESNO | ZRN_UIHooks::ZRN_MB_ICONWARNING | ZRN_UIHooks::ZRN_MB_DEFBUTTON2);
    // The transfer still runs, but without a current camera the controller agrees at once and the
    // number of boxes stays at one.
    m_model->SetCurrentCamera(nullptr);
    EXPECT_TRUE(m_controller.ConfirmInterrupt(m_camera, 181));
    EXPECT_EQ(m_hooks.boxes.size(), 1u);  // not asked
}

TEST_F(ModelControllerUnit, TourCommandsOutsideTheTableSendNothing) {
    // Switched on so that a missing tour feature is not the reason why nothing is sent. Both
    // commands still report success, so the unchanged count of pending states is the real check.
    m_camera->SetFeature(ZRN_Camera::ZRN_FEATURE_TOURS, true);
    const int32_t pending = m_camera->CountPendingStates();
    EXPECT_EQ(m_controller.TourCommand(3), ZRN_STATUS_OK);
    EXPECT_EQ(m_controller.TourCommand(-1), ZRN_STATUS_OK);
    EXPECT_EQ(m_camera->CountPendingStates(), pending);
}

TEST_F(ModelControllerUnit, SelectingATourTellsTheOtherWindows) {
    ModelSink other;
    m_model->GetSettingEventSource()->Add(&other);
    EXPECT_EQ(m_controller.SelectTour(m_camera, 2, &m_sink), ZRN_STATUS_OK);
    EXPECT_EQ(m_controller.SelectPreset(m_camera, 4, &m_sink), ZRN_STATUS_OK);
    // The sink passed as the last argument is the one that made the selection, and it is left out
    // of the announcement. The other sink hears 1 for the tour and 2 for the preset, in the order
    // of the calls.
    EXPECT_TRUE(m_sink.heard.empty());
    EXPECT_EQ(other.heard, (std::vector<std::string>{"setting:1", "setting:2"}));
    // Starts at -1 so that a call that wrote nothing could not pass for tour 2.
    int32_t tour = -1;
    EXPECT_EQ(m_controller.GetSelectedTour(m_camera, tour), ZRN_STATUS_OK);
    EXPECT_EQ(tour, 2);
    m_model->GetSettingEventSource()->Remove(&other);
}

// Beginning a block that no service grants leaves the flags and the window empty and writes at
// least one log line; ending it afterwards is still allowed.
TEST_F(ModelControllerUnit, WithoutTheServicesNothingIsHeld) {
    m_controller.BeginPowerBlock();
    EXPECT_EQ(m_controller.GetHeldFlags(), 0u);
    EXPECT_EQ(m_controller.GetShutdownBlockWindow(), nullptr);
    EXPECT_GE(m_log.Count(L"Power - "), 1u);
    m_controller.EndPowerBlock();
}

namespace {

// The stand-ins of the login manager and the screen saver, each on a private bus.
class ModelPowerPeer : public ModelController_ {
protected:
    // The order matters: the services must run before their addresses can be read, and the
    // addresses must be in the environment before the base SetUp and the controller use a bus.
    void SetUp() override {
        ASSERT_TRUE(m_services.Start({"/usr/bin/python3", std::string(ZRN_SOURCE_DIR) + "/tests/peers/inhibit_services.py", "120"}));
        // One line holds both addresses, the system bus first. With only one word on it the
        // session address stays empty and the assertion stops the test.
        std::istringstream line(m_services.ReadLine(20000));
        line >> m_system >> m_session;
        ASSERT_FALSE(m_session.empty());
        m_systemEnv = std::make_unique<ScopedEnv>("DBUS_SYSTEM_BUS_ADDRESS", m_system.c_str());
        m_sessionEnv = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", m_session.c_str());
        ModelController_::SetUp();
    }
    // Undoes SetUp backwards, so the base fixture is torn down while both buses are still there.
    void TearDown() override {
        ModelController_::TearDown();
        m_sessionEnv.reset();
        m_systemEnv.reset();
        m_services.Stop();
    }
    // How many inhibitors the service on the bus at the address lists.
    int Held(const std::string& address, const char* service, const char* path, const char* iface) {
        // Qt keeps connections by name. A name made from the address gives each private bus its
        // own connection, apart from the default ones the controller may use.
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), QString::fromStdString("t" + address));
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, iface, "CountInhibitors");
        QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        // An error, a timeout after five seconds or an empty reply gives -1, which cannot be
        // mistaken for a count.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return -1;
        return static_cast<int>(reply.arguments().at(0).toUInt());
    }
    int Logind() {
        return Held(m_system, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager");
    }
    int ScreenSaver() {
        return Held(m_session, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver");
    }

    PipedPeerProcess m_services;
    std::string m_system, m_session;
    std::unique_ptr<ScopedEnv> m_systemEnv, m_sessionEnv;
};

}  // namespace

TEST_F(ModelPowerPeer, IsHeldForATransferAndLetGoWhenItCannotStart) {
    m_controller.BeginPowerBlock();
    // Both low bits are set, and the services themselves confirm it below with two inhibitors at
    // the login manager and one at the screen saver.
    EXPECT_EQ(m_controller.GetHeldFlags(), 3u);
    EXPECT_NE(m_controller.GetShutdownBlockWindow(), nullptr);
    EXPECT_EQ(Logind(), 2);  // sleep:idle and shutdown
    EXPECT_EQ(ScreenSaver(), 1);
    m_controller.EndPowerBlock();
    EXPECT_EQ(m_controller.GetHeldFlags(), 0u);
    EXPECT_EQ(Logind(), 0);
    EXPECT_EQ(ScreenSaver(), 0);

    // A configuration write while a log read runs: refused, and its power block goes again.
    m_record->BeginTransfer(6, 0);
    uint32_t token = 0;
    EXPECT_EQ(m_controller.WriteConfiguration(m_camera, nullptr, token), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(Logind(), 0);
    EXPECT_EQ(ScreenSaver(), 0);
}

TEST_F(ModelPowerPeer, ARefusedSecondTransferLeavesTheBlockOfTheRunningOne) {
    // A configuration write runs and holds the block, as WriteConfiguration left it.
    m_controller.BeginPowerBlock();
    const uint32_t running = m_record->BeginTransfer(ZRN_ModelController::ZRN_TRANSFER_CONFIGURATION,
                                                     ZRN_ModelController::ZRN_DIRECTION_TO_DEVICE);
    ASSERT_EQ(m_controller.GetHeldFlags(), 3u);
    uint32_t token = 0;
    EXPECT_EQ(m_controller.WriteConfiguration(m_camera, nullptr, token), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(m_controller.InstallFile(m_camera, 1, L"/nonexistent", nullptr, token), ZRN_STATUS_INVALID_CALL);
    // Here the block belongs to the running write, so the two refused calls must not drop it. In
    // the test before, nothing was held beforehand and the counts had to return to zero.
    EXPECT_EQ(m_controller.GetHeldFlags(), 3u);
    EXPECT_NE(m_controller.GetShutdownBlockWindow(), nullptr);
    EXPECT_EQ(Logind(), 2);
    EXPECT_EQ(ScreenSaver(), 1);

    // The running transfer's end lets go of it.
    uint32_t ended = running;
    // No EndPowerBlock call follows: ending the transfer alone must bring the flags and both
    // services back to zero.
    EXPECT_EQ(m_controller.EndFileTransfer(m_camera, ZRN_STATUS_OK, nullptr, ended), ZRN_STATUS_OK);
    EXPECT_EQ(m_controller.GetHeldFlags(), 0u);
    EXPECT_EQ(Logind(), 0);
    EXPECT_EQ(ScreenSaver(), 0);
}
