/*
 * Checks the Pelco-D codec from both ends: requests are built into frames and compared byte for
 * byte, and received bytes are scanned and parsed into results, log tags and a status. Replies go
 * through two messages, since the request finds the frame in the buffer and a new message parses
 * it. The checksum of several replies includes a base taken from the request, so a request is
 * generated, or given its base by hand, before such a reply is checked. The last tests cover the
 * framing of received requests and the reuse of pooled messages.
 */
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include "PelcoDTestSupport.h"
#include "core/Log.h"
#include "pelcod/MessagePelcoD.h"
#include "support/LogCapture.h"

using namespace pelcodtest;

namespace {

using Frame = std::vector<uint8_t>;

// Builds the request and answers its frame (empty when nothing goes on the line).
Frame Build(CodecCamera& camera, uint32_t id, std::vector<uint32_t> args, ZRN_Status expected = ZRN_STATUS_OK,
            std::wstring* log = nullptr, uint32_t* finalId = nullptr) {
    // The id is read after generation because building can change it: the camera data queries all
    // end up as 0x4005. The bytes are returned even when the build fails, so callers can check
    // that nothing was put in the buffer.
    std::unique_ptr<ZRN_MessagePelcoD> m(NewRequest(&camera, id, std::move(args)));
    EXPECT_EQ(expected, m->GenerateRawSendBuffer()) << "id " << id;
    if (log) *log = m->LogText().str();
    if (finalId) *finalId = m->GetMessageId();
    return Bytes(*m);
}

// Checks a reply against a request as the transport does: the request finds the frame in the
// received bytes, a fresh codec message parses it.
struct ReplyOutcome {
    ZRN_Status scan = ZRN_STATUS_OK;
    ZRN_Status parse = ZRN_STATUS_OK;
    uint32_t frameLength = 0;
    uint32_t needed = 0;
    // What the buffer still holds after the scan: junk in front of the reply is gone, while bytes
    // behind the frame remain.
    Frame left;
    // Stays null when the scan fails or asks for more bytes, so tests check it, or the scan's
    // outcome, before reading results.
    std::unique_ptr<ZRN_MessagePelcoD> reply;
};

// Runs scan and parse in the transport's order. The scan takes the count by reference and lowers
// it as it drops leading junk, moving the rest to the front of the buffer. That is why the
// remaining bytes are copied out after the scan, and why parsing can start at index 0.
ReplyOutcome Answer(ZRN_MessagePelcoD& request, const Frame& received) {
    ReplyOutcome out;
    uint8_t buffer[4096] = {};
    std::copy(received.begin(), received.end(), buffer);
    uint32_t count = static_cast<uint32_t>(received.size());
    out.scan = request.ScanRawReadBufferForNextMessage(buffer, count, out.needed, out.frameLength);
    out.left.assign(buffer, buffer + count);
    if (out.scan != ZRN_STATUS_OK || out.needed != 0) return out;
    out.reply.reset(new ZRN_MessagePelcoD);
    out.reply->SetCamera(request.GetCamera());
    // The reply takes over the request's camera and id before parsing. The request object itself
    // is not passed on.
    out.reply->SetMessageId(request.GetMessageId());
    ZRN_Address from;
    from.Parse(L"127.0.0.1:55001");
    out.reply->SetResponseAddress(from);
    // The scan can report a frame length greater than the bytes held, so the smaller of the two is
    // handed over.
    out.reply->SetRawBuffer(buffer, std::min(out.frameLength, count));
    out.parse = out.reply->ParseRawReadBufferForAResponse();
    return out;
}

// Presets and patterns count from 0 in the arguments and from 1 on the line, so preset 63 is sent
// as 0x40. Pan angles wrap at 36000 and are taken as signed: 0xFFFFFFFF is -1 and becomes 35999,
// or 0x8C9F. For the zoom speed, 21845, a third of 65535, still gives step 0, and 21846 gives step
// 1.
TEST(PelcoDRequest, FramesOfTheOperations) {
    CodecCamera camera;
    struct Case {
        uint32_t id;
        std::vector<uint32_t> args;
        Frame bytes;  // command 1, command 2, data 1, data 2
        std::wstring tags;
    } cases[] = {
        {129, {0}, {0x00, 0x07, 0x00, 0x01}, L"<GotoPreset><1>"},
        {128, {63}, {0x00, 0x03, 0x00, 0x40}, L"<SavePreset><64>"},
        {32, {36000}, {0x00, 0x4B, 0x00, 0x00}, L"<PanSet><0>"},
        {32, {0xFFFFFFFF}, {0x00, 0x4B, 0x8C, 0x9F}, L"<PanSet><35999>"},
        {32, {72001}, {0x00, 0x4B, 0x00, 0x01}, L"<PanSet><1>"},
        {32, {0xFFFF7360}, {0x00, 0x4B, 0x00, 0x00}, L"<PanSet><0>"},  // -36000
        {33, {}, {0x00, 0x51, 0x00, 0x00}, L"<PanGet>"},
        {48, {4500}, {0x00, 0x4D, 0x11, 0x94}, L"<TiltSet><4500>"},
        {49, {}, {0x00, 0x53, 0x00, 0x00}, L"<TiltGet>"},
        {68, {}, {0x00, 0x20, 0x00, 0x00}, L"<ZoomTele>"},
        {69, {}, {0x00, 0x40, 0x00, 0x00}, L"<ZoomWide>"},
        {71, {}, {0x00, 0x61, 0x00, 0x00}, L"<MagnificationGet>"},
        {72, {100}, {0x00, 0x03, 0x00, 0x57}, L"<MaxDigitalZoomSet><1X>"},
        {72, {1200}, {0x00, 0x03, 0x00, 0x56}, L"<MaxDigitalZoomSet><12X>"},
        {80, {}, {0x02, 0x00, 0x00, 0x00}, L"<IrisOpen>"},
        {81, {}, {0x04, 0x00, 0x00, 0x00}, L"<IrisClose>"},
        {83, {1}, {0x00, 0x2D, 0x00, 0x01}, L"<AutoIris>"},
        {83, {0}, {0x00, 0x2D, 0x00, 0x02}, L"<ManualIris>"},
        {96, {}, {0x00, 0x80, 0x00, 0x00}, L"<FocusFar>"},
        {97, {}, {0x01, 0x00, 0x00, 0x00}, L"<FocusNear>"},
        {99, {0}, {0x00, 0x2B, 0x00, 0x02}, L"<ManualFocus>"},
        {146, {2}, {0x00, 0x23, 0x00, 0x03}, L"<RunPattern><3>"},
        {147, {}, {0x00, 0x00, 0x02, 0x00}, L"<StopPattern>"},
        {172, {1}, {0x88, 0x00, 0x00, 0x00}, L"<SetCameraPower=On>"},
        {172, {2}, {0x08, 0x00, 0x00, 0x00}, L"<SetCameraPower=Off>"},
        {176, {9}, {0x00, 0x33, 0x00, 0x08}, L"<WhiteBalance=AutoMercuryVapor>"},
        {176, {14}, {0x00, 0x33, 0x00, 0x07}, L"<WhiteBalance=AutoOutdoorSunriseSunsetPriority>"},
        {177, {}, {0x00, 0xA1, 0x00, 0x00}, L"<WhiteBalanceModeGet>"},
        {188, {255}, {0x00, 0x2F, 0x04, 0x0F}, L"<MaxAGCSet=255>"},
        {188, {128}, {0x00, 0x2F, 0x04, 0x08}, L"<MaxAGCSet=128>"},
        {190, {0}, {0x00, 0x6F, 0x01, 0x00}, L"<ShutterSpeed=Auto>"},
        {190, {120}, {0x00, 0x6F, 0x04, 0x09}, L"<ShutterSpeed=1/120>"},
        {190, {30000}, {0x00, 0x6F, 0x04, 0x15}, L"<ShutterSpeed=1/30000>"},
        {196, {0}, {0x00, 0x7B, 0x03, 0x00}, L"<DayNightModeSet=Auto>"},
        {196, {2}, {0x00, 0x7B, 0x01, 0x00}, L"<DayNightModeSet=Night>"},
        {220, {}, {0x00, 0x81, 0x00, 0x00}, L"<VideoOutputFormatGet>"},
        {223, {1}, {0x00, 0x03, 0x00, 0x5F}, L"<ShowOnScreenMenu>"},
        {227, {}, {0x00, 0xA3, 0x00, 0x00}, L"<WhiteBalanceGainGet>"},
        {230, {4}, {0x00, 0x69, 0x00, 0x05}, L"<ExposureMode=BrightnessPriority>"},
        {241, {1}, {0x00, 0xA7, 0x00, 0x01}, L"<DefogMode=On>"},
        {243, {0}, {0x00, 0xA9, 0x01, 0x00}, L"<WideDynamicRangeMode=Off>"},
        {245, {1}, {0x00, 0x37, 0x02, 0x00}, L"<SlowShutterMode=Manual>"},
        {247, {65535}, {0x00, 0x25, 0x00, 0x02}, L"<ZoomSpeedSet><2>"},
        {247, {21845}, {0x00, 0x25, 0x00, 0x00}, L"<ZoomSpeedSet><0>"},
        {247, {21846}, {0x00, 0x25, 0x00, 0x01}, L"<ZoomSpeedSet><1>"},
        {0x4002, {0x12345678}, {0x12, 0x34, 0x56, 0x78}, L""},
        {0x4003, {0x0002200A}, {0x00, 0x02, 0x20, 0x0A}, L""},
        {0x4004, {0x0015, 0x1441}, {0x00, 0x15, 0x14, 0x41}, L""},
    };
    // One camera serves the whole table, but each case builds its own message, so arguments and
    // log text do not carry over.
    for (const auto& c : cases) {
        std::wstring log;
        const Frame frame = Build(camera, c.id, c.args, ZRN_STATUS_OK, &log);
        ASSERT_EQ(7u, frame.size()) << "id " << c.id;
        EXPECT_EQ(0xFF, frame[0]);
        EXPECT_EQ(0x01, frame[1]);
        EXPECT_EQ(c.bytes, Frame(frame.begin() + 2, frame.begin() + 6)) << "id " << c.id;
        // The checksum adds the address and the four command and data bytes and keeps the low
        // eight bits; the start byte is left out. For pan 35999 that is 1 + 75 + 140 + 159 = 375,
        // and 375 - 256 = 119, or 0x77.
        EXPECT_EQ((0x01 + c.bytes[0] + c.bytes[1] + c.bytes[2] + c.bytes[3]) & 0xFF, frame[6]) << "id " << c.id;
        EXPECT_EQ(L"<PelcoD>" + c.tags, log) << "id " << c.id;
    }
}

// The same command at two addresses differs in the address byte and in the checksum: 1 + 7 + 1 =
// 0x09 against 0x22 + 7 + 1 = 0x2A.
TEST(PelcoDRequest, GotoPresetZeroAtAddressOneIsTheKnownFrame) {
    CodecCamera camera(1);
    EXPECT_EQ((Frame{0xFF, 0x01, 0x00, 0x07, 0x00, 0x01, 0x09}), Build(camera, 129, {0}));
    CodecCamera other(0x22);
    EXPECT_EQ((Frame{0xFF, 0x22, 0x00, 0x07, 0x00, 0x01, 0x2A}), Build(other, 129, {0}));
}

// Magnification is in hundredths and is scaled so that the camera's maximum becomes 65535. With a
// maximum of 3000, 100 gives 100 * 65535 / 3000 = 2184.5, cut to 2184. That value for 1x is also
// the lower limit, so 50, which scales to 1092, is raised to it.
TEST(PelcoDRequest, ZoomPositionScalesToTheMaximumMagnification) {
    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);
    CodecCamera camera;
    camera.m_params.m_zoomTeleMagnification = 3000;  // 30x optical, no digital zoom
    camera.m_params.m_maxDigitalZoom.m_readValue = 100;
    struct Case {
        uint32_t arg;
        uint32_t z;
        const wchar_t* line;
    } cases[] = {
        {100, 2184, nullptr},
        {1500, 32767, nullptr},
        {3000, 65535, nullptr},
        {6000, 65535, L"Limiting PelcoDZoom(131070) to MaxPelcoDZoom(65535)"},
        {50, 2184, L"Limiting PelcoDZoom(1092) to MinPelcoDZoom(2184)"},
    };
    for (const auto& c : cases) {
        log.Clear();
        const Frame frame = Build(camera, 66, {c.arg});
        ASSERT_EQ(7u, frame.size());
        EXPECT_EQ(0x4F, frame[3]);
        // The position travels with its high byte first, in data 1 and then data 2.
        EXPECT_EQ(c.z, frame[4] * 256u + frame[5]) << c.arg;
        // Limiting changes the value without failing the build, so the log line is the sign that
        // it happened. Values within the range must not produce one.
        EXPECT_EQ(c.line ? 1u : 0u, log.Count(L"Limiting")) << c.arg;
        if (c.line) {
            EXPECT_EQ(1u, log.Count(c.line));
        }
    }
    // Digital zoom widens the scale.
    camera.m_params.m_maxDigitalZoom.m_readValue = 1200;
    // The maximum is now 3000 * 1200 / 100 = 36000, so the same argument of 3000 falls from full
    // scale to 196605000 / 36000 = 5461.
    const Frame frame = Build(camera, 66, {3000});
    EXPECT_EQ(65535u * 3000 / 36000, frame[4] * 256u + frame[5]);
}

