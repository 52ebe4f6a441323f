/*
 * Checks how a 17-byte camera data block is turned into 26 numbered results and log tags, and how
 * such a block is built again from a camera's settings. In the fixture tests a block goes through
 * CamDataGet into one message, and the results are read back by position. Results pile up in that
 * message, so a test that decodes twice has to clear them in between. Further tests wrap the block
 * in a checksummed answer frame and send it through a linked camera and back.
 */
#include <gtest/gtest.h>
#include "PelcoDCameraHarness.h"
#include "PelcoDTestSupport.h"
#include "camera/MessageIds.h"
#include "pelcod/CameraDataBlock.h"
#include "support/LogCapture.h"

using namespace pelcodtest;

namespace {

// Reads the results back in the order they were added, which is what lets the enum below serve as
// an index. The value is zeroed before each read and the read's status is not looked at.
std::vector<uint32_t> Results(ZRN_Message& m) {
    std::vector<uint32_t> out;
    uint32_t count = 0;
    m.GetResultCount(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t v = 0;
        m.GetResultUint(i, v);
        out.push_back(v);
    }
    return out;
}

// Result positions.
enum { CAM_TYPE, AF, AI, BC, EC, AICR, AS, POWER, VIDEO, EXPOSURE, SHUTTER, SLOW_LIMIT, SLOW_MODE, IRIS, AGC,
       // The order has to match the order in which CamDataGet adds its results. WDR is position
       // 25, so a full decode gives 26 values, the size the answer test expects.
       BRIGHTNESS, EXPOSURE_COMP, APERTURE, DAY_NIGHT, IR_LEVEL, GAIN, WHITE_BALANCE, DIGITAL_ZOOM, EIS, DEFOG, WDR };

// Holds one camera and one message for each test. The camera is declared before the message, so it
// is destroyed after the message that was given its pointer.
class CameraDataBlockTest : public ::testing::Test {
protected:
    CameraDataBlockTest() {
        // The ranges decide how raw bytes scale to results of 0 to 255. Brightness 0x10 in 0..31
        // is 16 * 255 / 31 = 131.6, reported as 132; gain 8 in 0..15 is 8 * 255 / 15 = 136.
        camera.m_params.m_irisMin = 0;
        camera.m_params.m_irisMax = 15;
        camera.m_params.m_gainMin = 0;
        camera.m_params.m_gainMax = 15;
        camera.m_params.m_brightnessMin = 0;
        camera.m_params.m_brightnessMax = 31;
        // These features let white balance and video output be reported; once the list is cleared,
        // both results become 0.
        camera.m_features = {48, 49};
        message.SetCamera(&camera);
    }
    // Decodes into the shared message without clearing it first. A second call in the same test
    // needs ClearResults before it, or the positions would still show the earlier block.
    std::vector<uint32_t> Decode(const std::vector<uint8_t>& block, ZRN_Status expected = ZRN_STATUS_OK) {
        EXPECT_EQ(expected, CamDataGet(message, block.data(), static_cast<uint32_t>(block.size())));
        return Results(message);
    }
    LogCapture log;
    CodecCamera camera;
    ZRN_MessagePelcoD message;
};

// Several bytes hold more than one field. Byte 12 = 0x05 has bit 0 set for night and 5 >> 1 = 2 as
// the level. Exposure codes start at 1, so byte 4 = 3 gives mode 2, shutter priority.
TEST_F(CameraDataBlockTest, DecodesEveryField) {
    const std::vector<uint8_t> block = {0x00, 0x09, 0xC3, 0x00, 0x03, 0x09, 0x03, 0x0F, 0x0F,
                                        0x10, 0x04, 0x07, 0x05, 0x08, 0xC3, 0x33, 0x00};
    const std::vector<uint32_t> expected = {9, 1, 1, 0, 0, 0, 0, 1, 1, 2, 120, 5, 1, 255, 255, 132,
                                            4, 7, 2, 2, 136, 12, 1200, 1, 1, 0};
    EXPECT_EQ(expected, Decode(block));
    const std::wstring tags = message.LogText().str();
    for (const wchar_t* tag : {L"<CamType=9>", L" AF=On AI=On BC=Off EC=Off AICR=Off AS=Off CamPwr=On VidOut=Live>",
                               L"<ExposureMode=ShutterPriority>", L"<ShutterSpeed=1/120>", L"<SlowShutter Limit=5 Mode=Manual>",
                               L"<ICR Mode=Night Level=02>", L"<DigitalZoom=1200>", L"<EIS=10Hz>", L"<Defog=On>",
                               L"<WideDynamicRange=Off>"})
        EXPECT_NE(std::wstring::npos, tags.find(tag)) << tag;
}

// The automatic flags in byte 2 outrank the stored values. Byte 5 = 0x09 would mean 1/120, yet
// with the flags 0x30 set the shutter result is 0, and the night bit in byte 12 is passed over in
// the same way.
TEST_F(CameraDataBlockTest, AutomaticFlagsDecideShutterSlowShutterAndDayNight) {
    // AS and AICR set: shutter and slow shutter automatic whatever bytes 5 and 12 hold.
    std::vector<uint32_t> r = Decode({0, 1, 0x30, 0, 1, 0x09, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0});
    EXPECT_EQ(0u, r[SHUTTER]);
    EXPECT_EQ(0u, r[SLOW_MODE]);
    EXPECT_EQ(0u, r[DAY_NIGHT]);
    EXPECT_EQ(2u, r[POWER]);  // bit 6 clear: off
    EXPECT_EQ(2u, r[VIDEO]);  // bit 7 clear: frozen
    // Byte 5 = 0 with AS clear is automatic too; day when bit 0 of byte 12 is clear.
    message.ClearResults();
    r = Decode({0, 1, 0x00, 0, 1, 0x00, 0, 0, 0, 0, 0, 0, 0x00, 0, 0, 0, 0});
    EXPECT_EQ(0u, r[SHUTTER]);
    EXPECT_EQ(1u, r[SLOW_MODE]);
    EXPECT_EQ(1u, r[DAY_NIGHT]);
}

// The low four bits select the white balance and the high four the digital zoom in steps of 100.
// 0x29 gives code 9, reported as mode 11, and zoom 2 * 100 = 200. A zoom field of 0 still gives
// 100, the same as 1.
TEST_F(CameraDataBlockTest, WhiteBalanceAndDigitalZoomShareByte14) {
    struct Case {
        uint8_t byte14;
        uint32_t whiteBalance;
        uint32_t zoom;
    } cases[] = {{0x00, 7, 100}, {0xC1, 7, 1200}, {0x15, 1, 100}, {0x29, 11, 200}, {0x0F, 7, 100}};
    for (const auto& c : cases) {
        message.ClearResults();
        std::vector<uint8_t> block(17, 0);
        // Exposure code 1 is automatic, a known code, so the exposure field stays out of what this
        // test looks at.
        block[4] = 1;
        block[14] = c.byte14;
        const std::vector<uint32_t> r = Decode(block);
        EXPECT_EQ(c.whiteBalance, r[WHITE_BALANCE]) << int(c.byte14);
        EXPECT_EQ(c.zoom, r[DIGITAL_ZOOM]) << int(c.byte14);
    }
    EXPECT_EQ(1u, log.Count(L"CamDataGet - Unknown white balance mode 15; returning Auto"));
    // Without the white balance feature the mode is not reported; without the video output
    // feature neither is the output.
    camera.m_features.clear();
    message.ClearResults();
    // Byte 2 has the live output bit set and byte 14 holds white balance code 3, which decode to 1
    // and 12 when the features are present. The zeros below therefore come from the missing
    // features and not from the block.
    const std::vector<uint32_t> r = Decode({0, 0, 0x80, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0, 0});
    EXPECT_EQ(0u, r[WHITE_BALANCE]);
    EXPECT_EQ(0u, r[VIDEO]);
}

// Byte 15 packs three fields: bits 0 to 2 for EIS, bits 3 and 4 for defog, bits 5 and 6 for wide
// dynamic range. 0x18 is defog 3, an unknown state taken as off, and 0x40 is wide dynamic range 2,
// which is on.
TEST_F(CameraDataBlockTest, UnreportedAndUnknownStatesOfByte15) {
    struct Case {
        uint8_t byte15;
        uint32_t eis, defog, wdr;
    } cases[] = {
        {0x00, 255, 0, 0}, {0x01, 0, 0, 0}, {0x02, 2, 0, 0}, {0x07, 0, 0, 0},
        {0x08, 255, 0, 0}, {0x18, 255, 0, 0}, {0x40, 255, 0, 1}, {0x60, 255, 0, 0},
    };
    for (const auto& c : cases) {
        message.ClearResults();
        message.ClearLogText();
        std::vector<uint8_t> block(17, 0);
        block[4] = 1;
        block[15] = c.byte15;
        const std::vector<uint32_t> r = Decode(block);
        EXPECT_EQ(c.eis, r[EIS]) << int(c.byte15);
        EXPECT_EQ(c.defog, r[DEFOG]) << int(c.byte15);
        EXPECT_EQ(c.wdr, r[WDR]) << int(c.byte15);
        // A defog or wide dynamic range field of 0 gives the same result 0 as the off code 1. The
        // missing tags are what show that the camera did not report the state.
        if (c.byte15 == 0) {
            const std::wstring tags = message.LogText().str();
            EXPECT_EQ(std::wstring::npos, tags.find(L"<EIS="));
            EXPECT_EQ(std::wstring::npos, tags.find(L"<Defog="));
            EXPECT_EQ(std::wstring::npos, tags.find(L"<WideDynamicRange="));
        }
    }
    EXPECT_EQ(1u, log.Count(L"CamDataGet - Unknown EIS state: 7; returning EIS Off"));
    EXPECT_EQ(1u, log.Count(L"CamDataGet - Unknown Defog state: 3; returning Defog Off"));
    EXPECT_EQ(1u, log.Count(L"CamDataGet - Unknown WideDynamicRange state: 3; returning WDR Off"));
}

// Exposure and shutter have no fallback mode: an unknown code becomes 0xFFFFFFFF and is logged,
// unlike white balance, EIS, defog and wide dynamic range, which fall back to a usable mode.
TEST_F(CameraDataBlockTest, UnknownCodesGiveAllBitsSet) {
    std::vector<uint8_t> block(17, 0);
    block[4] = 10;  // exposure code beyond 9
    block[5] = 7;   // no shutter speed has code 7
    const std::vector<uint32_t> r = Decode(block);
    EXPECT_EQ(0xFFFFFFFFu, r[EXPOSURE]);
    EXPECT_EQ(0xFFFFFFFFu, r[SHUTTER]);
    EXPECT_EQ(1u, log.Count(L"CamDataGet - Unknown exposure mode 10"));
    EXPECT_EQ(1u, log.Count(L"CamDataGet - Unknown shutter speed 7"));
}

// The length must be exactly 17, and a block one byte shorter or longer is refused before any
// result is added. A null block of the right length has a status of its own.
TEST_F(CameraDataBlockTest, BlockOfAnotherLengthAddsNothing) {
    for (size_t length : {16u, 18u}) {
        EXPECT_TRUE(Decode(std::vector<uint8_t>(length, 0), ZRN_STATUS_COM_MESSAGE_BAD).empty()) << length;
    }
    const uint8_t block[17] = {};
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, CamDataGet(message, block, 0));
    EXPECT_EQ(ZRN_STATUS_UNEXPECTED_NULL_POINTER, CamDataGet(message, nullptr, 17));
    EXPECT_TRUE(Results(message).empty());
}

