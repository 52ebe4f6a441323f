// The frame rate, the analog display and the stream profile: their rules and their XML.
#include <gtest/gtest.h>
#include "properties/DevicePropertiesVideoDisplay.h"
#include "properties/DevicePropertiesVideoProfile.h"
#include "properties/PropertiesTestSupport.h"
#include "xml/TokenVideoDisplay.h"
#include "xml/TokenVideoProfile.h"

namespace {

struct SetCase {
    int32_t m_numerator;
    int32_t m_denominator;
    bool m_accepted;
};

// The first pair goes raw to SetFrameRate; the stored pair is what GetFrameRate must give
// afterwards.
struct StoreCase {
    int32_t m_numerator;
    int32_t m_denominator;
    int32_t m_storedNumerator;
    int32_t m_storedDenominator;
};

struct ParseCase {
    const wchar_t* m_text;
    ZRN_Status m_status;
};

std::string DisplayDocument(const char* children) {
    return std::string("<?xml version=\"1.0\"?>\n<display id=\"VideoDisplay_0\">") + children + "</display>";
}

}  // namespace

TEST(FrameRate, SetAcceptsOnlyTheRange) {
    // A numerator of 0 is accepted here, although a display raises it to 1 when it stores the
    // rate. 31/30 fails because the numerator exceeds the denominator; 256 is the largest
    // denominator, so 256/256 passes and 1/257 does not.
    const SetCase cases[] = {{0, 30, true}, {31, 30, false}, {1, 0, false}, {1, 257, false}, {-1, 30, false},
                             {256, 256, true}};
    for (const SetCase& c : cases) {
        // 5/30 is valid and differs from each pair in the table, so a refused Set that still wrote
        // one half would show.
        ZRN_FrameRate rate(5, 30);
        const ZRN_Status status = rate.Set(c.m_numerator, c.m_denominator);
        EXPECT_EQ(status == ZRN_STATUS_OK, c.m_accepted) << c.m_numerator << "/" << c.m_denominator;
        EXPECT_EQ(rate.GetNumerator(), c.m_accepted ? c.m_numerator : 5);
        EXPECT_EQ(rate.GetDenominator(), c.m_accepted ? c.m_denominator : 30);
    }
    // A refused pair at construction leaves 1/30; assignment from such a rate changes nothing.
    EXPECT_EQ(ZRN_FrameRate(40, 30), ZRN_FrameRate(1, 30));
}

TEST(FrameRate, ParseAndText) {
    // There are two kinds of failure: without a slash there is no pair to read, which gives
    // OPERATION_FAILED, while 40/30 reads as a pair and is then refused by the range, which gives
    // INVALID_PARAMETER.
    const ParseCase cases[] = {{L"15/30", ZRN_STATUS_OK},
                               {L"15", ZRN_STATUS_OPERATION_FAILED},
                               {L"40/30", ZRN_STATUS_INVALID_PARAMETER}};
    for (const ParseCase& c : cases) {
        ZRN_FrameRate rate(2, 3);
        EXPECT_EQ(rate.Parse(c.m_text), c.m_status) << Narrow(c.m_text);
        EXPECT_EQ(rate.ToString(), c.m_status == ZRN_STATUS_OK ? std::wstring(c.m_text) : L"2/3");
    }
}

TEST(DevicePropertiesVideoOutput, SetFrameRateClampsAndMarks) {
    // 0/30 is raised to 1/30 and 300/300 is cut to 256/256, but 40/30 is not clamped: its
    // numerator exceeds its denominator, so the display keeps the 7/30 set before.
    const StoreCase cases[] = {{0, 30, 1, 30}, {300, 300, 256, 256}, {40, 30, 7, 30}};
    for (const StoreCase& c : cases) {
        ZRN_DevicePropertiesVideoDisplay display;
        display.SetFrameRate(ZRN_FrameRate(7, 30));
        // Cleared so that the check below depends on the raw rate alone. The flag must go up even
        // for 40/30, where the stored rate stays the same.
        display.SetModified(false);
        // Filled in field by field, so that pairs outside the range reach the output.
        ZRN_FrameRate raw;
        raw.m_numerator = c.m_numerator;
        raw.m_denominator = c.m_denominator;
        display.SetFrameRate(raw);
        EXPECT_EQ(display.GetFrameRate().GetNumerator(), c.m_storedNumerator) << c.m_numerator;
        EXPECT_EQ(display.GetFrameRate().GetDenominator(), c.m_storedDenominator) << c.m_numerator;
        EXPECT_TRUE(display.IsModified(false));
    }
}

TEST(DevicePropertiesVideoDisplay, WritesItsElementsAndReadsBackTheSame) {
    ZRN_DevicePropertiesVideoDisplay display;
    display.SetDefaultIdName(0);
    display.SetEnabled(false);
    display.SetFrameRate(ZRN_FrameRate(15, 30));
    std::string text;
    ASSERT_EQ(WriteDocument(display, text), ZRN_STATUS_OK);
    EXPECT_FALSE(display.IsModified(false));
    const size_t enabled = text.find("<enabled>false</enabled>");
    const size_t resolution = text.find("<resolution>720x480</resolution>");
    const size_t rate = text.find("<frameratenofm>15,30</frameratenofm>");
    const size_t overlay = text.find("<overlaymode>on</overlaymode>");
    // find gives npos, the largest size_t, for a missing element. A missing enabled, resolution or
    // rate therefore breaks the next less-than, and only the last element needs its own check.
    EXPECT_TRUE(enabled < resolution && resolution < rate && rate < overlay && overlay != std::string::npos)
        << text;
    EXPECT_EQ(text.find("<framerate>"), std::string::npos) << text;

    ZRN_DevicePropertiesVideoDisplay back;
    // Raised beforehand, so the check below proves that reading clears it.
    back.SetModified(true);
    ASSERT_EQ(ReadDocument<ZRN_TokenVideoDisplay>(back, text), ZRN_STATUS_OK);
    EXPECT_FALSE(back.IsModified(false));
    std::string again;
    ASSERT_EQ(WriteDocument(back, again), ZRN_STATUS_OK);
    EXPECT_EQ(again, text);
}

