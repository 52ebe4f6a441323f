/*
 * Checks the text form of the register messages for Hitachi cameras and the choice of message
 * class by id, using buffers in memory. A request goes from an id and arguments to text such as
 * ":RF8A400"; a reply goes the other way, first framed in a receive buffer, then parsed into
 * arguments, a result and a log tag. The cases sit in tables, and LogCapture collects the log so
 * that dropped bytes and refusals can be checked by their wording. The factory tests compare
 * runtime types, first from the sequence class's own Create, then through CreateMessage, which
 * also depends on the camera and needs its rows registered beforehand.
 */
#include <gtest/gtest.h>
#include <string>
#include <typeinfo>
#include <vector>
#include "HitachiCameraHarness.h"
#include "camera/MessageIds.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraHitachi454R.h"
#include "cameras/CameraHitachi654R.h"
#include "cameras/CameraHitachiDisc220.h"
#include "comm/MessageFactory.h"
#include "hitachi/MessageHitachi454R.h"
#include "hitachi/MessageSequenceHitachi454R.h"
#include "hitachi/MessageSequenceHitachi454RBrightnessGet.h"
#include "hitachi/MessageSequenceHitachi454RBrightnessSet.h"
#include "hitachi/MessageSequenceHitachi454RContinousDigitalSet.h"
#include "hitachi/MessageSequenceHitachi454RDefaultsGet.h"
#include "hitachi/MessageSequenceHitachi454RFocusAutoSet.h"
#include "hitachi/MessageSequenceHitachi454RIrTypeGet.h"
#include "hitachi/MessageSequenceHitachi454RIrTypeSet.h"
#include "hitachi/MessageSequenceHitachi454RModelGet.h"
#include "hitachi/MessageSequenceHitachi454RPositionListSet.h"
#include "hitachi/MessageSequenceHitachi454RPresetGoto.h"
#include "hitachi/MessageSequenceHitachi454RPresetSave.h"
#include "hitachi/MessageSequenceHitachi454RZoom.h"
#include "hitachi/MessageSequenceHitachi454RZoomByX.h"
#include "hitachi/MessageSequenceHitachi454RZoomGet.h"
#include "hitachi/MessageSequenceHitachi454RZoomRangeGet.h"
#include "hitachi/MessageSequenceHitachiDisc220VideoOutputFormatGet.h"
#include "hitachi/MessageSequenceHitachiDisc220VideoOutputFormatSet.h"
#include "support/LogCapture.h"

using namespace hitachitest;

