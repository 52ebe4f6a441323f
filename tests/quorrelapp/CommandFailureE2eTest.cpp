// Commands the camera does not carry out, as a technician meets them through the program's own
// start-up: a far camera that ends after the connection (every datagram then comes back "port
// unreachable"), an NTCIP agent that refuses one binding of the pad's SET, and a camera that does
// not reboot when the Status panel asks it to. Each failed command is told in a box; the status
// bar says whether the camera answers.
#include <gtest/gtest.h>
#include <QLabel>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include "QuorrelE2eSupport.h"
#include "StatusDialog.h"
#include "core/TextHelpers.h"
#include "ntcip/NtcipTestSupport.h"
#include "zov/ZovTestSupport.h"

namespace {

std::wstring CommandText(int32_t id) {
    std::wstring text;
    LoadStringResource(id, text);
    return text;
}

// The sets of pan, tilt and zoom items (24 to 47) in the far camera's journal.
size_t ZovMotionSets(const zovtest::FarZovCamera& far) {
    size_t n = 0;
    for (const std::string& line : far.Journal()) {
        const size_t kind = line.find(" 2 ");
        if (kind == std::string::npos) continue;
        const std::string items = line.substr(kind + 3, line.find('|') - kind - 3);
        for (size_t at = 0; at < items.size();) {
            const size_t end = std::min(items.find(',', at), items.size());
            const long item = std::stol(items.substr(at, end - at)) & 0xFFFF;
            if (item >= 24 && item <= 47) ++n;
            at = end + 1;
        }
    }
    return n;
}

class CommandFailureFixture : public QuorrelE2eFixture {
protected:
    // True once a box came up whose text begins with the given one.
    bool BoxBeginsWith(const std::wstring& start) const {
        for (const std::wstring& text : m_boxes->Texts())
            if (text.rfind(start, 0) == 0) return true;
        return false;
    }
    std::string Boxes() const {
        std::string all;
        for (const std::wstring& text : m_boxes->Texts()) all += "[" + QString::fromStdWString(text).toStdString() + "] ";
        return all;
    }
};

class CameraNotAnsweringE2e : public CommandFailureFixture {};

// The maker's camera over UDP, ended once connected: the pad, the Lens panel's zoom and Go To
// Preset each give a box, and the status bar says the camera does not answer; the camera back on
// its port, the next command's answer brings "Connected" back.
TEST_F(CameraNotAnsweringE2e, EachCommandToAnEndedCameraIsToldAndItsNextAnswerShowsConnected) {
    const std::vector<std::string> options = zovtest::GateCameraOptions();
    zovtest::FarZovCamera far;
    ASSERT_TRUE(far.Start(options));
    StartProgram();
    const std::wstring address = ConnectOnLoopback(1, far.Port(), L"ZOV/UDP");
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(m_boxes->Texts().empty()) << Boxes();

    far.Stop();
    struct Command {
        const char* name;
        std::function<void()> give;
        int32_t textId;
    };
    const Command commands[] = {
        {"pad", [this] { PressPadRight(); }, 602},
        {"zoom", [this] { HoldLensButton(1028); }, 602},
        {"go to preset", [this] { PresetCommand(1, 33127); }, 214},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        m_boxes->Clear();
        command.give();
        const std::wstring box = CommandText(command.textId) + L":\n\nZRN_STATUS_TIME_OUT";
        EXPECT_TRUE(Until([&] { return BoxBeginsWith(box); }, 10000)) << Boxes();
        EXPECT_EQ(L"Camera not answering", StatusText());
        EXPECT_NE(std::wstring::npos, Title().find(address)) << "the title no longer names the device";
    }

    // The same device answers again on its port: the next press moves it, and the status bar
    // says "Connected" again.
    ASSERT_TRUE(far.Restart(options));
    m_boxes->Clear();
    const size_t before = ZovMotionSets(far);
    const auto moved = [&] { return ZovMotionSets(far) > before; };
    PressPadRight(300, moved);
    EXPECT_TRUE(Until(moved, 5000)) << "the press did not move the camera that came back";
    EXPECT_TRUE(Until([&] { return StatusText() == L"Connected"; }, 5000))
        << QString::fromStdWString(StatusText()).toStdString();
    EXPECT_TRUE(m_boxes->Texts().empty()) << Boxes();
    DisconnectAndExpectIdle();
}

class NtcipRefusedSetE2e : public CommandFailureFixture {};

// An NTCIP agent that has no positionTilt refuses the pad's SET (pan and tilt in one) with
// noSuchName on its second binding, and so drops the pan too: the box names the error and the
// binding, and the camera still counts as answering.
TEST_F(NtcipRefusedSetE2e, TheAgentsErrorAndTheBindingItRefusedAreShown) {
    std::vector<std::string> objects = ntciptest::CameraAgentObjects();
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const std::string& line) { return line.find(" 7.4.2.0 ") != std::string::npos; }),
                  objects.end());
    ntciptest::Snmpd agent;
    ASSERT_TRUE(agent.Start(objects));
    StartProgram();
    ConnectOnLoopback(2, agent.Port(), L"NTCIP/UDP");
    ASSERT_FALSE(HasFailure());
    m_boxes->Clear();

    PressPadRight();
    const std::wstring box =
        CommandText(602) + L" (SNMP binding 2, positionTilt.0):\n\nZRN_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME";
    EXPECT_TRUE(Until([&] { return BoxBeginsWith(box); }, 10000)) << Boxes();
    EXPECT_TRUE(agent.Writes("7.4.1.0").empty()) << "the agent took the pan of the SET it refused";
    EXPECT_EQ(L"Connected", StatusText());
    DisconnectAndExpectIdle();
}