TEST_F(CameraDataBlockTest, CameraDataAnswerCarriesTheBlock) {
    // A camera data query, answered with a 20-byte frame whose checksum adds the request's.
    std::unique_ptr<ZRN_MessagePelcoD> request(NewRequest(&camera, 84));
    ASSERT_EQ(ZRN_STATUS_OK, request->GenerateRawSendBuffer());
    std::vector<uint8_t> frame = {0xFF, 0x01, 0x00, 0x09, 0xC3, 0x00, 0x03, 0x09, 0x03, 0x0F,
                                  0x0F, 0x10, 0x04, 0x07, 0x05, 0x08, 0xC3, 0x33, 0x00};
    uint32_t sum = request->GetReplyChecksumBase();
    // The sum starts from the request's base and leaves out the start byte at index 0. Bytes 1 to
    // 18 add up to 536 here, and the cast keeps the low eight bits of the whole.
    for (size_t i = 1; i < frame.size(); ++i) sum += frame[i];
    frame.push_back(static_cast<uint8_t>(sum));
    uint8_t buffer[64] = {};
    std::copy(frame.begin(), frame.end(), buffer);
    uint32_t count = 20, needed = 0, length = 0;
    ASSERT_EQ(ZRN_STATUS_OK, request->ScanRawReadBufferForNextMessage(buffer, count, needed, length));
    ASSERT_EQ(0u, needed);
    ASSERT_EQ(20u, length);
    // The parsing message is given the camera and the frame, but not the request whose base the
    // checksum depends on.
    ZRN_MessagePelcoD reply;
    reply.SetCamera(&camera);
    reply.SetRawBuffer(buffer, 20);
    ASSERT_EQ(ZRN_STATUS_OK, reply.ParseRawReadBufferForAResponse());
    EXPECT_EQ(26u, Results(reply).size());
    EXPECT_EQ(9u, Results(reply)[CAM_TYPE]);
    EXPECT_EQ(0u, reply.LogText().str().find(L"<PelcoD><CameraDataGet><Adr=1>"));
    // One bit off in the checksum and the frame is refused.
    buffer[19] ^= 1;
    reply.SetRawBuffer(buffer, 20);
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, reply.ParseRawReadBufferForAResponse());
}