namespace {

// The length comes from the byte count and not from a terminator, so a zero byte inside the
// message stays in the string and one byte too many fails the comparison.
std::string Text(const ZRN_MessagePhysical& m) {
    return std::string(reinterpret_cast<const char*>(m.GetRawBuffer()), m.GetByteCount());
}

std::wstring Trace(ZRN_Message& m) { return m.LogText().str(); }

// ----- Requests -----

TEST(HitachiCodec, RequestTexts) {
    // For ids 0x1001 to 0x1004 the arguments are the register and then the data. The register
    // takes four hex digits; the data takes two after R or W and four after r or w, so {0x1004,
    // {0xF71C, 0x1234}} becomes ":wF71C1234". Ids 72 and 74 end in the same write to FCCB but take
    // different arguments: 100 or 1200 for the first, 0 or 1 for the second. Ids 70, 98 and 0x1007
    // send identical text, so only the log tag tells them apart.
    const struct {
        uint32_t id;
        std::vector<uint32_t> args;
        const char* text;
        const wchar_t* tag;
    } cases[] = {
        {0x1001, {0xF8A4, 0}, ":RF8A400", L""},
        {0x1002, {0xFCBB, 0x99}, ":WFCBB99", L""},
        {0x1003, {0xF714, 0}, ":rF7140000", L""},
        {0x1004, {0xF71C, 0x1234}, ":wF71C1234", L""},
        {0x1004, {0x1800, 0xBEEF}, ":w1800BEEF", L""},
        {72, {100}, ":WFCCB00", L"<DisableDigitalZoom>"},
        {72, {1200}, ":WFCCB01", L"<EnableDigitalZoom>"},
        {74, {0}, ":WFCCB00", L"<DisableDigitalZoom>"},
        {74, {1}, ":WFCCB01", L"<EnableDigitalZoom>"},
        {68, {}, ":WFCBB99", L"<ZoomTele>"},
        {69, {}, ":WFCBB9B", L"<ZoomWide>"},
        {70, {}, ":WFCBBFE", L"<ZoomStop>"},
        {75, {}, ":RFCCB00", L"<GetDigitalZoomEnabled?>"},
        {96, {}, ":WFCBBA9", L"<FocusFar>"},
        {97, {}, ":WFCBBAA", L"<FocusNear>"},
        {98, {}, ":WFCBBFE", L"<FocusStop>"},
        {100, {}, ":RFF0E00", L"<GetAutoFocusEnabled?>"},
        {210, {}, ":WFCAC00", L"<Reboot>"},
        {0x1006, {}, ":WFCBBA8", L"<ToggleAutoFocusEnabled>"},
        {0x1007, {}, ":WFCBBFE", L"<AutoFocusLockState>"},
    };
    for (const auto& c : cases) {
        ZRN_MessageHitachi454R m;
        m.SetMessageId(c.id);
        for (uint32_t a : c.args) m.AddArgUint(a);
        ASSERT_EQ(ZRN_STATUS_OK, m.GenerateRawSendBuffer()) << c.text;
        EXPECT_EQ(c.text, Text(m));
        EXPECT_EQ(c.tag, Trace(m)) << c.text;
        EXPECT_TRUE(m.IsTextProtocol());
    }
}

TEST(HitachiCodec, RequestsThatCannotBeBuiltSendNothing) {
    LogCapture log;
    // Two kinds of refusal: ids 73 and 0x1005 have no request text whatever their arguments, while
    // the other rows lack an argument or hold one too wide for its digits. The limits are 0xFFFF
    // for a register, 0xFF for the data of 0x1002 and 0xFFFF for the data of 0x1004, and each is
    // tried with the first value above it.
    const struct {
        uint32_t id;
        std::vector<uint32_t> args;
        ZRN_Status status;
    } cases[] = {
        {73, {}, ZRN_STATUS_NOT_IMPLEMENTED},
        {0x1005, {0xF714, 0}, ZRN_STATUS_NOT_IMPLEMENTED},
        {0x1001, {}, ZRN_STATUS_INVALID_PARAMETER},
        {0x1002, {0xFCBB}, ZRN_STATUS_INVALID_PARAMETER},
        {0x1001, {0x10000, 0}, ZRN_STATUS_INVALID_PARAMETER},  // no register of four digits
        {0x1002, {0xFCBB, 0x100}, ZRN_STATUS_INVALID_PARAMETER},  // not a byte
        {0x1004, {0xF71C, 0x10000}, ZRN_STATUS_INVALID_PARAMETER},  // not a word
        {72, {}, ZRN_STATUS_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        ZRN_MessageHitachi454R m;
        m.SetMessageId(c.id);
        for (uint32_t a : c.args) m.AddArgUint(a);
        EXPECT_EQ(c.status, m.GenerateRawSendBuffer()) << c.id;
        // A refusal must leave the buffer empty, so that a caller which overlooks the status has
        // no half-built text to send.
        EXPECT_EQ(0u, m.GetByteCount()) << c.id;
    }
    EXPECT_EQ(1u, log.Count(L"Camera Message 73 (0x49) not recognized"));
}

// ----- Replies -----

struct Framed {
    std::string held;  // what is left in the buffer
    // Total length less the bytes held. It is signed because the buffer may hold more than one
    // reply: 12 bytes held against a first reply of 8 give -4.
    int32_t needed;
    // Length of the first reply, colon included: 10 for r and w, otherwise 8, which is also the
    // figure while no letter has arrived.
    uint32_t total;
};

// Runs one framing step on a copy of the received bytes. The copy is not checked against the
// buffer, so the text must be no longer than BUFFER_SIZE. The request has neither id nor arguments
// set here, so the expected lengths follow from the received bytes alone.
Framed Frame(const std::string& received) {
    ZRN_MessageHitachi454R request;
    uint8_t buffer[ZRN_MessagePhysical::BUFFER_SIZE] = {};
    std::copy(received.begin(), received.end(), buffer);
    uint32_t count = static_cast<uint32_t>(received.size());
    Framed f{};
    EXPECT_EQ(ZRN_STATUS_OK, request.CalculateMinBytesToReadForResponse(buffer, count, f.needed, f.total));
    // The call drops leading bytes in place and lowers count to match, so what is held has to be
    // read with the new count and not with the size of the received text.
    f.held.assign(reinterpret_cast<const char*>(buffer), count);
    return f;
}

TEST(HitachiCodec, ReplyFraming) {
    LogCapture log;
    // Bytes before the first colon are dropped and the rest moves to the front. With no colon, or
    // with a letter that starts no reply such as X, the whole buffer goes, the colon too, and a
    // full 8 bytes are asked for again. A partial reply is kept: ":wF71C12" holds 8 of 10 bytes,
    // so 2 are needed. In the log line a space shows as <20>.
    const struct {
        std::string received;
        std::string held;
        int32_t needed;
        uint32_t total;
        const wchar_t* line;  // the log line of what was dropped (empty: none)
    } cases[] = {
        {":RF8A4C1", ":RF8A4C1", 0, 8, L""},
        {"xy:RF8A4C1", ":RF8A4C1", 0, 8, L"Throwing away 2 characters \"xy\""},
        {std::string("\r\x01:W", 4), ":W", 6, 8, L"Throwing away 2 characters \"<0D><01>\""},
        {"no colon", "", 8, 8, L"Throwing away buffer of 8 characters \"no<20>colon\""},
        {":X123", "", 8, 8, L"Throwing away buffer of 5 characters \":X123\""},
        {"", "", 8, 8, L""},
        {":", ":", 7, 8, L""},
        {":r", ":r", 8, 10, L""},
        {":wF71C12", ":wF71C12", 2, 10, L""},
        {":M", ":M", 6, 8, L""},
        {":RF8A4C1:WFC", ":RF8A4C1:WFC", -4, 8, L""},  // a second reply follows the first
    };
    for (const auto& c : cases) {
        // Counts are per row: without this, lines from earlier rows would fail the rows that
        // expect no dropped bytes.
        log.Clear();
        const Framed f = Frame(c.received);
        EXPECT_EQ(c.held, f.held) << c.received;
        EXPECT_EQ(c.needed, f.needed) << c.received;
        EXPECT_EQ(c.total, f.total) << c.received;
        if (*c.line) EXPECT_EQ(1u, log.Count(c.line)) << c.received;
        else EXPECT_EQ(0u, log.Count(L"Throwing away")) << c.received;
    }
}

TEST(HitachiCodec, ReplyParsing) {
    LogCapture log;
    // A register reply yields two arguments, register and data, and the data is the result; an M
    // reply yields one argument from its six digits. Id 100 turns the data into a flag that is 1
    // when bit 3 is clear: 0x08 gives 0, while 0x00 and 0xF7 give 1. A wrong length, start or
    // letter is COM_MESSAGE_BAD; a frame of the right shape with a digit that is not hex is
    // INVALID_PARAMETER. Hex digits may come in lower case, but the tag shows them in upper case.
    const struct {
        uint32_t id;
        std::string reply;
        ZRN_Status status;
        std::vector<uint32_t> args;
        uint32_t result;
        const wchar_t* tag;
    } cases[] = {
        {0x1001, ":RF8A4C1", ZRN_STATUS_OK, {0xF8A4, 0xC1}, 0xC1, L"<READ><Addr=F8A4><Data=C1>"},
        {0x1001, ":Rf8a4c1", ZRN_STATUS_OK, {0xF8A4, 0xC1}, 0xC1, L"<READ><Addr=F8A4><Data=C1>"},
        {0x1002, ":WFCBB99", ZRN_STATUS_OK, {0xFCBB, 0x99}, 0x99, L"<WRITE><Addr=FCBB><Data=99>"},
        {0x1003, ":rF7140e75", ZRN_STATUS_OK, {0xF714, 0x0E75}, 0x0E75, L"<read><Addr=F714><Data=0E75>"},
        {0x1004, ":wF71C1234", ZRN_STATUS_OK, {0xF71C, 0x1234}, 0x1234, L"<write><Addr=F71C><Data=1234>"},
        {0x1001, ":M00ABCD", ZRN_STATUS_OK, {0xABCD}, 0xABCD, L"<M><Data=00ABCD>"},
        {100, ":RFF0E08", ZRN_STATUS_OK, {0xFF0E, 0x08}, 0, L"<READ><Addr=FF0E><Data=08>"},
        {100, ":RFF0E00", ZRN_STATUS_OK, {0xFF0E, 0x00}, 1, L"<READ><Addr=FF0E><Data=00>"},
        {100, ":RFF0EF7", ZRN_STATUS_OK, {0xFF0E, 0xF7}, 1, L"<READ><Addr=FF0E><Data=F7>"},
        {0x1001, ":RFF0EZ1", ZRN_STATUS_INVALID_PARAMETER, {}, 0, L""},
        {0x1001, ":RFFGE00", ZRN_STATUS_INVALID_PARAMETER, {}, 0, L""},
        {0x1001, ":RF8A4C", ZRN_STATUS_COM_MESSAGE_BAD, {}, 0, L""},
        {0x1001, ":RF8A4C1x", ZRN_STATUS_COM_MESSAGE_BAD, {}, 0, L""},
        {0x1003, ":rF71412", ZRN_STATUS_COM_MESSAGE_BAD, {}, 0, L""},
        {0x1001, "RF8A4C1x", ZRN_STATUS_COM_MESSAGE_BAD, {}, 0, L""},
        {0x1001, ":QF8A4C1", ZRN_STATUS_COM_MESSAGE_BAD, {}, 0, L""},
        {0x1001, "", ZRN_STATUS_COM_MESSAGE_BAD, {}, 0, L""},
    };
    for (const auto& c : cases) {
        ZRN_MessageHitachi454R reply;
        reply.SetMessageId(c.id);
        reply.AddArgUint(7);  // a parse starts from empty arguments
        reply.SetRawBuffer(reinterpret_cast<const uint8_t*>(c.reply.data()), static_cast<uint32_t>(c.reply.size()));
        EXPECT_EQ(c.status, reply.ParseRawReadBufferForAResponse()) << c.reply;
        // Collecting the arguments in a vector compares their number, order and values at once.
        // For a refused reply it must be empty, which shows that the 7 added above is cleared on
        // failure as well.
        std::vector<uint32_t> args;
        uint32_t n = 0;
        reply.GetArgCount(n);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t v = 0;
            reply.GetArgUint(i, v);
            args.push_back(v);
        }
        EXPECT_EQ(c.args, args) << c.reply;
        uint32_t result = 0;
        // The result is read only after a successful parse; in the refused rows the result column
        // is just a filler.
        if (c.status == ZRN_STATUS_OK) {
            EXPECT_EQ(ZRN_STATUS_OK, reply.GetResultUint(0, result)) << c.reply;
            EXPECT_EQ(c.result, result) << c.reply;
        }
        EXPECT_EQ(c.tag, Trace(reply)) << c.reply;
    }
}

TEST(HitachiCodec, DroppedTextStaysWithinItsLogLine) {
    LogCapture log;
    // The length is passed explicitly because the text holds a zero byte, which must appear as
    // <00> and not end the text.
    EXPECT_EQ(L"ab:<00><FF>", ZRN_MessageHitachi454R::DroppedText(reinterpret_cast<const uint8_t*>("ab:\0\xFF"), 5));
    // 63 bytes shown as four characters each fill 252 characters: the 64th does not fit.
    const std::string junk(300, '\x01');
    const std::wstring text = ZRN_MessageHitachi454R::DroppedText(reinterpret_cast<const uint8_t*>(junk.data()), 300);
    EXPECT_EQ(255u, text.size());
    // The limit is 255 characters, of which a cut text spends the last three on the dots. The
    // escape before them, at 248 to 251, must be whole and not split in the middle.
    EXPECT_EQ(L"...", text.substr(252));
    EXPECT_EQ(L"<01>", text.substr(248, 4));
    // Text that fits exactly is not cut.
    const std::string letters(255, 'a');
    EXPECT_EQ(std::wstring(255, L'a'),
              ZRN_MessageHitachi454R::DroppedText(reinterpret_cast<const uint8_t*>(letters.data()), 255));
    // One byte over the limit costs three letters, since the dots need room: 252 remain of 255.
    // The 256th byte read is the terminator of the string, so the read stays inside its storage.
    EXPECT_EQ(std::wstring(252, L'a') + L"...",
              ZRN_MessageHitachi454R::DroppedText(reinterpret_cast<const uint8_t*>(letters.data()), 256));
    // The log line of a long run of junk carries the cut text.
    const Framed f = Frame(junk + ":RF8A4C1");
    EXPECT_EQ(":RF8A4C1", f.held);
    // The line gives the full number of bytes dropped, 300, even though the text it quotes is cut.
    EXPECT_EQ(1u, log.Count(L"Throwing away 300 characters \"" + text + L"\""));
}

TEST(HitachiCodec, RequestSideFramesFromTheFirstColon) {
    LogCapture log;
    ZRN_MessageHitachi454R m;
    // A partial request reports the bytes still missing and the minimum length: "ab:RF8" keeps 4
    // bytes, so 8 - 4 = 4 are needed. A complete one reports 0 for both, whether it has 8 or 10
    // characters.
    const struct {
        std::string received;
        std::string held;
        uint32_t needed, minimum;
    } cases[] = {
        {"ab:RF8", ":RF8", 4, 8},
        {"junk", "", 8, 8},
        {":WFCBB99", ":WFCBB99", 0, 0},
        {":wF71C1234", ":wF71C1234", 0, 0},
    };
    for (const auto& c : cases) {
        uint8_t buffer[64] = {};
        std::copy(c.received.begin(), c.received.end(), buffer);
        // Both outputs start at 99, a value no row expects, so the zeros of a complete request
        // must have been written by the call.
        uint32_t count = static_cast<uint32_t>(c.received.size()), needed = 99, minimum = 99;
        EXPECT_EQ(ZRN_STATUS_OK, m.CalculateMinBytesToReadForNextMessage(buffer, count, needed, minimum));
        EXPECT_EQ(c.held, std::string(reinterpret_cast<const char*>(buffer), count)) << c.received;
        EXPECT_EQ(c.needed, needed) << c.received;
        EXPECT_EQ(c.minimum, minimum) << c.received;
    }
    EXPECT_EQ(1u, log.Count(L"CalculateMinBytesToReadForNextMessage -- MinLen(8)  Bytes(4)  Exact(0)  Possible(0)"));
}

// ----- Factory -----

TEST(HitachiFactory, EachSequenceHasItsClass) {
    LogCapture log;
    const struct {
        uint32_t id;
        const std::type_info& type;
    } rows[] = {
        {16, typeid(ZRN_MessageSequenceHitachi454RModelGet)},
        {17, typeid(ZRN_MessageSequenceHitachi454RDefaultsGet)},
        {64, typeid(ZRN_MessageSequenceHitachi454RZoomRangeGet)},
        {66, typeid(ZRN_MessageSequenceHitachi454RZoom)},
        {67, typeid(ZRN_MessageSequenceHitachi454RZoomByX)},
        {71, typeid(ZRN_MessageSequenceHitachi454RZoomGet)},
        {74, typeid(ZRN_MessageSequenceHitachi454RContinousDigitalSet)},
        {99, typeid(ZRN_MessageSequenceHitachi454RFocusAutoSet)},
        {112, typeid(ZRN_MessageSequenceHitachi454RPositionListSet)},
        {128, typeid(ZRN_MessageSequenceHitachi454RPresetSave)},
        {129, typeid(ZRN_MessageSequenceHitachi454RPresetGoto)},
        {166, typeid(ZRN_MessageSequenceHitachi454RIrTypeSet)},
        {167, typeid(ZRN_MessageSequenceHitachi454RIrTypeGet)},
        {170, typeid(ZRN_MessageSequenceHitachi454RBrightnessSet)},
        {171, typeid(ZRN_MessageSequenceHitachi454RBrightnessGet)},
        {220, typeid(ZRN_MessageSequenceHitachiDisc220VideoOutputFormatGet)},
        {221, typeid(ZRN_MessageSequenceHitachiDisc220VideoOutputFormatSet)},
    };
    for (const auto& r : rows) {
        ZRN_Message* m = nullptr;
        // ASSERT and not EXPECT, because the next lines dereference the pointer.
        ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageSequenceHitachi454R::Create(r.id, m)) << r.id;
        EXPECT_EQ(r.type, typeid(*m)) << r.id;
        m->Release();
    }
    // Ids without a sequence class are refused and the pointer stays null, so there is nothing to
    // release. Among them are 72 and 0x1001, which the plain codec handles as single messages.
    for (uint32_t id : {18u, 72u, 130u, 0x1001u}) {
        ZRN_Message* m = nullptr;
        EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, ZRN_MessageSequenceHitachi454R::Create(id, m)) << id;
        EXPECT_EQ(nullptr, m);
    }
}

