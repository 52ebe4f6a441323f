// Properties edited and not sent to the camera, through the program's own start-up: every way the
// camera shown is replaced asks the question Disconnect asks ("Properties have been modified but
// not saved ...", string 325); No keeps the camera and its edits, and the other device hears
// nothing. A device chosen over the session bus (as the display program's launch chooses one) is
// asked about in front once the caller has its answer; Yes connects it. A link lost keeps the
// edits, and Disconnect still asks about them. The Properties panel's dialogs refuse a camera
// address above one byte while Pelco D or Cohu carries it, and two protocols on one port, and File
// > Send Configuration sends nothing while the configuration holds either; NTCIP HDLC takes an
// address above one byte, and the camera gives it back.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>
#include "ComponentHost.h"
#include "ConfigureEthernetProtocolsDialog.h"
#include "ConfigureSerialProtocolsDialog.h"
#include "ModelController.h"
#include "PropertiesDialog.h"
#include "QuorrelE2eSupport.h"
#include "core/TextHelpers.h"
#include "properties/DeviceProperties.h"
#include "support/FarFileCamera.h"
#include "widgets/ComboBoxEnum.h"
#include "zov/ZovTestSupport.h"

namespace {

std::wstring UnsentText(int32_t id) {
    std::wstring text;
    LoadStringResource(id, text);
    return text;
}

std::string UnsentNarrow(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

// The box of Send Configuration that lists the items to fix.
std::wstring ItemsToFixBox(const std::wstring& items) {
    std::wstring text = UnsentText(198);
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, items);
    return text;
}

// A second camera of the same line: another device (its own MAC address and name).
std::vector<std::string> OtherCameraOptions() {
    return {"--item", "16=s:Yard camera", "--item", "1=9", "--item", "114=s:00-11-22-33-44-66", "--item",
            "102=s:2.7.0.r 2014/09/24 00:00:00"};
}

// Runs the step once on the next modal dialog of the template that comes up, while the program
// waits in it (the step presses its buttons as a user does).
class ModalDialogStep {
public:
    ModalDialogStep(int32_t templateId, std::function<void(ZRN_Dialog&)> step) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, templateId, step] {
            auto* dialog = dynamic_cast<ZRN_Dialog*>(QApplication::activeModalWidget());
            if (m_done || !dialog || !dialog->isVisible() || dialog->GetTemplateId() != templateId) return;
            m_done = true;
            step(*dialog);
        });
        m_timer.start(20);
    }
    bool Done() const { return m_done; }

private:
    QTimer m_timer;
    bool m_done = false;
};

class UnsentEditsE2e : public QuorrelE2eFixture {
protected:
    // The camera at the far end A, connected, with its device name typed anew on the Properties
    // panel and not sent.
    void ConnectAndEdit() {
        ASSERT_TRUE(m_a.Start(zovtest::GateCameraOptions()));
        ASSERT_TRUE(m_b.Start(OtherCameraOptions()));
        StartProgram();
        ConnectOnLoopback(1, m_a.Port(), L"ZOV/UDP");
        ASSERT_FALSE(HasFailure());
        m_camera = Model()->GetCurrentCamera();
        ShowPanel(ZRN_PropertiesDialog::ZRN_IDS_CAPTION);
        auto* panel = FindPanel<ZRN_PropertiesDialog>();
        ASSERT_NE(nullptr, panel);
        m_name = panel->GetDlgItemAs<QLineEdit>(ZRN_PropertiesDialog::ZRN_ID_NAME);
        ASSERT_NE(nullptr, m_name);
        ASSERT_TRUE(Until([&] { return m_name->isEnabled(); }, 10000));
        m_name->selectAll();
        QTest::keyClicks(m_name, QStringLiteral("North gate"));
        ASSERT_TRUE(m_camera->GetDeviceProperties()->IsModified(true)) << "the typed name is no edit";
        m_boxes->Clear();
    }
    // The question of Disconnect came; its default answer (No) kept the camera with the edit, and
    // the far end B heard nothing.
    void ExpectAskedAndKept() {
        const std::wstring question = UnsentText(325);
        EXPECT_TRUE(Until([&] {
            for (const std::wstring& text : m_boxes->Texts())
                if (text == question) return true;
            return false;
        }, 10000)) << "not asked; boxes: " << m_boxes->Texts().size();
        QTest::qWait(200);
        EXPECT_EQ(m_camera, Model()->GetCurrentCamera()) << "the camera was dropped";
        EXPECT_FALSE(Model()->IsConnectPending()) << "a connection began";
        if (Model()->GetCurrentCamera() == m_camera) {
            EXPECT_TRUE(m_camera->GetDeviceProperties()->IsModified(true)) << "the edit is gone";
            EXPECT_EQ(L"North gate", m_camera->GetDeviceProperties()->GetDeviceName());
        }
        ASSERT_FALSE(m_name.isNull()) << "the Properties panel was made anew";
        EXPECT_EQ(QStringLiteral("North gate"), m_name->text());
        EXPECT_NE(std::wstring::npos, Title().find(L"127.0.0.1:" + std::to_wstring(m_a.Port()))) << UnsentNarrow(Title());
        EXPECT_TRUE(m_b.Journal().empty()) << "the other device was asked " << m_b.Journal().size() << " requests";
    }
    std::wstring AddressB() const { return L"127.0.0.1:" + std::to_wstring(m_b.Port()); }

