// Live video from a camera of the maker's line through the program's own start-up: the far camera
// (tests/peers/zov_camera.py) reports an RTSP port of its own, the loopback RTSP server serves the
// camera's stream there, and the camera is brought to the controller over the session bus. Play
// in the Video panel shows the stream, and the Ethernet Protocols dialog shows the camera's port,
// after the open and again after the Device menu's Refresh read the camera's properties anew.
// A layout made from the current one with Layout > Create New Layout plays in its Video panel, and
// a camera that reports no RTSP port is told as such, in one box each time a Video panel shows.
// After every layout change the Video panel plays on as the one it replaced did, or shows its
// window cleared and stopped, never the picture that was there before.
#include <gtest/gtest.h>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <string>
#include "ConfigureEthernetProtocolsDialog.h"
#include "PropertiesDialog.h"
#include "QuorrelE2eSupport.h"
#include "VideoDialog.h"
#include "VideoSceneEdit.h"
#include "platform/ui/CommandBinder.h"
#include "rtsp/PipedPeerProcess.h"
#include "support/ActiveWindow.h"
#include "support/FarFileCamera.h"
#include "video/VideoPipeline.h"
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

    // Layout > Create New Layout, the name typed into the box that asks for it, and Yes to copying
    // the current layout; false when no box asked for the name.
    bool CreateLayoutFromCurrent(const QString& name) {
        TextBoxTypist typist(name);
        m_boxes->SetAnswerYes(true);
        const bool run = Frame()->ExecuteIfEnabled(kCreateNewLayout, true);
        m_boxes->SetAnswerYes(false);
        return run && typist.Typed();
    }

    // The boxes shown since the last Clear, without the question of Create New Layout.
    std::vector<std::wstring> Boxes() const {
        std::vector<std::wstring> boxes;
        for (const std::wstring& text : m_boxes->Texts())
            if (text.find(L"copy the existing interface layout") == std::wstring::npos) boxes.push_back(text);
        return boxes;
    }
    static std::string Shown(const std::vector<std::wstring>& boxes) {
        std::string all;
        for (const std::wstring& text : boxes) all += "[" + QString::fromStdWString(text).toStdString() + "]";
        return all;
    }
    // What the program already has on its way runs: the events posted so far, and the boxes they
    // bring up (answered as they come).
    static void RunPosted() { QCoreApplication::sendPostedEvents(); }

    static constexpr int32_t kCreateNewLayout = 33168;
    static constexpr int32_t kDiagnosticLog = 33188;
    static constexpr int32_t kClearLog = 32781;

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

class VideoLayoutE2e : public CameraVideoE2e {};

