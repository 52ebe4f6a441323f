// The Connection panel against the real model: connecting to a Pelco-D camera on UDP loopback
// and over a pty pair, the refusals of the form, the settings it stores and the learn results.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include "cameras/CameraClasses.h"
#include "quorrel/ModelTestSupport.h"
#include "ConnectionDialog.h"
#include "app/ModelLearnStatusEvent.h"
#include "camera/Camera.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/LearnDevice.h"
#include "cameras/LearnDeviceList.h"
#include "comm/CameraCommParams.h"
#include "comm/Message.h"
#include "pelcod/MessagePelcoD.h"
#include "core/TextHelpers.h"
#include "pelcod/PelcoDFarCamera.h"
#include "support/PeerProcess.h"
#include "xml/SettingsQuorrel.h"

namespace {

using Panel = ZRN_ConnectionDialog;

// Gives each test a shown panel joined to the fixture's model. A test fills the form, starts a
// connection, and checks the model's connection device, the stored settings and the message boxes
// recorded in m_hooks. Events queued by the model run through m_dispatcher.RunPending, called
// directly or from WaitConnected.
class ConnectionPanelGui : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ZRN_MessagePelcoD::RegisterFactoryRows();
        ZRN_RegisterCameraClasses();
        ZRN_MessageSequenceUnsupported::Register();
        // The serial search looks under the test's own home, so that the ports of the machine
        // running the test don't decide what the link list holds.
        m_model->SetSerialSearchFolders(Wide(m_home.Path() + "/no-tty"), Wide(m_home.Path() + "/no-dev"));
        m_model->RefreshLinks();
        // The settings are one shared instance, so values left by an earlier test would show up
        // here. They are reset before the panel gets the model, because the panel takes its first
        // link from them.
        Settings().m_defaultCommLink.Value().clear();
        Settings().m_defaultAddress.Value().clear();
        Settings().m_transport.Value() = 0;
        Settings().m_defaultBaudRate.Value() = -1;
        panel = std::make_unique<Panel>();
        ASSERT_EQ(ZRN_STATUS_OK, panel->Create());
        panel->show();
        panel->SetModel(m_model.get(), &m_controller);
        // The panel fills its lists on a timer after it gets the model, and enables Connect then.
        ASSERT_TRUE(QTest::qWaitFor([this] { return panel->GetDlgItem(ZRN_Dialog::ZRN_IDOK)->isEnabled(); }, 5000));
    }
    void TearDown() override {
        if (m_model->IsConnecting()) m_model->StopLearn();
        // The panel was handed a plain pointer to the model, so it has to go before the base class
        // tears the fixture down.
        panel.reset();
        ModelFixture::TearDown();
    }
    static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
    static ZRN_SettingsQuorrel& Settings() { return ZRN_SettingsQuorrel::GetInstance(); }
    QComboBox* Combo(int32_t id) { return panel->GetDlgItemAs<QComboBox>(id); }
    // Picks the protocol by its item data, not by its row; a value that isn't in the list leaves
    // nothing selected. Link and address are typed as free text, which lets tests enter values
    // that the form must refuse.
    void Fill(int32_t choice, const std::wstring& link, const std::wstring& address) {
        Combo(Panel::ZRN_ID_PROTOCOL)->setCurrentIndex(Combo(Panel::ZRN_ID_PROTOCOL)->findData(choice));
        Combo(Panel::ZRN_ID_LINK)->setEditText(QString::fromStdWString(link));
        Combo(Panel::ZRN_ID_ADDRESS)->setEditText(QString::fromStdWString(address));
        panel->UpdateControls(true);
    }
    // Runs the model's events until the model has a current camera or the learn ended.
    bool WaitConnected(int ms = 15000) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            // Both queues need turning: RunPending for the model's events and processEvents for
            // Qt's. A current camera is not enough while the connect is still pending; without
            // both conditions the loop runs until ms have passed and gives false.
            m_dispatcher.RunPending();
            QCoreApplication::processEvents();
            if (m_model->GetCurrentCamera() && !m_model->IsConnectPending()) return true;
            QTest::qWait(10);
        }
        return false;
    }
    std::wstring ButtonText() { return panel->GetDlgItemText(ZRN_Dialog::ZRN_IDOK); }

    std::unique_ptr<Panel> panel;
};