TEST(PelcoDRequest, ZoomPositionWithoutAKnownRangeSendsNothing) {
    LogCapture log;
    CodecCamera camera;
    // A tele magnification of 0 gives no maximum to divide by. The build has to be refused before
    // any byte is written.
    camera.m_params.m_zoomTeleMagnification = 0;
    EXPECT_TRUE(Build(camera, 66, {100}, ZRN_STATUS_INVALID_PARAMETER).empty());
}

// The argument runs from 0 to 255 and is scaled to the camera's range with rounding: 128 * 31 /
// 255 = 15.56 becomes 16, sent as 0x10. The two ends map exactly to 0 and 31.
TEST(PelcoDRequest, BrightnessMapsOntoTheCameraRange) {
    CodecCamera camera;
    camera.m_params.m_brightnessMin = 0;
    camera.m_params.m_brightnessMax = 31;
    EXPECT_EQ((Frame{0xFF, 0x01, 0x00, 0x71, 0x04, 0x10, 0x86}), Build(camera, 170, {128}));
    EXPECT_EQ(0x1F, Build(camera, 170, {255})[5]);
    EXPECT_EQ(0x00, Build(camera, 170, {0})[5]);
}

// These settings are answered together in one camera data block, so each id is turned into the
// same query. Generation also replaces the message id with 0x4005, which means code that looks at
// the id afterwards no longer sees the one it asked for.
TEST(PelcoDRequest, CameraDataQueriesBecomeOneQuery) {
    CodecCamera camera;
    for (uint32_t id : {73u, 84u, 100u, 171u, 173u, 189u, 191u, 197u, 229u, 232u, 233u, 239u, 240u, 242u, 244u, 0x4005u}) {
        std::wstring log;
        uint32_t finalId = 0;
        EXPECT_EQ((Frame{0xFF, 0x01, 0x00, 0xA5, 0x00, 0x00, 0xA6}), Build(camera, id, {}, ZRN_STATUS_OK, &log, &finalId));
        EXPECT_EQ(0x4005u, finalId);
        EXPECT_EQ(L"<PelcoD><CameraDataGet>", log);
    }
    std::unique_ptr<ZRN_MessagePelcoD> m(NewRequest(&camera, 84));
    ASSERT_EQ(ZRN_STATUS_OK, m->GenerateRawSendBuffer());
    EXPECT_EQ(1000u, m->GetExtraTimeout());
    uint8_t reply[20] = {};
    uint32_t count = 0, needed = 0, length = 0;
    // With nothing received yet, the scan can already tell the full length of 20 from the request:
    // start byte, address, 17 block bytes and checksum.
    ASSERT_EQ(ZRN_STATUS_OK, m->ScanRawReadBufferForNextMessage(reply, count, needed, length));
    EXPECT_EQ(20u, length);
}

