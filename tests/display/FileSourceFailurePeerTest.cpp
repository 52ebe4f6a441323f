// A file that opens but gives no picture (a download cut short after its header) fails its cell
// with the reason in the log; a clip that plays to its end does not.
#include <gtest/gtest.h>
#include <fstream>
#include <memory>
#include <string>
#include "core/TextUtf.h"
#include "display/DisplayTestSupport.h"
#include "scene/VideoOutputMultiChannel.h"
#include "scene/VideoSceneMultiChannel.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoPipeline.h"
#include "video/VideoSourceFile.h"

namespace {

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
        ZRN_VideoDeviceMemory device{128, 96, 128, 96};
        ZRN_VideoSceneMultiChannel scene;
        scene.SetDevice(&device);
        auto pipeline = std::make_unique<ZRN_VideoPipeline>(1, &device, &scene);
        pipeline->SetDevice(&device, true);
        auto* output = new ZRN_VideoOutputMultiChannel(1);
        auto* source = new ZRN_VideoSourceFile(1);
        pipeline->AddComponent(output);
        pipeline->AddComponent(source);
        source->ConnectOutput(output);
        scene.SetGrid(1, 1);
        scene.AddElement(source, 0, 0, 1, 1);
        ASSERT_EQ(source->Open(ZRN_Utf8ToWide(c.path)), ZRN_STATUS_OK);
        ASSERT_EQ(pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_PAUSE), ZRN_STATUS_OK);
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
        pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
        pipeline->Reset();
    }
}

}  // namespace
