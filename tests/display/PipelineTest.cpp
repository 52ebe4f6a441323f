// The display pipeline built from a configuration, and the playback commands.
#include <gtest/gtest.h>
#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>
#include "core/TextUtf.h"
#include "core/WorkerThread.h"
#include "display/ConfigDisplay.h"
#include "display/DisplayTestSupport.h"
#include "display/SendWindowMessageTask.h"
#include "display/VistaneDoc.h"
#include "display/VistaneResources.h"
#include "rtsp/PipedPeerProcess.h"
#include "scene/VideoOutputMultiChannel.h"
#include "scene/VideoRenderContext.h"
#include "scene/VideoSceneMultiChannel.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/UIHooksRecorder.h"
#include "video/VideoDecoder.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoPipeline.h"
#include "video/VideoSourceFile.h"
#include "video/VideoSourceRTSP.h"

namespace {

struct Counts {
    int outputs = 0, files = 0, rtsp = 0, decoders = 0;
};

Counts CountComponents(ZRN_VideoPipeline* pipeline) {
    Counts c;
    for (size_t i = 0; i < pipeline->GetComponentCount(); ++i) {
        ZRN_VideoComponent* component = pipeline->GetComponent(i);
        if (dynamic_cast<ZRN_VideoOutputMultiChannel*>(component)) ++c.outputs;
        else if (dynamic_cast<ZRN_VideoSourceFile*>(component)) ++c.files;
        else if (dynamic_cast<ZRN_VideoSourceRTSP*>(component)) ++c.rtsp;
        else if (dynamic_cast<ZRN_VideoDecoder*>(component)) ++c.decoders;
    }
    return c;
}

struct BuildCase {
    const char* name;
    int32_t columns, rows;
    std::vector<std::wstring> urls;  // one element per URL, in row-major cells
    Counts expected;
    size_t channels;                 // channel records of the scene (a cell without URL has one)
};

class DisplayBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P(DisplayBuild, ChainsPerDistinctUrl) {
    const BuildCase& c = GetParam();
    LogCapture log;
    ConfigDisplayView view;
    view.columns = c.columns;
    view.rows = c.rows;
    for (size_t i = 0; i < c.urls.size(); ++i)
        ConfigDisplay::SetElementUrl(int32_t(i) % c.columns, int32_t(i) / c.columns, view, c.urls[i]);
    ZRN_VideoSceneMultiChannel scene;
    ZRN_VideoPipeline pipeline(1, nullptr, &scene);
    ASSERT_EQ(ConfigDisplay::BuildPipeline(view, &pipeline, &scene, 5), ZRN_STATUS_OK);
    const Counts counts = CountComponents(&pipeline);
    EXPECT_EQ(counts.outputs, c.expected.outputs);
    EXPECT_EQ(counts.files, c.expected.files);
    EXPECT_EQ(counts.rtsp, c.expected.rtsp);
    EXPECT_EQ(counts.decoders, c.expected.decoders);
    EXPECT_EQ(scene.GetCellCount(), c.urls.size());
    EXPECT_EQ(scene.GetChannelCount(), c.channels);
    // The output comes first in the pipeline's list.
    if (counts.outputs) {
        EXPECT_NE(dynamic_cast<ZRN_VideoOutputMultiChannel*>(pipeline.GetComponent(0)), nullptr);
    }
    pipeline.Reset();
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, DisplayBuild,
    ::testing::Values(
        BuildCase{"TwoFilesOneEmptyOneDuplicate", 2, 2, {L"one.mp4", L"", L"two.mp4", L"one.mp4"}, {1, 2, 0, 0}, 3},
        BuildCase{"SchemeInAnyCase", 2, 1, {L"rtsp://127.0.0.1:9/a", L"RTSP://127.0.0.1:9/b"}, {1, 0, 2, 2}, 2},
        BuildCase{"UrlsDifferingInCase", 2, 1, {L"rtsp://127.0.0.1:9/cam", L"rtsp://127.0.0.1:9/CAM"}, {1, 0, 2, 2}, 2},
        BuildCase{"DriveLetterIsAPath", 1, 1, {L"C:\\clips\\a.mp4"}, {1, 1, 0, 0}, 1},
        BuildCase{"NoElements", 2, 2, {}, {0, 0, 0, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A document driven as the window drives it: the view attaches the scene to a device on hint 1 and
// hands completions back; the test's thread is the UI thread.
class DisplayCommands : public ::testing::Test {
protected:
    DisplayCommands() {
        ZRN_SendWindowMessageTask::SetReceiver([this](uint32_t message, uintptr_t first, intptr_t second) {
            if (message == 0x8001) doc.OnStateComplete(first, static_cast<int32_t>(second));
        });
        QObject::connect(&doc, &CVistaneDoc::ViewHint, [this](int hint) {
            if (hint == CVistaneDoc::HINT_ATTACH && doc.GetScene()) {
                doc.GetScene()->SetDevice(&device);
                doc.GetPipeline()->SetDevice(&device, true);
            }
        });
        doc.SetSceneResources(ZRN_VistaneResources::GetWaitingAnimation(), ZRN_VistaneResources::GetErrorIcon());
    }
    ~DisplayCommands() override {
        doc.DeleteContents();
        ZRN_SendWindowMessageTask::SetReceiver(nullptr);
    }
    bool Idle(int ms = 20000) {
        return WaitFor([&] { return !doc.IsStarting() && !doc.IsStopping(); }, ms, &ui.dispatcher);
    }
    bool Configure(int32_t columns, int32_t rows, std::vector<std::wstring> urls, bool autoplay) {
        bool ran = false;
        doc.OnConfigureDisplay([&](ConfigureDisplayData& data) {
            ran = true;
            data.columns = columns;
            data.rows = rows;
            for (size_t i = 0; i < urls.size(); ++i) data.urls[i] = urls[i];
            data.autoplay = autoplay;
            return true;
        });
        return ran;
    }
    UiThreadScope ui;
    UIHooksRecorder hooks;
    ZRN_VideoDeviceMemory device{128, 96, 128, 96};
    CVistaneDoc doc;
    TempFolder folder;
};

TEST_F(DisplayCommands, NewDocumentHasNoPlaybackUntilConfigured) {
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetView().columns, 2);
    EXPECT_EQ(doc.GetPipeline()->GetComponentCount(), 0u);
    EXPECT_FALSE(doc.IsPlayAllEnabled());
    EXPECT_FALSE(doc.IsStopAllEnabled());
    EXPECT_TRUE(doc.IsConfigureDisplayEnabled());
    ASSERT_TRUE(Configure(1, 2, {L"x.mp4", L""}, false));
    EXPECT_TRUE(doc.IsModified());
    // Every cell of the new grid has an element, empty URLs included.
    EXPECT_EQ(doc.GetView().elements.size(), 2u);
    EXPECT_TRUE(doc.IsPlayAllEnabled());
}

TEST_F(DisplayCommands, AFileThatDoesNotReadIsShownInABox) {
    const std::wstring path = folder.File("broken.zovdisplay");
    {
        std::ofstream out(ZRN_WideToUtf8(path));
        out << "<?ZOV internal XML format version 1.0?>\r\n<zov><display><view site=\"x\"></view></display></zov>";
    }
    LogCapture log;
    EXPECT_FALSE(doc.OnOpenDocument(path));
    ASSERT_EQ(hooks.boxes.size(), 1u);
    EXPECT_NE(hooks.boxes[0].text.find(L"ZRN_STATUS_FILE_INVALID_FORMAT"), std::wstring::npos);
}

// Playback of clips and streams: the suite starts the ffmpeg tool and the RTSP server.
class ThreadsDisplayCommandsPeer : public DisplayCommands {};

TEST_F(ThreadsDisplayCommandsPeer, PlayStopRebuildAndStaleCompletions) {
    const std::string clip = folder.Path() + "/red.mp4";
    ASSERT_TRUE(MakeColorClip(clip, "red", 3.0));
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(Configure(2, 1, {ZRN_Utf8ToWide(clip), ZRN_Utf8ToWide(clip)}, false));
    ZRN_VideoComponent* channel = doc.GetPipeline()->GetComponent(1);
    ASSERT_EQ(CountComponents(doc.GetPipeline()).files, 1);
    doc.OnPlayAll();
    EXPECT_FALSE(doc.IsPlayAllEnabled());
    EXPECT_FALSE(doc.IsConfigureDisplayEnabled());
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(WaitFor([&] { return doc.GetScene()->PeekChannelFrame(channel) != nullptr; }, 10000));
    EXPECT_TRUE(doc.IsStopAllEnabled());
    // A completion of a pipeline that has gone changes nothing.
    const uintptr_t identity = doc.GetPipeline()->GetIdentity();
    EXPECT_EQ(doc.OnStateComplete(identity + 1000, 0), 1);
    EXPECT_EQ(doc.GetPipeline()->GetComponent(1), channel);
    doc.OnStopAll();
    ASSERT_TRUE(Idle());
    // The stop's completion made fresh sources for the next start.
    ASSERT_EQ(doc.GetPipeline()->GetComponentCount(), 2u);
    EXPECT_EQ(doc.GetPipeline()->GetState(), ZRN_VideoComponent::ZRN_STATE_STOPPED);
    ZRN_VideoComponent* fresh = doc.GetPipeline()->GetComponent(1);
    doc.OnPlayAll();
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(WaitFor([&] { return doc.GetScene()->PeekChannelFrame(fresh) != nullptr; }, 10000));
    // Configuring while playing stops, rebuilds and starts again.
    ASSERT_TRUE(Configure(1, 1, {ZRN_Utf8ToWide(clip)}, false));
    EXPECT_TRUE(doc.IsStarting());
    ASSERT_TRUE(Idle());
    EXPECT_EQ(doc.GetPipeline()->GetState(), ZRN_VideoComponent::ZRN_STATE_PAUSED);
    ZRN_VideoComponent* rebuilt = doc.GetPipeline()->GetComponent(1);
    ASSERT_TRUE(WaitFor([&] { return doc.GetScene()->PeekChannelFrame(rebuilt) != nullptr; }, 10000));
    // Stop All while a start is pending: both complete and the flags clear.
    doc.OnStopAll();
    ASSERT_TRUE(Idle());
    doc.OnPlayAll();
    doc.OnStopAll();
    EXPECT_TRUE(doc.IsStarting());
    EXPECT_TRUE(doc.IsStopping());
    ASSERT_TRUE(Idle());
}

TEST_F(ThreadsDisplayCommandsPeer, TwoCellsOfOneStreamShareOneSession) {
    PipedPeerProcess server;
    const int port = server.StartRtspServer({"--report-clients"}, 120);
    ASSERT_GT(port, 0);
    const std::wstring url = L"rtsp://127.0.0.1:" + std::to_wstring(port) + L"/jpeg";
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(Configure(2, 1, {url, url}, false));
    Counts counts = CountComponents(doc.GetPipeline());
    EXPECT_EQ(counts.rtsp, 1);
    EXPECT_EQ(counts.decoders, 1);
    doc.OnPlayAll();
    ASSERT_TRUE(Idle());
    ZRN_VideoComponent* channel = nullptr;
    for (size_t i = 0; i < doc.GetPipeline()->GetComponentCount(); ++i)
        if (dynamic_cast<ZRN_VideoDecoder*>(doc.GetPipeline()->GetComponent(i))) channel = doc.GetPipeline()->GetComponent(i);
    ASSERT_TRUE(WaitFor([&] { return doc.GetScene()->PeekChannelFrame(channel) != nullptr; }, 20000));
    EXPECT_EQ(server.ReadLine(2000), "CLIENT");
    EXPECT_EQ(server.ReadLine(500), "");
    // Both cells draw the channel's frame.
    ZRN_VideoRenderContext context(&device, 255);
    device.Clear(true, 0xFF000000u, 1.0f);
    doc.GetScene()->Render(context);
    EXPECT_NE(device.GetPixel(32, 48).GetValue() & 0xFFFFFFu, 0u);
    EXPECT_NE(device.GetPixel(96, 48).GetValue() & 0xFFFFFFu, 0u);
    // After Stop All the next Play All connects again.
    doc.OnStopAll();
    ASSERT_TRUE(Idle());
    doc.OnPlayAll();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(server.ReadLine(10000), "CLIENT");
}

}  // namespace
