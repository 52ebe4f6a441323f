// The display pipeline built from a configuration, and the playback commands.
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>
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

// A cell of a display file, and whether the screen shows it.
struct FileCell {
    int32_t column, row, columnSpan, rowSpan;
    bool shown;
};
struct OverlapCase {
    const char* name;
    int32_t columns, rows;
    std::vector<FileCell> cells;  // in file order, each with a file of its own
    std::vector<std::wstring> lines;  // a line as often as it is logged
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class DisplayOverlaps : public DisplayCommands, public ::testing::WithParamInterface<OverlapCase> {};

// A file whose cells overlap still opens; the log names the cells; a cell the screen does not show
// opens no video and takes no place, and every cell it shows lies where the file puts it.
TEST_P(DisplayOverlaps, AreToldAndEveryShownCellLiesWhereTheFilePutsIt) {
    const OverlapCase& c = GetParam();
    ConfigDisplayView& view = doc.GetView();
    view.columns = c.columns;
    view.rows = c.rows;
    size_t shown = 0;
    for (size_t i = 0; i < c.cells.size(); ++i) {
        auto element = std::make_unique<ConfigDisplayElement>();
        element->column = c.cells[i].column;
        element->row = c.cells[i].row;
        element->columnSpan = c.cells[i].columnSpan;
        element->rowSpan = c.cells[i].rowSpan;
        element->url = folder.File(("clip" + std::to_string(i) + ".mp4").c_str());
        view.elements.push_back(std::move(element));
        shown += c.cells[i].shown ? 1 : 0;
    }
    const std::wstring path = folder.File("overlaps.zovdisplay");
    ASSERT_EQ(doc.WriteDisplayFile(path), ZRN_STATUS_OK);
    LogCapture log;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(hooks.boxes.empty());
    ASSERT_EQ(doc.GetView().elements.size(), c.cells.size());
    for (const std::wstring& line : c.lines)
        EXPECT_EQ(log.Count(line), size_t(std::count(c.lines.begin(), c.lines.end(), line))) << ZRN_WideToUtf8(line);
    EXPECT_EQ(log.Count(L"Display cell"), c.lines.size());
    EXPECT_EQ(size_t(CountComponents(doc.GetPipeline()).files), shown);
    EXPECT_EQ(doc.GetScene()->GetCellCount(), shown);
    ZRN_VideoRenderContext context(&device, 255);
    doc.GetScene()->Render(context);
    const int32_t width = (128 + c.columns / 2) / c.columns, height = (96 + c.rows / 2) / c.rows;
    for (const FileCell& cell : c.cells) {
        if (!cell.shown) continue;
        ZRN_MultiViewport::Viewport v;
        ASSERT_EQ(doc.GetScene()->GetCellRect(cell.column, cell.row, v), ZRN_STATUS_OK);
        EXPECT_EQ(std::make_pair(v.column, v.row), std::make_pair(cell.column, cell.row));
        EXPECT_EQ(std::make_pair(v.x, v.y), std::make_pair(cell.column * width, cell.row * height))
            << "cell " << cell.column << "," << cell.row;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DisplayOverlaps,
    ::testing::Values(
        OverlapCase{"SpansThatFitTogether", 3, 3, {{0, 0, 2, 2, true}, {2, 0, 1, 2, true}, {0, 2, 3, 1, true}}, {}},
        OverlapCase{"TwoCellsUnderASpan",
                    3,
                    3,
                    {{0, 0, 2, 2, true}, {1, 1, 1, 1, false}, {2, 0, 1, 1, true}, {1, 1, 2, 2, false}},
                    {L"Display cell 1,1 lies under cell 0,0, which spans 2,2: it is not shown or played",
                     L"Display cell 1,1 lies under cell 0,0, which spans 2,2: it is not shown or played"}},
        OverlapCase{"ASpanOverACellBeforeItInTheFile",
                    3,
                    1,
                    {{1, 0, 1, 1, false}, {0, 0, 2, 1, true}},
                    {L"Display cell 1,0 lies under cell 0,0, which spans 2,1: it is not shown or played"}},
        OverlapCase{"OneCellTwice",
                    2,
                    1,
                    {{1, 0, 1, 1, true}, {1, 0, 1, 1, false}},
                    {L"Display cell 1,0 is given twice: the later one is not shown or played"}},
        OverlapCase{"OutsideTheGrid",
                    2,
                    2,
                    {{0, 0, 1, 1, true}, {2, 1, 1, 1, false}},
                    {L"Display cell 2,1 lies outside the 2x2 grid: it is not shown or played"}},
        OverlapCase{"SpansThatMeet",
                    2,
                    2,
                    {{1, 0, 1, 2, true}, {0, 1, 2, 1, true}},
                    {L"Display cells 1,0 (spanning 1,2) and 0,1 (spanning 2,1) overlap: the second is drawn over the "
                     L"first"}},
        OverlapCase{"ASpanPastTheGrid", 2, 2, {{1, 1, 3, 3, true}, {0, 0, 1, 1, true}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Configure Display, OK: every cell keeps its place, span and transport but for what the user
// changed; the transport box shows cells that differ, and only its click sets them all.
TEST_F(DisplayCommands, ConfigureKeepsWhatTheUserDidNotChange) {
    ConfigDisplayView& view = doc.GetView();
    view.columns = 3;
    view.rows = 3;
    const FileCell cells[] = {{0, 0, 2, 2, true}, {2, 0, 1, 2, true}, {0, 2, 2, 1, true}};
    for (const FileCell& cell : cells) {
        auto element = std::make_unique<ConfigDisplayElement>();
        element->column = cell.column;
        element->row = cell.row;
        element->columnSpan = cell.columnSpan;
        element->rowSpan = cell.rowSpan;
        element->url = L"rtsp://127.0.0.1:9/" + std::to_wstring(cell.column) + std::to_wstring(cell.row);
        element->streamTcp = cell.column == 0;
        view.elements.push_back(std::move(element));
    }
    const std::wstring path = folder.File("kept.zovdisplay");
    ASSERT_EQ(doc.WriteDisplayFile(path), ZRN_STATUS_OK);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    const std::vector<std::string> opened = DescribeCells(doc.GetView());
    ASSERT_EQ(opened.size(), 3u);
    auto configure = [&](const std::function<void(ConfigureDisplayData&)>& change) {
        doc.OnConfigureDisplay([&](ConfigureDisplayData& data) {
            change(data);
            return true;
        });
        return DescribeCells(doc.GetView());
    };
    // OK with nothing changed: the file's cells as they were, and the display not changed.
    bool mixed = false;
    EXPECT_EQ(configure([&](ConfigureDisplayData& data) { mixed = data.streamTcpMixed; }), opened);
    EXPECT_TRUE(mixed);
    EXPECT_FALSE(doc.IsModified());
    // A cell typed into the empty place while the box shows cells that differ: each cell keeps its
    // transport, and the new one streams over TCP.
    std::vector<std::string> expected = opened;
    expected.push_back("2,2 1x1 rtsp://127.0.0.1:9/22 tcp");
    EXPECT_EQ(configure([](ConfigureDisplayData& data) { data.urls[2 + 2 * 3] = L"rtsp://127.0.0.1:9/22"; }), expected);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(doc.WriteDisplayFile(path), ZRN_STATUS_OK);
    CVistaneDoc saved;
    ASSERT_EQ(saved.ReadDisplayFile(path), ZRN_STATUS_OK);
    EXPECT_EQ(DescribeCells(saved.GetView()), expected);
    // A click on the box sets every cell.
    for (std::string& cell : expected)
        if (cell.ends_with(" udp")) cell.replace(cell.size() - 4, 4, " tcp");
    EXPECT_EQ(configure([](ConfigureDisplayData& data) {
                  EXPECT_TRUE(data.streamTcpMixed);
                  data.streamTcpMixed = false;
                  data.streamTcp = true;
              }),
              expected);
    // A cell typed over changes its URL alone; a smaller grid lets the cells outside it go.
    EXPECT_EQ(configure([](ConfigureDisplayData& data) {
                  EXPECT_FALSE(data.streamTcpMixed);
                  EXPECT_TRUE(data.streamTcp);
                  data.columns = 2;
                  data.rows = 2;
                  data.urls.assign(data.urls.size(), std::wstring());
                  data.urls[0] = L"/srv/other.mp4";
              }),
              std::vector<std::string>{"0,0 2x2 /srv/other.mp4 tcp"});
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