TEST(PelcoDRequest, OperationsWithoutAFramePutNothingOnTheLine) {
    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);
    CodecCamera camera;
    // Operations that Pelco-D lacks.
    for (uint32_t id : {131u, 145u, 175u, 181u, 185u, 187u, 192u, 195u, 199u}) {
        std::unique_ptr<ZRN_MessagePelcoD> m(NewRequest(&camera, id, {0}));
        EXPECT_EQ(ZRN_STATUS_NOT_IMPLEMENTED, m->GenerateRawSendBuffer()) << id;
        EXPECT_EQ(0u, m->GetByteCount()) << id;
        // No tries may remain, since sending the request again could not succeed either.
        EXPECT_FALSE(m->HasTriesLeft()) << id;
    }
    EXPECT_EQ(1u, log.Count(L"Message 131 (0x83) not supported by Pelco D"));
    // An id the codec does not know.
    log.Clear();
    // An unknown id gets the same status as an unsupported operation, and the log line is what
    // tells the two apart.
    EXPECT_TRUE(Build(camera, 250, {}, ZRN_STATUS_NOT_IMPLEMENTED).empty());
    EXPECT_EQ(1u, log.Count(L"Pelco D Message 250 (0xFA) not recognized"));
}

// A value that has no code on the line gives a bad message status and a log line naming it. An
// argument that is missing or of the wrong type gives an invalid parameter status instead. In both
// cases the frame stays empty, so no half-built command can be sent.
TEST(PelcoDRequest, ValuesWithoutACommandFailWithTheirLine) {
    LogCapture log;
    CodecCamera camera;
    struct Case {
        uint32_t id;
        uint32_t arg;
        const wchar_t* line;
    } cases[] = {
        {176, 2, L"PelcoD - Unknown white balance mode 2"},
        {190, 100, L"Pelco-D - Unknown shutter speed 100"},
        {245, 2, L"Pelco-D - Unknown slow shutter mode 2"},
        {196, 3, L"PelcoD - Unknown day/night mode 3"},
        {230, 9, L"PelcoD - Unknown exposure mode 9"},
        {241, 2, L"Pelco-D - Unknown defog mode 2"},
        {243, 5, L"Pelco-D - Unknown WideDynamicRange mode 5"},
    };
    for (const auto& c : cases) {
        log.Clear();
        EXPECT_TRUE(Build(camera, c.id, {c.arg}, ZRN_STATUS_COM_MESSAGE_BAD).empty()) << c.id;
        EXPECT_EQ(1u, log.Count(c.line)) << c.id;
    }
    // A missing or mistyped argument.
    EXPECT_TRUE(Build(camera, 129, {}, ZRN_STATUS_INVALID_PARAMETER).empty());
    std::unique_ptr<ZRN_MessagePelcoD> m(NewRequest(&camera, 129));
    // The argument is present but is a string, which must not be converted to preset 1.
    m->AddArgWString(L"1");
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m->GenerateRawSendBuffer());
    EXPECT_EQ(0u, m->GetByteCount());
    // An in-camera preset beyond the camera's count.
    EXPECT_TRUE(Build(camera, 251, {0}, ZRN_STATUS_COM_MESSAGE_BAD).empty());
}