// Layout > Create New Layout from a layout whose Video panel plays: the new layout's Video panel
// holds the camera's scene (never "Multiple video windows cannot display video simultaneously")
// and plays, and so does the panel of a layout made from that one in turn.
TEST_F(VideoLayoutE2e, ALayoutMadeFromTheCurrentOnePlaysItsVideoPanel) {
    const int rtsp = m_server.StartRtspServer({"--alias", "/cvVideo=/h264", "--fps", "25"}, 240);
    ASSERT_NE(0, rtsp);
    ASSERT_TRUE(m_far.Start(zovtest::GateCameraOptions({"--item", "238=" + std::to_string(rtsp), "--item", "239=1"})));
    StartProgram();
    ConnectOnLoopback(1, m_far.Port(), L"ZOV/UDP");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(PlayShowsVideo());
    m_boxes->Clear();

    for (const QString& name : {QStringLiteral("Nacht/Tür é 1"), QStringLiteral("Tag 2")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(CreateLayoutFromCurrent(name));
        auto* panel = FindPanel<ZRN_VideoDialog>();
        ASSERT_NE(nullptr, panel) << "the new layout shows no Video panel";
        EXPECT_TRUE(Until([&] { return panel->GetScene() != nullptr; }, 10000))
            << "the Video panel shows \"" << QString::fromStdWString(panel->GetVideoWindow().GetPaintedText()).toStdString()
            << "\"";
        // The panel plays by itself when it shows; Play is pressed if it does not.
        QWidget* play = ToolButton(panel, ZRN_VideoDialog::ID_PLAY);
        EXPECT_TRUE(Until(
            [&] {
                if (panel->GetScene() && panel->GetScene()->GetLiveVideo().HasFrame()) return true;
                if (play && play->isEnabled() && !panel->GetPipeline()) QTest::mouseClick(play, Qt::LeftButton);
                return false;
            },
            30000))
            << "no picture in the new layout";
    }
    EXPECT_TRUE(Boxes().empty()) << Shown(Boxes());
}

// A camera that reports no RTSP port (the far camera answers 0 for it): each time a Video panel
// shows (shown from the View menu, in the layout of the next connection, in a layout made from the
// current one) one box says so, never "out of memory", and the log says why; the Video panel of a
// new layout holds the camera's scene all the same.
class CameraNoVideoPortE2e : public CameraVideoE2e, public ::testing::WithParamInterface<bool> {};

TEST_P(CameraNoVideoPortE2e, IsToldInOneBoxEachTimeAVideoPanelShows) {
    FarFileCamera fileCamera;
    int port = 0;
    // Both cameras in the mode in which a Video panel plays by itself when it shows.
    if (GetParam()) {
        ASSERT_TRUE(fileCamera.Start(zovtest::GateCameraOptions()));
        port = fileCamera.m_udpPort;
    } else {
        ASSERT_TRUE(m_far.Start(zovtest::GateCameraOptions({"--item", "2=3"})));
        port = m_far.Port();
    }
    StartProgram();
    // The Device Log keeps its lines while a camera is connected.
    ASSERT_TRUE(Frame()->ExecuteCommand(kDiagnosticLog));
    ConnectOnLoopback(1, static_cast<uint16_t>(port), L"ZOV/UDP");
    ASSERT_FALSE(HasFailure());
    m_boxes->Clear();

    std::wstring told;
    LoadStringResource(ZRN_VideoDialog::STRING_START_FAILED, told);
    // One box more than before, and what it says.
    const auto toldOnceMore = [&](size_t before) {
        if (!Until([&] { return Boxes().size() > before; }, 15000)) return testing::AssertionFailure() << "no box came";
        RunPosted();
        const std::vector<std::wstring> boxes = Boxes();
        if (boxes.size() != before + 1) return testing::AssertionFailure() << "the boxes " << Shown(boxes);
        const std::wstring& text = boxes.back();
        if (text.rfind(told, 0) != 0 || text.find(L"ZRN_STATUS_VIDEO_NOT_AVAILABLE") == std::wstring::npos ||
            text.find(L"memory") != std::wstring::npos)
            return testing::AssertionFailure() << "the box " << Shown({text});
        return testing::AssertionSuccess();
    };
    // The log of each step alone (the Device Log's Clear) says why once, and nothing of memory.
    const std::wstring why = L"Camera - The camera reports no RTSP port: it has no live video to play";
    const auto clearLog = [&] { ASSERT_TRUE(Frame()->ExecuteCommand(kClearLog)); };
    const auto saidWhy = [&]() -> testing::AssertionResult {
        if (!Until([&] { return LogCount(why) > 0; }, 15000)) return testing::AssertionFailure() << "the log does not say why";
        if (LogCount(why) != 1 || LogCount(L"MALLOC_FAILED") != 0)
            return testing::AssertionFailure() << LogCount(why) << " lines say why, " << LogCount(L"MALLOC_FAILED")
                                               << " speak of memory";
        return testing::AssertionSuccess();
    };
    clearLog();
    ShowPanel(ZRN_VideoDialog::CAPTION_STRING);
    EXPECT_TRUE(toldOnceMore(0)) << "shown from the View menu";
    EXPECT_TRUE(saidWhy()) << "shown from the View menu";

    // A click into the video window leaves the focus in the Video panel: the next connection
    // brings that panel forward as well as showing it.
    ASSERT_TRUE(MakeActiveWindow(Frame()));
    auto* shown = FindPanel<ZRN_VideoDialog>();
    ASSERT_NE(nullptr, shown);
    QWidget* video = shown->GetDlgItem(ZRN_VideoDialog::IDC_VIDEO);
    ASSERT_NE(nullptr, video);
    QTest::mouseClick(video, Qt::RightButton);
    ASSERT_TRUE(Until([&] { return shown->isAncestorOf(QApplication::focusWidget()); }, 5000));
    DisconnectAndExpectIdle();
    clearLog();
    ConnectOnLoopback(1, static_cast<uint16_t>(port), L"ZOV/UDP");
    EXPECT_TRUE(toldOnceMore(1)) << "in the layout of the next connection";
    EXPECT_TRUE(saidWhy()) << "in the layout of the next connection";

    clearLog();
    ASSERT_TRUE(CreateLayoutFromCurrent(QStringLiteral("Nacht/Tür é 1")));
    EXPECT_TRUE(toldOnceMore(2)) << "in a layout made from the current one";
    EXPECT_TRUE(saidWhy()) << "in a layout made from the current one";
    auto* panel = FindPanel<ZRN_VideoDialog>();
    ASSERT_NE(nullptr, panel);
    EXPECT_NE(nullptr, panel->GetScene()) << "the Video panel shows \""
                                          << QString::fromStdWString(panel->GetVideoWindow().GetPaintedText()).toStdString()
                                          << "\"";
}

INSTANTIATE_TEST_SUITE_P(FarCameras, CameraNoVideoPortE2e, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("FileCamera") : std::string("Camera");
                         });

