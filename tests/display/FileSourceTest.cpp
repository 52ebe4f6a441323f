// The file video source on clips that the ffmpeg tool makes: opening, pacing, the end of the file.
#include <gtest/gtest.h>
#include <unistd.h>
#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include "core/Clock.h"
#include "core/TextUtf.h"
#include "display/DisplayTestSupport.h"
#include "scene/VideoOutputMultiChannel.h"
#include "scene/VideoSceneMultiChannel.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "video/VideoDecompressorFFMPEG.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoPipeline.h"
#include "video/VideoSourceFile.h"
#include "video/VideoStateCallback.h"

namespace {

class Reports : public ZRN_VideoStateCallback {
public:
    void OnVideoState(uintptr_t, ZRN_VideoComponent*, int32_t value) override {
        if (value == 0) ++failures;
    }
    void OnData(uintptr_t, ZRN_VideoComponent*, int32_t) override {}
    void OnError(uintptr_t, ZRN_VideoComponent*, int32_t) override {}
    std::atomic<int> failures{0};
};

// A file source feeding the multi-channel output and scene on the memory device.
struct FilePlayer {
    ZRN_VideoDeviceMemory device{128, 96, 128, 96};
    ZRN_VideoSceneMultiChannel scene;
    std::unique_ptr<ZRN_VideoPipeline> pipeline;
    ZRN_VideoSourceFile* source = new ZRN_VideoSourceFile(1);
    Reports reports;

    FilePlayer() {
        scene.SetDevice(&device);
        pipeline = std::make_unique<ZRN_VideoPipeline>(1, &device, &scene);
        pipeline->SetDevice(&device, true);
        auto* output = new ZRN_VideoOutputMultiChannel(1);
        pipeline->AddComponent(output);
        pipeline->AddComponent(source);
        source->ConnectOutput(output);
        scene.SetGrid(1, 1);
        scene.AddElement(source, 0, 0, 1, 1);
        pipeline->SetCallback(&reports);
    }
    ~FilePlayer() {
        pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
        pipeline->Reset();
    }
    void Play() { ASSERT_EQ(pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_PAUSE), ZRN_STATUS_OK); }
};

class ThreadsFileSourcePeer : public ::testing::Test {
protected:
    TempFolder folder;
    std::string Path(const char* name) { return folder.Path() + "/" + name; }
};

TEST_F(ThreadsFileSourcePeer, OpenFailuresByKind) {
    // Audio only; a video codec this FFmpeg does not know (an AVI's four-character code changed).
    ASSERT_TRUE(RunQuiet("ffmpeg -nostdin -v error -y -f lavfi -i sine -t 0.5 '" + Path("audio.wav") + "'"));
    ASSERT_TRUE(RunQuiet("ffmpeg -nostdin -v error -y -f lavfi -i color=c=red:size=32x32:rate=10 -t 0.5 "
                         "-c:v rawvideo -pix_fmt yuv420p '" + Path("raw.avi") + "'"));
    std::string avi = ReadBytes(Path("raw.avi"));
    const size_t header = avi.find("strh"), format = avi.find("strf");
    ASSERT_NE(header, std::string::npos);
    ASSERT_NE(format, std::string::npos);
    avi.replace(header + 12, 4, "ZQXW");
    avi.replace(format + 24, 4, "ZQXW");
    std::ofstream(Path("unknown.avi"), std::ios::binary) << avi;
    ASSERT_TRUE(MakeColorClip(Path("a"), "blue", 0.2));
    ASSERT_TRUE(MakeColorClip(Path("b"), "blue", 0.2));
    struct Case {
        std::string path;
        ZRN_Status status;
    } cases[] = {
        {Path("audio.wav"), ZRN_STATUS_FILE_OPEN_FAILED},
        {Path("unknown.avi"), ZRN_STATUS_VIDEO_CODEC_OPEN_FAILED},
        {Path("missing.mp4"), ZRN_STATUS_FILE_OPEN_FAILED},
        // Only local files: other protocols of the libraries open nothing, even where their
        // parts exist as files.
        {"pipe:0", ZRN_STATUS_FILE_OPEN_FAILED},
        {"concat:" + Path("a") + "|" + Path("b"), ZRN_STATUS_FILE_OPEN_FAILED},
        {"http://127.0.0.1:9/x.mp4", ZRN_STATUS_FILE_OPEN_FAILED},
        {Path("a"), ZRN_STATUS_OK},
    };
    LogCapture log;
    for (const Case& c : cases) {
        ZRN_VideoSourceFile source(1);
        EXPECT_EQ(source.Open(ZRN_Utf8ToWide(c.path)), c.status) << c.path;
        EXPECT_EQ(source.GetPath().empty(), c.status != ZRN_STATUS_OK) << c.path;
    }
}

TEST(FileSourceTimeBase, DenominatorZeroBecomesOneIn30000) {
    struct Case {
        int num, den, wantNum, wantDen;
    } cases[] = {{0, 0, 1, 30000}, {5, 0, 1, 30000}, {1, 25, 1, 25}, {1001, 30000, 1001, 30000}};
    for (const Case& c : cases) {
        int num = c.num, den = c.den;
        ZRN_VideoDecompressorFFMPEG::FixTimeBase(num, den);
        EXPECT_EQ(num, c.wantNum);
        EXPECT_EQ(den, c.wantDen);
    }
}

