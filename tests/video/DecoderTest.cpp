// The decoder and the whole path from a source through decoder and output to a scene, against
// the ffmpeg tool's own decode of the same media.
#include <gtest/gtest.h>
#include <ostream>
#include <memory>
#include "VideoTestSupport.h"
#include "core/Clock.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "video/VideoDecoder.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoFrameAllocatorMemory.h"
#include "video/VideoOutput.h"
#include "video/VideoPipeline.h"
#include "video/VideoStatistics.h"

namespace {

// An output whose pacing clock moves by its own pacing waits alone. The path is handed one sample
// at a time, each once the picture before it was shown, which a loaded machine does far more
// slowly than the 30 frames a second at which the output paces pictures without a timestamp: on
// the real clock each picture would then come later than the one before, and one that comes more
// than half a second behind its time is thrown away (the output starts over at the next I
// picture), leaving its sample's picture unshown. The pace itself is judged by the output's own
// tests, on a clock of their own.
class SampleStepOutput : public ZRN_VideoOutput {
public:
    explicit SampleStepOutput(uintptr_t identity) : ZRN_VideoOutput(identity) {}

protected:
    uint64_t GetMicroseconds() override { return m_now; }
    void PacingWait(uint32_t milliseconds) override { m_now += uint64_t(milliseconds) * 1000; }

private:
    uint64_t m_now = 1000000;  // the output's thread alone reads and moves it
};

// Source, decoder and output in a pipeline on a memory device, showing in a capture scene. The
// clock seam stands still, so that a gap between two samples, however long, is no stall of the
// stream to the output either (after a stall it would skip pictures up to the next I picture).
struct DecodePath {
    ZRN_VideoDeviceMemory device{1920, 1080, 1920, 1080};
    CaptureScene scene;
    std::unique_ptr<ZRN_VideoPipeline> pipeline;
    TestSource* source = new TestSource(7);
    ZRN_VideoDecoder* decoder = new ZRN_VideoDecoder(7);
    ZRN_VideoOutput* output = new SampleStepOutput(7);

    DecodePath() {
        ZRN_Clock::Freeze();
        scene.SetDevice(&device);
        pipeline = std::make_unique<ZRN_VideoPipeline>(7, &device, &scene);
        pipeline->SetDevice(&device, true);
        pipeline->AddComponent(source);
        pipeline->AddComponent(decoder);
        pipeline->AddComponent(output);
        pipeline->Connect(source, decoder);
        pipeline->Connect(decoder, output);
    }
    ~DecodePath() {
        pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
        pipeline.reset();
        ZRN_Clock::Reset();
    }
    // Sends the samples one at a time, each once the previous one was shown; false on a time-out.
    bool Play(const std::vector<std::vector<uint8_t>>& samples) {
        size_t shown = scene.PictureCount();
        for (const auto& sample : samples) {
            if (source->Send(sample.data(), sample.size(), 0) != ZRN_STATUS_OK) return false;
            if (!scene.WaitForPictures(++shown, 10000)) return false;
        }
        return true;
    }
};

// Every picture shown equals ffmpeg's decode: exactly, or above the PSNR given.
void ExpectPicturesMatch(const std::vector<CapturedPicture>& pictures, const std::vector<TestMedia*>& media,
                         double minimumPsnr) {
    size_t index = 0;
    for (const TestMedia* m : media) {
        const size_t bytes = m->PictureBytes();
        ASSERT_EQ(m->reference.size() % bytes, 0u);
        for (size_t i = 0; i < m->reference.size() / bytes; ++i, ++index) {
            ASSERT_LT(index, pictures.size());
            const CapturedPicture& p = pictures[index];
            ASSERT_EQ(p.width, m->width) << "picture " << index;
            ASSERT_EQ(p.height, m->height) << "picture " << index;
            ASSERT_EQ(p.pixelType, ZRN_PF_YUV420P);
            ASSERT_EQ(p.pixels.size(), bytes);
            const double psnr = Psnr(p.pixels.data(), m->reference.data() + i * bytes, bytes);
            EXPECT_GT(psnr, minimumPsnr) << "picture " << index;
        }
    }
    EXPECT_EQ(index, pictures.size());
}

struct CodecCase {
    const char* name;
    int32_t sampleType;
    const wchar_t* codecName;
    double minimumPsnr;  // 1e8: bit-exact
};

void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.name; }

// The media come from the ffmpeg tool: these suites run an outside program.
class ThreadsVideoDecodePeer : public ::testing::TestWithParam<CodecCase> {};