// Reads what the screen shows of the Video panel's window.
class VideoLayoutScreenE2e : public CameraVideoE2e {
protected:
    // The pixels of the panel's video window as the screen shows them.
    static QImage ScreenOf(ZRN_VideoDialog* panel) {
        QWidget* video = panel->GetDlgItem(ZRN_VideoDialog::IDC_VIDEO);
        const QPoint at = video->mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), video->width(), video->height()).toImage();
    }
    // The pixels brighter than the black of a cleared window.
    static int Lit(const QImage& image) {
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) > 40) ++lit;
        return lit;
    }
    // The Video panel that shows, once it holds the camera's scene.
    ZRN_VideoDialog* ShownPanel() {
        ZRN_VideoDialog* panel = nullptr;
        Until([&] { return (panel = FindPanel<ZRN_VideoDialog>()) && panel->GetScene(); }, 10000);
        return panel && panel->GetScene() ? panel : nullptr;
    }
    // The panel plays: its scene draws new pictures and its window shows them moving (the
    // server's ball), Play off and Stop on.
    testing::AssertionResult Plays(ZRN_VideoDialog* panel) {
        QWidget* play = ToolButton(panel, ZRN_VideoDialog::ID_PLAY);
        QWidget* stop = ToolButton(panel, ZRN_VideoDialog::ID_STOP);
        const auto drawn = [&] { return panel->GetScene()->GetLiveVideo().GetDrawnFrameCount(); };
        if (!Until([&] { return drawn() > 5; }, 30000)) {
            const std::wstring painted = panel->GetVideoWindow().GetPaintedText();
            return testing::AssertionFailure() << "no pictures drawn, the window shows \""
                                               << QString::fromStdWString(painted).toStdString() << "\"";
        }
        QImage before = ScreenOf(panel);
        if (!Until(
                [&] {
                    const QImage now = ScreenOf(panel);
                    if (now != before && Lit(now) > 0) return true;
                    before = now;
                    return false;
                },
                15000))
            return testing::AssertionFailure() << "the window's picture does not move";
        if (!Until([&] { return !play->isEnabled() && stop->isEnabled(); }, 5000))
            return testing::AssertionFailure() << "Play " << play->isEnabled() << ", Stop " << stop->isEnabled();
        return testing::AssertionSuccess();
    }
    // The panel is stopped, Play on and Stop off, and its window shows no picture: cleared, not
    // what the screen showed there before.
    testing::AssertionResult ShowsStopped(ZRN_VideoDialog* panel) {
        QWidget* play = ToolButton(panel, ZRN_VideoDialog::ID_PLAY);
        QWidget* stop = ToolButton(panel, ZRN_VideoDialog::ID_STOP);
        if (!Until([&] { return play->isEnabled() && !stop->isEnabled(); }, 5000))
            return testing::AssertionFailure() << "Play " << play->isEnabled() << ", Stop " << stop->isEnabled();
        int lit = 0;
        if (!Until([&] { return (lit = Lit(ScreenOf(panel))) == 0; }, 10000))
            return testing::AssertionFailure() << lit << " pixels of an earlier picture stay in the window";
        if (panel->GetPipeline()) return testing::AssertionFailure() << "a pipeline runs";
        return testing::AssertionSuccess();
    }
    // Layout > the layout of that name, as the menu offers it when it opens.
    void ChooseLayout(const QString& name) {
        QMenu* menu = nullptr;
        for (QAction* action : Frame()->menuBar()->actions())
            if (action->menu() && action->text() == QStringLiteral("L&ayout")) menu = action->menu();
        ASSERT_NE(nullptr, menu);
        emit menu->aboutToShow();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == name) chosen = action;
        ASSERT_NE(nullptr, chosen) << name.toStdString();
        chosen->trigger();
    }
};

