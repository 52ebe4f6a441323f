// Properties edited and not sent to the camera, through the program's own start-up: every way the
// camera shown is replaced asks the question Disconnect asks ("Properties have been modified but
// not saved ...", string 325); No keeps the camera and its edits, and the other device hears
// nothing. A device chosen over the session bus (as the display program's launch chooses one) is
// asked about in front once the caller has its answer; Yes connects it. A link lost keeps the
// edits, and Disconnect still asks about them. The Properties panel's dialogs refuse a camera
// address outside one byte and two protocols on one port, and File > Send Configuration sends
// nothing while the configuration holds either.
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

// The Serial and Ethernet dialogs of the Properties panel, through its buttons.
class SettingRangesE2e : public QuorrelE2eFixture {
protected:
    void Connect() {
        ASSERT_TRUE(m_far.Start({"--item", "16=s:Gate camera", "--item", "1=9", "--item", "114=s:00-11-22-33-44-55",
                                 "--item", "102=s:2.7.0.r 2014/09/24 00:00:00"}));
        StartProgram();
        ConnectOnLoopback(1, m_far.m_udpPort, L"ZOV/UDP");
        ASSERT_FALSE(HasFailure());
        ShowPanel(ZRN_PropertiesDialog::ZRN_IDS_CAPTION);
        m_panel = FindPanel<ZRN_PropertiesDialog>();
        ASSERT_NE(nullptr, m_panel);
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

    FarFileCamera m_far;
    ZRN_PropertiesDialog* m_panel = nullptr;
};

TEST_F(SettingRangesE2e, OkRefusesAnAddressOutsideOneByteAndTwoProtocolsOnOnePort) {
    Connect();
    ASSERT_FALSE(HasFailure());
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    auto* properties = dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties());
    ASSERT_NE(nullptr, properties);
    const uint32_t address = properties->GetMultidropId();

    m_boxes->Clear();
    bool stayedOpen = false;
    InDialog(ZRN_PropertiesDialog::ZRN_ID_SERIAL, ZRN_ConfigureSerialProtocolsDialog::ZRN_TEMPLATE, [&](ZRN_Dialog& d) {
        // Pelco-D at 9600 baud, as the user chooses them, and the address.
        for (auto [id, value] : {std::pair{ZRN_ConfigureSerialProtocolsDialog::ZRN_ID_PROTOCOL, 3},
                                 std::pair{ZRN_ConfigureSerialProtocolsDialog::ZRN_ID_BAUD_RATE, 9600}}) {
            auto* combo = dynamic_cast<ZRN_ComboBoxEnum*>(d.GetDlgItem(id));
            ASSERT_NE(nullptr, combo);
            combo->setCurrentIndex(combo->findData(value));
        }
        auto* edit = d.GetDlgItemAs<QLineEdit>(ZRN_ConfigureSerialProtocolsDialog::ZRN_ID_ADDRESS);
        ASSERT_NE(nullptr, edit);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("300"));
        ASSERT_TRUE(d.GetDlgItem(ZRN_Dialog::ZRN_IDOK)->isEnabled());
        Press(d, ZRN_Dialog::ZRN_IDOK);
        stayedOpen = d.isVisible();
        Press(d, ZRN_Dialog::ZRN_IDCANCEL);
    });
    EXPECT_TRUE(stayedOpen) << "OK took 300";
    EXPECT_EQ((std::vector<std::wstring>{L"Please enter a camera address between 1 and 255."}), m_boxes->Texts());
    EXPECT_EQ(address, properties->GetMultidropId());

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
    EXPECT_FALSE(properties->GetPortNtcip().port == 4002 && properties->GetPortCohu().port == 4002);
}

// A configuration that holds both (as a saved file can bring it) is not sent: the box names them.
TEST_F(SettingRangesE2e, SendConfigurationSendsNothingWhileTwoProtocolsShareAPort) {
    Connect();
    ASSERT_FALSE(HasFailure());
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    auto* properties = dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties());
    ASSERT_NE(nullptr, properties);
    properties->SetPortNtcip({4002, true});
    properties->SetTransportNtcip(0);
    properties->SetPortCohu({4002, true});
    properties->SetTransportCohu(0);
    properties->SetMultidropId(300);
    m_boxes->Clear();
    const size_t heard = m_far.Journal().size();
    ASSERT_TRUE(Frame()->ExecuteCommand(33184));
    EXPECT_FALSE(m_program->GetModelController()->HasFileTransfer(camera, false)) << "the configuration went out";
    ASSERT_EQ(1u, m_boxes->Texts().size());
    const std::wstring& box = m_boxes->Texts()[0];
    const std::wstring head = UnsentText(198).substr(0, UnsentText(198).find(L"%s"));
    EXPECT_EQ(0u, box.rfind(head, 0)) << UnsentNarrow(box);
    EXPECT_NE(std::wstring::npos, box.find(L"NTCIP Protocol and Cohu Protocol cannot both use UDP port 4002"))
        << UnsentNarrow(box);
    EXPECT_NE(std::wstring::npos, box.find(L"The camera address 300 is not between 1 and 255.")) << UnsentNarrow(box);
    // Nothing of a transfer reached the camera (its polls may go on).
    for (size_t i = heard; i < m_far.Journal().size(); ++i)
        EXPECT_EQ(std::string::npos, m_far.Journal()[i].find("file")) << m_far.Journal()[i];
}

}  // namespace