TEST_P(ThreadsVideoDecodePeer, PicturesEqualTheToolsOwnDecode) {
    const CodecCase& c = GetParam();
    TempFolder folder;
    TestMedia media;
    ASSERT_TRUE(TestMedia::Make(folder.Path(), c.name, c.sampleType, 176, 144, 12, media));
    ASSERT_EQ(media.samples.size(), 12u);

    LogCapture log;
    DecodePath path;
    ASSERT_EQ(path.pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_PAUSE), ZRN_STATUS_OK);
    path.source->SetStream(c.sampleType, {}, 512);
    ASSERT_TRUE(path.Play(media.samples));
    // The pixel converter is set up once and says nothing per picture (full-range JPEG pictures
    // included).
    EXPECT_EQ(log.Count(L"VID FFmpeg:"), 0u);

    ExpectPicturesMatch(path.scene.Pictures(), {&media}, c.minimumPsnr);
    EXPECT_EQ(path.decoder->GetCodecName(), c.codecName);
    EXPECT_EQ(path.decoder->GetStatusText(), std::wstring(c.codecName) + L" 176x144 512Kbps");
    EXPECT_EQ(path.scene.StatusText(), std::wstring(c.codecName) + L" 176x144 512Kbps");
    // The output gave the scene the picture's aspect in display units.
    ASSERT_FALSE(path.scene.DisplaySizes().empty());
    EXPECT_EQ(path.scene.DisplaySizes().back(), ZRN_Size(10000, 144 * 10000 / 176));
    // The first picture is an I picture: it ended the output's resynchronisation at once.
    EXPECT_EQ(path.scene.Pictures().front().frameType, ZRN_VideoFrame::ZRN_FRAME_TYPE_I);
}