// The extra time is known before the frame is generated, because it follows from the id and the
// arguments. For 0x4004 the first argument decides: 0x15 gives 2000, while 0x45 or no argument at
// all gives 0.
TEST(PelcoDRequest, ExtraResponseTimePerOperation) {
    CodecCamera camera;
    struct Case {
        uint32_t id;
        std::vector<uint32_t> args;
        uint32_t ms;
    } cases[] = {
        {32, {0}, 4000}, {48, {0}, 4000}, {128, {0}, 4000}, {33, {}, 500}, {66, {100}, 10000},
        {129, {0}, 10000}, {0x4004, {0x15, 0}, 2000}, {0x4004, {0x45, 0}, 0}, {0x4004, {}, 0},
        {0x4005, {}, 1000}, {49, {}, 0},
    };
    LogCapture log;
    for (const auto& c : cases) {
        std::unique_ptr<ZRN_MessagePelcoD> m(NewRequest(&camera, c.id, c.args));
        EXPECT_EQ(c.ms, m->GetExtraTimeout()) << c.id;
    }
}

// The scan must drop exactly the bytes before the start byte. Of eight bytes, three go and five
// stay: the four of the reply and the 0x77 behind it, which is left for a later scan.
TEST(PelcoDReply, JunkInFrontOfTheReplyIsDroppedExactly) {
    LogCapture log;
    CodecCamera camera;
    std::unique_ptr<ZRN_MessagePelcoD> request(NewRequest(&camera, 129, {0}));
    ASSERT_EQ(ZRN_STATUS_OK, request->GenerateRawSendBuffer());
    // Three junk bytes, a general reply (alarm 0, checksum = request checksum 0x09), one more byte.
    ReplyOutcome out = Answer(*request, {0x12, 0x00, 0x34, 0xFF, 0x01, 0x00, 0x09, 0x77});
    EXPECT_EQ(ZRN_STATUS_OK, out.scan);
    EXPECT_EQ(4u, out.frameLength);
    EXPECT_EQ((Frame{0xFF, 0x01, 0x00, 0x09, 0x77}), out.left);
    ASSERT_TRUE(out.reply);
    EXPECT_EQ(ZRN_STATUS_OK, out.parse);
    // The starting value of 99 shows that the alarm of 0 was really written by the call.
    uint32_t alarm = 99;
    EXPECT_EQ(ZRN_STATUS_OK, out.reply->GetResultUint(0, alarm));
    EXPECT_EQ(0u, alarm);
    EXPECT_EQ(L"<PelcoD><OK>", out.reply->LogText().str());
    EXPECT_EQ(1u, log.Count(L"Throwing away buffer of 3 characters.  \" 12 00 34\""));

    // A partial reply asks for the rest.
    out = Answer(*request, {0x55, 0xFF, 0x01});
    // A general reply has four bytes and two are held, so two more are asked for.
    EXPECT_EQ(2u, out.needed);
    EXPECT_EQ((Frame{0xFF, 0x01}), out.left);
    // No start byte at all: everything goes.
    out = Answer(*request, {0x01, 0x02});
    EXPECT_TRUE(out.left.empty());
    // Once everything is dropped, the scan asks for a complete four-byte reply again.
    EXPECT_EQ(4u, out.needed);
}