TEST_F(ConnectionPanelGui, ConnectsToAPelcoDCameraOnUdpLoopbackAndOverAPty) {
    EXPECT_EQ(QStringLiteral("Ethernet"), Combo(Panel::ZRN_ID_LINK)->currentText()) << "an empty DefaultCommLink";
    // SetUp cleared this setting, so the panel itself has written its fallback back.
    EXPECT_EQ(L"Ethernet", Settings().m_defaultCommLink.Value());

    pelcodtest::FarCamera far;
    ASSERT_TRUE(far.StartUdp());
    const std::wstring address = L"127.0.0.1:" + std::to_wstring(far.Port());
    Fill(3, L"Ethernet", address);
    panel->OnOK();
    // Read before any event is run, so the record shows what the form made of its fields and not
    // what the learn found.
    const ZRN_LearnDevice& record = m_model->GetConnectionDevice();
    EXPECT_EQ(3, record.GetProtocol());
    EXPECT_EQ(0, record.GetTransportType());
    EXPECT_EQ(address, record.GetAddress().GetText());
    EXPECT_EQ(L"Ca&ncel", ButtonText());
    ASSERT_TRUE(WaitConnected());
    EXPECT_EQ(address, m_model->GetCurrentCamera()->GetCommParams()->GetAddress().GetText());
    EXPECT_TRUE(m_hooks.boxes.empty());
}

TEST_F(ConnectionPanelGui, ConnectsOverASerialLinkNamedByItsPath) {
    SocatPtyPair pair;
    // The panel opens end A and the far camera answers on end B. On a serial link the address
    // field holds just the device id, here 1.
    ASSERT_TRUE(pair.Start());
    pelcodtest::FarCamera far;
    ASSERT_TRUE(far.StartSerial(pair.B()));
    Fill(3, pair.WideA(), L"1");
    panel->OnOK();
    const ZRN_LearnDevice& record = m_model->GetConnectionDevice();
    EXPECT_EQ(3, record.GetProtocol());
    EXPECT_EQ(2, record.GetTransportType());
    EXPECT_EQ(ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL, record.GetAddress().GetType());
    EXPECT_EQ(1, record.GetAddress().GetDeviceId());
    ASSERT_TRUE(WaitConnected());
    EXPECT_EQ(pair.WideA(), Settings().m_defaultCommLink.Value());
}

// One filling of the form and what must come of it. Two numberings meet here: transport is the
// panel's choice (0 UDP, 1 UDP broadcast, 2 TCP), while transportType is the record's (0 UDP, 1
// TCP, 2 serial). Rows with a box expect a refusal, and their -1 in transportType is not checked.
struct FormCase {
    const char* name;
    int32_t choice;
    std::wstring link, address;
    int32_t transport;  // transport choice
    int32_t baud;
    int32_t box;        // string id of the box, 0 for none
    int32_t transportType, storedTransport;  // a serial link leaves the setting (5 here) alone
    bool serialParams;  // byte size, parity and stop bits in the address
};

