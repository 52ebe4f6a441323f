// The stream encoder and the video group: limits by mode and model, repairs, the older layouts,
// the fill-in rules and the output lookups.
#include <gtest/gtest.h>
#include <string>
#include "PropertiesTestSupport.h"
#include "core/BufferRamFixed.h"
#include "properties/DevicePropertiesVideo.h"
#include "support/LogCapture.h"
#include "xml/TokenVideo.h"
#include "xml/TokenVideoStreaming.h"

namespace {

using Encoder = ZRN_DevicePropertiesVideoStreaming;
using Video = ZRN_DevicePropertiesVideo;

std::string EncoderDocument(const std::string& children) {
    return "<?xml version=\"1.0\"?>\n<encoder id=\"VideoEncoder_0\">" + children + "</encoder>";
}

std::string VideoDocument(const std::string& children) {
    return "<?xml version=\"1.0\"?>\n<video>" + children + "</video>";
}

std::string Written(ZRN_DevicePropertiesBase& group) {
    std::string text;
    EXPECT_EQ(ZRN_STATUS_OK, WriteDocument(group, text));
    return text;
}

const char* kH264 = "<videocodec>H264</videocodec>";
const char* kMjpeg = "<videocodec>MJPEG</videocodec>";

}  // namespace

TEST(DevicePropertiesVideoStreaming, BitRateLimitsByModeAndModel) {
    // A new encoder works within 5 to 3000. Variable mode raises the maximum to 8000, so 9000 is
    // cut to 8000; going back to constant mode applies the lower limit to the rate already set and
    // cuts it to 3000.
    Encoder encoder;
    EXPECT_EQ(1000, encoder.GetBitRate());
    EXPECT_EQ(5, encoder.GetBitRateMin());
    EXPECT_EQ(3000, encoder.GetBitRateMax());
    encoder.SetBitRateMode(Encoder::ZRN_BITRATE_VARIABLE);
    EXPECT_EQ(1000, encoder.GetBitRate());
    encoder.SetBitRate(9000);
    EXPECT_EQ(8000, encoder.GetBitRate());
    encoder.SetBitRateMode(Encoder::ZRN_BITRATE_CONSTANT);
    EXPECT_EQ(3000, encoder.GetBitRate());
    encoder.SetIdrInterval(-5);
    EXPECT_EQ(0, encoder.GetIdrInterval());

    struct ModelCase {
        int32_t m_codec;
        int32_t m_model;
        int32_t m_width;
        int32_t m_height;
        int32_t m_bitRate;
    };
    const ModelCase cases[] = {
        {Encoder::ZRN_CODEC_H264, 9, 1920, 1080, 4000},
        {Encoder::ZRN_CODEC_MJPEG, 9, 720, 480, 4000},
        {Encoder::ZRN_CODEC_H264, 12, 720, 480, 1000},
        // An unknown model changes nothing but the stored type.
        {Encoder::ZRN_CODEC_H264, 7, 640, 480, 2000},
    };
    for (const ModelCase& c : cases) {
        Encoder e;
        // These are set before the model because the model replaces them: model 9 turns 640x480 at
        // 2000 into 1920x1080 at 4000 for H264, but into 720x480 at 4000 for MJPEG, so the codec
        // must be known by then. Model 7 keeps resolution 1, which is 640x480, and the 2000.
        e.SetVideoCodec(c.m_codec);
        e.SetResolution(1);
        e.SetBitRate(2000);
        e.SetModelType(c.m_model);
        int32_t width = 0;
        int32_t height = 0;
        e.GetResolutionSize(&width, &height);
        EXPECT_EQ(c.m_width, width) << c.m_model;
        EXPECT_EQ(c.m_height, height) << c.m_model;
        EXPECT_EQ(c.m_bitRate, e.GetBitRate()) << c.m_model;
        EXPECT_EQ(c.m_model, e.GetModelType());
        // Even where the model replaced the size and the rate, the encoder does not count as
        // modified afterwards.
        EXPECT_FALSE(e.IsModified(false));
    }
}