class StatusRebootE2e : public CommandFailureFixture {};

// Reboot on the Status panel, answered Yes, against the maker's camera that does not reboot: the
// camera takes the reset but its boot id stays the same. The box tells that the reboot failed, as
// other commands the camera did not carry out are told.
TEST_F(StatusRebootE2e, ARebootTheCameraDoesNotCarryOutIsTold) {
    zovtest::FarZovCamera far;
    ASSERT_TRUE(far.Start(zovtest::GateCameraOptions()));
    StartProgram();
    ConnectOnLoopback(1, far.Port(), L"ZOV/UDP");
    ASSERT_FALSE(HasFailure());
    // The Status panel into the main view, as the user puts it there: the view's context menu,
    // its Status item.
    ASSERT_TRUE(AddPanelToMainView(L"Dialog_Status")) << "no Status item in the main view's menu";
    ASSERT_TRUE(Until([&] { return FindPanel<ZRN_StatusDialog>() != nullptr; }, 5000));
    auto* panel = FindPanel<ZRN_StatusDialog>();
    ASSERT_NE(nullptr, panel) << "no Status panel shows";
    auto* reboot = panel->GetDlgItemAs<QLabel>(ZRN_StatusDialog::ZRN_ID_REBOOT);
    ASSERT_NE(nullptr, reboot);
    ASSERT_TRUE(Until([&] { return reboot->isVisible() && reboot->isEnabled(); }, 10000));
    m_boxes->Clear();
    m_boxes->SetAnswerYes(true);
    QTest::mouseClick(reboot, Qt::LeftButton, Qt::NoModifier, QPoint(3, reboot->height() / 2));
    const auto resetSent = [&] {
        for (const std::string& line : far.Journal())
            if (line.find(" 2 116|") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(Until(resetSent, 10000)) << "the camera was not asked to reset; " << Boxes();
    EXPECT_TRUE(BoxBeginsWith(CommandText(399))) << "no question before the reboot; " << Boxes();
    EXPECT_TRUE(Until([&] { return BoxBeginsWith(CommandText(604) + L":\n\nZRN_STATUS_OPERATION_FAILED\n\n"); }, 60000))
        << Boxes();
    EXPECT_EQ(L"Connected", StatusText());
}

}  // namespace