TEST_F(ConnectionPanelGui, FormIsCheckedAndStoredAsItIsConnected) {
    // In "TCP stores 2", choice 2 gives a record of type 1 and stores 2. In "device id 0", the
    // link is serial, so the record has type 2 and the setting keeps the 5 it was given before the
    // row.
    const FormCase cases[] = {
        {"port name as Ethernet address", 3, L"Ethernet", L"COM3", 0, -1, 375, -1, 0, false},
        {"port 0", 3, L"Ethernet", L"127.0.0.1:0", 0, -1, 375, -1, 0, false},
        {"port 0 before a device id", 3, L"Ethernet", L"127.0.0.1:00;5", 0, -1, 375, -1, 0, false},
        {"IP address alone takes the protocol's port", 3, L"Ethernet", L"127.0.0.1", 0, -1, 0, 0, 0, false},
        {"unknown link with a number", 3, L"Modem", L"7", 0, -1, 377, -1, 0, false},
        {"serial link without a number", 3, L"COM4", L"x7", 0, -1, 375, -1, 0, false},
        {"IP address on a serial link", 3, L"COM4", L"127.0.0.1:33374", 0, -1, 375, -1, 0, false},
        {"device id over 255", 3, L"COM4", L"256", 0, -1, 375, -1, 0, false},
        {"device id with more after it", 3, L"COM4", L"7 8", 0, -1, 375, -1, 0, false},
        {"negative device id", 3, L"COM4", L"-7", 0, -1, 375, -1, 0, false},
        {"device id with blanks around", 3, L"COM4", L" 255 ", 0, -1, 0, 2, 5, false},
        {"device id 0", 3, L"COM4", L"0", 0, -1, 0, 2, 5, false},
        {"UDP broadcast stores 0", 3, L"Ethernet", L"127.0.0.1:9", 1, -1, 0, 0, 0, false},
        {"TCP stores 2", 1, L"Ethernet", L"127.0.0.1:9", 2, -1, 0, 1, 2, false},
        {"ethernet in any case", 3, L"ETHERNET", L"127.0.0.1:9", 0, -1, 0, 0, 0, false},
        {"default baud leaves serial parameters out", 3, L"COM4", L"7", 0, -1, 0, 2, 5, false},
        {"a baud rate sends them", 3, L"COM4", L"7", 0, 9600, 0, 2, 5, true},
    };
    for (const FormCase& c : cases) {
        m_hooks.boxes.clear();
        // No row chooses 5, so finding it afterwards proves that Connect did not store a
        // transport.
        Settings().m_transport.Value() = 5;
        Fill(c.choice, c.link, c.address);
        Combo(Panel::ZRN_ID_TRANSPORT)->setCurrentIndex(Combo(Panel::ZRN_ID_TRANSPORT)->findData(c.transport));
        Combo(Panel::ZRN_ID_BAUD)->setCurrentIndex(Combo(Panel::ZRN_ID_BAUD)->findData(c.baud));
        // Fill updated the controls before transport and baud were chosen, so they are updated
        // once more; parity depends on the baud rate.
        panel->UpdateControls(true);
        // Parity is open only for a serial link with an explicit baud rate. The comparison minds
        // case, hence both spellings of the Ethernet link.
        EXPECT_EQ(c.baud != -1 && c.link != L"Ethernet" && c.link != L"ETHERNET",
                  panel->GetDlgItem(Panel::ZRN_ID_PARITY)->isEnabled()) << c.name;
        panel->Connect();
        if (c.box) {
            // Has to stop the test on a mismatch, because boxes[0] is read below.
            ASSERT_EQ(1u, m_hooks.boxes.size()) << c.name;
            std::wstring expected;
            LoadStringResource(c.box, expected);
            EXPECT_EQ(expected, m_hooks.boxes[0].text) << c.name;
            EXPECT_FALSE(m_model->IsConnecting()) << c.name;
            EXPECT_EQ(5, Settings().m_transport.Value()) << c.name << ": settings untouched";
            // A refused form started no connection, so there is nothing to undo before the next
            // row.
            continue;
        }
        ASSERT_TRUE(m_model->IsConnecting()) << c.name;
        const ZRN_LearnDevice& record = m_model->GetConnectionDevice();
        EXPECT_EQ(c.transportType, record.GetTransportType()) << c.name;
        EXPECT_EQ(c.storedTransport, Settings().m_transport.Value()) << c.name;
        // Starts at 0, the value expected when the address carries no serial parameters; with them
        // the byte size is 8.
        int32_t byteSize = 0, baud = 0;
        record.GetAddress().GetBaudRate(baud);
        record.GetAddress().GetByteSize(byteSize);
        EXPECT_EQ(c.serialParams ? 8 : 0, byteSize) << c.name;
        // Broadcast is carried by the address: the record's transport type is 0 for it, just as
        // for plain UDP.
        EXPECT_EQ(c.transport == 1, record.GetAddress().IsBroadcast()) << c.name;
        // Takes the connection back completely and runs what is still queued, so that the next row
        // starts from a model that isn't connecting.
        m_model->StopLearn();
        m_model->AcknowledgeConnect();
        m_model->ClearConnecting();
        m_dispatcher.RunPending();
    }
}