    zovtest::FarZovCamera m_a;
    zovtest::FarZovCamera m_b;
    ZRN_Camera* m_camera = nullptr;
    // The Properties panel's name box; gone when the panel was made anew (another camera's layout).
    QPointer<QLineEdit> m_name;
};

// One way of replacing the camera shown.
struct Replacement {
    const char* name;
    std::function<void(UnsentEditsE2e&)> act;
};

class UnsentEditsReplaceE2e : public UnsentEditsE2e, public ::testing::WithParamInterface<Replacement> {
public:
    // The frame's command, as its menu item gives it.
    void Command(int32_t id) { ASSERT_TRUE(Frame()->ExecuteCommand(id)); }
    // SelectDevice over the session bus, as the display program's launch sends it.
    void SelectOverTheBus() {
        EXPECT_EQ("", CallError(ProcessBusAddress(), SelectArguments(0, AddressB())))
            << "the caller is answered at once; the question comes after";
    }
    // Connect on the Connection panel, added to the connected layout as the panel menu adds it.
    void ConnectOnTheConnectionPanel() {
        ZRN_BasePane* pane = nullptr;
        ZRN_PanelManager* panels = Frame()->GetLayoutManager()->GetPanelManager();
        for (size_t i = 0; i < panels->GetPanelCount() && !pane; ++i) {
            ZRN_BasePane* candidate = panels->GetPanel(i).pane;
            if (candidate->isVisible() && candidate->GetHost()->FindComponent(L"Dialog_Properties")) pane = candidate;
        }
        ASSERT_NE(nullptr, pane);
        const auto entries = ZRN_ComponentHost::GetRegistryEntries();
        int32_t command = 0;
        for (size_t n = 0; n < entries.size(); ++n)
            if (entries[n]->name == L"Dialog_Connect") command = ZRN_ComponentHost::ZRN_ID_COMPONENT_FIRST + static_cast<int32_t>(n);
        ASSERT_NE(0, command);
        ASSERT_TRUE(pane->GetHost()->ExecuteCommand(command));
        ASSERT_TRUE(Until([&] { return FindPanel<ZRN_ConnectionDialog>() != nullptr; }, 5000));
        ConnectOnPanel(1, L"Ethernet", AddressB());
    }
    // The File menu's recent device B, which was connected before A.
    void RecentDevice() { Command(33313 + 1); }
};