// Video playing (Play pressed: the far camera is not in the mode in which a panel plays by itself),
// then Layout > Create New Layout from the current one and Layout > another layout with a Video
// panel: the new panel plays on by itself. After Stop, a layout change leaves the new panel
// stopped with its window cleared.
TEST_F(VideoLayoutScreenE2e, AfterALayoutChangeTheVideoPanelPlaysOnOrShowsItStopped) {
    const int rtsp = m_server.StartRtspServer({"--alias", "/cvVideo=/h264", "--fps", "25"}, 240);
    ASSERT_NE(0, rtsp);
    ASSERT_TRUE(m_far.Start(zovtest::GateCameraOptions({"--item", "238=" + std::to_string(rtsp), "--item", "239=1"})));
    StartProgram();
    ConnectOnLoopback(1, m_far.Port(), L"ZOV/UDP");
    ASSERT_FALSE(HasFailure());
    ShowPanel(ZRN_VideoDialog::CAPTION_STRING);
    ZRN_VideoDialog* panel = ShownPanel();
    ASSERT_NE(nullptr, panel);
    QWidget* play = ToolButton(panel, ZRN_VideoDialog::ID_PLAY);
    ASSERT_TRUE(play && Until([&] { return play->isEnabled(); }, 10000));
    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_TRUE(Plays(panel)) << "in the first layout";
    m_boxes->Clear();

    const struct {
        const char* change;
        std::function<void()> run;
    } plays[] = {
        {"Create New Layout from the current one",
         [&] { ASSERT_TRUE(CreateLayoutFromCurrent(QStringLiteral("Tag 2"))); }},
        {"Layout > Factory Default", [&] { ChooseLayout(QStringLiteral("Factory Default")); }},
    };
    for (const auto& c : plays) {
        SCOPED_TRACE(c.change);
        const QPointer<ZRN_VideoDialog> before(panel);
        c.run();
        ASSERT_TRUE(before.isNull()) << "the layout kept its Video panel";
        panel = ShownPanel();
        ASSERT_NE(nullptr, panel) << "no Video panel holds the camera's scene";
        EXPECT_TRUE(Plays(panel));
    }

    QWidget* stop = ToolButton(panel, ZRN_VideoDialog::ID_STOP);
    ASSERT_NE(nullptr, stop);
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return !panel->GetPipeline(); }, 10000));
    ChooseLayout(QStringLiteral("Tag 2"));
    panel = ShownPanel();
    ASSERT_NE(nullptr, panel);
    EXPECT_TRUE(ShowsStopped(panel)) << "after Stop and Layout > Tag 2";
    EXPECT_TRUE(Boxes().empty()) << Shown(Boxes());
}

}  // namespace