TEST(DevicePropertiesVideoStreaming, ReadRepairsAndUnknownValues) {
    struct Case {
        std::string m_children;
        // 0 is an unknown codec, 1 MPEG4, 2 H264 and 3 MJPEG. In m_profile, -1 means that there is
        // no profile for the codec; in m_container, 1 is mpeg2ts.
        int32_t m_codec;
        int32_t m_profile;
        int32_t m_container;
        // Whether a valid destination is left after reading. The same value decides whether the
        // element is written at all.
        bool m_destination;
        const char* m_written;
    };
    const Case cases[] = {
        {std::string(kH264) + "<transmitmode>multicast</transmitmode><destination>192.168.1.10</destination>", 2, 2, 0,
         false, "<transmitmode>multicast</transmitmode>"},
        {std::string(kH264) + "<transmitmode>multicast</transmitmode><destination>239.1.1.1:5000</destination>", 2, 2, 0,
         true, "<destination>239.1.1.1:5000</destination>"},
        {"<videocodec>MPEG4</videocodec><container>mpeg2ts</container>", 1, 3, 0, false,
         "<videocodecprofile>Simple</videocodecprofile>"},
        {"<videocodecprofile>Main</videocodecprofile>" + std::string(kMjpeg), 3, -1, 0, false, "<quality>30</quality>"},
        {"<videocodec>VP8</videocodec>", 0, -1, 0, false, "<videocodec>?\?\?</videocodec>"},
        {std::string(kH264) + "<videocodecprofile>Simple</videocodecprofile><container>mpeg2ts</container>", 2, 2, 1,
         false, "<container>mpeg2ts</container>"},
    };
    // Contradictions are repaired, not refused. Multicast with an address whose first number is
    // 192 loses the destination, since IPv4 multicast addresses start with 224 to 239, but the
    // mode stays. MPEG4 loses the mpeg2ts container that H264 may keep. H264 turns the foreign
    // profile Simple into 2, the profile it also gets when none is given, and MJPEG drops the
    // profile Main although it was read before the codec.
    for (const Case& c : cases) {
        Encoder encoder;
        LogCapture log;
        ASSERT_EQ(ZRN_STATUS_OK, ReadDocument<ZRN_TokenVideoStreaming>(encoder, EncoderDocument(c.m_children)))
            << c.m_children;
        EXPECT_EQ(c.m_codec, encoder.GetVideoCodec()) << c.m_children;
        EXPECT_EQ(c.m_profile, encoder.GetVideoCodecProfile()) << c.m_children;
        EXPECT_EQ(c.m_container, encoder.GetContainer()) << c.m_children;
        EXPECT_EQ(c.m_destination, encoder.GetDestination().IsValid()) << c.m_children;
        const std::string text = Written(encoder);
        EXPECT_NE(std::string::npos, text.find(c.m_written)) << text;
        EXPECT_EQ(c.m_destination, text.find("<destination>") != std::string::npos) << text;
        // An unknown codec writes neither rate nor quality.
        if (c.m_codec == 0) {
            EXPECT_EQ(std::string::npos, text.find("<bitrate>")) << text;
        }
    }
}

TEST(DevicePropertiesVideoStreaming, WritesAndReadsBackTheSame) {
    Encoder encoder;
    encoder.SetDefaultIdName(0);
    // The mode comes before the rate: a new encoder's maximum is 3000, and 6000 fits only under
    // the 8000 of variable mode.
    encoder.SetBitRateMode(Encoder::ZRN_BITRATE_VARIABLE);
    encoder.SetBitRate(6000);
    encoder.SetFrameRate(ZRN_FrameRate(15, 30));
    encoder.SetContainer(Encoder::ZRN_CONTAINER_MPEG2TS_CBR);
    const std::string text = Written(encoder);
    EXPECT_FALSE(encoder.IsModified(false));
    Encoder copy;
    ASSERT_EQ(ZRN_STATUS_OK, ReadDocument<ZRN_TokenVideoStreaming>(copy, text));
    EXPECT_EQ(text, Written(copy));
    // An empty element keeps every default and reads as enabled.
    Encoder empty;
    ASSERT_EQ(ZRN_STATUS_OK, ReadDocument<ZRN_TokenVideoStreaming>(empty, "<encoder/>"));
    EXPECT_TRUE(empty.IsEnabled());
    EXPECT_EQ(1000, empty.GetBitRate());
}