INSTANTIATE_TEST_SUITE_P(Threads, ThreadsVideoDecodePeer,
                         ::testing::Values(CodecCase{"h264", 1, L"H.264", 1e8}, CodecCase{"mpeg4", 3, L"MPEG-4", 1e8},
                                           // Full-range JPEG pictures are converted to video range.
                                           CodecCase{"mjpeg", 2, L"MJPEG", 50.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThreadsVideoDecodeResizePeer, SizeChangeMidStreamRenegotiatesAndRenames) {
    TempFolder folder;
    TestMedia small, large;
    ASSERT_TRUE(TestMedia::Make(folder.Path(), "small", 1, 176, 144, 6, small));
    ASSERT_TRUE(TestMedia::Make(folder.Path(), "large", 1, 320, 240, 6, large));
    std::vector<std::vector<uint8_t>> samples = small.samples;
    samples.insert(samples.end(), large.samples.begin(), large.samples.end());

    LogCapture log;
    DecodePath path;
    ASSERT_EQ(path.pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_PAUSE), ZRN_STATUS_OK);
    path.source->SetStream(1, {});
    ASSERT_TRUE(path.Play(samples));

    ExpectPicturesMatch(path.scene.Pictures(), {&small, &large}, 1e8);
    EXPECT_EQ(path.decoder->GetStatusText(), L"H.264 320x240");
    EXPECT_EQ(path.scene.StatusText(), L"H.264 320x240");
    EXPECT_EQ(log.Count(L"Video dimension change detected: 176 x 144 -> 320 x 240"), 1u);
    EXPECT_EQ(path.scene.DisplaySizes().back(), ZRN_Size(10000, 7500));
}

// The decoder alone, stepped on the test's thread.
struct Decoder {
    ZRN_VideoDeviceMemory device{640, 480, 640, 480};
    CaptureScene scene;
    TestSource source{3};
    ZRN_VideoDecoder decoder{3};
    TestSink sink{3};  // receives the decoded frames in its queue
    ZRN_VideoFrameAllocatorMemory sampleAllocator;
    ZRN_VideoFrameAllocator* pictureAllocator = nullptr;

    Decoder() {
        scene.SetDevice(&device);
        decoder.SetScene(&scene);
        sampleAllocator.SetSurfaceMode(true);
        source.SetAllocator(&sampleAllocator);
        source.ConnectOutput(&decoder);
        decoder.ConnectOutput(&sink);
        EXPECT_EQ(decoder.CreateAllocator(pictureAllocator), ZRN_STATUS_OK);
        pictureAllocator->SetSurfaceMode(true);
        decoder.SetAllocator(pictureAllocator);
    }
    ~Decoder() {
        source.DrainQueue();
        decoder.DrainQueue();
        sink.DrainQueue();
        ZRN_VideoFrameAllocator::Retire(pictureAllocator);
    }
};

TEST(VideoDecoder, SampleTypesWithoutCodecAreRefusedAndEverySampleDropped) {
    struct Case {
        int32_t sampleType;
        ZRN_Status status;
        const wchar_t* line;
    } cases[] = {{0, ZRN_STATUS_INVALID_CALL, L"VideoDec - Cannot handle uncompressed sample type 0"},
                 {4, ZRN_STATUS_OPERATION_FAILED, L"VideoDec - Cannot handle sample type 4"}};
    for (const Case& c : cases) {
        LogCapture log;
        Decoder d;
        ZRN_VideoComponentFormat format;
        format.m_info.SetCompressed(c.sampleType, 4096);
        EXPECT_EQ(d.decoder.SetInputFormat(&d.source, format), c.status);
        EXPECT_EQ(log.Count(c.line), 1u);
        EXPECT_EQ(d.decoder.GetLastError(), c.status);
        EXPECT_EQ(d.decoder.GetCodecName(), L"Unknown");
        const uint8_t bytes[16] = {0, 0, 1, 0x65};
        ZRN_VideoFrame* sample = nullptr;
        ZRN_VideoFormatInfo sampleFormat;
        sampleFormat.SetCompressed(1, 4096);
        ASSERT_EQ(d.sampleAllocator.Allocate(0, sampleFormat, false, sample), ZRN_STATUS_OK);
        ASSERT_EQ(sample->CopyData(bytes, sizeof bytes, 0), ZRN_STATUS_OK);
        d.decoder.ReceiveFrame(&d.source, sample);
        sample->Release();
        EXPECT_EQ(d.decoder.Process(), ZRN_STATUS_OK);
        EXPECT_EQ(log.Count(L"VideoDec - Failed to open decoder"), 1u);
        EXPECT_EQ(d.sink.GetQueueCount(), 0u);
        EXPECT_EQ(d.sampleAllocator.GetInUseCount(), 0u);
    }
}

TEST(VideoDecoder, BurstIsCutBackToTheNewestSamplesAndCountedAsDrops) {
    LogCapture log;
    ZRN_VideoStatistics::ResetAll();
    // Slot 0 of the statistics cycle.
    ZRN_Clock::SetTickCount(120000);
    Decoder d;
    d.source.SetStream(1, {});
    ZRN_VideoFrame* samples[12] = {};
    for (int i = 0; i < 12; ++i) {
        ZRN_VideoFormatInfo format;
        format.SetCompressed(1, 64);
        ASSERT_EQ(d.sampleAllocator.Allocate(0, format, false, samples[i]), ZRN_STATUS_OK);
        const uint8_t marker = static_cast<uint8_t>(i);
        samples[i]->CopyData(&marker, 1, i);
        d.decoder.ReceiveFrame(&d.source, samples[i]);
    }
    // Eleven were queued when the twelfth came: the six oldest went, five and the new one stay.
    EXPECT_EQ(log.Count(L"VideoDecoder - Throwing away 6 frames"), 1u);
    EXPECT_EQ(log.Count(L"VideoDecoder - Throwing away"), 1u);
    EXPECT_EQ(d.decoder.GetQueueCount(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(samples[i]->GetRefCount(), 1) << i;
    for (int i = 6; i < 12; ++i) EXPECT_EQ(samples[i]->GetRefCount(), 2) << i;
    for (ZRN_VideoFrame* s : samples) s->Release();
    // Six drops in slot 0 read as 6 x 100 / 6 once slot 3 is entered.
    ZRN_Clock::SetTickCount(126000);
    ZRN_VideoStatistics::CountDecoderDrop();
    uint32_t rate = 0;
    ZRN_VideoStatistics::GetDecoderDropFps(rate);
    EXPECT_EQ(rate, 600u / 3 / 2);
    ZRN_Clock::Reset();
}

TEST(VideoDecoderMediaPeer, LowPowerTakesEffectOnTheNextPicture) {
    TempFolder folder;
    TestMedia media;
    ASSERT_TRUE(TestMedia::Make(folder.Path(), "lp", 3, 176, 144, 4, media));
    Decoder d;
    d.source.SetStream(3, {});
    const size_t bytes = media.PictureBytes();
    std::vector<double> psnr;
    for (size_t i = 0; i < media.samples.size(); ++i) {
        if (i == 2) d.decoder.SetLowPower(true);
        ASSERT_EQ(d.source.Send(media.samples[i].data(), media.samples[i].size(), 0), ZRN_STATUS_OK);
        ASSERT_EQ(d.decoder.Process(), ZRN_STATUS_OK);
        // The picture the decoder sent on, read back as I420.
        CaptureScene reader;
        ZRN_VideoFrame* picture = d.sink.Pop();
        ASSERT_NE(picture, nullptr);
        reader.OnFrame(nullptr, picture);
        picture->Release();
        psnr.push_back(Psnr(reader.Pictures()[0].pixels.data(), media.reference.data() + i * bytes, bytes));
    }
    EXPECT_GT(psnr[0], 1e8);
    EXPECT_GT(psnr[1], 1e8);
    // Without the inverse transform the pictures are no longer the tool's.
    EXPECT_LT(psnr[2], 40.0);
    EXPECT_LT(psnr[3], 40.0);
}

// After a burst is cut back the decoder shows no picture that refers to a thrown-away one: it
// resumes at the next picture that decodes on its own, and every picture it shows is the tool's
// picture of the same sample.
TEST(VideoDecoderMediaPeer, AfterACutDecodingResumesAtTheNextKeyPictureAndEveryPictureIsWhole) {
    struct Case {
        const char* name;
        int32_t sampleType;
        double minimumPsnr;  // 1e8: bit-exact
        size_t firstAfterCut;  // intra pictures every 10 (every picture for Motion JPEG)
    } cases[] = {{"h264", 1, 1e8, 10}, {"mpeg4", 3, 1e8, 10}, {"mjpeg", 2, 50.0, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TestMedia media;
        ASSERT_TRUE(TestMedia::Make(folder.Path(), c.name, c.sampleType, 176, 144, 24, media));
        ASSERT_EQ(media.samples.size(), 24u);
        LogCapture log;
        Decoder d;
        d.source.SetStream(c.sampleType, {});
        // Samples 0 to 2 decode as they come; 3 to 14 come in a burst that is cut back to 9 to 14.
        for (size_t i = 0; i < media.samples.size(); ++i) {
            ASSERT_EQ(d.source.Send(media.samples[i].data(), media.samples[i].size(), 1000 + i), ZRN_STATUS_OK);
            if (i >= 3 && i < 14) continue;
            while (d.decoder.GetQueueCount() > 0) {
                ASSERT_EQ(d.decoder.Process(), ZRN_STATUS_OK) << i;
            }
        }
        EXPECT_EQ(log.Count(L"VideoDecoder - Throwing away 6 frames"), 1u);
        EXPECT_EQ(log.Count(L"VideoDecoder - Resuming at a key picture"), 1u);
        std::vector<size_t> shown;
        const size_t bytes = media.PictureBytes();
        for (ZRN_VideoFrame* picture = d.sink.Pop(); picture; picture = d.sink.Pop()) {
            CaptureScene reader;
            reader.OnFrame(nullptr, picture);
            picture->Release();
            const CapturedPicture p = reader.Pictures().at(0);
            ASSERT_GE(p.timestamp, 1000u);
            const size_t index = size_t(p.timestamp - 1000);
            ASSERT_LT(index, media.samples.size());
            ASSERT_EQ(p.pixels.size(), bytes);
            EXPECT_GT(Psnr(p.pixels.data(), media.reference.data() + index * bytes, bytes), c.minimumPsnr)
                << "picture of sample " << index;
            shown.push_back(index);
        }
        std::vector<size_t> expected = {0, 1, 2};
        for (size_t i = c.firstAfterCut; i < media.samples.size(); ++i) expected.push_back(i);
        EXPECT_EQ(shown, expected);
    }
}

TEST(VideoDecoderMediaPeer, CorruptSamplesAreErrorsAndTheNextSampleDecodes) {
    TempFolder folder;
    TestMedia media;
    ASSERT_TRUE(TestMedia::Make(folder.Path(), "bad", 2, 176, 144, 2, media));
    Decoder d;
    d.source.SetStream(2, {});
    std::vector<uint8_t> garbage(3000);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7919u >> 3);
    ASSERT_EQ(d.source.Send(garbage.data(), garbage.size(), 0), ZRN_STATUS_OK);
    EXPECT_NE(d.decoder.Process(), ZRN_STATUS_OK);
    EXPECT_EQ(d.sink.GetQueueCount(), 0u);
    ASSERT_EQ(d.source.Send(media.samples[0].data(), media.samples[0].size(), 0), ZRN_STATUS_OK);
    EXPECT_EQ(d.decoder.Process(), ZRN_STATUS_OK);
    EXPECT_EQ(d.sink.GetQueueCount(), 1u);
}

}  // namespace
