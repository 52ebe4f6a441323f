// Live video from a camera of the maker's line through the program's own start-up: the far camera
// (tests/peers/zov_camera.py) reports an RTSP port of its own, the loopback RTSP server serves the
// camera's stream there, and the camera is brought to the controller over the session bus. Play
// in the Video panel shows the stream, and the Ethernet Protocols dialog shows the camera's port,
// after the open and again after the Device menu's Refresh read the camera's properties anew.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <string>
#include "ConfigureEthernetProtocolsDialog.h"
#include "PropertiesDialog.h"
#include "QuorrelE2eSupport.h"
#include "VideoDialog.h"
#include "VideoSceneEdit.h"
#include "platform/ui/CommandBinder.h"
#include "rtsp/PipedPeerProcess.h"
#include "zov/ZovTestSupport.h"

namespace {

class CameraVideoE2e : public QuorrelE2eFixture {
protected:
    // The port the Ethernet Protocols dialog shows for RTSP, as the user opens it from the
    // Properties panel and closes it with Cancel; "" when it did not come up.
    std::string EthernetDialogRtspPort() {
        ShowPanel(155);
        auto* properties = FindPanel<ZRN_PropertiesDialog>();
        if (!properties) {
            ADD_FAILURE() << "no Properties panel shows";
            return "";
        }
        QWidget* button = properties->GetDlgItem(ZRN_PropertiesDialog::ZRN_ID_ETHERNET);
        if (!button || !button->isEnabled()) {
            ADD_FAILURE() << "the Properties panel's Ethernet button is off";
            return "";
        }
        std::string shown;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<ZRN_ConfigureEthernetProtocolsDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            using D = ZRN_ConfigureEthernetProtocolsDialog;
            for (const D::Row& row : D::kRows)
                if (auto* edit = row.port == D::ZRN_PORT_RTSP ? dialog->GetDlgItemAs<QLineEdit>(row.editId) : nullptr)
                    shown = edit->text().toStdString();
            dialog->reject();
        });
        watch.start(50);
        QTest::mouseClick(button, Qt::LeftButton);
        Until([&] { return QApplication::activeModalWidget() == nullptr; }, 5000);
        return shown;
    }

    // The button of the Video panel's toolbar for the command, or null.
    static QWidget* ToolButton(ZRN_VideoDialog* panel, int32_t id) {
        for (QToolBar* bar : panel->findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                if (ZRN_CommandBinder::GetCommandId(action) == id) return bar->widgetForAction(action);
        return nullptr;
    }

    // Play in the Video panel, as the user presses it; true once the panel shows the stream's
    // pictures. Stop ends it again.
    bool PlayShowsVideo() {
        ShowPanel(ZRN_VideoDialog::CAPTION_STRING);
        auto* panel = FindPanel<ZRN_VideoDialog>();
        if (!panel) {
            ADD_FAILURE() << "no Video panel shows";
            return false;
        }
        QWidget* play = ToolButton(panel, ZRN_VideoDialog::ID_PLAY);
        if (!play || !Until([&] { return play->isEnabled(); }, 10000)) {
            ADD_FAILURE() << "Play stays off";
            return false;
        }
        QTest::mouseClick(play, Qt::LeftButton);
        const bool shown = Until([&] { return panel->GetScene() && panel->GetScene()->GetLiveVideo().HasFrame(); }, 30000);
        QWidget* stop = ToolButton(panel, ZRN_VideoDialog::ID_STOP);
        if (stop && Until([&] { return stop->isEnabled(); }, 5000)) QTest::mouseClick(stop, Qt::LeftButton);
        return shown;
    }

    // The whole-configuration gets the far camera took (the request that asks for the RTSP port).
    size_t PropertiesGets() {
        size_t n = 0;
        for (const std::string& line : m_far.Journal())
            if (line.find(" 0 ") != std::string::npos && line.find(",238,") != std::string::npos) ++n;
        return n;
    }

    PipedPeerProcess m_server;
    zovtest::FarZovCamera m_far;
};

TEST_F(CameraVideoE2e, PlayUsesTheRtspPortTheCameraReports) {
    // The camera serves its stream on a port of its own (never the usual 8554 or 554).
    const int rtsp = m_server.StartRtspServer({"--alias", "/cvVideo=/h264", "--fps", "25"}, 240);
    ASSERT_NE(0, rtsp);
    ASSERT_NE(8554, rtsp);
    ASSERT_NE(554, rtsp);
    // Every other port plausible and on; the items it does not know it answers with 0 (the address
    // items among them, which the controller cannot take as addresses).
    ASSERT_TRUE(m_far.Start(zovtest::GateCameraOptions({"--item", "98=53935", "--item", "99=161",
                             "--item", "100=4001", "--item", "101=4002", "--item", "125=80", "--item", "126=80",
                             "--item", "237=3702", "--item", "238=" + std::to_string(rtsp), "--item", "239=1",
                             "--item", "240=1", "--item", "241=1", "--item", "242=1", "--item", "243=1", "--item",
                             "244=1", "--item", "245=1", "--item", "246=1"})));
    StartProgram();
    const std::wstring address = L"127.0.0.1:" + std::to_wstring(m_far.Port());
    ASSERT_EQ("", CallError(ProcessBusAddress(), SelectArguments(0, address)));
    ExpectOpen(address + L" ZOV/UDP");
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(std::to_string(rtsp), EthernetDialogRtspPort());
    EXPECT_TRUE(PlayShowsVideo()) << "no picture from port " << rtsp;
    EXPECT_EQ(0u, LogCount(L"RTSP Server not found"));

    // The Device menu's Refresh reads the camera's properties again: the port stays the camera's.
    const size_t gets = PropertiesGets();
    ASSERT_TRUE(Frame()->ExecuteCommand(32807));
    ASSERT_TRUE(Until([&] { return PropertiesGets() > gets; })) << "no second properties read";
    // The answer is taken on the camera's thread: the dialog is opened again until it shows the
    // port the camera gave, or the time is up.
    std::string shown;
    EXPECT_TRUE(Until([&] { return (shown = EthernetDialogRtspPort()) == std::to_string(rtsp); }, 10000))
        << "the dialog shows " << shown;
    EXPECT_TRUE(PlayShowsVideo()) << "no picture from port " << rtsp << " after the properties were read again";
    EXPECT_EQ(0u, LogCount(L"RTSP Server not found"));
}

}  // namespace
