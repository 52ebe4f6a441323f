/*
 * Checks the Cohu message codec from both ends, with literal frames and no live link. It starts
 * with the command and response tables, then goes through factory routing and the message pool,
 * the building of requests, the splitting of a byte stream into frames, and the decoding of
 * replies. Request tests generate a frame and compare bytes, final message id and trace text.
 * Reply tests need that generated request first, because the expected reply length is worked out
 * from the request's own bytes. A separate message then parses the reply, and the request adopts
 * and validates it.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <typeinfo>
#include "CohuCameraHarness.h"
#include "CohuTestSupport.h"
#include "camera/MessageIds.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cohu/CohuTables.h"
#include "cohu/MessageCohu.h"
#include "comm/MessageFactory.h"
#include "support/LogCapture.h"

using namespace cohutest;

namespace {

// The feature that moves a camera to the block camera commands: with it, request 84 goes out as
// "#WX?" instead of "cDS", and 171 as "#WX?" instead of "#WN?".
constexpr int32_t kBlockCameraType = ZRN_Camera::ZRN_FEATURE_BLOCK_CAMERA_TYPE;

// Drops the start byte, the address and the last byte, so F8 01 5A 53 88 gives "ZS". It serves
// only as the text of failed checks. A frame cut before its checksum therefore loses its last body
// character here, and one under three bytes gives an empty text.
std::string Body(const Frame& frame) {
    return frame.size() < 3 ? std::string() : std::string(frame.begin() + 2, frame.end() - 1);
}

// ----- Tables -----

TEST(CohuTables, EveryCommandIsFoundByItsOwnFrame) {
    // Collects the distinct codes, since several rows may share one.
    std::set<int32_t> codes;
    for (size_t i = 0; i < COHU_COMMAND_COUNT; ++i) {
        const ZRN_CohuCommandRow& row = CohuCommandTable[i];
        ASSERT_EQ(static_cast<int32_t>(std::string(row.text).size()), row.length) << row.text;
        // Fills the data part with as many '0' characters as the row asks for. A negative
        // dataLength counts as no data, which also keeps the cast to size_t from turning it into a
        // huge length.
        const std::string body = row.text + std::string(static_cast<size_t>(std::max(row.dataLength, 0)), '0');
        const Frame frame = CohuFrame(1, body);
        const int32_t found = FindCohuCommand(frame.data(), static_cast<uint32_t>(frame.size()), true);
        ASSERT_GE(found, 0) << row.text;
        // Compares codes and not row indexes: an earlier row with the same code may match the
        // frame first, and that is a valid answer.
        EXPECT_EQ(row.code, CohuCommandTable[found].code) << row.text;
        codes.insert(row.code);
    }
    // 123 distinct codes with 0 as the smallest and 122 as the largest leave no room for a gap. A
    // new command code must continue the range and raise both numbers here.
    EXPECT_EQ(123u, codes.size());
    EXPECT_EQ(0, *codes.begin());
    EXPECT_EQ(122, *codes.rbegin());
}

// Several commands share a prefix, so the length, the data and the order of the rows decide which
// one is found. Moving a row in either table can change these answers, and the response checks
// below also name rows by their index.
TEST(CohuTables, LookupsTakeTheFirstMatchingRow) {
    auto code = [](const std::string& body) {
        const Frame f = CohuFrame(1, body);
        const int32_t row = FindCohuCommand(f.data(), static_cast<uint32_t>(f.size()), true);
        return row < 0 ? -1 : CohuCommandTable[row].code;
    };
    // The same prefix with one data character or two gives two commands: "cG8" is the byte form
    // and "cG38" the hex form. Likewise "cdS" asks for a preset name when a single raw code such
    // as 0x10 follows, and for an ID line text when two digits follow.
    EXPECT_EQ(ZRN_COHU_MAX_AGC_SET_BYTE, code("cG8"));
    EXPECT_EQ(ZRN_COHU_MAX_AGC_SET_HEX, code("cG38"));
    EXPECT_EQ(ZRN_COHU_PRESET_NAME_GET, code("cdS\x10"));
    EXPECT_EQ(ZRN_COHU_ID_LINE_TEXT_GET, code("cdS12"));
    EXPECT_EQ(ZRN_COHU_DAY_SHUTTER_GET, code("cWSDS"));
    EXPECT_EQ(ZRN_COHU_DAY_SHUTTER_SET, code("cWSD6"));
    EXPECT_EQ(-1, code("QQ"));

    // Finds the response row a request should be answered with; the result is a row index, or -1
    // when there is none, as for stop zoom ("ZS"), which is answered by an acknowledgement alone.
    auto byRequest = [](const std::string& body) {
        const Frame f = CohuFrame(1, body);
        return FindCohuResponseByRequest(f.data(), static_cast<uint32_t>(f.size()));
    };
    // Finds the response row from the reply's own bytes. This can tell apart forms that the
    // request cannot: "mPS" leads to row 19, but the reply "mP12.3" to row 20 and the signed
    // "mP-12." to row 19.
    auto byReply = [](const std::string& body) {
        const Frame f = CohuFrame(1, body);
        return FindCohuResponseByReply(f.data(), static_cast<uint32_t>(f.size()));
    };
    EXPECT_EQ(1, byRequest("A?"));  // an address reply of 7 bytes
    // Overhead and body together are the whole frame: start byte, address, "A", three digits and
    // checksum make 7.
    EXPECT_EQ(7, CohuResponseTable[1].overhead + CohuResponseTable[1].bodyLength);
    EXPECT_EQ(2, byReply("L0A0X"));  // a reply starting "L" is a latch status
    EXPECT_EQ(19, byRequest("mPS"));
    EXPECT_EQ(21, byRequest("mTS"));
    EXPECT_EQ(19, byReply("mP-12."));
    EXPECT_EQ(20, byReply("mP12.3"));
    EXPECT_EQ(10, byReply("cW" + std::string(32, '0')));
    EXPECT_EQ(-1, byRequest("ZS"));
}

// Shutter codes are the ASCII characters that go into the frame: 60 has code 54, which is '6', and
// 30000 has code 63, which is '?'. Both directions must agree for each listed pair.
TEST(CohuTables, ShutterAndPresetCodes) {
    LogCapture log;
    const struct {
        int32_t speed, code;
    } shutters[] = {{0, 48}, {60, 54}, {30000, 63}, {2, 49}};
    for (const auto& s : shutters) {
        int32_t code = 0, speed = 0;
        EXPECT_EQ(ZRN_STATUS_OK, ShutterSpeedToCode(s.speed, code));
        EXPECT_EQ(s.code, code);
        EXPECT_EQ(ZRN_STATUS_OK, ShutterCodeToSpeed(s.code, speed));
        EXPECT_EQ(s.speed, speed);
    }
    int32_t out = 0;
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, ShutterSpeedToCode(100, out));
    // A refused value must overwrite the output with -1, so that the result of an earlier call is
    // not taken for a code.
    EXPECT_EQ(-1, out);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, ShutterCodeToSpeed(64, out));
    EXPECT_EQ(-1, out);

    // Preset codes run in two blocks: indexes 0 to 46 map to 16 to 62 (index + 16), and 47 to 63
    // map to 96 to 112 (index + 49). The rows are the edges of both blocks. The codes just outside
    // them, 63 and 113, and the index 64 must be refused.
    const struct {
        uint32_t index;
        int32_t code;
    } presets[] = {{0, 16}, {46, 62}, {47, 96}, {63, 112}};
    for (const auto& p : presets) {
        EXPECT_EQ(ZRN_STATUS_OK, PresetIndexToCode(p.index, out));
        EXPECT_EQ(p.code, out);
        EXPECT_EQ(static_cast<int32_t>(p.index), PresetCodeToIndex(static_cast<uint32_t>(p.code)));
    }
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, PresetIndexToCode(64, out));
    EXPECT_EQ(-1, out);
    EXPECT_EQ(-1, PresetCodeToIndex(63));
    EXPECT_EQ(-1, PresetCodeToIndex(113));
}

// ----- Factory and pool -----

TEST(CohuFactory, ProtocolSixRoutesByIdAndFeature) {
    // The factory rows are registered before any message is created, as CreateMessage picks the
    // class by them. The table of gated ids is tried twice on one camera, first without and then
    // with the features, so the order of the loops below matters.
    LogCapture log;
    ZRN_MessageCohu::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    CohuCamera camera;
    // Creates a message for the id and returns the name of its dynamic type, releasing the message
    // at once. A refusal by the factory comes back as "failed", so it can be compared like a type.
    auto made = [&](uint32_t id) -> std::string {
        ZRN_Message* m = nullptr;
        if (CreateMessage(&camera, id, m) != ZRN_STATUS_OK) return "failed";
        const std::string name = typeid(*m).name();
        m->Release();
        return name;
    };
    const std::string codec = typeid(ZRN_MessageCohu).name();
    const std::string unsupported = typeid(ZRN_MessageSequenceUnsupported).name();
    for (uint32_t id : {18u, 201u, 202u, 204u, 205u, 208u, 209u, 211u, 214u, 222u, 231u, 234u, 248u, 250u, 8200u})
        EXPECT_EQ(unsupported, made(id)) << id;
    // Each id is paired with the feature that lets it through to the codec. Without that feature
    // the id must give the unsupported sequence, so nothing is built for a camera that lacks the
    // function.
    const struct {
        uint32_t id;
        int32_t feature;
    } gated[] = {{220, 20}, {239, 47}, {242, 42}, {243, 42}, {244, 27}, {245, 27}, {251, 53}, {252, 53}, {253, 53}};
    for (const auto& g : gated) EXPECT_EQ(unsupported, made(g.id)) << g.id;
    for (const auto& g : gated) camera.SetFeature(g.feature, true);
    for (const auto& g : gated) EXPECT_EQ(codec, made(g.id)) << g.id;
    for (uint32_t id : {33u, 70u, 131u, 0x5002u, 0x5003u, 0x5004u, 0x5005u}) EXPECT_EQ(codec, made(id)) << id;
    EXPECT_EQ("failed", made(0x8002));  // the maker's serial install: its own protocol's row
    // The raw frame id reaches the codec whatever the link's protocol.
    pelcodtest::CodecCamera other;
    ZRN_Message* m = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage(&other, 0x5001, m));
    EXPECT_EQ(codec, typeid(*m).name());
    m->Release();
}

// Twelve messages are released in the order they were taken, yet the next one created must be the
// tenth, taken[9]. The last two returns must therefore not end up on top, which fits a pool that
// keeps ten and hands out the latest it kept. A change of the pool's size changes the index used
// here.
TEST(CohuPool, HandsOutTheLastReturnedReset) {
    std::vector<ZRN_Message*> taken;
    for (int i = 0; i < 12; ++i) {
        ZRN_Message* m = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageCohu::Create(0x5001, m));
        taken.push_back(m);
    }
    // Dirties the very message that is expected back, so the checks at the end show that reuse
    // clears the byte count and not just that a fresh message is empty.
    static_cast<ZRN_MessageCohu*>(taken[9])->WriteUint8(0xF8);
    for (ZRN_Message* m : taken) m->Release();
    ZRN_Message* again = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageCohu::Create(0x5001, again));
    EXPECT_EQ(taken[9], again);
    auto* codec = static_cast<ZRN_MessageCohu*>(again);
    EXPECT_EQ(0u, codec->GetByteCount());
    EXPECT_TRUE(codec->IsTextProtocol());
    EXPECT_FALSE(codec->IsAckSeen());
    again->Release();
}

// ----- Request building -----

struct Built {
    // What building a request leaves behind, copied out because the message itself is gone when
    // Build returns.
    ZRN_Status status;
    Frame frame;
    std::wstring log;
    uint32_t id;
    int32_t tries;
};

// Builds one request and reads its state afterwards. The id must be read after
// GenerateRawSendBuffer, which may replace it: 33 and 49 both become 37, and 84 becomes 0x5003 or
// 0x5005, depending on the camera. The status is kept and not asserted, so refused requests can go
// through here too.
Built Build(ZRN_CameraContext& camera, uint32_t id, const std::vector<Arg>& args) {
    auto m = NewCohuRequest(&camera, id, args);
    Built b;
    b.status = m->GenerateRawSendBuffer();
    b.frame = Bytes(*m);
    b.log = m->LogText().str();
    b.id = m->GetMessageId();
    b.tries = m->GetMaxTries();
    return b;
}

TEST(CohuRequest, StopZoomAtAddressOneIsTheKnownFrame) {
    CodecCamera camera(1);
    // The bytes are written out instead of using CohuFrame, so this check does not depend on the
    // test's own checksum helper, which the other frame tests rely on.
    EXPECT_EQ((Frame{0xF8, 0x01, 0x5A, 0x53, 0x88}), Build(camera, 70, {}).frame);
    CodecCamera other(0x22);
    EXPECT_EQ(CohuFrame(0x22, "ZS"), Build(other, 70, {}).frame);
    // Id 0x5004 sends its text argument as the body, with framing and checksum added around it, so
    // the text "ZS" must give the same frame as the stop zoom operation.
    EXPECT_EQ(Build(camera, 70, {}).frame, Build(camera, 0x5004, {std::wstring(L"ZS")}).frame);
}

// The builder turns zero-based arguments into the numbering of the device. Sector 3 is sent as
// "4", and in the limit calls an argument from 16 on means a privacy zone: 17 gives "*PL2R", as 17
// - 16 + 1 = 2. Names are filled with blanks or cut to 24 characters and serial numbers cut to 7,
// so "SN12345678" goes out as "SN12345".
TEST(CohuRequest, FramesOfTheOperations) {
    CodecCamera plain;
    CodecCamera block;
    block.m_features.insert(kBlockCameraType);
    const std::string blanks20(20, ' ');
    // One operation with its expected outcome. feature47 selects the block camera, body is the
    // frame without framing and checksum, and tags is the whole trace text. finalId is the id
    // after building, which matters because the reply is decoded by it: 0x5005 on a plain camera
    // falls back to "cDS" and so must end as 0x5003.
    const struct Case {
        uint32_t id;
        std::vector<Arg> args;
        bool feature47;
        std::string body;
        uint32_t finalId;
        std::wstring tags;
    } cases[] = {
        {68, {}, false, "ZI", 68, L"<ZoomTele>"},
        {71, {}, false, "V?", 71, L"<ZoomGet>"},
        {33, {}, false, "cPS", 37, L"<PanTiltGet>"},
        {49, {}, false, "cPS", 37, L"<PanTiltGet>"},
        {72, {500u}, false, "cD2", 72, L"<SetDigitalZoomRange><5X>"},
        {72, {100u}, false, "cD0", 72, L"<SetDigitalZoomRange><OFF>"},
        {84, {}, false, "cDS", 0x5003, L"<DspStatusRequest>"},
        {84, {}, true, "#WX?", 0x5005, L"<CameraDataGet>"},
        {0x5005, {}, false, "cDS", 0x5003, L"<DspStatusRequest>"},
        {242, {}, true, "#WX?", 0x5005, L"<CameraDataGet>"},
        {244, {}, false, "#WX?", 0x5005, L"<CameraDataGet>"},
        {171, {}, false, "#WN?", 171, L"<BrightnessPositionGet>"},
        {171, {}, true, "#WX?", 0x5005, L"<CameraDataGet>"},
        {216, {}, false, "L?", 0x5002, L"<LatchStatusRequest>"},
        {83, {1u}, false, "cIA", 83, L"<AutoIris>"},
        {99, {0u}, false, "cFM", 99, L"<ManualFocus>"},
        {130, {0u, std::wstring(L"Gate")}, false, "dP\x10Gate" + blanks20, 130,
         L"<SetPresetName><1><Gate" + std::wstring(20, L' ') + L">"},
        {130, {47u, std::wstring(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123")}, false, "dP\x60" "ABCDEFGHIJKLMNOPQRSTUVWX", 130,
         L"<SetPresetName><48><ABCDEFGHIJKLMNOPQRSTUVWX>"},
        {131, {46u}, false, "cdS\x3E", 131, L"<GetPresetName><47>"},
        {131, {63u}, false, "cdS\x70", 131, L"<GetPresetName><64>"},
        {132, {}, false, "H?", 132, L"<GetHomeStatus>"},
        {146, {1u}, false, "*TS21", 146, L"<SetTourState><Tour=2><Start>"},
        {147, {1u}, false, "*TS20", 147, L"<SetTourState><Tour=2><Stop"},
        {160, {3u}, false, "*SC4", 160, L"<ClearSector><4>"},
        {160, {16u}, false, "*PC1", 160, L"<ClearPrivacyZone><1>"},
        {161, {2u}, false, "*SL3L", 161, L"<SetSectorLimitLeft><3>"},
        {162, {17u}, false, "*PL2R", 162, L"<SetPrivacyZoneLimitRight><2>"},
        {163, {20u, 1u}, false, "*PS51", 163, L"<SetPrivacyZoneState><5><ON>"},
        {164, {0u, 0u}, false, "dSS10", 164, L"<SetSectorIDState><1><OFF>"},
        {165, {1u, std::wstring(L"N")}, false, "dST2N" + std::string(23, ' '), 165,
         L"<SetSectorIDText><2><N" + std::wstring(23, L' ') + L">"},
        {170, {255u}, false, "#WN40", 170, L"<BrightnessPositionSet=64>"},
        {170, {0u}, false, "#WN00", 170, L"<BrightnessPositionSet=0>"},
        {174, {2u}, false, "cFO", 174, L"<VideoFreeze>"},
        {176, {8u}, false, "cW2", 176, L"<WhiteBalance=SodiumVapor>"},
        {176, {9u}, false, "cW2", 176, L"<WhiteBalance=MercuryVapor>"},
        {178, {2u}, false, "mNs", 178, L"<NorthOffsetSet>"},
        {179, {7u}, false, "dN2", 179, L"<DirectionSingle>"},
        {180, {4u}, false, "dpt", 180, L"<PanTiltDisplayPermanent>"},
        {181, {1u, std::wstring(L"Gate")}, false, "dL2Gate" + blanks20, 181,
         L"<SetIDLineText><Line=2><Gate" + std::wstring(20, L' ') + L">"},
        {182, {4u}, false, "cdS15", 182, L"<GetIDLineText><Line=5>"},
        {183, {3u, 1u}, false, "dAe2", 183, L"<AlarmLine><enable><line=2>"},
        {183, {1u, 0u}, false, "dId2", 183, L"<IDLine><disable><line=2>"},
        {184, {2u, 1u}, false, "dAB", 184, L"<AlarmBlink=On>"},
        {185, {0u}, false, "dIB", 185, L"<IDLine><Bottom>"},
        {188, {255u}, false, "cG8", 188, L"<MaxAGCSet><56>"},
        {190, {0u}, false, "cS0", 190, L"<SetShutter><Auto>"},
        {190, {60u}, false, "cS6", 190, L"<SetShutter><1/60>"},
        {192, {30000u}, false, "cWSD?", 192, L"<SetDayShutter><1/30000>"},
        {194, {2u}, false, "cWSN1", 194, L"<SetNightShutter><1/2>"},
        {196, {1u}, false, "cM1", 196, L"<DayNightModeSet=Day>"},
        {198, {1u}, false, "cWL1", 198, L"<SetLowLightSensitivity><Manual>"},
        {200, {}, false, "mPS", 200, L"<GetPressure>"},
        {213, {std::wstring(L"SN12345678")}, false, "mSSN12345", 213, L"<SetSerialNumber><SN12345>"},
        {220, {}, false, "#WV?", 220, L"<VideoOutputFormatGet>"},
        {223, {1u}, false, "+E", 223, L"<ShowOnScreenMenu>"},
        {230, {8u}, false, "#WE9", 230, L"<ExposureMode=ProgramAE03>"},
        {235, {1u}, false, "dME", 235, L"<MaintenanceMode=On>"},
        {236, {1u}, false, "dNI", 236, L"<IDLine><GroupedWithDirection>"},
        {238, {0u}, false, "cEP0", 238, L"<EISPanTilt=Off>"},
        {241, {1u}, false, "#WDF1", 241, L"<DefogMode=On>"},
        {243, {0u}, false, "cY0", 243, L"<WideDynamicRangeMode=Off>"},
        {245, {0u}, false, "ck7", 245, L"<SlowShutterMode=Auto>"},
        {245, {7u}, false, "ck5", 245, L"<SlowShutterMode=1/2>"},
        {0x5003, {}, false, "cDS", 0x5003, L"<DspStatusRequest>"},
        {0x5004, {std::wstring(L"cp00500050")}, false, "cp00500050", 0x5004, L""},
    };
    for (const Case& c : cases) {
        const Built b = Build(c.feature47 ? block : plain, c.id, c.args);
        EXPECT_EQ(ZRN_STATUS_OK, b.status) << "id " << c.id;
        EXPECT_EQ(CohuFrame(1, c.body), b.frame) << "id " << c.id;
        EXPECT_EQ(c.finalId, b.id) << "id " << c.id;
        EXPECT_EQ(c.tags, b.log) << "id " << c.id;
    }
    // Hiding the menu goes out once only.
    EXPECT_EQ(CohuFrame(1, "+e"), Build(plain, 223, {0u}).frame);
    // The number of tries depends on the argument and not only on the id: 223 gets one try with 0
    // and three with 1.
    EXPECT_EQ(1, Build(plain, 223, {0u}).tries);
    EXPECT_EQ(3, Build(plain, 223, {1u}).tries);
}

TEST(CohuRequest, RefusedOperationsSendNoFrame) {
    LogCapture log;
    CodecCamera camera;
    const struct Case {
        uint32_t id;
        std::vector<Arg> args;
        ZRN_Status status;
        const wchar_t* line;  // an error line besides the error site, or null
    } cases[] = {
        {130, {64u, std::wstring(L"x")}, ZRN_STATUS_INVALID_PARAMETER, nullptr},
        {131, {64u}, ZRN_STATUS_INVALID_PARAMETER, nullptr},
        {130, {1u}, ZRN_STATUS_INVALID_PARAMETER, nullptr},  // the name is missing
        {72, {300u}, ZRN_STATUS_COM_MESSAGE_BAD, nullptr},
        {160, {24u}, ZRN_STATUS_INVALID_PARAMETER, nullptr},
        {161, {24u}, ZRN_STATUS_INVALID_PARAMETER, nullptr},
        {163, {15u, 1u}, ZRN_STATUS_INVALID_PARAMETER, nullptr},
        {164, {16u, 1u}, ZRN_STATUS_INVALID_PARAMETER, nullptr},
        {183, {5u, 1u}, ZRN_STATUS_INVALID_PARAMETER, nullptr},
        {184, {1u, 1u}, ZRN_STATUS_INVALID_PARAMETER, nullptr},
        {174, {4u}, ZRN_STATUS_COM_MESSAGE_BAD, L"Unknown State 4 for ZRN_MESSID_VIDEO_OUTPUT_SET"},
        {176, {2u}, ZRN_STATUS_COM_MESSAGE_BAD, L"Cohu - Unknown white balance mode 2"},
        {178, {3u}, ZRN_STATUS_COM_MESSAGE_BAD, nullptr},
        {179, {8u}, ZRN_STATUS_COM_MESSAGE_BAD, L"Unknown State 8 for ZRN_MESSID_DIRECTION_LABEL_SET"},
        {180, {0u}, ZRN_STATUS_COM_MESSAGE_BAD, L"Unknown State 0 for ZRN_MESSID_POSITION_LABEL_SET"},
        {196, {3u}, ZRN_STATUS_COM_MESSAGE_BAD, nullptr},
        {198, {2u}, ZRN_STATUS_COM_MESSAGE_BAD, nullptr},
        {230, {9u}, ZRN_STATUS_COM_MESSAGE_BAD, L"Cohu - Unknown exposure mode 9"},
        {235, {2u}, ZRN_STATUS_COM_MESSAGE_BAD, L"Cohu - Unknown maintenance mode state 2"},
        {238, {2u}, ZRN_STATUS_COM_MESSAGE_BAD, L"Cohu - Unknown EIS during pan/tilt state 2"},
        {241, {2u}, ZRN_STATUS_COM_MESSAGE_BAD, L"Cohu - Unknown defog mode 2"},
        {243, {2u}, ZRN_STATUS_COM_MESSAGE_BAD, L"Cohu - Unknown WideDynamicRange mode 2"},
        {245, {8u}, ZRN_STATUS_COM_MESSAGE_BAD, L"Cohu - Unknown slow shutter mode 8"},
        {190, {100u}, ZRN_STATUS_INVALID_PARAMETER, nullptr},
        {251, {0u}, ZRN_STATUS_COM_MESSAGE_BAD, nullptr},  // the camera holds no presets
        {130, {0u, std::wstring(L"G\u00e4te")}, ZRN_STATUS_OPERATION_FAILED, nullptr},
        {213, {std::wstring(L"\u00e9")}, ZRN_STATUS_OPERATION_FAILED, nullptr},
        {0x5004, {std::wstring(L"Z\u20ac")}, ZRN_STATUS_OPERATION_FAILED, nullptr},
        // Nothing that a camera could take for a command goes out.
        {166, {1u}, ZRN_STATUS_NOT_IMPLEMENTED, L"HACK  Cohu protocol does not support setting the IR Type"},
        {223, {5u}, ZRN_STATUS_INVALID_PARAMETER, nullptr},
        {18, {}, ZRN_STATUS_NOT_IMPLEMENTED, L"Cohu Message 18 (0x12) not recognized"},
        {32, {100u}, ZRN_STATUS_NOT_IMPLEMENTED, L"Cohu Message 32 (0x20) not recognized"},
    };
    for (const Case& c : cases) {
        // The counts below are for one case only, so the lines of the case before must go first.
        log.Clear();
        const Built b = Build(camera, c.id, c.args);
        EXPECT_EQ(c.status, b.status) << "id " << c.id;
        // No checksum closes whatever was written.
        EXPECT_TRUE(std::none_of(b.frame.begin() + std::min<size_t>(2, b.frame.size()), b.frame.end(),
                                 [](uint8_t x) { return x >= 0x80 && x <= 0x8F; }))
            << "id " << c.id;
        if (c.line) {
            EXPECT_EQ(1u, log.Count(c.line)) << "id " << c.id;
        }
        // At least one line must name the request builder's source file as the place of the error.
        // More are allowed, since a failure may be logged again on its way out.
        EXPECT_LE(1u, log.Count(L" at MessageCohuRequests.cpp(")) << "id " << c.id;
    }
    // For these ids the buffer must be quite empty. The other refusals are only held to having no
    // checksum byte, as the builder may already have written the start of a frame when it finds
    // the bad argument.
    for (uint32_t id : {166u, 18u, 32u}) EXPECT_TRUE(Build(camera, id, {1u}).frame.empty()) << id;
    EXPECT_TRUE(Build(camera, 223, {5u}).frame.empty());
    // The tag is written before the range is looked at, so the trace names the refused operation
    // but shows no value: compare "<SetDigitalZoomRange><5X>" for the accepted 500.
    EXPECT_EQ(L"<SetDigitalZoomRange>", Build(camera, 72, {300u}).log);
}

// The buffer neither starts with 0xF8 nor ends in a Cohu checksum, and it holds a zero byte. The
// builder must keep all three bytes and add nothing, as the caller supplies the complete frame
// under this id.
TEST(CohuRequest, RawFrameIdSendsTheBufferAsItStands) {
    CodecCamera camera;
    auto m = NewCohuRequest(&camera, ZRN_MessageCohu::ZRN_MESSID_COHU, {});
    const uint8_t raw[] = {0x81, 0x00, 0xFF};
    ASSERT_EQ(ZRN_STATUS_OK, m->SetRawBuffer(raw, 3));
    EXPECT_EQ(ZRN_STATUS_OK, m->GenerateRawSendBuffer());
    EXPECT_EQ((Frame{0x81, 0x00, 0xFF}), Bytes(*m));
}

// The extra wait follows the command text in the frame, not just the message id: "cp00500050" sent
// as free text gets its own 3000 ms, while "ZS" gets none. The last digit counts too, as stopping
// a tour gives 4000, starting one 2000, and "*TS12" nothing.
TEST(CohuRequest, ExtraTimeoutByCommand) {
    CodecCamera camera;
    const struct {
        uint32_t id;
        std::vector<Arg> args;
        uint32_t ms;
    } cases[] = {
        {33, {}, 3000},
        {0x5004, {std::wstring(L"cp00500050")}, 3000},
        {130, {1u, std::wstring(L"x")}, 3000},
        {71, {}, 5000},
        {0x5004, {std::wstring(L"v000000")}, 5000},
        {147, {0u}, 4000},
        {146, {0u}, 2000},
        {0x5004, {std::wstring(L"*TS12")}, 0},
        {0x5004, {std::wstring(L"P\x10")}, 2000},
        {0x5004, {std::wstring(L"H\x10")}, 10000},
        {70, {}, 0},
    };
    for (const auto& c : cases) {
        auto m = NewCohuRequest(&camera, c.id, c.args);
        // The frame has to be built before the extra wait is asked for, since the free text cases
        // all share the id 0x5004 and differ only in their bytes.
        ASSERT_EQ(ZRN_STATUS_OK, m->GenerateRawSendBuffer()) << c.id;
        EXPECT_EQ(c.ms, m->GetExtraTimeout()) << c.id;
    }
}

// ----- Framing: a received request (device side) -----

TEST(CohuRequestFraming, LengthsOfReceivedRequests) {
    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);
    CodecCamera camera;
    const Frame zs = {0xF8, 0x01, 0x5A, 0x53, 0x88};
    // A pan/tilt command without its checksum, five bytes long. The framer must ask for one more
    // byte: length 6, needed 1.
    Frame cp = CohuFrame(1, "cp1");
    cp.pop_back();
    // A second frame starts where the checksum of the first should be. The framer drops the
    // unfinished first frame and moves the second to the front of the buffer, though this call
    // still reports the first frame's 6 and 1.
    Frame interrupted = cp;
    interrupted.insert(interrupted.end(), zs.begin(), zs.end());
    // length is the size of the whole frame, needed the bytes still to be read, and left what
    // stays in the buffer. While several commands are possible the shortest counts: after "cW"
    // that is 6 bytes, so 2 are needed. An unknown command gives 0 for both and keeps its bytes,
    // and a buffer emptied of noise asks for 4, the smallest frame.
    const struct Case {
        Frame in;
        uint32_t length, needed;
        Frame left;
        const wchar_t* line;
    } cases[] = {
        {zs, 5, 0, zs, nullptr},
        {{0xF8, 0x01, 0x5A, 0x53}, 5, 1, {0xF8, 0x01, 0x5A, 0x53}, nullptr},
        {{0xF8, 0x01, 0x5A}, 4, 1, {0xF8, 0x01, 0x5A}, nullptr},
        {{0x41, 0x42, 0xF8, 0x01, 0x5A, 0x53, 0x88}, 5, 0, zs, L"Throwing away buffer of 2 characters.  \"AB\""},
        {{0xF8, 0x01, 0x63, 0x57}, 6, 2, {0xF8, 0x01, 0x63, 0x57}, nullptr},  // "cW": the shortest candidate
        {CohuFrame(1, "cdS1" "2"), 8, 0, CohuFrame(1, "cdS1" "2"), nullptr},
        {cp, 6, 1, cp, L"No ChecksumByte.  So read another Byte"},
        {interrupted, 6, 1, zs, L"Found start of new Message while looking for ChecksumByte"},
        {CohuFrame(1, "QQ"), 0, 0, CohuFrame(1, "QQ"), nullptr},  // no command: handed on as it is
        {{0x01, 0x02, 0x81}, 4, 4, {}, L"Throwing away buffer of 3 characters."},  // 0x81 starts nothing here
    };
    for (const Case& c : cases) {
        log.Clear();
        ZRN_MessageCohu m;
        m.SetCamera(&camera);
        // The framer moves the remaining bytes to the front in place and lowers count to match, so
        // it works on a full-sized copy and not on the case's own bytes.
        uint8_t buffer[ZRN_MessagePhysical::BUFFER_SIZE] = {};
        std::copy(c.in.begin(), c.in.end(), buffer);
        // The 99s are values no case expects, so an output the call forgets to set shows up as a
        // failure.
        uint32_t count = static_cast<uint32_t>(c.in.size()), needed = 99, length = 99;
        ASSERT_EQ(ZRN_STATUS_OK, m.CalculateMinBytesToReadForNextMessage(buffer, count, needed, length));
        EXPECT_EQ(c.length, length) << Body(c.in);
        EXPECT_EQ(c.needed, needed) << Body(c.in);
        EXPECT_EQ(c.left, Frame(buffer, buffer + count)) << Body(c.in);
        if (c.line) {
            EXPECT_EQ(1u, log.Count(c.line)) << Body(c.in);
        }
    }
}

// A "cp" command whose digits fill the whole buffer with no byte from 0x80 to 0x8F can never be
// completed, as there is no room to read more. The framer must throw all 4096 bytes away and ask
// for a new frame of at least 4, or the link would stay stuck.
TEST(CohuRequestFraming, AFrameWithoutChecksumEndsAtTheBuffer) {
    LogCapture log;
    CodecCamera camera;
    ZRN_MessageCohu m;
    m.SetCamera(&camera);
    std::vector<uint8_t> buffer(ZRN_MessagePhysical::BUFFER_SIZE, '0');
    buffer[0] = 0xF8;
    buffer[1] = 0x01;
    buffer[2] = 'c';
    buffer[3] = 'p';
    uint32_t count = ZRN_MessagePhysical::BUFFER_SIZE, needed = 0, length = 0;
    ASSERT_EQ(ZRN_STATUS_OK, m.CalculateMinBytesToReadForNextMessage(buffer.data(), count, needed, length));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(4u, length);
    EXPECT_EQ(4u, needed);
    EXPECT_EQ(1u, log.Count(L"Throwing away buffer of 4096 characters."));
    // Without a buffer the call is refused before anything is read.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.CalculateMinBytesToReadForNextMessage(nullptr, count, needed, length));
}

// ----- Framing and parsing of replies -----

// What the transport does with the bytes received for a request: the request finds the reply
// in them, a fresh codec message of the request's id parses it, the request adopts and checks it.
struct Outcome {
    // The statuses start as OK, so a step that was never reached looks like a success. Callers
    // have to look at parsed before they rely on parse, validate or status.
    ZRN_Status scan = ZRN_STATUS_OK;
    uint32_t length = 0, needed = 0;
    Frame left;
    bool parsed = false;
    ZRN_Status parse = ZRN_STATUS_OK;
    ZRN_Status validate = ZRN_STATUS_OK;
    // A refusal by the camera shows here and not in parse: a NAK is a well-formed answer, so it
    // parses with OK and sets the reply's own status to an error.
    ZRN_Status status = ZRN_STATUS_OK;  // of the adopted reply
    std::vector<std::wstring> results;
    std::wstring log;
    uint32_t address = 0;
};

// Plays the transport for one exchange. The request must already have been generated, since the
// scan derives the expected reply from its bytes. The scan may also remove noise and the
// acknowledgement from the buffer, so the reply is made from what is left and not from received.
Outcome Answer(ZRN_MessageCohu& request, const Frame& received) {
    Outcome out;
    uint8_t buffer[ZRN_MessagePhysical::BUFFER_SIZE] = {};
    std::copy(received.begin(), received.end(), buffer);
    uint32_t count = static_cast<uint32_t>(received.size());
    out.scan = request.ScanRawReadBufferForNextMessage(buffer, count, out.needed, out.length);
    out.left.assign(buffer, buffer + count);
    // More bytes are needed, the scan failed or nothing is left: there is no frame to parse, and
    // parsed stays false.
    if (out.scan != ZRN_STATUS_OK || out.needed != 0 || count == 0) return out;
    auto* reply = new ZRN_MessageCohu;
    reply->SetCamera(request.GetCamera());
    // The id tells the parser which answer to expect, so the reply takes the one the request has
    // after building.
    reply->SetMessageId(request.GetMessageId());
    ZRN_Address from;
    from.Parse(L"127.0.0.1:55002");
    reply->SetResponseAddress(from);
    // A length of 0 means the scan could not tell the size, so the parser gets all the bytes.
    // Otherwise it gets just one frame, and what follows that frame is left out.
    reply->SetRawBuffer(buffer, out.length != 0 ? std::min(out.length, count) : count);
    out.parsed = true;
    out.parse = reply->ParseRawReadBufferForAResponse();
    // Taken now as well as after validation, so a reply that fails to parse still hands back its
    // trace text.
    out.log = reply->LogText().str();
    out.address = static_cast<uint32_t>(reply->GetResponseAddress().GetDeviceId());
    if (out.parse != ZRN_STATUS_OK) {
        // The request has not adopted the reply yet, so it is deleted here. After AddChild it must
        // only be let go through ReleaseChildren.
        delete reply;
        return out;
    }
    request.AddChild(reply);
    out.validate = request.ValidateResponse();
    out.status = reply->GetOwnStatus();
    // The results are copied before ReleaseChildren, after which the reply must not be touched any
    // more.
    out.results = Results(*reply);
    out.log = reply->LogText().str();
    request.ReleaseChildren();
    return out;
}

// Puts the acknowledgement byte 0x06 in front of a reply, the way a camera answers a request that
// has data to return.
Frame Ack(const Frame& frame) {
    Frame f = {0x06};
    f.insert(f.end(), frame.begin(), frame.end());
    return f;
}

// For a request without data (70) the ACK is the whole answer and stays in the buffer with length
// 1. For one with data (33) it is removed and only remembered by IsAckSeen, and the scan goes on
// for the 13 bytes of the reply. A NAK ends the wait in both cases, even after an ACK.
TEST(CohuReplyFraming, LengthStreams) {
    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);
    CodecCamera camera;
    const Frame panTilt = CohuFrame(1, "cP01230450");
    Frame gate = CohuFrame(1, "dP\x10Gate");
    Frame partial = gate;
    // Six bytes of a preset name reply: start byte, address, "dP", the code and "G". With no
    // checksum in sight the full length counts, 24 characters plus 6 other bytes, so 30 - 6 = 24
    // are needed.
    partial.resize(6);
    // A serial number of fewer than its seven characters: whole, cut before its checksum, and with
    // bytes behind it.
    const Frame serial = CohuFrame(1, "mS12345");
    // Without its checksum the short number cannot be seen to be complete, so the full 12 bytes
    // are expected and 12 - 9 = 3 are asked for.
    const Frame serialCut(serial.begin(), serial.end() - 1);
    Frame serialAndMore = serial;
    // The 0x85 among the extra bytes could pass for a checksum too. The frame must still end at
    // the first one, with length 10, and the extra bytes must stay in the buffer for the next
    // message.
    serialAndMore.insert(serialAndMore.end(), {'x', 0x85, 'y'});
    const struct Case {
        uint32_t id;
        std::vector<Arg> args;
        Frame in;
        uint32_t length, needed;
        Frame left;
        bool ackSeen;
        const wchar_t* line;
    } cases[] = {
        {70, {}, {0x06}, 1, 0, {0x06}, true, nullptr},
        {70, {}, {0x15}, 1, 0, {0x15}, false, nullptr},
        {70, {}, {0x41, 0x06}, 1, 0, {0x06}, true, L"Throwing away buffer of 1 characters."},
        {70, {}, {0xF8, 0x06}, 1, 0, {0x06}, true, L"Cohu - Found framing byte before ACK; discarding framing byte"},
        {33, {}, {0x06}, 13, 13, {}, true, L"<ACK>"},
        {33, {}, Ack(panTilt), 13, 0, panTilt, true, L"<ACK>"},
        {33, {}, {0x15}, 1, 0, {0x15}, false, L"<NAK>"},
        {33, {}, {0x06, 0x15}, 1, 0, {0x15}, true, L"<NAK>"},  // a refusal ends the wait
        {33, {}, {0xF8, 0x01, 0x63}, 13, 13, {}, false, L"Cohu - Found framing byte before ACK"},
        {33, {}, {0x06, 0x41, 0x42}, 13, 13, {}, true, L"Throwing away buffer of 2 characters.  \"AB\""},
        {131, {0u}, Ack(gate), 10, 0, gate, true, nullptr},  // a text complete at its checksum
        {131, {0u}, Ack(partial), 30, 24, partial, true, nullptr},
        {212, {}, Ack(serial), 10, 0, serial, true, nullptr},
        {212, {}, Ack(serialCut), 12, 3, serialCut, true, nullptr},
        {212, {}, Ack(serialAndMore), 10, 0, serialAndMore, true, nullptr},  // what follows stays
        {212, {}, Ack(CohuFrame(1, "mS1234567")), 12, 0, CohuFrame(1, "mS1234567"), true, nullptr},
        {0x5004, {std::wstring(L"A?")}, Ack(CohuFrame(1, "A001")), 7, 0, CohuFrame(1, "A001"), true, nullptr},
    };
    for (const Case& c : cases) {
        log.Clear();
        auto request = NewCohuRequest(&camera, c.id, c.args);
        // Without this step the request holds no bytes from which the scan could find the expected
        // reply.
        ASSERT_EQ(ZRN_STATUS_OK, request->GenerateRawSendBuffer());
        uint8_t buffer[ZRN_MessagePhysical::BUFFER_SIZE] = {};
        std::copy(c.in.begin(), c.in.end(), buffer);
        uint32_t count = static_cast<uint32_t>(c.in.size()), needed = 99, length = 99;
        ASSERT_EQ(ZRN_STATUS_OK, request->ScanRawReadBufferForNextMessage(buffer, count, needed, length));
        EXPECT_EQ(c.length, length) << c.id << " " << Body(c.in);
        EXPECT_EQ(c.needed, needed) << c.id << " " << Body(c.in);
        EXPECT_EQ(c.left, Frame(buffer, buffer + count)) << c.id << " " << Body(c.in);
        EXPECT_EQ(c.ackSeen, request->IsAckSeen()) << c.id << " " << Body(c.in);
        if (c.line) {
            EXPECT_EQ(1u, log.Count(c.line)) << c.id << " " << Body(c.in);
        }
    }
}

// The scan needs a complete request to look up the reply: two bytes hold no command, which is an
// internal error and not a bad reply. The failed call leaves count and buffer as they were, so the
// same ACK is scanned again below.
TEST(CohuReplyFraming, ShortRequestsHaveNoReplyLength) {
    LogCapture log;
    CodecCamera camera;
    auto request = NewCohuRequest(&camera, 70, {});
    const uint8_t two[] = {0xF8, 0x01};
    request->SetRawBuffer(two, 2);
    uint8_t buffer[16] = {0x06};
    uint32_t count = 1, needed = 0, length = 0;
    EXPECT_EQ(ZRN_STATUS_INTERNAL_ERROR, request->ScanRawReadBufferForNextMessage(buffer, count, needed, length));
    EXPECT_EQ(1u, log.Count(L"Message Length of 2 not supported"));
    // Under the raw frame id the content of the request is not interpreted, so the same two bytes
    // are now accepted and the ACK alone is the answer.
    request->SetMessageId(ZRN_MessageCohu::ZRN_MESSID_COHU);
    EXPECT_EQ(ZRN_STATUS_OK, request->ScanRawReadBufferForNextMessage(buffer, count, needed, length));
    EXPECT_EQ(1u, length);
    EXPECT_EQ(0u, needed);
}

TEST(CohuReply, KindsOfReplies) {
    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);
    CodecCamera camera;
    // The two model limits that the zoom reply is scaled with. The magnification expected for
    // "V0?0000" holds only for these values.
    camera.m_params.m_zoomTeleMagnification = 3000;
    camera.m_params.m_maxDigitalZoom.m_readValue = 100;
    auto cut = [](Frame f) {  // the signed forms are one byte longer than their rows
        f.pop_back();
        return f;
    };
    // The 32 status bytes of a "cDS" reply, all '0' except for those that should show in the
    // results. The offsets are counted from behind "cW".
    std::string dsp(32, '0');
    dsp[0] = '3';   // white balance
    dsp[2] = '6';   // shutter
    // One byte carries several flags: '7' has its three lowest bits set, which come out as three
    // separate results of 1.
    dsp[10] = '7';  // manual iris, camera power, zoom fast
    // This code is reported as it is, as 20, while the home status request turns the same code
    // (0x14) into the preset index 4.
    dsp[16] = 20;   // home status: a preset code
    dsp[24] = 0x20; // video out live
    std::string tour = "*TP1";
    // Adds the 32 preset codes 17 to 48. Code 17 is preset index 1, which is why the trace starts
    // with "<Tour=1><0><1>".
    for (int i = 0; i < 32; ++i) tour += static_cast<char>(17 + i);
    // Results are in finer units than the reply: pan "0123" becomes 1230, pressure "12.3" becomes
    // 1230 and temperature "25" becomes 2500. Zoom digits carry four bits each in the characters
    // '0' to '?', so "0?0" reads as 0xF0 = 240. An unreadable pressure or temperature is no parse
    // error but gives 0 and a log line. Empty results are not compared.
    const struct Case {
        uint32_t id;
        Frame reply;
        std::vector<std::wstring> results;
        const wchar_t* tags;  // in the reply's trace text, or null
        const wchar_t* line;  // a log line, or null
    } cases[] = {
        {37, CohuFrame(1, "cP01230450"), {L"1230", L"4500"}, L"<GetPanTilt><1230><4500>", nullptr},
        {37, CohuFrame(1, "cP1234-050"), {L"12340", L"-500"}, nullptr, nullptr},
        {71, CohuFrame(1, "V0?0000"), {L"275", L"0"}, L"<GetZoomFocus><2><0>", L"Cohu Zoom = 240 (0xF0)"},
        {132, CohuFrame(1, "HI"), {L"-1"}, L"<NotAtPreset>", nullptr},
        {132, CohuFrame(1, "H\x10"), {L"0"}, L"<Preset1>", nullptr},
        {132, CohuFrame(1, "H\x14"), {L"4"}, nullptr, nullptr},
        {132, CohuFrame(1, "H\x3D"), {L"45"}, nullptr, nullptr},
        {132, CohuFrame(1, "H\x3F"), {L"14"}, nullptr, nullptr},
        {132, CohuFrame(1, "H\x60"), {L"47"}, nullptr, nullptr},
        {132, CohuFrame(1, "H\x78"), {L"-1"}, L"<InvalidPreset>",
         L"Cohu - Invalid preset index in home status response: 0x78"},
        {200, CohuFrame(1, "mP12.3"), {L"1230"}, L"<12.3>", nullptr},
        {200, cut(CohuFrame(1, "mP-12.3")), {L"-1230"}, L"<-12.3>",
         L"Cohu - Allowing negative pressure value from response '-12.3'."},
        {200, CohuFrame(1, "mP12X3"), {L"0"}, nullptr,
         L"Cohu - Invalid pressure returned by camera: '31325833'; setting pressure to 0."},
        {203, CohuFrame(1, "mT25"), {L"2500"}, L"<25>", nullptr},
        {203, cut(CohuFrame(1, "mT-25")), {L"-2500"}, nullptr,
         L"Cohu - Allowing negative temperature value from response '-25'."},
        {203, CohuFrame(1, "mT2a"), {L"0"}, nullptr,
         L"Cohu - Invalid temperature returned by camera; setting temperature to 0."},
        {220, CohuFrame(1, "#WV0B"), {L"7"}, L"<11><720p/29.97 (NTSC)>", nullptr},
        {220, CohuFrame(1, "#WV00"), {L"-1"}, L"<0><?" L"?" L"?>", L"Cohu - Unknown video format 0"},
        {229, CohuFrame(1, "#WE3"), {L"2"}, nullptr, nullptr},
        {229, CohuFrame(1, "#WE0"), {L"0"}, nullptr, L"Cohu - Unknown exposure mode 0"},
        {193, CohuFrame(1, "cWSD6"), {L"60"}, nullptr, nullptr},
        {199, CohuFrame(1, "cWL1"), {L"1"}, nullptr, nullptr},
        {189, CohuFrame(1, "cG8"), {L"255"}, L"<GetMaxAGC><56>", nullptr},
        {227, CohuFrame(1, "cWG8040"), {L"128", L"64"}, nullptr, nullptr},
        {232, CohuFrame(1, "ciF40"), {L"255"}, L"<3904>", nullptr},
        {233, CohuFrame(1, "#WG11"), {L"0"}, nullptr, nullptr},
        {171, CohuFrame(1, "#WN20"), {L"128"}, nullptr, nullptr},
        {212, CohuFrame(1, "mSSN12345"), {L"SN12345"}, L"<SN12345>", nullptr},
        {0x5002, CohuFrame(1, "L70500"), {L"1", L"1", L"1", L"1", L"1"},
         L"<LatchedStatus><ManualIris=1><CameraPower=1><ZoomFast=1><ManualFocus=1><WiperState=1>", nullptr},
        {0x5002, CohuFrame(1, "L00000"), {L"0", L"0", L"0", L"0", L"0"}, nullptr, nullptr},
        {0x5003, CohuFrame(1, "cW" + dsp),
         {L"3", L"6", L"0", L"0", L"0", L"1", L"1", L"1", L"0", L"0", L"0", L"0", L"20", L"1"},
         L"<DspStatus><WhiteBalance=3>", nullptr},
        {0x5004, CohuFrame(1, "A001"), {L"1"}, L"<GetAdr><1>", nullptr},
        {0x5004, CohuFrame(1, tour), {}, L"<Tour=1><0><1>", nullptr},
        {131, CohuFrame(1, "dP\x10Gate"), {L"0", L"Gate"}, L"<GetPresetID><Gate>", nullptr},
        {182, CohuFrame(1, "dL3Top"), {L"2", L"Top"}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        log.Clear();
        auto request = NewCohuRequest(&camera, c.id == 0x5004 ? 0x5004 : c.id, {});
        // Free text requests must ask the question the reply belongs to, as the reply is looked up
        // by the request. The byte behind start and address tells the two apart: 'A' is the
        // address reply, otherwise it is the tour.
        if (c.id == 0x5004) request->AddArgWString(c.reply[2] == 'A' ? L"A?" : L"*Tp1");
        // These two replies repeat the index that was asked for, and validation compares it: 0
        // belongs to the code 0x10 in the preset reply, and 2 to the "3" in "dL3Top".
        if (c.id == 131 || c.id == 182) request->AddArgUint(c.id == 131 ? 0 : 2);
        ASSERT_EQ(ZRN_STATUS_OK, request->GenerateRawSendBuffer()) << c.id;
        // Answer gives this id to the reply message, and with it the choice of how the reply is
        // decoded.
        request->SetMessageId(c.id);  // as the builder left it
        const Outcome out = Answer(*request, Ack(c.reply));
        ASSERT_TRUE(out.parsed) << c.id << " " << Body(c.reply);
        EXPECT_EQ(ZRN_STATUS_OK, out.parse) << c.id << " " << Body(c.reply);
        EXPECT_EQ(ZRN_STATUS_OK, out.validate) << c.id << " " << Body(c.reply);
        if (!c.results.empty()) {
            EXPECT_EQ(c.results, out.results) << c.id << " " << Body(c.reply);
        }
        // The sender's device id is read after parsing and must be the address byte of the frame,
        // which is 1 in these replies.
        EXPECT_EQ(1u, out.address);
        if (c.tags) {
            EXPECT_NE(std::wstring::npos, out.log.find(c.tags)) << c.id << " " << Body(c.reply) << ": " << out.log;
        }
        if (c.line) {
            EXPECT_EQ(1u, log.Count(c.line)) << c.id << " " << Body(c.reply);
        }
    }
}

// A reply parsed as it stands (as the transport hands a frame to a response).
struct Parsed {
    ZRN_Status parse;
    ZRN_Status status;
    std::vector<std::wstring> results;
    std::wstring log;
};

// Parses the bytes without a request, a scan or a validation, so frames can be tried that the scan
// would cut, hold back or clean up first. Results are read even after a failure, to show that none
// were left.
Parsed Parse(ZRN_CameraContext& camera, uint32_t id, const Frame& bytes) {
    ZRN_MessageCohu m;
    m.SetCamera(&camera);
    m.SetMessageId(id);
    m.SetRawBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Parsed p;
    p.parse = m.ParseRawReadBufferForAResponse();
    p.status = m.GetOwnStatus();
    p.results = Results(m);
    p.log = m.LogText().str();
    return p;
}

// Three outcomes are kept apart here. A NAK parses well and only sets the status of the message. A
// lone ACK or NAK with anything but a proper frame behind it is an internal error. A frame that is
// unknown, of the wrong length or holds bad data is a bad message. An empty buffer is accepted and
// gives no trace text.
TEST(CohuReply, AcknowledgementRefusalAndBadFrames) {
    LogCapture log;
    CodecCamera camera;
    // One hex digit less than the 34 that a camera data reply carries behind "WX".
    std::string shortData = "WX" + std::string(33, '0');
    Frame wrongChecksumLong = CohuFrame(1, "cP012304500");
    wrongChecksumLong.pop_back();  // what the transport hands on of a reply one digit too long
    // The frame has the right length and a good checksum, so only the two characters that are not
    // hex digits can make it fail.
    Frame badHex = CohuFrame(1, "cWGZZ40");
    const struct Case {
        uint32_t id;
        Frame bytes;
        ZRN_Status parse;
        ZRN_Status status;
        const wchar_t* tags;
    } cases[] = {
        {70, {0x06}, ZRN_STATUS_OK, ZRN_STATUS_OK, L"<ACK>"},
        {70, {0x15}, ZRN_STATUS_OK, ZRN_STATUS_COM_CAMERA_RETURNED_ERROR, L"<NAK>"},
        {70, {}, ZRN_STATUS_OK, ZRN_STATUS_OK, L""},
        {70, {0x06, 0x41}, ZRN_STATUS_INTERNAL_ERROR, ZRN_STATUS_OK, nullptr},
        {70, {0x06, 0x41, 0x42, 0x43}, ZRN_STATUS_INTERNAL_ERROR, ZRN_STATUS_OK, nullptr},
        {70, {0x15, 0x15}, ZRN_STATUS_INTERNAL_ERROR, ZRN_STATUS_OK, nullptr},
        {70, {0xF8, 0x01, 0x88}, ZRN_STATUS_COM_MESSAGE_BAD, ZRN_STATUS_OK, nullptr},
        {70, {0x41}, ZRN_STATUS_COM_MESSAGE_BAD, ZRN_STATUS_OK, nullptr},
        {70, CohuFrame(1, "QQ"), ZRN_STATUS_COM_MESSAGE_BAD, ZRN_STATUS_OK, nullptr},
        {0x5005, CohuFrame(1, shortData), ZRN_STATUS_COM_MESSAGE_BAD, ZRN_STATUS_OK, nullptr},
        {37, wrongChecksumLong, ZRN_STATUS_COM_MESSAGE_BAD, ZRN_STATUS_OK, nullptr},
        {227, badHex, ZRN_STATUS_COM_MESSAGE_BAD, ZRN_STATUS_OK, nullptr},
        {193, CohuFrame(1, "cWSD@"), ZRN_STATUS_INVALID_PARAMETER, ZRN_STATUS_OK, nullptr},
        {131, CohuFrame(1, "dP\x05Gate"), ZRN_STATUS_COM_MESSAGE_BAD, ZRN_STATUS_OK, nullptr},
        {182, CohuFrame(1, "dL6Gate"), ZRN_STATUS_COM_MESSAGE_BAD, ZRN_STATUS_OK, nullptr},
        {37, CohuFrame(1, "cP0123045"), ZRN_STATUS_COM_MESSAGE_BAD, ZRN_STATUS_OK, nullptr},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(camera, c.id, c.bytes);
        EXPECT_EQ(c.parse, p.parse) << c.id << " " << Body(c.bytes);
        EXPECT_EQ(c.status, p.status) << c.id << " " << Body(c.bytes);
        if (c.tags) {
            EXPECT_EQ(c.tags, p.log) << c.id << " " << Body(c.bytes);
        }
        // A reply that fails halfway must not leave the values it had already decoded.
        if (c.parse != ZRN_STATUS_OK) {
            EXPECT_TRUE(p.results.empty());
        }
    }
}

TEST(CohuReply, WrongChecksumIsTakenOnlyInTheFormOfItsRow) {
    LogCapture log;
    CodecCamera camera;
    const std::wstring warning = L"TEMP HACK: Device is returning a Checksum of ";
    Frame good = CohuFrame(1, "cP01230450");
    // Changes the low four bits by 3, which can never give the old value again, and keeps the byte
    // within 0x80 to 0x8F. It is therefore a wrong checksum, but still recognisable as one.
    good.back() = static_cast<uint8_t>(0x80 | ((good.back() + 3) & 0x0F));
    // The ACK is left in front here, so the parser itself has to step over it.
    Parsed p = Parse(camera, 37, Ack(good));
    EXPECT_EQ(ZRN_STATUS_OK, p.parse);
    EXPECT_EQ((std::vector<std::wstring>{L"1230", L"4500"}), p.results);
    EXPECT_EQ(1u, log.Count(warning));
    // A latch status cut to the length of an address reply tells the unit's address.
    log.Clear();
    // Seven bytes, the length of an address reply, but starting with "L" and ending in 'X' where
    // the checksum belongs. It is accepted only as an answer to the address request, and the
    // result 5 comes from the address byte of the frame and not from its text.
    p = Parse(camera, 0x5004, {0xF8, 0x05, 'L', '0', 'A', '0', 'X'});
    EXPECT_EQ(ZRN_STATUS_OK, p.parse);
    EXPECT_EQ((std::vector<std::wstring>{L"5"}), p.results);
    EXPECT_NE(std::wstring::npos, p.log.find(L"<5><IncorrectLatchStatusResponseToGetAdr>"));
    EXPECT_EQ(1u, log.Count(warning));
    // A frame of another length, or with something else than a checksum at its end, is no reply.
    log.Clear();
    Frame digitLast = CohuFrame(1, "cP01230450");
    // A digit in the last place means the frame did not end where its row says, so it is refused
    // without the warning.
    digitLast.back() = '7';
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, Parse(camera, 37, digitLast).parse);
    Frame shortText = CohuFrame(1, "dP\x10Gate");
    // Flips one bit and so leaves a valid looking checksum byte. The name is shorter than its row,
    // 10 bytes instead of 30, so the checksum is the only sign that the text is complete and must
    // be right.
    shortText.back() ^= 0x01;
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, Parse(camera, 131, shortText).parse);
    EXPECT_EQ(0u, log.Count(warning));
}

// The reply itself is sound and parses with OK; it is ValidateResponse that finds it belongs to
// another question. Index 0 was asked for (code 0x10) and code 0x11 came back, which is index 1.
// The log counts from one, so it reads send 1 / recv 2.
TEST(CohuReply, PresetNameEchoMustMatchTheRequest) {
    LogCapture log;
    CodecCamera camera;
    auto request = NewCohuRequest(&camera, 131, {0u});
    ASSERT_EQ(ZRN_STATUS_OK, request->GenerateRawSendBuffer());
    const Outcome out = Answer(*request, Ack(CohuFrame(1, "dP\x11Gate")));
    EXPECT_EQ(ZRN_STATUS_OK, out.parse);
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM, out.validate);
    EXPECT_EQ(1u, log.Count(L"Cohu - Preset name send index does not match receive index: send 1 / recv 2"));
    auto line = NewCohuRequest(&camera, 182, {1u});
    ASSERT_EQ(ZRN_STATUS_OK, line->GenerateRawSendBuffer());
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM, Answer(*line, Ack(CohuFrame(1, "dL1Top"))).validate);
    EXPECT_EQ(1u, log.Count(L"Cohu - ID line text send index does not match receive index: send 2 / recv 1"));
    // A refusal is not checked.
    auto refused = NewCohuRequest(&camera, 131, {0u});
    ASSERT_EQ(ZRN_STATUS_OK, refused->GenerateRawSendBuffer());
    // A NAK carries no index to compare, so validation passes and the refusal is reported by the
    // reply's status.
    const Outcome nak = Answer(*refused, {0x15});
    EXPECT_EQ(ZRN_STATUS_OK, nak.validate);
    EXPECT_EQ(ZRN_STATUS_COM_CAMERA_RETURNED_ERROR, nak.status);
}

TEST(CohuReply, CameraDataDecodesTheBlock) {
    LogCapture log;
    CodecCamera camera;
    // Without this feature request 84 would go out as "cDS" and expect a status reply instead of
    // the camera data block.
    camera.m_features.insert(kBlockCameraType);
    auto request = NewCohuRequest(&camera, 84, {});
    ASSERT_EQ(ZRN_STATUS_OK, request->GenerateRawSendBuffer());
    // Checked before going on, since the decoder for the block is chosen by this id.
    ASSERT_EQ(0x5005u, request->GetMessageId());
    // The block is hex text, two digits a byte: "00" shows up in the trace as Res, and "09" is the
    // camera type, given as 9 in the first result. With the 28 zeros there are 34 digits, or 17
    // bytes, from which 26 results are unpacked.
    std::string hex = "WX00" "09" "C3";
    hex += std::string(28, '0');
    const Outcome out = Answer(*request, Ack(CohuFrame(1, hex)));
    ASSERT_EQ(ZRN_STATUS_OK, out.parse);
    ASSERT_EQ(26u, out.results.size());
    EXPECT_EQ(L"9", out.results[0]);  // the block camera type
    EXPECT_NE(std::wstring::npos, out.log.find(L"<CameraDataGet><Res=00><CamType=9>"));
}

}  // namespace