// A pan answer is recognised by 0x59 in the fourth byte of its frame. The first start byte here is
// followed by 0x52 in that place, so five bytes are skipped to reach the second one. The value is
// 0x8CA0 = 36000, and the checksum 1 + 0x59 + 0x8C + 0xA0 keeps its low byte, 0x86.
TEST(PelcoDReply, PanQuerySkipsStartBytesNotFollowedByItsAnswerCode) {
    LogCapture log;
    CodecCamera camera;
    std::unique_ptr<ZRN_MessagePelcoD> request(NewRequest(&camera, 33));
    ASSERT_EQ(ZRN_STATUS_OK, request->GenerateRawSendBuffer());
    // A general reply in front (not code 0x59) is junk for a pan query.
    ReplyOutcome out = Answer(*request, {0xFF, 0x01, 0x00, 0x52, 0x00, 0xFF, 0x01, 0x00, 0x59, 0x8C, 0xA0, 0x86});
    EXPECT_EQ(7u, out.frameLength);
    ASSERT_TRUE(out.reply);
    EXPECT_EQ(ZRN_STATUS_OK, out.parse);
    uint32_t pan = 0;
    EXPECT_EQ(ZRN_STATUS_OK, out.reply->GetResultUint(0, pan));
    EXPECT_EQ(36000u, pan);
    EXPECT_EQ(L"<PelcoD><QueryPanResponse=36000>", out.reply->LogText().str());
    // With fewer than five bytes after the start byte the scan cannot tell yet and waits.
    out = Answer(*request, {0x00, 0xFF, 0x01, 0x00, 0x52});
    EXPECT_EQ((Frame{0xFF, 0x01, 0x00, 0x52}), out.left);
    // Four of the seven bytes are held, so three are requested, although the code already present
    // is not the one wanted.
    EXPECT_EQ(3u, out.needed);
}

// The regular checksum of a general reply is the request's base plus the alarm byte: 0x09 + 0 =
// 0x09. Two other values are accepted with a log line: 0x01, which equals address plus alarm, and
// 0x0A, which equals base plus address. Anything that matches none of the three, such as 0x00, is
// refused.
TEST(PelcoDReply, GeneralReplyChecksumUsesItsOwnRequest) {
    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);
    CodecCamera camera;
    std::unique_ptr<ZRN_MessagePelcoD> request(NewRequest(&camera, 129, {0}));
    ASSERT_EQ(ZRN_STATUS_OK, request->GenerateRawSendBuffer());
    ASSERT_EQ(0x09u, request->GetReplyChecksumBase());
    const struct {
        uint8_t checksum;
        ZRN_Status status;
        size_t wrongLines;
    } cases[] = {{0x09, ZRN_STATUS_OK, 0}, {0x01, ZRN_STATUS_OK, 1}, {0x0A, ZRN_STATUS_OK, 1},
                 {0x00, ZRN_STATUS_COM_MESSAGE_BAD, 0}};
    for (const auto& c : cases) {
        log.Clear();
        ReplyOutcome out = Answer(*request, {0xFF, 0x01, 0x00, c.checksum});
        EXPECT_EQ(c.status, out.parse) << int(c.checksum);
        EXPECT_EQ(c.wrongLines, log.Count(L"Corvane calculated the Checksum wrong")) << int(c.checksum);
    }
    // An alarm byte is the result, and part of the checksum.
    ReplyOutcome out = Answer(*request, {0xFF, 0x01, 0x40, 0x49});
    EXPECT_EQ(ZRN_STATUS_OK, out.parse);
    EXPECT_EQ(L"<PelcoD><Alarm=40>", out.reply->LogText().str());
}