TEST(DevicePropertiesVideo, OlderLayouts) {
    struct Case {
        const char* m_children;
        size_t m_output;
        bool m_enabled;
        int32_t m_numerator;
        int32_t m_denominator;
    };
    // The display comes first where the element names it; the streaming encoder is output 0.
    const Case cases[] = {
        {"<streaming><videocodec>H264</videocodec><enabled>false</enabled></streaming>", 0, false, 1, 1},
        {"<streaming><videocodec>H264</videocodec></streaming>", 0, true, 1, 1},
        {"<analogoutputnofm>0,30</analogoutputnofm>", 0, false, 1, 30},
        {"<analogoutenabled>false</analogoutenabled>", 0, false, 1, 1},
        {"<analogoutenabled>true</analogoutenabled>", 0, true, 1, 1},
        {"<analogoutputnofm>40,30</analogoutputnofm>", 0, true, 1, 1},
    };
    // The pair in analogoutputnofm carries two facts: a numerator of 0 switches the output off,
    // and the stored rate is still raised to 1/30. With 40,30 the output stays on and the rate
    // keeps its default 1/1, because the numerator exceeds the denominator. A streaming element
    // without enabled counts as enabled.
    for (const Case& c : cases) {
        Video video;
        LogCapture log;
        ASSERT_EQ(ZRN_STATUS_OK, ReadDocument<ZRN_TokenVideo>(video, VideoDocument(c.m_children))) << c.m_children;
        ZRN_DevicePropertiesVideoOutput* output = video.GetOutput(c.m_output);
        ASSERT_NE(nullptr, output) << c.m_children;
        EXPECT_EQ(c.m_enabled, video.IsOutputEnabled(static_cast<int32_t>(c.m_output))) << c.m_children;
        EXPECT_EQ(c.m_numerator, output->GetFrameRate().GetNumerator()) << c.m_children;
        EXPECT_EQ(c.m_denominator, output->GetFrameRate().GetDenominator()) << c.m_children;
    }
    // One number where a pair is needed fails the whole read, unlike 40,30 above, which is passed
    // over.
    Video video;
    LogCapture log;
    EXPECT_EQ(ZRN_STATUS_INVALID_CALL,
              ReadDocument<ZRN_TokenVideo>(video, VideoDocument("<analogoutputnofm>30</analogoutputnofm>")));
}

TEST(DevicePropertiesVideo, FillInRules) {
    struct Case {
        const char* m_what;
        std::string m_children;
        size_t m_outputs;
        size_t m_profiles;
        bool m_displayEnabled;
    };
    const std::string encoder = std::string("<encoder>") + kMjpeg + "</encoder>";
    const std::string profile = "<profile><source>VideoSource_0</source><encoder>VideoEncoder_0</encoder></profile>";
    const Case cases[] = {
        {"complete without display", encoder + profile, 1, 1, false},
        {"no profile", encoder, 3, 2, true},
        {"nothing", "", 3, 2, true},
    };
    // An encoder together with a profile is taken as complete: nothing is added, not even a
    // display. Without a profile, or with an empty element, the group ends up with 3 outputs and 2
    // profiles, and its display is on.
    for (const Case& c : cases) {
        Video video;
        ASSERT_EQ(ZRN_STATUS_OK, ReadDocument<ZRN_TokenVideo>(video, VideoDocument(c.m_children))) << c.m_what;
        EXPECT_EQ(c.m_outputs, video.GetOutputCount()) << c.m_what;
        EXPECT_EQ(c.m_profiles, video.GetProfileCount()) << c.m_what;
        // FindDisplay gives null in the first case; the short circuit then counts the missing
        // display as disabled instead of reading through the pointer.
        EXPECT_EQ(c.m_displayEnabled, video.FindDisplay() && video.FindDisplay()->IsEnabled()) << c.m_what;
        EXPECT_FALSE(video.IsModified(false)) << c.m_what;
    }
}

