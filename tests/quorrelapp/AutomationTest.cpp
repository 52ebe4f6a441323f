/*
 * Calls the controller's bus methods from a separate dbus-send process, then checks the error name
 * that comes back and the state of the model or the windows. The fixture starts the program, gives
 * it a current camera and maps COM4 to a pty; Call then runs the client and reduces its output to
 * an error name, or to an empty string on success. A refused SelectDevice must leave the camera in
 * place, while an accepted one drops it and leaves a connect pending towards a peer that never
 * answers. Such a pending connect is stopped before the program is shut down.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QWidget>
#include "QuorrelApp.h"
#include "QuorrelModel.h"
#include "cameras/LearnDevice.h"
#include "comm/SerialLinkNames.h"
#include "quorrel/ModelTestSupport.h"
#include "quorrelapp/QuorrelAppTestSupport.h"
#include "support/PeerProcess.h"
#include "support/SilentUdpCamera.h"
#include "support/UIHooksRecorder.h"

namespace {

// The running controller in this process, called by dbus-send over the process's bus; it shows a
// camera of its own when a call begins. COM4 is one end of a socat pty pair and the test owns a UDP
// socket on loopback: cameras that never answer, so a connect the call starts stays pending. A
// connect that ends shows its message box to the recorder, never as a modal box that would stop
// the test.
class AutomationPeer : public QuorrelAppFixture {
protected:
    void SetUp() override {
        QuorrelAppFixture::SetUp();
        ASSERT_TRUE(m_pair.Start());
        ASSERT_GT(m_silent.port, 0);
        m_app = Start();
        ASSERT_TRUE(m_app->IsAutomationRegistered());
        m_camera = MakeModelCamera();
        ZRN_QuorrelModel* model = m_app->GetModel();
        ASSERT_EQ(ZRN_STATUS_OK, model->AddCamera(m_camera));
        ASSERT_EQ(ZRN_STATUS_OK, model->SetCurrentCamera(m_camera));
        // Needs the pty pair started, since the entry holds the path of its end. It is loaded
        // after Start, so that nothing start-up loads can replace it. COM9 gets no entry, which
        // the table of calls relies on.
        ZRN_SerialLinkNames::Load(std::deque<std::wstring>{L"COM4=" + m_pair.WideA()});
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, so the program may never have been
        // created.
        if (m_app) {
            if (m_app->GetModel()->IsConnectPending()) m_app->GetModel()->StopLearn();
            m_app->ExitInstance();
            m_app.reset();
        }
        // The names are loaded through a static function and do not belong to the fixture; the
        // empty list keeps the COM4 entry from reaching later tests.
        ZRN_SerialLinkNames::Load(std::deque<std::wstring>{});
        QuorrelAppFixture::TearDown();
    }
    // The error name of the call, or "" when it succeeded.
    std::string Call(const char* method, const QStringList& arguments) {
        std::string output;
        // The method is answered by this same process, so it has to keep serving the bus while the
        // client waits for its reply.
        const int rc = RunServing(DBusSend(ProcessBusAddress(), method, arguments), output);
        if (rc == 0) return "";
        const size_t at = output.find("Error ");
        // For "Error org.freedesktop.DBus.Error.InvalidArgs: text" the match is at 0 and the colon
        // at 44, so 44 - 0 - 6 = 38 characters from position 6 give the name. The blank in the
        // search text keeps "Error." inside the name from matching. Output without an error line
        // is returned whole, so that the failed comparison shows it.
        return at == std::string::npos ? output : output.substr(at + 6, output.find(':', at) - at - 6);
    }

    // "string:127.0.0.1:<port of the silent socket>"
    QString SilentAddress() const { return QStringLiteral("string:127.0.0.1:%1").arg(m_silent.port); }

    UIHooksRecorder m_hooks;
    SocatPtyPair m_pair;
    SilentUdpCamera m_silent;
    std::unique_ptr<ZRN_QuorrelProgram> m_app;
    // The tests only compare this pointer with the model's current camera; they never follow it,
    // as an accepted SelectDevice drops the camera.
    ZRN_Camera* m_camera = nullptr;
};

struct SelectCase {
    const char* name;
    int protocol, transport;
    const char* link;
    const char* address;  // "silent": the test's UDP socket that never answers
    const char* error;  // "" for success
    // -1 on an accepted call means a network address: the test then checks for the IPv4 type
    // instead of an id. Refused calls do not use it.
    int deviceId;       // the record's device id on success
};

class SelectDevicePeer : public AutomationPeer, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectDevicePeer, ValidatesBeforeDroppingTheCamera) {
    const SelectCase& c = GetParam();
    // The table is built before any socket exists, so "silent" is replaced here, once the fixture
    // knows the port.
    const std::string error = Call("SelectDevice", {QStringLiteral("int32:%1").arg(c.protocol),
                                                    QStringLiteral("int32:%1").arg(c.transport),
                                                    QStringLiteral("string:") + QString::fromUtf8(c.link),
                                                    std::string(c.address) == "silent"
                                                        ? SilentAddress()
                                                        : QStringLiteral("string:") + QString::fromUtf8(c.address)});
    EXPECT_EQ(c.error, error);
    ZRN_QuorrelModel* model = m_app->GetModel();
    if (!error.empty()) {
        // The same camera still being current shows that the arguments were checked before
        // anything was dropped.
        EXPECT_EQ(m_camera, model->GetCurrentCamera());
        EXPECT_FALSE(model->IsConnectPending());
        return;
    }
    EXPECT_EQ(nullptr, model->GetCurrentCamera());
    EXPECT_TRUE(model->IsConnectPending());
    ZRN_LearnDevice& record = model->GetConnectionDevice();
    EXPECT_EQ(c.protocol, record.GetProtocol());
    EXPECT_EQ(c.transport, record.GetTransportType());
    // The record keeps the link as the caller wrote it: "ethernet" stays in lower case, and COM4
    // is not replaced by the path it maps to.
    EXPECT_EQ(QString::fromUtf8(c.link).toStdWString(), record.GetName());
    if (c.deviceId >= 0) EXPECT_EQ(c.deviceId, record.GetAddress().GetDeviceId());
    else EXPECT_EQ(ZRN_Address::ZRN_ADDRESS_TYPE_IPV4, record.GetAddress().GetType());
}

const char* const kInvalid = "org.freedesktop.DBus.Error.InvalidArgs";

// The first eight rows are refused, the last three accepted. Some differ in little: COM4 over
// transport 2 is taken with protocol 3 but refused with protocol 4, and COM9 fails where COM4
// passes because only COM4 is mapped. For the device id, "17" gives 17 and "abc", which has no
// digits, gives 0 and not an error.
INSTANTIATE_TEST_SUITE_P(
    Calls, SelectDevicePeer,
    ::testing::Values(SelectCase{"BadAddress", 0, 0, "Ethernet", "300.1.2.3", kInvalid, -1},
                      SelectCase{"SerialAddressOnEthernet", 0, 0, "Ethernet", "COM3", kInvalid, -1},
                      SelectCase{"ProtocolOutOfRange", 15, 0, "Ethernet", "127.0.0.1", kInvalid, -1},
                      SelectCase{"TransportOutOfRange", 0, 3, "Ethernet", "127.0.0.1", kInvalid, -1},
                      SelectCase{"SerialOnlyProtocolOnEthernet", 8, 0, "Ethernet", "127.0.0.1", kInvalid, -1},
                      SelectCase{"NtcipOnSerial", 4, 2, "COM4", "1", kInvalid, -1},
                      SelectCase{"UnmappedComName", 3, 2, "COM9", "1", kInvalid, -1},
                      SelectCase{"UnlistedDevicePath", 3, 2, "/dev/zrn-not-a-link", "1", kInvalid, -1},
                      SelectCase{"LowerCaseEthernet", 0, 0, "ethernet", "silent", "", -1},
                      SelectCase{"MappedComName", 3, 2, "COM4", "17", "", 17},
                      SelectCase{"NoDigitsIsDeviceZero", 3, 2, "COM4", "abc", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutomationPeer, BusyWhileAModalDialogIsOpenOrAConnectionIsPending) {
    {
        // show() returns at once, unlike exec(), so the test can make its call while the dialog is
        // open. The inner block destroys the dialog, or the next call would be refused as busy
        // too.
        QDialog dialog(m_app->GetMainWindow());
        dialog.setModal(true);
        dialog.show();
        ASSERT_EQ(&dialog, QApplication::activeModalWidget());
        EXPECT_EQ("ZOV.Quorrel.Error.Busy",
                  Call("SelectDevice", {"int32:0", "int32:0", "string:Ethernet", "string:127.0.0.1"}));
        EXPECT_EQ(m_camera, m_app->GetModel()->GetCurrentCamera());
    }
    EXPECT_EQ("", Call("SelectDevice", {"int32:0", "int32:0", "string:Ethernet", SilentAddress()}));
    ASSERT_TRUE(m_app->GetModel()->IsConnectPending());
    // The same call succeeded just before; only the connect still pending makes the difference.
    EXPECT_EQ("ZOV.Quorrel.Error.Busy", Call("SelectDevice", {"int32:0", "int32:0", "string:Ethernet", SilentAddress()}));
    EXPECT_TRUE(m_hooks.boxes.empty());
}

class AutomationWindowScreenGui : public AutomationPeer {};

TEST_F(AutomationWindowScreenGui, ActivateWindowBringsTheModalDialogOrTheMainWindowForward) {
    if (!ZrnOnX11()) GTEST_SKIP() << "needs the X display";
    QMainWindow* main = m_app->GetMainWindow();
    // A second window of this process takes the activation first, so that the main window becoming
    // active is a real change.
    QWidget other;
    other.setGeometry(50, 50, 200, 100);
    other.show();
    other.activateWindow();
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &other; }));
    EXPECT_EQ("", Call("ActivateWindow", {"int32:0"}));
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == main; }));

    // From the minimized state, activation has to restore the window as well. The argument 1234
    // must have the same effect as 0 above.
    main->showMinimized();
    other.activateWindow();
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &other; }));
    EXPECT_EQ("", Call("ActivateWindow", {"int32:1234"}));
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == main; }));
    EXPECT_FALSE(main->isMinimized());

    QDialog dialog(main);
    dialog.setModal(true);
    dialog.show();
    other.activateWindow();
    EXPECT_EQ("", Call("ActivateWindow", {"int32:0"}));
    // With a modal dialog open, the call must bring the dialog forward, as the main window takes
    // no input until it closes.
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &dialog; }));
}

}  // namespace