// The base has to belong to one link. If both links kept it in a common place, the request built
// later would replace the other's base and that link would judge its reply by the wrong value.
TEST(PelcoDReply, TwoLinksCheckTheirRepliesAgainstTheirOwnRequests) {
    CodecCamera cameraA(1), cameraB(1);
    // Two requests with different checksums, built and answered on two threads at once, each
    // building its request before the other's reply is checked.
    std::unique_ptr<ZRN_MessagePelcoD> a(NewRequest(&cameraA, 129, {0}));  // goto preset 1: checksum 0x09
    std::unique_ptr<ZRN_MessagePelcoD> b(NewRequest(&cameraB, 146, {4}));  // run pattern 5: checksum 0x29
    // Both start as errors, so a thread that never stored its status would fail the test.
    ZRN_Status parsedA = ZRN_STATUS_INTERNAL_ERROR, parsedB = ZRN_STATUS_INTERNAL_ERROR;
    std::atomic<int> built{0};
    auto run = [&](ZRN_MessagePelcoD& m, uint8_t checksum, ZRN_Status& parsed) {
        m.GenerateRawSendBuffer();
        // The counter acts as a barrier: neither thread goes on to its reply until both requests
        // are built. Without it one thread could finish before the other began, and shared state
        // would go unnoticed.
        built.fetch_add(1);
        while (built.load() < 2) std::this_thread::yield();
        parsed = Answer(m, {0xFF, 0x01, 0x00, checksum}).parse;
    };
    std::thread ta(run, std::ref(*a), 0x09, std::ref(parsedA));
    std::thread tb(run, std::ref(*b), 0x29, std::ref(parsedB));
    // The statuses are plain variables written by the threads, so they may be read only after both
    // joins.
    ta.join();
    tb.join();
    EXPECT_EQ(ZRN_STATUS_OK, parsedA);
    EXPECT_EQ(ZRN_STATUS_OK, parsedB);
}

// A raw request is sent byte for byte, with no start byte or checksum added, so the base for its
// reply is supplied by the caller. Here the base is 5 and the alarm 0, which makes the reply
// checksum 5. The device id comes from the reply's second byte.
TEST(PelcoDReply, RawFrameRepliesUseTheBaseGivenToTheRequest) {
    LogCapture log;
    CodecCamera camera(5);
    std::unique_ptr<ZRN_MessagePelcoD> request(NewRequest(&camera, 0x4001));
    for (uint8_t b : {0x81, 0x00, 0xFF}) request->WriteUint8(b);
    request->SetReplyChecksumBase(5);
    ASSERT_EQ(ZRN_STATUS_OK, request->GenerateRawSendBuffer());
    EXPECT_EQ((Frame{0x81, 0x00, 0xFF}), Bytes(*request));  // sent as it stands
    ReplyOutcome out = Answer(*request, {0xFF, 0x05, 0x00, 0x05});
    EXPECT_EQ(4u, out.frameLength);
    EXPECT_EQ(ZRN_STATUS_OK, out.parse);
    EXPECT_EQ(5, out.reply->GetResponseAddress().GetDeviceId());
}

// The scan works out the expected reply from the request's own bytes, and for id 0x4004 a length
// of three is not accepted. It ends with an error while still reporting a frame length of 4, so
// callers have to look at the status before they use the length.
TEST(PelcoDReply, RequestOfAnUnsupportedLengthEndsTheRead) {
    LogCapture log;
    CodecCamera camera;
    std::unique_ptr<ZRN_MessagePelcoD> request(NewRequest(&camera, 0x4004));
    for (uint8_t b : {0xFF, 0x01, 0x00}) request->WriteUint8(b);
    ReplyOutcome out = Answer(*request, {0xFF, 0x01});
    EXPECT_EQ(ZRN_STATUS_INTERNAL_ERROR, out.scan);
    EXPECT_EQ(4u, out.frameLength);
    EXPECT_EQ(1u, log.Count(L"Message Length of 3 not supported"));
}