TEST(DevicePropertiesVideo, NewGroupAndLookups) {
    Video video;
    ASSERT_EQ(3u, video.GetOutputCount());
    // Outputs are counted across both kinds, encoders among themselves: output 0 is the display,
    // so GetEncoder(1) is the second encoder and GetEncoder(2) is past the end and gives null.
    EXPECT_EQ(L"VideoDisplay_0", video.GetOutput(0)->GetId());
    EXPECT_EQ(L"VideoEncoder_1", video.GetEncoder(1)->GetId());
    EXPECT_EQ(Encoder::ZRN_CODEC_MJPEG, video.GetEncoder(1)->GetVideoCodec());
    EXPECT_EQ(nullptr, video.GetEncoder(2));
    EXPECT_EQ(L"VideoStream_1", video.FindProfileById(L"VideoStream_1")->GetId());
    EXPECT_EQ(std::wstring(Video::ZRN_DEFAULT_SNAPSHOT_URL), video.GetSnapshotUploadUrl());

    // Replacing an encoder by a display frees its index.
    ZRN_DevicePropertiesVideoOutput* output = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, video.FindOutputById(L"VideoEncoder_1", &output));
    // Position 2 holds VideoEncoder_1. Asking for a display there replaces it under the first free
    // display name, VideoDisplay_1, since VideoDisplay_0 exists, and overwrites output, which
    // pointed at the replaced encoder.
    ASSERT_EQ(ZRN_STATUS_OK, video.GetOrCreateOutput(ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_DISPLAY, 2, &output));
    EXPECT_EQ(L"VideoDisplay_1", output->GetId());
    EXPECT_EQ(1, video.FindFreeOutputIndex(ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_ENCODER));
    ASSERT_EQ(ZRN_STATUS_OK, ReadDocument<ZRN_TokenVideo>(
                                 video, VideoDocument("<display id=\"VideoEncoder_1\"/>"
                                                      "<encoder id=\"VideoEncoder_0\"/><encoder id=\"VideoEncoder_2\"/>"
                                                      "<profile><encoder>VideoEncoder_0</encoder></profile>")));
    // The ids end in 0, 1 and 2, so 3 is the lowest free number; reading has also replaced the
    // outputs held before.
    EXPECT_EQ(3, video.FindFreeOutputIndex(ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_ENCODER));
    // A display named "VideoEncoder_1" blocks index 1 for encoders too. The profile names encoder 0 without a source: it is off, and so is the unnamed encoder 2.
    EXPECT_FALSE(video.IsOutputEnabled(1));
    EXPECT_FALSE(video.IsOutputEnabled(2));
    LogCapture log;
    // Kind 7 is refused, and the refused call must not leave an entry at position 3, so the count
    // stays 3.
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, video.GetOrCreateOutput(7, 3, &output));
    EXPECT_EQ(3u, video.GetOutputCount());
}

TEST(DevicePropertiesVideo, FailedOutputWriteKeepsTheModifiedFlag) {
    Video video;
    // Raised first, since the point is that the failure leaves it up. If it were cleared, a
    // document cut off by the full buffer would count as saved and the change would be lost.
    video.SetModified(true);
    // Room for the snapshot elements and part of the first output.
    ZRN_BufferRamFixed buffer(300);
    ZRN_XmlWriter writer;
    ASSERT_EQ(ZRN_STATUS_OK, writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_XML));
    LogCapture log;
    EXPECT_NE(ZRN_STATUS_OK, video.Write(writer));
    EXPECT_TRUE(video.IsModified(false));
}