TEST(HitachiFactory, ProtocolTwoRoutesByIdAndModel) {
    LogCapture log;
    // CreateMessage finds classes through registered rows, so both registrations have to come
    // before the first lookup.
    ZRN_MessageHitachi454R::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    HitachiCamera x23(1);
    HitachiCamera hd(11);
    // Returns the type name as a string because the message is gone by the time the caller
    // compares. A refusal comes back as "failed", which no EXPECT_EQ below asks for.
    auto made = [&](ZRN_Camera& camera, uint32_t id) -> std::string {
        ZRN_Message* m = nullptr;
        if (CreateMessage(&camera, id, m) != ZRN_STATUS_OK) return "failed";
        const std::string name = typeid(*m).name();
        m->Release();  // the codec keeps no pool: a released message is deleted
        return name;
    };
    const std::string codec = typeid(ZRN_MessageHitachi454R).name();
    const std::string unsupported = typeid(ZRN_MessageSequenceUnsupported).name();
    // These are the ids of the table in EachSequenceHasItsClass less 74, 220 and 221, which are
    // routed differently and checked further down.
    for (uint32_t id : {16u, 17u, 64u, 66u, 67u, 71u, 99u, 112u, 128u, 129u, 166u, 167u, 170u, 171u}) {
        EXPECT_NE(codec, made(x23, id)) << id;
        EXPECT_NE(unsupported, made(x23, id)) << id;
    }
    // The video output format is the HD x20's alone: the other models answer it simulated, so
    // that its read does not end their open.
    ZRN_CameraHitachi454R realX23;
    ZRN_CameraHitachi654R realX35;
    ZRN_CameraHitachiDisc220 realHd;
    for (uint32_t id : {220u, 221u}) {
        const std::string sequence = id == 220u ? typeid(ZRN_MessageSequenceHitachiDisc220VideoOutputFormatGet).name()
                                                : typeid(ZRN_MessageSequenceHitachiDisc220VideoOutputFormatSet).name();
        // The sequence class's own Create builds 220 and 221 without being given a camera, so the
        // restriction to one model lies in the routing and has to be checked through
        // CreateMessage.
        EXPECT_EQ(unsupported, made(realX23, id)) << id;
        EXPECT_EQ(unsupported, made(realX35, id)) << id;
        EXPECT_EQ(sequence, made(realHd, id)) << id;
    }
    for (uint32_t id : {33u,  49u,  132u, 173u, 175u, 200u, 201u, 202u, 203u, 204u, 205u, 207u, 208u, 209u,
                        211u, 212u, 213u, 214u, 215u, 216u, 222u, 223u, 224u, 227u, 229u, 230u, 231u, 234u,
                        235u, 237u, 238u, 240u, 241u, 242u, 243u, 247u})
        EXPECT_EQ(unsupported, made(x23, id)) << id;
    // Being routed to the codec does not mean that a request can be built: 73 gets a codec message
    // here, yet GenerateRawSendBuffer answers it with NOT_IMPLEMENTED.
    for (uint32_t id : {68u, 70u, 73u, 74u, 100u, 145u, 210u, 0x1001u, 0x1004u, 0x1007u}) EXPECT_EQ(codec, made(x23, id)) << id;
    EXPECT_EQ(codec, made(x23, 72));
    // The model decides for 72, which is unsupported on this camera, while 74 reaches the codec on
    // both. For 74 the codec also wins over the sequence class that
    // ZRN_MessageSequenceHitachi454R::Create would build.
    EXPECT_EQ(unsupported, made(hd, 72));
    EXPECT_EQ(codec, made(hd, 74));

    ZRN_Message* m = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageHitachi454R::Create(0x1001, m));
    // The refusal leaves the message with its caller, so the Release that follows is still needed.
    EXPECT_EQ(ZRN_STATUS_NOT_IMPLEMENTED, m->ReturnToPool());
    m->Release();
}

}  // namespace