TEST_P(UnsentEditsReplaceE2e, AsksAsDisconnectDoesAndNoKeepsTheCameraAndItsEdits) {
    if (std::string(GetParam().name) == "RecentDevices") {
        // B first, so that it is the second recent device once A is connected.
        ASSERT_TRUE(m_b.Start(OtherCameraOptions()));
        ASSERT_TRUE(m_a.Start(zovtest::GateCameraOptions()));
        StartProgram();
        ConnectOnLoopback(1, m_b.Port(), L"ZOV/UDP");
        DisconnectAndExpectIdle();
        ConnectOnLoopback(1, m_a.Port(), L"ZOV/UDP");
        ASSERT_FALSE(HasFailure());
        m_camera = Model()->GetCurrentCamera();
        ShowPanel(ZRN_PropertiesDialog::ZRN_IDS_CAPTION);
        auto* panel = FindPanel<ZRN_PropertiesDialog>();
        ASSERT_NE(nullptr, panel);
        m_name = panel->GetDlgItemAs<QLineEdit>(ZRN_PropertiesDialog::ZRN_ID_NAME);
        ASSERT_TRUE(Until([&] { return m_name->isEnabled(); }, 10000));
        m_name->selectAll();
        QTest::keyClicks(m_name, QStringLiteral("North gate"));
        m_boxes->Clear();
        const size_t heardB = m_b.Journal().size();
        GetParam().act(*this);
        const std::wstring question = UnsentText(325);
        EXPECT_TRUE(Until([&] {
            for (const std::wstring& text : m_boxes->Texts())
                if (text == question) return true;
            return false;
        }, 10000));
        QTest::qWait(200);
        EXPECT_EQ(m_camera, Model()->GetCurrentCamera());
        EXPECT_EQ(heardB, m_b.Journal().size());
        ASSERT_FALSE(m_name.isNull()) << "the Properties panel was made anew";
        EXPECT_EQ(QStringLiteral("North gate"), m_name->text());
        return;
    }
    ConnectAndEdit();
    ASSERT_FALSE(HasFailure());
    GetParam().act(*this);
    ExpectAskedAndKept();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, UnsentEditsReplaceE2e,
    ::testing::Values(
        Replacement{"Disconnect", [](UnsentEditsE2e& t) { static_cast<UnsentEditsReplaceE2e&>(t).Command(32772); }},
        Replacement{"RecentDevices", [](UnsentEditsE2e& t) { static_cast<UnsentEditsReplaceE2e&>(t).RecentDevice(); }},
        Replacement{"SelectDeviceOverTheBus",
                    [](UnsentEditsE2e& t) { static_cast<UnsentEditsReplaceE2e&>(t).SelectOverTheBus(); }},
        Replacement{"ConnectOnTheConnectionPanel",
                    [](UnsentEditsE2e& t) { static_cast<UnsentEditsReplaceE2e&>(t).ConnectOnTheConnectionPanel(); }}),
    [](const ::testing::TestParamInfo<Replacement>& info) { return std::string(info.param.name); });

// Yes to the question: the device asked for over the bus is connected, as Disconnect then goes on.
TEST_F(UnsentEditsE2e, YesToTheBusQuestionConnectsTheDeviceAskedFor) {
    ConnectAndEdit();
    ASSERT_FALSE(HasFailure());
    m_boxes->SetAnswerYes(true);
    const size_t opens = LogCount(L"Open camera succeeded.  Finished reading camera state.");
    ASSERT_EQ("", CallError(ProcessBusAddress(), SelectArguments(0, AddressB())));
    EXPECT_TRUE(Until([&] {
        return LogCount(L"Open camera succeeded.  Finished reading camera state.") > opens &&
               Title().find(L" (" + AddressB() + L" ZOV/UDP)") != std::wstring::npos && StatusText() == L"Connected";
    }, 60000)) << UnsentNarrow(Title()) << " / " << UnsentNarrow(StatusText());
    const std::wstring question = UnsentText(325);
    size_t asked = 0;
    for (const std::wstring& text : m_boxes->Texts()) asked += text == question ? 1 : 0;
    EXPECT_EQ(1u, asked);
    EXPECT_FALSE(m_b.Journal().empty());
}