// An extended answer has seven bytes: start, address, a zero, the answer code, two data bytes and
// a checksum. The data is read as one value with the high byte first, 0x0B 0xB8 being 3000, except
// for the white balance gains, which give two separate results. Unknown codes still parse with
// status OK: a white balance code of 12 gives 0 and a video format of 16 gives 255.
TEST(PelcoDReply, ExtendedAnswers) {
    LogCapture log;
    CodecCamera camera;
    struct Case {
        uint32_t requestId;
        std::vector<uint32_t> args;
        uint8_t code, d1, d2;
        std::vector<uint32_t> results;
        std::wstring tags;
    } cases[] = {
        {49, {}, 0x5B, 0x11, 0x94, {4500}, L"<QueryTiltResponse=4500>"},
        {71, {}, 0x63, 0x0B, 0xB8, {3000}, L"<QueryMagnificationResponse=3000>"},
        {0x4004, {0x45, 0x45}, 0x47, 0x00, 0x83, {0x83}, L"<QueryConfigurationByte=131>"},
        {0x4004, {0x55, 0}, 0x5D, 0x12, 0x34, {0x1234}, L"<QueryZoomResponse=4660>"},
        {177, {}, 0xB1, 0x00, 0x03, {12}, L"<WhiteBalanceModeGet><Mode=AutoOutdoor>"},
        {177, {}, 0xB1, 0x00, 0x0C, {0}, L"<WhiteBalanceModeGet><Mode=>"},
        {227, {}, 0xB3, 0x80, 0x20, {128, 32}, L"<WhiteBalanceGainGet><RedGain=128><BlueGain=32>"},
        {220, {}, 0x83, 0x00, 0x01, {17}, L"<VideoOutputFormatGet><Format=1080i/60>"},
        {220, {}, 0x83, 0x00, 0x0B, {7}, L"<VideoOutputFormatGet><Format=720p/29.97 (NTSC)>"},
        {220, {}, 0x83, 0x00, 0x10, {255}, L"<VideoOutputFormatGet><Format=\?\?\?>"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ZRN_MessagePelcoD> request(NewRequest(&camera, c.requestId, c.args));
        ASSERT_EQ(ZRN_STATUS_OK, request->GenerateRawSendBuffer());
        // Unlike the general reply, this checksum does not include the request's base. For the
        // tilt answer it is 1 + 0x5B + 0x11 + 0x94 = 257, which keeps 0x01.
        const uint8_t sum = static_cast<uint8_t>(0x01 + c.code + c.d1 + c.d2);
        ReplyOutcome out = Answer(*request, {0xFF, 0x01, 0x00, c.code, c.d1, c.d2, sum});
        ASSERT_TRUE(out.reply) << int(c.code);
        ASSERT_EQ(ZRN_STATUS_OK, out.parse) << int(c.code);
        uint32_t count = 0;
        out.reply->GetResultCount(count);
        ASSERT_EQ(c.results.size(), count) << int(c.code);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t v = 0;
            out.reply->GetResultUint(i, v);
            EXPECT_EQ(c.results[i], v) << int(c.code);
        }
        EXPECT_EQ(L"<PelcoD>" + c.tags, out.reply->LogText().str());
    }
    // The capture covers the whole table, so a count of one also shows that the known codes before
    // and after did not log this line.
    EXPECT_EQ(1u, log.Count(L"Pelco-D - Unknown video format 16"));
    EXPECT_EQ(1u, log.Count(L"PelcoD - Unknown white balance mode 12"));

    // An answer code the parser does not know: its value, tagged with the code.
    std::unique_ptr<ZRN_MessagePelcoD> reply(new ZRN_MessagePelcoD);
    reply->SetCamera(&camera);
    // Called directly, without a frame, so neither the scan nor the checksum takes part.
    EXPECT_EQ(ZRN_STATUS_OK, reply->ParseExtendedAnswer(0x45, 7));
    EXPECT_EQ(L"<PelcoD><Response_0x45=7>", reply->LogText().str());
}

// A model answer is 18 bytes long: start, address, 15 bytes of text and a checksum. The first text
// fills the field completely, so it has no closing zero and its end must come from the field's
// length. The address is 7, which shows that it is read from the reply.
TEST(PelcoDReply, ModelAnswerText) {
    CodecCamera camera;
    std::unique_ptr<ZRN_MessagePelcoD> request(NewRequest(&camera, 0x4004, {0x45, 0}));
    ASSERT_EQ(ZRN_STATUS_OK, request->GenerateRawSendBuffer());
    const uint32_t base = request->GetReplyChecksumBase();
    // Pads short text with zeros up to 15 bytes, then adds the bytes from index 1 on to the
    // request's base, leaving out the start byte.
    auto model = [&](const std::string& text) {
        Frame frame{0xFF, 0x07};
        for (size_t i = 0; i < 15; ++i) frame.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
        uint32_t sum = base;
        for (size_t i = 1; i < frame.size(); ++i) sum += frame[i];
        frame.push_back(static_cast<uint8_t>(sum));
        return frame;
    };
    ReplyOutcome out = Answer(*request, model("CV390P-H.264205"));
    ASSERT_EQ(ZRN_STATUS_OK, out.parse);
    std::wstring text;
    EXPECT_EQ(ZRN_STATUS_OK, out.reply->GetResultWString(0, text));
    EXPECT_EQ(L"CV390P-H.264205", text);
    EXPECT_EQ(L"<PelcoD><QueryResponse><Adr=7><Model=CV390P-H.264205>", out.reply->LogText().str());
    EXPECT_EQ(7, out.reply->GetResponseAddress().GetDeviceId());

    out = Answer(*request, model(""));
    ASSERT_EQ(ZRN_STATUS_OK, out.parse);
    // Filled beforehand so that an empty model has to overwrite the string and cannot pass by
    // leaving it as it was.
    text = L"x";
    EXPECT_EQ(ZRN_STATUS_OK, out.reply->GetResultWString(0, text));
    EXPECT_EQ(L"", text);

    // The maker's own checksum of the model answer is taken with its line; others fail.
    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);
    Frame makers = model("SD-V1.2.3");
    uint32_t sum = 0;
    // This other sum covers just the 15 text bytes at indexes 2 to 16, without the address or the
    // request's base.
    for (size_t i = 2; i <= 16; ++i) sum += makers[i];
    makers[17] = static_cast<uint8_t>(sum);
    EXPECT_EQ(ZRN_STATUS_OK, Answer(*request, makers).parse);
    EXPECT_EQ(1u, log.Count(L"Corvane calculated the Checksum wrong"));
    // Flipping one bit leaves a value that fits neither form of the checksum.
    makers[17] ^= 0x40;
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, Answer(*request, makers).parse);
}