struct ResultCase {
    const char* name;
    int32_t result;
    int32_t box;
};

// Hands the panel each status directly. The real learn is stopped first, so the outcome doesn't
// hang on what the network does.
TEST_F(ConnectionPanelGui, LearnResultsGiveTheirBoxes) {
    const ResultCase cases[] = {
        {"connected", 0, 0},
        {"wrong model", 103, 144},
        {"answered from elsewhere", 304, 206},
        {"time-out of an unknown device", 203, 143},
    };
    for (const ResultCase& c : cases) {
        m_hooks.boxes.clear();
        Fill(3, L"Ethernet", L"127.0.0.1:9");
        panel->Connect();
        ASSERT_TRUE(m_model->IsConnectPending()) << c.name;
        m_model->StopLearn();
        panel->HandleConnectionResult(static_cast<ZRN_Status>(c.result));
        EXPECT_TRUE(panel->IsResultShown()) << c.name;
        // Success leaves the button as Cancel; a failure turns it back to Connect.
        EXPECT_EQ(c.result == 0 ? L"Ca&ncel" : L"C&onnect", ButtonText()) << c.name;
        if (c.box) {
            ASSERT_EQ(1u, m_hooks.boxes.size()) << c.name;
            std::wstring expected;
            LoadStringResource(c.box, expected);
            // Compares the first 30 characters only; a difference further on goes unnoticed.
            EXPECT_EQ(expected.substr(0, 30), m_hooks.boxes[0].text.substr(0, 30)) << c.name;
        } else {
            EXPECT_TRUE(m_hooks.boxes.empty()) << c.name;
        }
        m_model->AcknowledgeConnect();
        m_model->ClearConnecting();
    }
}

// A connection that another part of the program starts (a recent device of the File menu, the
// automation interface) shows on the panel as it was made, so that Connect there makes it again.
TEST_F(ConnectionPanelGui, AConnectionStartedElsewhereShowsOnThePanel) {
    // The first five members describe the connection as the model gets it, the last two the panel
    // choices it must show as. The numbers differ: protocol 0 shows as choice 1, and transport
    // type 1 (TCP) as transport choice 2.
    struct Case {
        const char* name;
        int32_t protocol, transportType;
        const wchar_t* address;
        int32_t choice, transport;  // the panel's
    };
    const Case cases[] = {
        {"maker's protocol over TCP", 0, 1, L"127.0.0.1:9", 1, 2},
        {"Pelco-D over UDP", 3, 0, L"127.0.0.2:9", 3, 0},
    };
    for (const Case& c : cases) {
        // The panel holds something else.
        Fill(5, L"COM4", L"7");
        // Sets a transport other than the expected one (0 where 2 is expected, otherwise 2), so
        // that a value left over can't pass for an update.
        Combo(Panel::ZRN_ID_TRANSPORT)->setCurrentIndex(Combo(Panel::ZRN_ID_TRANSPORT)->findData(c.transport == 2 ? 0 : 2));
        ZRN_Address address;
        ASSERT_EQ(ZRN_STATUS_OK, address.SetText(c.address));
        ZRN_LearnDevice record;
        ASSERT_EQ(ZRN_STATUS_OK, record.Set(address, c.protocol, c.transportType, L"Ethernet", 0, 1, 0));
        ZRN_LearnDeviceList list;
        ASSERT_EQ(ZRN_STATUS_OK, list.AddDevice(record));
        // Goes straight to the model, past the panel's form and its checks.
        ASSERT_EQ(ZRN_STATUS_OK, m_model->Connect(list, nullptr)) << c.name;
        // Lets the queued events run before the panel's fields are read.
        m_dispatcher.RunPending();
        EXPECT_EQ(c.choice, Combo(Panel::ZRN_ID_PROTOCOL)->currentData().toInt()) << c.name;
        EXPECT_EQ(QStringLiteral("Ethernet"), Combo(Panel::ZRN_ID_LINK)->currentText()) << c.name;
        EXPECT_EQ(c.transport, Combo(Panel::ZRN_ID_TRANSPORT)->currentData().toInt()) << c.name;
        EXPECT_EQ(QString::fromWCharArray(c.address), Combo(Panel::ZRN_ID_ADDRESS)->currentText()) << c.name;
        m_model->StopLearn();
        m_model->AcknowledgeConnect();
        m_model->ClearConnecting();
        m_dispatcher.RunPending();
    }
}