TEST_F(CameraDataBlockTest, BuildingWithoutKnownSettings) {
    uint8_t block[17];
    std::fill(block, block + 17, 0xAA);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, BuildCameraDataBlock(message, block, 16));
    EXPECT_EQ(0xAA, block[0]);  // untouched
    ASSERT_EQ(ZRN_STATUS_OK, BuildCameraDataBlock(message, block, 17));
    EXPECT_EQ(255, block[1]);   // block camera type never read
    EXPECT_EQ(1, block[4]);     // exposure mode unknown: automatic
    EXPECT_EQ(0xFF, block[5]);  // shutter speed unknown
    EXPECT_EQ(1, block[6]);
    EXPECT_EQ(0x00, block[15]);
}

// A camera object takes a far camera's block through the camera data query and builds the same
// block back from what it stored.
TEST(CameraDataBlockPeer, CameraStoresTheBlockAndBuildsItBack) {
    FarCamera far;
    LinkedCamera linked(9);
    ASSERT_TRUE(linked.LinkUdp(far));
    linked.MarkOpened();
    linked.Params().ResetModelLimits();
    // White balance and video output decode to 0 without their features, so they are added before
    // the query runs; the rebuilt block must match in those bits too.
    linked.Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_BLOCK_CAMERA_TYPE, ZRN_Camera::ZRN_FEATURE_STATUS_WHITE_BALANCE,
                                 ZRN_Camera::ZRN_FEATURE_STATUS_VIDEO_OUTPUT, ZRN_Camera::ZRN_FEATURE_MAX_DIGITAL_ZOOM,
                                 ZRN_Camera::ZRN_FEATURE_EXPOSURE_MODE});
    const std::vector<uint8_t> sent = {0x00, 0x09, 0xC1, 0x00, 0x02, 0x0B, 0x03, 0x11, 0x0F,
                                       0x10, 0x00, 0x00, 0x01, 0x08, 0xC3, 0x33, 0x00};
    far.SetCameraData(sent);
    ASSERT_EQ(ZRN_STATUS_OK, linked.Run(ZRN_MESSID_EXPOSURE_MODE_GET));
    // The answer has to be taken in and stored before the block is built, so the test waits for
    // the link to go idle first.
    ASSERT_TRUE(linked.WaitIdle());
    ZRN_MessagePelcoD answer;
    answer.SetCamera(&linked.Camera());
    uint8_t built[17] = {};
    ASSERT_EQ(ZRN_STATUS_OK, BuildCameraDataBlock(answer, built, 17));
    EXPECT_EQ(sent, std::vector<uint8_t>(built, built + 17));
}

}  // namespace