// The frames go straight to the parser without a scan, so it has to check length, start byte and
// checksum by itself. A refused frame must not leave results behind; the count starts at 9 so that
// the 0 is known to have been written.
TEST(PelcoDReply, MalformedFramesAreRefused) {
    LogCapture log;
    CodecCamera camera;
    const Frame frames[] = {
        {0xFF, 0x01, 0x00},                          // too short
        {0xFF, 0x01, 0x00, 0x09, 0x00},              // no reply has five bytes
        {0xFE, 0x01, 0x00, 0x09},                    // start byte
        {0xFF, 0x01, 0x00, 0x59, 0x00, 0x00, 0x00},  // checksum of an extended answer
    };
    for (const auto& f : frames) {
        ZRN_MessagePelcoD reply;
        reply.SetCamera(&camera);
        reply.SetRawBuffer(f.data(), static_cast<uint32_t>(f.size()));
        EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, reply.ParseRawReadBufferForAResponse());
        uint32_t count = 9;
        reply.GetResultCount(count);
        EXPECT_EQ(0u, count);
    }
}

// Received requests are cut by a different call from the one used for replies, but it treats the
// buffer alike: the bytes before 0xFF are removed, the rest move to the front and the count
// shrinks. Six bytes become three, so four of the seven are still needed.
TEST(PelcoDRequestFraming, ReceivedRequestsAreSevenBytesFromTheStartByte) {
    LogCapture log;
    CodecCamera camera;
    ZRN_MessagePelcoD m;
    m.SetCamera(&camera);
    uint8_t buffer[16] = {0x11, 0x81, 0x00, 0xFF, 0x01, 0x00};
    uint32_t count = 6, needed = 0, length = 0;
    ASSERT_EQ(ZRN_STATUS_OK, m.CalculateMinBytesToReadForNextMessage(buffer, count, needed, length));
    // Without pass-through a 0x81 starts nothing: three bytes go, four of seven are there.
    EXPECT_EQ(3u, count);
    EXPECT_EQ(0xFF, buffer[0]);
    EXPECT_EQ(4u, needed);
    EXPECT_EQ(7u, length);
    const uint8_t rest[] = {0x07, 0x00, 0x01, 0x09, 0xFF};
    // New bytes are appended at the reduced count, where the remaining data now ends. Eight bytes
    // are then held, one more than a frame, and that last 0xFF already belongs to the next one.
    std::copy(rest, rest + 5, buffer + count);
    count += 5;
    ASSERT_EQ(ZRN_STATUS_OK, m.CalculateMinBytesToReadForNextMessage(buffer, count, needed, length));
    EXPECT_EQ(0u, needed);
    EXPECT_EQ(7u, length);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.CalculateMinBytesToReadForNextMessage(nullptr, count, needed, length));
}

// The pool hands back the message returned last and holds no more than ten. Creating twelve
// therefore uses up whatever was idle before, and the order from then on depends on this test
// alone.
TEST(PelcoDPool, HandsOutTheLastReturnedAndKeepsAtMostTen) {
    // Empty the pool of what earlier tests left.
    std::vector<ZRN_Message*> taken;
    for (int i = 0; i < 12; ++i) {
        ZRN_Message* m = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessagePelcoD::Create(0x4001, m));
        taken.push_back(m);
    }
    // Return all twelve: ten stay idle, two are refused and deleted.
    for (ZRN_Message* m : taken) m->Release();
    ZRN_Message* again = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessagePelcoD::Create(0x4001, again));
    EXPECT_EQ(taken[9], again);  // the tenth was returned last and kept
    auto* codec = static_cast<ZRN_MessagePelcoD*>(again);
    // A reused message must look new: the log text is back to its opening tag, and the byte count,
    // command bytes and reply base are zero. Anything left over would end up in the next request's
    // frame or reply check.
    EXPECT_EQ(L"<PelcoD>", codec->LogText().str());
    EXPECT_EQ(0u, codec->GetByteCount());
    EXPECT_EQ(0u, codec->m_command1 + codec->m_command2 + codec->m_data1 + codec->m_data2 + codec->m_checksum);
    EXPECT_EQ(0u, codec->GetReplyChecksumBase());
    again->Release();
}

}  // namespace