// The link lost cannot ask first: the camera stays with its edits, and Disconnect asks about them.
TEST_F(UnsentEditsE2e, ALinkLostKeepsTheEditsAndDisconnectStillAsks) {
    ConnectAndEdit();
    ASSERT_FALSE(HasFailure());
    m_a.Stop();
    ShowPanel(139);
    HoldLensButton(1028);
    ASSERT_TRUE(Until([&] { return StatusText() == L"Camera not answering"; }, 30000)) << UnsentNarrow(StatusText());
    EXPECT_EQ(m_camera, Model()->GetCurrentCamera());
    EXPECT_TRUE(m_camera->GetDeviceProperties()->IsModified(true));
    EXPECT_EQ(L"North gate", m_camera->GetDeviceProperties()->GetDeviceName());
    ASSERT_FALSE(m_name.isNull());
    EXPECT_EQ(QStringLiteral("North gate"), m_name->text());
    m_boxes->Clear();
    ASSERT_TRUE(Frame()->ExecuteCommand(32772));
    ExpectAskedAndKept();
}

// The Serial and Ethernet dialogs of the Properties panel, through its buttons, against the far
// camera of tests/peers/zov_file_camera.py, which takes the configuration it is sent.
class SettingRangesE2e : public QuorrelE2eFixture {
protected:
    void Connect() {
        // Versions the program may send a configuration to, a whole network setting; Pelco-D and
        // Cohu off over Ethernet, as the camera answers 0 for their items.
        ASSERT_TRUE(m_far.Start({"--take-config", "--item", "16=s:Gate camera", "--item", "1=9", "--item",
                                 "114=s:00-11-22-33-44-55", "--item", "102=s:2.7.0.r 2014/09/24 00:00:00", "--item",
                                 "103=s:2.7.0.r 2014/09/24 00:00:00", "--item", "255=1500", "--item", "11=s:192.168.1.20",
                                 "--item", "12=s:192.168.1.1", "--item", "13=s:255.255.255.0"}));
        StartProgram();
        ConnectOnLoopback(1, m_far.m_udpPort, L"ZOV/UDP");
        ASSERT_FALSE(HasFailure());
        ShowProperties();
    }
    void ShowProperties() {
        ShowPanel(ZRN_PropertiesDialog::ZRN_IDS_CAPTION);
        m_panel = FindPanel<ZRN_PropertiesDialog>();
        ASSERT_NE(nullptr, m_panel);
        m_properties = dynamic_cast<ZRN_DeviceProperties*>(Model()->GetCurrentCamera()->GetDeviceProperties());
        ASSERT_NE(nullptr, m_properties);
    }
    // Opens a dialog with the panel's button and runs the step in it.
    void InDialog(int32_t button, int32_t templateId, const std::function<void(ZRN_Dialog&)>& step) {
        auto* open = qobject_cast<QAbstractButton*>(m_panel->GetDlgItem(button));
        ASSERT_NE(nullptr, open);
        ASSERT_TRUE(Until([&] { return open->isEnabled(); }, 10000));
        ModalDialogStep driver(templateId, step);
        QTest::mouseClick(open, Qt::LeftButton);
        ASSERT_TRUE(Until([&] { return driver.Done() && !QApplication::activeModalWidget(); }, 10000));
    }
    static void Press(ZRN_Dialog& dialog, int32_t id) {
        auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
        ASSERT_NE(nullptr, button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // In the Serial dialog: the protocol chosen (-1 keeps it) and the address typed anew.
    static void ChooseAndType(ZRN_Dialog& d, int32_t protocol, const QString& address) {
        if (protocol != -1) {
            auto* combo = dynamic_cast<ZRN_ComboBoxEnum*>(d.GetDlgItem(ZRN_ConfigureSerialProtocolsDialog::ZRN_ID_PROTOCOL));
            ASSERT_NE(nullptr, combo);
            combo->setCurrentIndex(combo->findData(protocol));
        }
        auto* edit = d.GetDlgItemAs<QLineEdit>(ZRN_ConfigureSerialProtocolsDialog::ZRN_ID_ADDRESS);
        ASSERT_NE(nullptr, edit);
        edit->selectAll();
        QTest::keyClicks(edit, address);
    }
    // The requests of the far camera's journal from the line given on that carry a file.
    std::vector<std::string> FileRequestsFrom(size_t line) const {
        std::vector<std::string> found;
        const std::vector<std::string> journal = m_far.Journal();
        for (size_t i = line; i < journal.size(); ++i)
            if (journal[i].rfind("F ", 0) == 0) found.push_back(journal[i]);
        return found;
    }
    // File > Send Configuration; the boxes it showed.
    std::vector<std::wstring> SendConfiguration() {
        m_boxes->Clear();
        EXPECT_TRUE(Frame()->ExecuteCommand(33184));
        return m_boxes->Texts();
    }

    FarFileCamera m_far;
    ZRN_PropertiesDialog* m_panel = nullptr;
    ZRN_DeviceProperties* m_properties = nullptr;
};

const wchar_t kPelcoDOneByte[] =
    L"Pelco D carries the camera address in one byte: please enter a camera address between 1 and 255.";

TEST_F(SettingRangesE2e, OkRefusesAnAddressAboveOneByteForPelcoDAndTwoProtocolsOnOnePort) {
    Connect();
    ASSERT_FALSE(HasFailure());
    const uint32_t address = m_properties->GetMultidropId();
    const int32_t protocol = m_properties->GetSerialProtocol();

    m_boxes->Clear();
    bool stayedOpen = false, selected = false;
    std::vector<std::pair<std::string, bool>> okStates;
    InDialog(ZRN_PropertiesDialog::ZRN_ID_SERIAL, ZRN_ConfigureSerialProtocolsDialog::ZRN_TEMPLATE, [&](ZRN_Dialog& d) {
        // Pelco D at 9600 baud, as the user chooses them, and the address.
        auto* baud = dynamic_cast<ZRN_ComboBoxEnum*>(d.GetDlgItem(ZRN_ConfigureSerialProtocolsDialog::ZRN_ID_BAUD_RATE));
        ASSERT_NE(nullptr, baud);
        baud->setCurrentIndex(baud->findData(9600));
        QWidget* ok = d.GetDlgItem(ZRN_Dialog::ZRN_IDOK);
        // Outside 1 to 16384 OK is grey.
        for (const char* text : {"0", "20000", "300"}) {
            ChooseAndType(d, 3, QString::fromLatin1(text));
            okStates.emplace_back(text, ok->isEnabled());
        }
        Press(d, ZRN_Dialog::ZRN_IDOK);
        stayedOpen = d.isVisible();
        auto* edit = d.GetDlgItemAs<QLineEdit>(ZRN_ConfigureSerialProtocolsDialog::ZRN_ID_ADDRESS);
        selected = d.focusWidget() == edit && edit->selectedText() == QStringLiteral("300");
        Press(d, ZRN_Dialog::ZRN_IDCANCEL);
    });
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"0", false}, {"20000", false}, {"300", true}}), okStates);
    EXPECT_TRUE(stayedOpen) << "OK took 300 with Pelco D";
    EXPECT_TRUE(selected) << "the address is not selected for typing anew";
    EXPECT_EQ((std::vector<std::wstring>{kPelcoDOneByte}), m_boxes->Texts());
    EXPECT_EQ(address, m_properties->GetMultidropId());
    EXPECT_EQ(protocol, m_properties->GetSerialProtocol());

    m_boxes->Clear();
    stayedOpen = false;
    InDialog(ZRN_PropertiesDialog::ZRN_ID_ETHERNET, ZRN_ConfigureEthernetProtocolsDialog::ZRN_TEMPLATE,
             [&](ZRN_Dialog& d) {
                 // NTCIP (1160, port 1161, transport 1226) and Cohu (1164, port 1165, transport 1228).
                 for (auto [check, edit, transport] : {std::tuple{1160, 1161, 1226}, std::tuple{1164, 1165, 1228}}) {
                     auto* box = d.GetDlgItemAs<QCheckBox>(check);
                     ASSERT_NE(nullptr, box);
                     // On the box itself: the check's row is wider than what takes a click.
                     if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
                     ASSERT_TRUE(box->isChecked());
                     auto* port = d.GetDlgItemAs<QLineEdit>(edit);
                     port->selectAll();
                     QTest::keyClicks(port, QStringLiteral("4002"));
                     auto* combo = dynamic_cast<ZRN_ComboBoxEnum*>(d.GetDlgItem(transport));
                     ASSERT_NE(nullptr, combo);
                     combo->setCurrentIndex(combo->findData(0));
                 }
                 Press(d, ZRN_Dialog::ZRN_IDOK);
                 stayedOpen = d.isVisible();
                 Press(d, ZRN_Dialog::ZRN_IDCANCEL);
             });
    EXPECT_TRUE(stayedOpen) << "OK took both protocols on one port";
    EXPECT_EQ((std::vector<std::wstring>{
                  L"NTCIP Protocol and Cohu Protocol cannot both use UDP port 4002: each protocol needs a port of its own."}),
              m_boxes->Texts());
    EXPECT_FALSE(m_properties->GetPortNtcip().port == 4002 && m_properties->GetPortCohu().port == 4002);
}