TEST_F(ConnectionPanelGui, EscapeDoesNothing) {
    // Escape closes an ordinary Qt dialog; this panel has to stay visible.
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    EXPECT_TRUE(panel->isVisible());
}

}  // namespace

namespace {

// A known device that does not answer: the panel offers broadcast; Yes picks "UDP Broadcast" and
// posts the click (the panel goes before the posted click runs, so nothing leaves loopback).
TEST_F(ConnectionPanelGui, TimeOutOfAKnownDeviceOffersBroadcast) {
    // A device with this address in the model is what sets this test apart from the time-out row
    // of LearnResultsGiveTheirBoxes, which passes the same status 203 for the same address but
    // expects the plain box.
    ZRN_Camera* known = MakeModelCamera("00-11-22-33-44-55");
    ZRN_Address address;
    ASSERT_EQ(ZRN_STATUS_OK, address.SetText(L"127.0.0.1:9"));
    known->GetCommParams()->SetAddress(address);
    ASSERT_EQ(ZRN_STATUS_OK, m_model->AddDevice(known));
    for (int answer : {ZRN_UIHooks::ZRN_IDNO, ZRN_UIHooks::ZRN_IDYES}) {
        m_hooks.boxes.clear();
        m_hooks.boxAnswers = {answer};
        Fill(3, L"Ethernet", L"127.0.0.1:9");
        // Starts both rounds from UDP, so that the change to 1 checked below can come only from
        // the answer Yes.
        Combo(Panel::ZRN_ID_TRANSPORT)->setCurrentIndex(Combo(Panel::ZRN_ID_TRANSPORT)->findData(0));
        panel->Connect();
        ASSERT_TRUE(m_model->IsConnectPending());
        m_model->StopLearn();
        panel->HandleConnectionResult(static_cast<ZRN_Status>(203));
        ASSERT_EQ(1u, m_hooks.boxes.size());
        EXPECT_EQ(0u, m_hooks.boxes[0].text.find(L"No device was found at the specified address.  This may be"));
        // With the second button as default, pressing Enter means No, and broadcast takes a
        // deliberate choice.
        EXPECT_EQ(ZRN_UIHooks::ZRN_MB_YESNO | ZRN_UIHooks::ZRN_MB_ICONWARNING | ZRN_UIHooks::ZRN_MB_DEFBUTTON2,
                  m_hooks.boxes[0].type);
        EXPECT_EQ(answer == ZRN_UIHooks::ZRN_IDYES ? 1 : 0, Combo(Panel::ZRN_ID_TRANSPORT)->currentData().toInt());
        m_model->ClearConnecting();
    }
    // The order matters: Qt drops events posted to an object that has been destroyed. Were the
    // events processed first, the click posted after Yes would start a broadcast connection.
    panel.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_model->IsConnecting()) << "the posted click died with the panel";
}

}  // namespace