TEST_F(ThreadsFileSourcePeer, FramesFollowTheFilesRateOnTheClock) {
    ASSERT_TRUE(MakeColorClip(Path("one.mp4"), "green", 2.0, 25));
    FilePlayer player;
    ASSERT_EQ(player.source->Open(ZRN_Utf8ToWide(Path("one.mp4"))), ZRN_STATUS_OK);
    // Ten clock milliseconds pass in one real one: 2 s of video take about 200 ms.
    ZRN_Clock::SetScale(10);
    const uint32_t start = ZRN_Clock::GetTickCount();
    player.Play();
    ASSERT_TRUE(WaitFor([&] { return player.source->IsAtEnd(); }, 20000));
    const uint32_t elapsed = ZRN_Clock::GetTickCount() - start;
    ZRN_Clock::Reset();
    EXPECT_EQ(player.source->GetFramesSent(), 50u);
    // 49 frame intervals of 40 ms: the clip is not played faster than it was recorded, and its
    // pace follows the program's clock (real-time pacing would take 19,600 clock milliseconds; the
    // margin below that is for a sanitizer build on a loaded machine).
    EXPECT_GE(elapsed, 1900u);
    EXPECT_LT(elapsed, 19000u);
    EXPECT_NE(player.scene.PeekChannelFrame(player.source), nullptr);
}

TEST_F(ThreadsFileSourcePeer, EndOfFileIsReportedOnceThenQuiet) {
    ASSERT_TRUE(MakeColorClip(Path("short.mp4"), "red", 0.2, 25));
    LogCapture log;
    FilePlayer player;
    ASSERT_EQ(player.source->Open(ZRN_Utf8ToWide(Path("short.mp4"))), ZRN_STATUS_OK);
    player.Play();
    // The end is reported, then logged, after the source is at its end.
    ASSERT_TRUE(WaitFor([&] {
        return player.source->IsAtEnd() && player.reports.failures.load() > 0 &&
               log.Count(L"ZRN_STATUS_VIDEO_READ_ERROR") > 0;
    }, 20000));
    const size_t lines = log.Texts().size();
    usleep(600 * 1000);
    EXPECT_EQ(player.reports.failures.load(), 1);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_VIDEO_READ_ERROR"), 1u);
    EXPECT_EQ(log.Texts().size(), lines);
    // The cell keeps the last picture.
    EXPECT_NE(player.scene.PeekChannelFrame(player.source), nullptr);
    player.pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
    EXPECT_EQ(player.scene.GetChannelCount(), 0u);
}

// A file that opens but gives no picture (a download cut short after its header) fails its cell
// with the reason in the log; a clip that plays to its end does not.
TEST(FileSourceFailurePeer, AFileWithoutASinglePictureFailsItsCellAndAPlayedEndDoesNot) {
    TempFolder folder;
    const std::string whole = folder.Path() + "/whole.mp4", cut = folder.Path() + "/cut.mp4";
    ASSERT_TRUE(RunQuiet("ffmpeg -nostdin -v error -y -f lavfi -i color=c=blue:size=64x48:rate=10 -t 1 -c:v mpeg4 "
                         "-pix_fmt yuv420p -movflags +faststart -f mp4 '" + whole + "'"));
    // The header (with its index of samples) and none of the samples.
    const std::string bytes = ReadBytes(whole);
    const size_t data = bytes.find("mdat");
    ASSERT_NE(data, std::string::npos);
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, data + 4);

    struct Case {
        std::string path;
        ZRN_Status error;
    } cases[] = {{cut, ZRN_STATUS_VIDEO_READ_ERROR}, {whole, ZRN_STATUS_OK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        FilePlayer player;
        ZRN_VideoSceneMultiChannel& scene = player.scene;
        ZRN_VideoSourceFile* source = player.source;
        ASSERT_EQ(source->Open(ZRN_Utf8ToWide(c.path)), ZRN_STATUS_OK);
        player.Play();
        const std::wstring line = L"No picture could be decoded from '" + ZRN_Utf8ToWide(c.path) + L"'";
        const std::wstring cell = L"Display cell 0,0 - No video: ZRN_STATUS_VIDEO_READ_ERROR";
        // The end is where the outcome is settled; the output then hands the scene what it is.
        ASSERT_TRUE(WaitFor([&] { return source->IsAtEnd(); }, 20000));
        if (c.error != ZRN_STATUS_OK) {
            EXPECT_TRUE(WaitFor([&] { return scene.GetChannelError(source) == c.error && log.Count(cell) == 1; }, 20000));
            EXPECT_EQ(log.Count(line), 1u);
            EXPECT_EQ(scene.PeekChannelFrame(source), nullptr);
        } else {
            EXPECT_TRUE(WaitFor([&] { return scene.PeekChannelFrame(source) != nullptr; }, 20000));
            // What the output hands the scene: no failure, after the end as before it.
            EXPECT_EQ(source->GetLastError(), ZRN_STATUS_OK);
            EXPECT_EQ(scene.GetChannelError(source), ZRN_STATUS_OK);
            EXPECT_EQ(log.Count(L"No picture could be decoded"), 0u);
            EXPECT_EQ(log.Count(L"Display cell"), 0u);
        }
    }
}

}  // namespace