// NTCIP in HDLC frames takes addresses above one byte: 300 is taken at OK, sent, and read back from
// the camera after a reconnection. Once Pelco-D is on over Ethernet, where the address also applies
// in one byte, the same address is refused at OK and by Send Configuration, which sends nothing.
TEST_F(SettingRangesE2e, NtcipHdlcTakesAnAddressAboveOneByteUntilPelcoDIsOnOverEthernet) {
    Connect();
    ASSERT_FALSE(HasFailure());
    m_boxes->Clear();
    bool closed = false;
    InDialog(ZRN_PropertiesDialog::ZRN_ID_SERIAL, ZRN_ConfigureSerialProtocolsDialog::ZRN_TEMPLATE, [&](ZRN_Dialog& d) {
        ChooseAndType(d, 5, QStringLiteral("300"));
        Press(d, ZRN_Dialog::ZRN_IDOK);
        closed = !d.isVisible();
        if (!closed) Press(d, ZRN_Dialog::ZRN_IDCANCEL);
    });
    EXPECT_TRUE(closed) << "OK refused 300 with NTCIP HDLC";
    EXPECT_TRUE(m_boxes->Texts().empty()) << UnsentNarrow(m_boxes->Texts().front());
    EXPECT_EQ(300u, m_properties->GetMultidropId());
    EXPECT_EQ(5, m_properties->GetSerialProtocol());

    ZRN_Camera* camera = Model()->GetCurrentCamera();
    const size_t heard = m_far.Journal().size();
    const std::vector<std::wstring> boxes = SendConfiguration();
    EXPECT_TRUE(boxes.empty()) << UnsentNarrow(boxes.front());
    std::string sent;
    ASSERT_TRUE(Until([&] { return m_far.Stored("72.bin", sent); }, 60000)) << "the configuration was not committed";
    EXPECT_NE(std::string::npos, sent.find("<multidropid>300</multidropid>"));
    EXPECT_NE(std::string::npos, sent.find("<serialprotocol>NTCIP_HDLC</serialprotocol>"));
    EXPECT_FALSE(FileRequestsFrom(heard).empty());
    ASSERT_TRUE(Until([&] { return !m_program->GetModelController()->HasFileTransfer(camera, false); }, 60000));

    DisconnectAndExpectIdle();
    ASSERT_FALSE(HasFailure());
    ConnectOnLoopback(1, m_far.m_udpPort, L"ZOV/UDP");
    ASSERT_FALSE(HasFailure());
    ShowProperties();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(300u, m_properties->GetMultidropId()) << "not read back";
    EXPECT_EQ(5, m_properties->GetSerialProtocol());
    QString shown;
    InDialog(ZRN_PropertiesDialog::ZRN_ID_SERIAL, ZRN_ConfigureSerialProtocolsDialog::ZRN_TEMPLATE, [&](ZRN_Dialog& d) {
        shown = d.GetDlgItemAs<QLineEdit>(ZRN_ConfigureSerialProtocolsDialog::ZRN_ID_ADDRESS)->text();
        Press(d, ZRN_Dialog::ZRN_IDCANCEL);
    });
    EXPECT_EQ(QStringLiteral("300"), shown);

    // Pelco-D on over Ethernet (1162), as the user turns it on; its port fills in.
    InDialog(ZRN_PropertiesDialog::ZRN_ID_ETHERNET, ZRN_ConfigureEthernetProtocolsDialog::ZRN_TEMPLATE,
             [&](ZRN_Dialog& d) {
                 auto* box = d.GetDlgItemAs<QCheckBox>(1162);
                 ASSERT_NE(nullptr, box);
                 if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
                 ASSERT_TRUE(box->isChecked());
                 auto* combo = dynamic_cast<ZRN_ComboBoxEnum*>(d.GetDlgItem(1227));
                 ASSERT_NE(nullptr, combo);
                 combo->setCurrentIndex(combo->findData(0));
                 Press(d, ZRN_Dialog::ZRN_IDOK);
             });
    ASSERT_TRUE(m_properties->GetPortPelcoD().enabled);
    m_boxes->Clear();
    bool stayedOpen = false;
    InDialog(ZRN_PropertiesDialog::ZRN_ID_SERIAL, ZRN_ConfigureSerialProtocolsDialog::ZRN_TEMPLATE, [&](ZRN_Dialog& d) {
        Press(d, ZRN_Dialog::ZRN_IDOK);
        stayedOpen = d.isVisible();
        if (stayedOpen) Press(d, ZRN_Dialog::ZRN_IDCANCEL);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ((std::vector<std::wstring>{L"Pelco D over Ethernet carries the camera address in one byte: please enter a "
                                         L"camera address between 1 and 255."}),
              m_boxes->Texts());

    const size_t before = m_far.Journal().size();
    const std::vector<std::wstring> refused = SendConfiguration();
    ASSERT_EQ(1u, refused.size());
    EXPECT_EQ(ItemsToFixBox(L" - The camera address is 300, but Pelco D over Ethernet carries the camera address in one "
                            L"byte: please enter a camera address between 1 and 255.\n"),
              refused[0]);
    EXPECT_FALSE(m_program->GetModelController()->HasFileTransfer(camera, false)) << "the configuration went out";
    EXPECT_EQ(std::vector<std::string>{}, FileRequestsFrom(before));
}

// A configuration that holds Pelco D at 300 and two protocols on one port (as a saved file can
// bring them) is not sent: the box names both faults, and the camera hears no file request.
TEST_F(SettingRangesE2e, SendConfigurationSendsNothingWhileTwoProtocolsShareAPortOrPelcoDHasAnAddressAboveOneByte) {
    Connect();
    ASSERT_FALSE(HasFailure());
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    m_properties->SetPortNtcip({4002, true});
    m_properties->SetTransportNtcip(0);
    m_properties->SetPortCohu({4002, true});
    m_properties->SetTransportCohu(0);
    m_properties->SetSerialProtocol(3);
    m_properties->SetMultidropId(300);
    const size_t heard = m_far.Journal().size();
    const std::vector<std::wstring> boxes = SendConfiguration();
    EXPECT_FALSE(m_program->GetModelController()->HasFileTransfer(camera, false)) << "the configuration went out";
    ASSERT_EQ(1u, boxes.size());
    // The clash names Cohu over Ethernet too, but the serial protocol is named first.
    EXPECT_EQ(ItemsToFixBox(L" - The camera address is 300, but Pelco D carries the camera address in one byte: please "
                            L"enter a camera address between 1 and 255.\n"
                            L" - NTCIP Protocol and Cohu Protocol cannot both use UDP port 4002: each protocol needs a "
                            L"port of its own.\n"),
              boxes[0]);
    // Nothing was queued (no transfer above), so no request can come later.
    EXPECT_EQ(std::vector<std::string>{}, FileRequestsFrom(heard));
    std::string stored;
    EXPECT_FALSE(m_far.Stored("72.bin", stored));
}

}  // namespace