TEST(DevicePropertiesVideoDisplay, ReadCases) {
    struct Case {
        const char* m_children;
        ZRN_Status m_status;
        int32_t m_numerator;
        int32_t m_denominator;
        // An index, not a size: 0 is the default, written as 720x480, and 5 is 1280x720. Here and
        // in m_overlayMode, -1 marks a text the reader does not know, which is still no error.
        int32_t m_resolution;
        int32_t m_overlayMode;
    };
    const Case cases[] = {
        {"<framerate>15</framerate>", ZRN_STATUS_OK, 15, 30, 0, 1},
        {"<framerate>3</framerate>", ZRN_STATUS_OK, 1, 1, 0, 1},
        {"<frameratenofm>0,15</frameratenofm>", ZRN_STATUS_OK, 1, 15, 0, 1},
        {"<frameratenofm>40,30</frameratenofm>", ZRN_STATUS_OK, 1, 1, 0, 1},
        {"<resolution>1280x720</resolution><overlaymode>off</overlaymode>", ZRN_STATUS_OK, 1, 1, 5, 0},
        {"<resolution>800x600</resolution><overlaymode>half</overlaymode>", ZRN_STATUS_OK, 1, 1, -1, -1},
        {"<frameratenofm>15</frameratenofm>", ZRN_STATUS_INVALID_CALL, 1, 1, 0, 1},
        {"<display></display>", ZRN_STATUS_FILE_INVALID_FORMAT, 1, 1, 0, 1},
        {"<colour>red</colour>", ZRN_STATUS_FILE_INVALID_FORMAT, 1, 1, 0, 1},
    };
    // A single number becomes a pair, 15 giving 15/30, while 3 leaves the default 1/1. In a pair,
    // 0,15 is raised to 1/15, and 40,30 is dropped without an error. A pair with one number
    // missing, a nested display and an unknown element fail with the status in the table.
    for (const Case& c : cases) {
        ZRN_DevicePropertiesVideoDisplay display;
        EXPECT_EQ(ReadDocument<ZRN_TokenVideoDisplay>(display, DisplayDocument(c.m_children)), c.m_status)
            << c.m_children;
        EXPECT_EQ(display.GetFrameRate().GetNumerator(), c.m_numerator) << c.m_children;
        EXPECT_EQ(display.GetFrameRate().GetDenominator(), c.m_denominator) << c.m_children;
        EXPECT_EQ(display.GetResolution(), c.m_resolution) << c.m_children;
        EXPECT_EQ(display.GetOverlayMode(), c.m_overlayMode) << c.m_children;
    }
}

TEST(DevicePropertiesVideoDisplay, UnknownResolutionWritesQuestionMarks) {
    ZRN_DevicePropertiesVideoDisplay display;
    display.SetResolution(7);
    // Not 0 beforehand, so the zeros below must come from the call: an unknown index gives 0x0
    // instead of leaving the variables alone.
    int32_t width = -1;
    int32_t height = -1;
    display.GetResolutionSize(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    std::string text;
    ASSERT_EQ(WriteDocument(display, text), ZRN_STATUS_OK);
    // The escapes keep the compiler from reading the last two question marks and the less-than
    // sign as a trigraph for an opening brace; the text searched for holds plain question marks.
    EXPECT_NE(text.find("<resolution>\?\?\?</resolution>"), std::string::npos) << text;
    display.SetResolution(4);
    display.GetResolutionSize(&width, &height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
}

TEST(DevicePropertiesVideoProfile, EmptyTextsAreWrittenAndReadBack) {
    ZRN_DevicePropertiesVideoProfile profile;
    profile.SetDefaultIdName(1);
    profile.SetEncoder(L"VideoEncoder_1");
    profile.SetPtz(L"PtzConfiguration_0");
    std::string text;
    ASSERT_EQ(WriteDocument(profile, text), ZRN_STATUS_OK);
    // The tag is left open, so this matches the empty source in its short form as well as with an
    // end tag.
    const size_t source = text.find("<source");
    const size_t encoder = text.find("<encoder>VideoEncoder_1</encoder>");
    const size_t ptz = text.find("<ptz>PtzConfiguration_0</ptz>");
    EXPECT_TRUE(source < encoder && encoder < ptz && ptz != std::string::npos) << text;
    EXPECT_NE(text.find(R"(id="VideoStream_1")"), std::string::npos) << text;

    ZRN_DevicePropertiesVideoProfile back;
    // Filled in beforehand, so the empty source after reading shows that an empty element
    // overwrites the old text.
    back.SetSource(L"VideoSource_0");
    ASSERT_EQ(ReadDocument<ZRN_TokenVideoProfile>(back, text), ZRN_STATUS_OK);
    EXPECT_TRUE(back.GetSource().empty());
    EXPECT_EQ(back.GetEncoder(), L"VideoEncoder_1");
    EXPECT_EQ(back.GetPtz(), L"PtzConfiguration_0");
    EXPECT_EQ(back.GetId(), L"VideoStream_1");
    EXPECT_FALSE(back.IsModified(false));
    EXPECT_EQ(ReadDocument<ZRN_TokenVideoProfile>(
                  back, "<?xml version=\"1.0\"?>\n<profile><source>a</source><profile/></profile>"),
              ZRN_STATUS_FILE_INVALID_FORMAT);
}
