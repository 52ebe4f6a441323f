/*
 * Checks the SNMP encoding and decoding of ZRN_MessageNtcip byte by byte, without a network. A
 * request is built from a message id and arguments, encoded into its raw buffer, and then compared
 * as hex text or parsed again as if it had been received. Replies are built with the ber helpers,
 * parsed, and, for operations, hung under a request as a child before ValidateResponse turns them
 * into results. Two things are shared by the whole process: the request-id counter and the
 * community. Tests of exact bytes therefore set their own request-id, and tests that change the
 * community put the default back.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <sstream>
#include <thread>
#include "BerBuilder.h"
#include "NtcipTestSupport.h"
#include "camera/MessageIds.h"
#include "ntcip/MessageNtcip.h"
#include "support/LogCapture.h"
#include "xml/SettingsQuorrel.h"

using namespace ntciptest;

namespace {

// A request of an operation with its request-id set, for the camera given.
std::unique_ptr<ZRN_MessageNtcip> Request(ZRN_CameraContext* camera, uint32_t id, std::vector<uint32_t> args = {},
                                          uint32_t requestId = 1) {
    // Init would draw the request-id from a process-wide counter that other tests move, so a fixed
    // one is set here and marked as assigned. That keeps the encoded bytes the same from run to
    // run.
    auto m = std::make_unique<ZRN_MessageNtcip>();
    m->SetCamera(camera);
    m->SetMessageId(id);
    for (uint32_t a : args) m->AddArgUint(a);
    m->SetSequenceNumber(requestId);
    m->SetSequenceAssigned(true);
    return m;
}

// A received datagram parsed by a message of the id given.
struct Parsed {
    // What ParseMessage returned. A failure here doesn't mean the message is empty: some refusals
    // still leave the bindings filled, and tests read both.
    ZRN_Status status;
    std::unique_ptr<ZRN_MessageNtcip> message;
};
// The id decides how the parsed message is named: a generic one is replaced according to the PDU,
// while that of an operation such as 35 stays as it is.
Parsed Parse(const ber::Bytes& datagram, uint32_t id = ZRN_MessageNtcip::ZRN_MESSID_NTCIP) {
    Parsed p{ZRN_STATUS_INTERNAL_ERROR, std::make_unique<ZRN_MessageNtcip>()};
    p.message->SetMessageId(id);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and can't be
    // used in a function that returns one.
    EXPECT_EQ(p.message->SetRawBuffer(datagram.data(), static_cast<uint32_t>(datagram.size())), ZRN_STATUS_OK);
    p.status = p.message->ParseMessage();
    return p;
}

// Prints the variant through its wide stream operator and narrows each character by itself, which
// is right only for ASCII text. Numbers and hex octets such as "80 80" meet that.
std::string Text(const ZRN_Variant& v) {
    std::wostringstream s;
    s << v;
    const std::wstring w = s.str();
    return std::string(w.begin(), w.end());
}

// The results of a message as "id.index=value" texts (value omitted for pairs).
std::vector<std::string> Bindings(ZRN_Message& m, uint32_t stride) {
    // Results lie flat in groups of stride: id, index and, with a stride of 3, the value. The
    // caller must pass the stride that matches the message, 2 for a Get request and 3 where values
    // are carried, or the fields of neighbouring bindings get mixed.
    uint32_t count = 0;
    m.GetResultCount(count);
    std::vector<std::string> out;
    // An incomplete group at the end is dropped: 7 results with a stride of 3 give two texts.
    for (uint32_t i = 0; i + stride <= count; i += stride) {
        ZRN_Variant id, index, value;
        m.GetResult(i, id);
        m.GetResult(i + 1, index);
        std::string text = Text(id) + "." + Text(index);
        if (stride == 3) {
            m.GetResult(i + 2, value);
            text += "=" + Text(value);
        }
        out.push_back(text);
    }
    return out;
}

// The outer length 3E is 62, and with its own tag and length octet that makes the 64 bytes the
// test expects. The text depends on the default community and on request-id 1.
const char kPanLimitsRequest[] =
    "30 3E 02 01 00 04 06 6B 6F 62 61 6C 74 A0 31 02 01 01 02 01 00 02 01 00 30 26 30 11 06 0D 2B 06 01 04 01 89 36 "
    "04 02 07 01 02 00 05 00 30 11 06 0D 2B 06 01 04 01 89 36 04 02 07 01 03 00 05 00";

}  // namespace

// Pins the whole message, so a change to any length, tag, identifier or to the order of the two
// bindings shows up here first.
TEST(NtcipCodec, GetRequestOfThePanLimitsIsItsSixtyFourBytes) {
    NtcipCamera camera;
    auto m = Request(&camera, 35);
    ASSERT_EQ(m->GenerateRawSendBuffer(), ZRN_STATUS_OK);
    EXPECT_EQ(HexText(RawBytes(*m)), kPanLimitsRequest);
    EXPECT_EQ(m->GetByteCount(), 64u);
}

// Argument 4 leaves as the value 5, so the operation counts presets from 0 and the wire from 1.
// Only the end of the message is compared, from the PDU tag onwards.
TEST(NtcipCodec, SetRequestAndRequestIdForms) {
    NtcipCamera camera;
    auto set = Request(&camera, ZRN_MESSID_PRESET_SAVE, {4}, 7);
    ASSERT_EQ(set->GenerateRawSendBuffer(), ZRN_STATUS_OK);
    const std::string tail =
        "A3 1F 02 01 07 02 01 00 02 01 00 30 14 30 12 06 0D 2B 06 01 04 01 89 36 04 02 07 03 02 00 02 01 05";
    const std::string text = HexText(RawBytes(*set));
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

    // From 128 on, the top bit of a single octet would make the INTEGER negative, so a 00 goes in
    // front. The id then takes two octets instead of one and the PDU length grows from 31 to 32
    // hex.
    for (auto [id, form] : {std::pair{128u, "A0 32 02 02 00 80 "}, {200u, "A0 32 02 02 00 C8 "}}) {
        auto m = Request(&camera, 35, {}, id);
        ASSERT_EQ(m->GenerateRawSendBuffer(), ZRN_STATUS_OK);
        EXPECT_NE(HexText(RawBytes(*m)).find(form), std::string::npos) << id;
    }
}

// Each Init draws the next id; after 200 comes 1 again, and 0 is never handed out.
TEST(NtcipCodec, RequestIdsRunFromOneTo200AcrossThreads) {
    ZRN_MessageNtcip m;
    // Where the counter stands depends on the tests run before, so the loop draws until it meets
    // 200. One full round of 200 draws is enough from any starting point.
    for (int i = 0; i < 200; ++i) {
        m.Init();
        if (m.GetSequenceNumber() == 200) break;
    }
    ASSERT_EQ(m.GetSequenceNumber(), 200u);
    m.Init();
    EXPECT_EQ(m.GetSequenceNumber(), 1u);
    EXPECT_TRUE(m.IsSequenceAssigned());

    // One counter for the whole process: 4000 draws from four threads give every id 20 times.
    std::vector<std::vector<uint32_t>> drawn(4);
    // The four lists exist before the first thread starts and each thread appends only to its own,
    // so the test needs no lock and any clash would be in the counter itself.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&drawn, t] {
            ZRN_MessageNtcip own;
            for (int i = 0; i < 1000; ++i) {
                own.Init();
                drawn[t].push_back(own.GetSequenceNumber());
            }
        });
    // The lists may be read only after every thread has ended.
    for (auto& t : threads) t.join();
    std::map<uint32_t, int> counts;
    for (const auto& list : drawn)
        for (uint32_t id : list) ++counts[id];
    // ASSERT, because begin() and rbegin() below must not be read from an empty map. As 4000 is
    // exactly 20 rounds of 200, the expected count holds wherever the counter started.
    ASSERT_EQ(counts.size(), 200u);
    EXPECT_EQ(counts.begin()->first, 1u);
    EXPECT_EQ(counts.rbegin()->first, 200u);
    for (const auto& [id, n] : counts) EXPECT_EQ(n, 20) << id;
}

TEST(NtcipCodec, OperationsBecomeTheirRequests) {
    // One operation and the request it must become. An idAfter of 0 stands for a message id that
    // the build leaves alone.
    struct Case {
        uint32_t id;
        std::vector<uint32_t> args;
        int32_t pdu;
        std::vector<std::string> bindings;  // id.index for Get requests, id.index=value for Sets
        uint32_t idAfter = 0;               // the message id after the build, when it changes
    };
    // Speeds show the scaling: 3000 and 1000 are divided by 100 and sent as the octets 1E and 0A
    // (30 and 10), and 599 is cut to 05, not rounded. Presets are sent one higher than the
    // argument. Operation 0x3007 asks for four objects per module with indexes from 1, and for 0
    // modules it still builds a valid request with no bindings.
    const Case cases[] = {
        {33, {}, 0xA0, {"35.0", "36.0"}, 37},
        {49, {}, 0xA0, {"35.0", "36.0"}, 37},
        {35, {}, 0xA0, {"11.0", "12.0"}},
        {38, {}, 0xA0, {"15.0", "16.0"}},
        {64, {}, 0xA0, {"17.0"}},
        {71, {}, 0xA0, {"37.0"}},
        {84, {}, 0xA0, {"44.0"}},
        {100, {}, 0xA0, {"44.0"}},
        {132, {}, 0xA0, {"29.0"}},
        {173, {}, 0xA0, {"41.0"}},
        {200, {}, 0xA0, {"52.0"}},
        {202, {}, 0xA0, {"51.0"}},
        {203, {}, 0xA0, {"50.0"}},
        {205, {}, 0xA0, {"49.0"}},
        {222, {}, 0xA0, {"82.0"}},
        {232, {}, 0xA0, {"39.0"}},
        {0x3006, {}, 0xA0, {"3.0"}},
        {0x3007, {2}, 0xA0, {"4.1", "7.1", "8.1", "9.1", "4.2", "7.2", "8.2", "9.2"}},
        {0x3007, {0}, 0xA0, {}},
        {83, {1}, 0xA3, {"43.0=80 80"}},
        {83, {0}, 0xA3, {"43.0=80 00"}},
        {99, {1}, 0xA3, {"43.0=40 80"}},
        {99, {0}, 0xA3, {"43.0=40 00"}},
        {128, {0}, 0xA3, {"28.0=1"}},
        {130, {4}, 0xA3, {"28.0=5"}},
        {129, {4}, 0xA3, {"27.0=5"}},
        {172, {1}, 0xA3, {"40.0=80 80"}},
        {172, {2}, 0xA3, {"40.0=80 00"}},
        {223, {0}, 0xA3, {"82.0=0"}},
        {223, {1}, 0xA3, {"82.0=255"}},
        {224, {0}, 0xA3, {"83.0=6"}},
        {224, {2}, 0xA3, {"83.0=3"}},
        {224, {4}, 0xA3, {"83.0=9"}},
        {201, {3000, 1000}, 0xA3, {"51.0=1E 0A"}},
        {204, {6000, 599}, 0xA3, {"49.0=3C 05"}},
    };
    NtcipCamera camera;
    for (const Case& c : cases) {
        auto m = Request(&camera, c.id, c.args);
        // The build changes the message: arguments become bindings, and ids 33 and 49 become 37.
        // The checks after it therefore also cover a second build starting from that changed
        // state.
        ASSERT_EQ(m->GenerateRawSendBuffer(), ZRN_STATUS_OK) << c.id;
        // A resend sends the same bytes: the arguments became the binding list.
        const std::vector<uint8_t> first = RawBytes(*m);
        ASSERT_EQ(m->GenerateRawSendBuffer(), ZRN_STATUS_OK) << c.id;
        EXPECT_EQ(RawBytes(*m), first) << c.id;
        EXPECT_EQ(m->GetPduType(), c.pdu) << c.id;
        EXPECT_EQ(m->GetMessageId(), c.idAfter ? c.idAfter : c.id) << c.id;
        // What went out, read back as a received message.
        Parsed p = Parse(RawBytes(*m));
        ASSERT_EQ(p.status, ZRN_STATUS_OK) << c.id;
        // A Get request carries nulls, so its results come in pairs; a Set adds the value, which
        // makes three.
        EXPECT_EQ(Bindings(*p.message, c.pdu == 0xA0 ? 2 : 3), c.bindings) << c.id;
    }
}

// A request that can't be built must return its own status and leave no bytes that could be sent
// by mistake.
TEST(NtcipCodec, OperationsThatCannotBeSentFailWithTheirStatus) {
    struct Case {
        uint32_t id;
        std::vector<uint32_t> args;
        ZRN_Status status;
        // The log line expected exactly once, or null where the log isn't checked.
        const wchar_t* line;
    };
    // The parameter errors come from the range and the number of arguments: 25600 / 100 is 256,
    // one more than an octet holds, 204 gets one of its two speeds, and 128 gets no preset at all.
    const Case cases[] = {
        {172, {0}, ZRN_STATUS_INVALID_PARAMETER, nullptr},
        {224, {5}, ZRN_STATUS_COM_MESSAGE_BAD, L"NTCIP - Unknown menu command: 5"},
        {223, {2}, ZRN_STATUS_COM_MESSAGE_BAD, L"NTCIP - Unknown menu state: 2"},
        {0x4001, {}, ZRN_STATUS_INTERNAL_ERROR,
         L"ZRN_MessageNtcip::GenerateRawSendBuffer does not recognize ZRN_MESSID_0x4001  16385"},
        {201, {25600, 0}, ZRN_STATUS_INVALID_PARAMETER, nullptr},
        {204, {100}, ZRN_STATUS_INVALID_PARAMETER, nullptr},
        {128, {}, ZRN_STATUS_INVALID_PARAMETER, nullptr},
    };
    NtcipCamera camera;
    for (const Case& c : cases) {
        // A fresh capture for each case, so that a line logged by an earlier one isn't counted.
        LogCapture log;
        auto m = Request(&camera, c.id, c.args);
        EXPECT_EQ(m->GenerateRawSendBuffer(), c.status) << c.id;
        EXPECT_EQ(m->GetByteCount(), 0u) << c.id;
        if (c.line) {
            EXPECT_EQ(log.Count(c.line), 1u) << c.id;
        }
    }
}

// The table grows by four bindings per module, so the module count has to be capped to keep the
// request within its size.
TEST(NtcipCodec, AModuleTableBeyondOneRequestIsCutWithALogLine) {
    LogCapture log;
    NtcipCamera camera;
    auto two = Request(&camera, 0x3007, {2});
    ASSERT_EQ(two->GenerateRawSendBuffer(), ZRN_STATUS_OK);
    // C2 is 194, and the three octets 30 81 C2 before the content bring it to 197. The content is
    // past 127 bytes, so the length needs the long form with 81.
    EXPECT_EQ(two->GetByteCount(), 197u);
    EXPECT_EQ(HexText(RawBytes(*two)).substr(0, 8), "30 81 C2");

    auto many = Request(&camera, 0x3007, {40});
    // Too many modules is no failure: the request is sent for the first 23, which gives 4 x 23 =
    // 92 pairs, and only the log tells of the rest.
    ASSERT_EQ(many->GenerateRawSendBuffer(), ZRN_STATUS_OK);
    Parsed p = Parse(RawBytes(*many));
    ASSERT_EQ(p.status, ZRN_STATUS_OK);
    EXPECT_EQ(Bindings(*p.message, 2).size(), 4u * 23);
    EXPECT_EQ(log.Count(L"NTCIP - 40 modules reported; reading the first 23"), 1u);
}

// INTEGER is signed in BER, so the shortest form must still keep the sign: 127 fits in 7F, 128
// needs 00 80, and -129 needs FF 7F. An unsigned value with its top bit set takes a fifth octet,
// 00, or it would be read back as negative.
TEST(NtcipCodec, ValuesAreWrittenInTheFewestOctetsAndUnsignedOnesStayPositive) {
    struct Case {
        // The object chooses the tag, not the type of the variant: a uint32_t goes out under 02
        // for object 30 and under 41 for object 1.
        uint32_t object;
        ZRN_Variant value;
        const char* encoded;
    };
    const Case cases[] = {
        {30, ZRN_Variant(int32_t{-1}), "02 01 FF"},
        {30, ZRN_Variant(int32_t{127}), "02 01 7F"},
        {30, ZRN_Variant(int32_t{128}), "02 02 00 80"},
        {30, ZRN_Variant(int32_t{-129}), "02 02 FF 7F"},
        {30, ZRN_Variant(int32_t{8388608}), "02 04 00 80 00 00"},
        {30, ZRN_Variant(uint32_t{2147483648u}), "02 05 00 80 00 00 00"},
        {30, ZRN_Variant(uint32_t{4294967295u}), "02 05 00 FF FF FF FF"},
        {1, ZRN_Variant(uint32_t{5}), "41 01 05"},
        {1, ZRN_Variant(uint32_t{4000000000u}), "41 05 00 EE 6B 28 00"},
    };
    for (const Case& c : cases) {
        ZRN_MessageNtcip m;
        // Builds a Set directly from an object and a value, with no operation, arguments or camera
        // involved.
        m.SetMessageId(ZRN_MessageNtcip::ZRN_MESSID_NTCIP_SET_REQUEST);
        m.SetSequenceNumber(1);
        m.SetSequenceAssigned(true);
        ASSERT_EQ(m.StartBindingsWithValue(c.object, 0, c.value), ZRN_STATUS_OK);
        ASSERT_EQ(m.GenerateRawSendBuffer(), ZRN_STATUS_OK);
        const std::string text = HexText(RawBytes(m));
        // The value is the last element of the message, so comparing the end of the text is
        // enough.
        EXPECT_EQ(text.substr(text.size() - std::string(c.encoded).size()), c.encoded) << c.encoded;
    }
}

// Each case is one departure from a good message. The table fixes which departures are tolerated,
// which are refused outright, and which are refused with their bindings still readable.
TEST(NtcipCodec, ReceivedMessagesAreReadStrictly) {
    using namespace ber;
    auto response = [](std::vector<Bytes> bindings) {
        Message m;
        m.bindings = std::move(bindings);
        return m;
    };
    const Bytes panLeft = Binding(Oid("7.1.2.0"), Integer(100));
    const Bytes panRight = Binding(Oid("7.1.3.0"), Integer(35900));
    struct Case {
        const char* name;
        Bytes datagram;
        ZRN_Status status;
        std::vector<std::string> bindings;  // when the parse got that far
    };
    std::vector<Case> cases;
    auto good = response({panLeft, panRight});
    cases.push_back({"good", good.Encode(), ZRN_STATUS_OK, {"11.0=100", "12.0=35900"}});
    Message m = good;
    // Lengths written in a longer form than needed are accepted with one or two length octets;
    // five are refused.
    m.longOctets = 1;
    cases.push_back({"81 lengths", m.Encode(), ZRN_STATUS_OK, {"11.0=100", "12.0=35900"}});
    m.longOctets = 2;
    cases.push_back({"82 lengths", m.Encode(), ZRN_STATUS_OK, {"11.0=100", "12.0=35900"}});
    m.longOctets = 5;
    cases.push_back({"85 lengths", m.Encode(), ZRN_STATUS_COM_MESSAGE_BAD, {}});
    m = good;
    m.version = 1;
    cases.push_back({"version 1", m.Encode(), ZRN_STATUS_COM_MESSAGE_BAD, {}});
    // The community is compared by exact spelling and length; a prefix, a trailing space or all
    // capitals is refused. The text doubles as the name of the case.
    for (const char* community : {"KOBALT", "kob", "", "kobalt "}) {
        m = good;
        m.community = community;
        cases.push_back({community, m.Encode(), ZRN_STATUS_COM_MESSAGE_BAD, {}});
    }
    // Each new variation starts again from the good message, or the change made before it would be
    // tested along with it.
    m = good;
    m.community = "Kobalt";
    cases.push_back({"Kobalt", m.Encode(), ZRN_STATUS_OK, {"11.0=100", "12.0=35900"}});
    // A valid error-status in the reply becomes the parse status and the bindings are still read.
    // Status 6 is beyond the codes of SNMP version 1, which end at 5, and makes the message
    // malformed.
    m = good;
    m.errorStatus = 2;
    m.errorIndex = 1;
    cases.push_back({"noSuchName received", m.Encode(), ZRN_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME,
                     {"11.0=100", "12.0=35900"}});
    m.errorStatus = 6;
    cases.push_back({"error-status 6", m.Encode(), ZRN_STATUS_COM_MESSAGE_BAD, {}});
    // An identifier that stops at the object is reported as noSuchName, yet it is read with index
    // 0 and the other bindings follow. An object not in the table is read as 0.0, also with its
    // value.
    m = response({Binding(Oid("7.1.2"), Integer(1)), panRight});
    cases.push_back({"no index", m.Encode(), ZRN_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME, {"11.0=1", "12.0=35900"}});
    m = response({Binding(Oid("7.1.13.0"), Integer(1))});
    cases.push_back({"unknown object", m.Encode(), ZRN_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME, {"0.0=1"}});
    // The counter is read like a signed number and then taken as unsigned: a lone 80 extends to
    // FFFFFF80, which is 4294967168, while 00 80 gives 128.
    m = response({Binding(Oid("6.3.1.0"), Tlv(0x41, {0x80}))});
    cases.push_back({"counter 80", m.Encode(), ZRN_STATUS_OK, {"1.0=4294967168"}});
    m = response({Binding(Oid("6.3.1.0"), Tlv(0x41, {0x00, 0x80}))});
    cases.push_back({"counter 00 80", m.Encode(), ZRN_STATUS_OK, {"1.0=128"}});
    // Five octets are accepted only when the first is 00, since the value then still fits in 32
    // unsigned bits.
    m = response({Binding(Oid("7.1.2.0"), Tlv(0x02, {0x00, 0xFF, 0xFF, 0xFF, 0xFF}))});
    cases.push_back({"5-byte INTEGER", m.Encode(), ZRN_STATUS_OK, {"11.0=4294967295"}});
    m = response({Binding(Oid("7.1.2.0"), Tlv(0x02, {0x01, 0x00, 0x00, 0x00, 0x05}))});
    cases.push_back({"5-byte INTEGER without 00", m.Encode(), ZRN_STATUS_COM_MESSAGE_BAD, {}});
    m = response({Binding(Oid("7.1.2.0"), Tlv(0x02, {}))});
    cases.push_back({"empty INTEGER", m.Encode(), ZRN_STATUS_COM_MESSAGE_BAD, {}});
    m = response({Binding(Oid("7.1.2.0"), Tlv(0x43, {0x01}))});
    cases.push_back({"unknown tag", m.Encode(), ZRN_STATUS_COM_MESSAGE_BAD, {}});
    // An identifier that is too long gets its own status, not the one for a malformed message.
    m = response({Binding(Tlv(0x06, Bytes(33, 0x01)), Integer(1))});
    cases.push_back({"identifier of 33 bytes", m.Encode(), ZRN_STATUS_INVALID_PARAMETER, {}});
    {
        Bytes longer = Cat({Oid("7.1.2.0"), Integer(100)});
        longer.push_back(0x00);  // the binding claims a byte that no element holds
        m = response({Tlv(0x30, longer)});
        cases.push_back({"binding longer than its content", m.Encode(), ZRN_STATUS_COM_MESSAGE_BAD, {}});
    }
    Bytes trailing = good.Encode();
    trailing.push_back(0x00);
    cases.push_back({"trailing byte", trailing, ZRN_STATUS_COM_MESSAGE_BAD, {}});
    Bytes indefinite = good.Encode();
    // Byte 1 is the outer length, a single octet because the message is shorter than 128 bytes.
    // The value 80 starts BER's indefinite form, which is closed by the two zero octets added
    // next.
    indefinite[1] = 0x80;
    indefinite.insert(indefinite.end(), {0x00, 0x00});
    cases.push_back({"indefinite length", indefinite, ZRN_STATUS_COM_MESSAGE_BAD, {}});
    Bytes cut = good.Encode();
    // The lengths inside now promise three bytes more than the datagram holds.
    cut.resize(cut.size() - 3);
    cases.push_back({"cut short", cut, ZRN_STATUS_COM_MESSAGE_BAD, {}});

    for (const Case& c : cases) {
        Parsed p = Parse(c.datagram);
        EXPECT_EQ(p.status, c.status) << c.name;
        // An empty list means that the bindings aren't compared, not that there must be none.
        if (!c.bindings.empty()) {
            EXPECT_EQ(Bindings(*p.message, 3), c.bindings) << c.name;
        }
    }
}

// A generic message is renamed by its PDU: base 0x3001 with PDU A2 gives 0x3001 + 1 + 2 = 0x3004.
// Both families of ids follow the same rule, and an operation's id is kept.
TEST(NtcipCodec, ParsingNamesTheMessageByItsPduAndFlagsWhatASetCannotDo) {
    using namespace ber;
    LogCapture log;
    for (uint8_t pdu : {0xA0, 0xA1, 0xA2, 0xA3}) {
        Message m;
        m.pdu = pdu;
        m.requestId = 77;
        m.bindings = {Binding(Oid("7.3.1.0"), pdu == 0xA0 || pdu == 0xA1 ? Null() : Integer(5))};
        for (uint32_t base : {0x3001u, 0x6001u}) {
            Parsed p = Parse(m.Encode(), base);
            EXPECT_EQ(p.status, ZRN_STATUS_OK);
            EXPECT_EQ(p.message->GetMessageId(), base + 1 + (pdu - 0xA0u));
            EXPECT_EQ(p.message->GetSequenceNumber(), 77u);
            EXPECT_EQ(p.message->GetPduType(), pdu);
        }
    }
    Message answer;
    answer.bindings = {Binding(Oid("7.3.1.0"), Integer(5))};
    EXPECT_EQ(Parse(answer.Encode(), 35).message->GetMessageId(), 35u);

    // A Set of a read-only object: readOnly for its position, the results filled all the same.
    Message set;
    set.pdu = 0xA3;
    set.bindings = {Binding(Oid("7.1.2.0"), Integer(5))};
    Parsed p = Parse(set.Encode());
    EXPECT_EQ(p.status, ZRN_STATUS_SNMP_ERROR_STATUS_READ_ONLY);
    EXPECT_EQ(p.message->GetErrorStatus(), 4);
    // The index held in the message counts from 0, while the log line names the same binding as
    // OID 1.
    EXPECT_EQ(p.message->GetErrorIndex(), 0);
    EXPECT_EQ(Bindings(*p.message, 3), std::vector<std::string>{"11.0=5"});
    EXPECT_EQ(log.Count(L"SNMP message bad. OID 1 is READ_ONLY"), 1u);

    // The request side wants exactly one message in the datagram.
    Bytes one = answer.Encode();
    ZRN_MessageNtcip request;
    request.SetRawBuffer(one.data(), static_cast<uint32_t>(one.size()));
    EXPECT_EQ(request.ParseRawReadBufferForARequest(), ZRN_STATUS_OK);
    one.push_back(0);
    // Adding a byte changes the size and may move the vector's storage, so the buffer is handed
    // over again before the second parse.
    request.SetRawBuffer(one.data(), static_cast<uint32_t>(one.size()));
    EXPECT_EQ(request.ParseRawReadBufferForARequest(), ZRN_STATUS_COM_MESSAGE_BAD);
}

// Runs the way back from wire values to the numbers of the operation. What the build divided is
// multiplied again: 3C 05 becomes 6000 and 500, so the 599 of a Set can't come back exactly.
TEST(NtcipCodec, RepliesBecomeTheResultsOfTheirOperation) {
    using namespace ber;
    struct Case {
        uint32_t id;
        std::vector<Bytes> bindings;
        ZRN_Status status;
        std::vector<uint32_t> results;
    };
    auto b = [](const char* oid, const Bytes& value) { return Binding(Oid(oid), value); };
    // Operations 84 and 100 read the same object but answer for different bits, 80 and 40, so one
    // octet gives opposite results. Some results start with an added 0, as for 64 and 129, and 132
    // turns preset 1 on the wire into 0.
    const Case cases[] = {
        {35, {b("7.1.2.0", Integer(100)), b("7.1.3.0", Integer(35900))}, ZRN_STATUS_OK, {100, 35900}},
        {37, {b("7.4.6.0", Integer(1000)), b("7.4.7.0", Integer(2000))}, ZRN_STATUS_OK, {1000, 2000}},
        {64, {b("7.1.8.0", Integer(9))}, ZRN_STATUS_OK, {0, 9}},
        {84, {b("7.5.5.0", OctetBytes({0x80}))}, ZRN_STATUS_OK, {1}},
        {84, {b("7.5.5.0", OctetBytes({0x40}))}, ZRN_STATUS_OK, {0}},
        {84, {b("7.5.5.0", OctetBytes({0x80, 0x00}))}, ZRN_STATUS_COM_MESSAGE_BAD, {}},
        {100, {b("7.5.5.0", OctetBytes({0x40}))}, ZRN_STATUS_OK, {1}},
        {100, {b("7.5.5.0", OctetBytes({0x80}))}, ZRN_STATUS_OK, {0}},
        {129, {b("7.3.1.0", Integer(5))}, ZRN_STATUS_OK, {0, 5}},
        {132, {b("7.3.3.0", Integer(1))}, ZRN_STATUS_OK, {0}},
        {173, {b("7.5.2.0", OctetBytes({0x80}))}, ZRN_STATUS_OK, {1}},
        {173, {b("7.5.2.0", OctetBytes({0x00}))}, ZRN_STATUS_OK, {2}},
        {200, {b("7.6.7.0", OctetBytes({0x1A}))}, ZRN_STATUS_OK, {2600}},
        {203, {b("7.6.5.0", OctetBytes({0x19}))}, ZRN_STATUS_OK, {2500}},
        {202, {b("7.6.6.0", OctetBytes({0x1E, 0x0A}))}, ZRN_STATUS_OK, {3000, 1000}},
        {205, {b("7.6.4.0", OctetBytes({0x3C, 0x05}))}, ZRN_STATUS_OK, {6000, 500}},
        {202, {b("7.6.6.0", OctetBytes({0x1E, 0x0A, 0x00}))}, ZRN_STATUS_COM_MESSAGE_BAD, {}},
        {202, {b("7.6.6.0", Integer(7))}, ZRN_STATUS_COM_MESSAGE_BAD, {}},
        {222, {b("7.11.1.0", Integer(255))}, ZRN_STATUS_OK, {1}},
        {222, {b("7.11.1.0", Integer(0))}, ZRN_STATUS_OK, {0}},
        {0x3006, {b("6.1.2.0", Integer(2))}, ZRN_STATUS_OK, {2}},
        {71, {b("7.4.8.0", Integer(0))}, ZRN_STATUS_OK, {100}},
    };
    NtcipCamera camera;
    for (const Case& c : cases) {
        Message reply;
        reply.bindings = c.bindings;
        auto request = Request(&camera, c.id);
        // Allocated with a plain new because it is handed to the request as a child;
        // ReleaseChildren at the end of the case lets go of it.
        auto* response = new ZRN_MessageNtcip;
        response->SetCamera(&camera);
        response->SetMessageId(c.id);
        const Bytes datagram = reply.Encode();
        response->SetRawBuffer(datagram.data(), static_cast<uint32_t>(datagram.size()));
        // Parsing succeeds even in the cases that fail later. An octet string of the wrong length
        // or an INTEGER in its place is well-formed SNMP, and only ValidateResponse knows what the
        // operation needs.
        ASSERT_EQ(response->ParseRawReadBufferForAResponse(), ZRN_STATUS_OK) << c.id;
        request->AddChild(response);
        EXPECT_EQ(request->ValidateResponse(), c.status) << c.id;
        // The status must be stored in the request as well as returned, so that code asking later
        // gets the same answer.
        EXPECT_EQ(request->GetStatus(), c.status) << c.id;
        if (c.status == ZRN_STATUS_OK) {
            std::vector<uint32_t> results;
            uint32_t count = 0;
            request->GetResultCount(count);
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t v = 0;
                EXPECT_EQ(request->GetResultUint(i, v), ZRN_STATUS_OK) << c.id;
                results.push_back(v);
            }
            EXPECT_EQ(results, c.results) << c.id;
        }
        request->ReleaseChildren();
    }
}

// The community must go out in clear but must not show in dumps or traces, also when a dump holds
// only part of a message.
TEST(NtcipCodec, DumpsAndTracesShowTheCommunityMasked) {
    LogCapture log;
    NtcipCamera camera;
    // Set for the whole process, so the default has to be restored at the end for the tests that
    // compare exact bytes.
    ZRN_NtcipCommunity::Set("s3cr3t-77");
    auto m = Request(&camera, 35);
    ASSERT_EQ(m->GenerateRawSendBuffer(), ZRN_STATUS_OK);
    const std::vector<uint8_t> sent = RawBytes(*m);
    const std::string community = "s3cr3t-77";
    // Makes sure the community really is in the sent bytes; otherwise finding it absent from the
    // output would prove nothing.
    ASSERT_NE(std::search(sent.begin(), sent.end(), community.begin(), community.end()), sent.end());

    std::vector<uint8_t> masked;
    m->MaskDumpBytes(sent.data(), static_cast<uint32_t>(sent.size()), masked);
    ASSERT_EQ(masked.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        // Seven octets come before the community: tag and length of the message, three for the
        // version, and tag and length of the community itself.
        const bool inCommunity = i >= 7 && i < 7 + community.size();
        EXPECT_EQ(masked[i], inCommunity ? '*' : sent[i]) << i;
    }
    // Pieces: the start of a message is masked where the community lies; bytes that begin no
    // message may be a piece of one and go masked whole.
    m->MaskDumpBytes(sent.data(), 10, masked);
    EXPECT_EQ(HexText(masked), "30 41 02 01 00 04 09 2A 2A 2A");
    m->MaskDumpBytes(sent.data(), 5, masked);
    EXPECT_EQ(HexText(masked), "30 41 02 01 00");
    // Starts two bytes into the community, where nothing shows which message the bytes belong to,
    // so all six are masked.
    m->MaskDumpBytes(sent.data() + 9, 6, masked);
    EXPECT_EQ(HexText(masked), "2A 2A 2A 2A 2A 2A");

    const std::wstring trace = m->LogText().str();
    EXPECT_NE(trace.find(L"<Community=(masked)>"), std::wstring::npos);
    EXPECT_EQ(trace.find(L"s3cr3t"), std::wstring::npos);
    ZRN_NtcipCommunity::Set(ZRN_NtcipCommunity::DEFAULT);
}

// The second spelling with a capital K is an exception for the default alone. Any other community
// must match exactly, and the default in all capitals is refused.
TEST(NtcipCodec, TheCommunityComesFromTheSettingAndWithTheDefaultBothSpellingsAnswer) {
    struct Case {
        const char* expected;
        const char* received;
        bool accepted;
    };
    const Case cases[] = {
        {"kobalt", "kobalt", true},  {"kobalt", "Kobalt", true},   {"kobalt", "KOBALT", false},
        {"kobalt", "", false},       {"s3cr3t", "s3cr3t", true},   {"s3cr3t", "S3cr3t", false},
        {"s3cr3t", "kobalt", false}, {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(ZRN_NtcipCommunity::Matches(c.expected, c.received), c.accepted) << c.received;

    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    EXPECT_EQ(settings.m_ntcipCommunity.GetDefault(), L"kobalt");
    settings.m_ntcipCommunity.Set(L"caf\u00e9");
    // Changing the setting isn't enough by itself here; ApplySetting carries it over to the
    // community in use, converted to UTF-8, where the accented letter takes two bytes.
    ZRN_NtcipCommunity::ApplySetting();
    EXPECT_EQ(ZRN_NtcipCommunity::Get(), "caf\xc3\xa9");
    // Puts back both the setting and the community made from it, for the tests that follow.
    settings.m_ntcipCommunity.Set(L"kobalt");
    ZRN_NtcipCommunity::ApplySetting();
    EXPECT_EQ(ZRN_NtcipCommunity::Get(), "kobalt");
}

// A reply whose error-status refuses the request names the binding it refused (its error-index,
// 1 the first) for the user; a reply without one, or whose index points at no binding, names none.
TEST(NtcipCodec, AReplyThatRefusesTheRequestNamesTheBindingItRefused) {
    using namespace ber;
    const Bytes panLeft = Binding(Oid("7.1.2.0"), Integer(100));
    const Bytes panRight = Binding(Oid("7.1.3.0"), Integer(35900));
    const Bytes unknown = Binding(Oid("7.1.13.0"), Integer(1));
    struct Case {
        const char* name;
        int32_t errorStatus;
        int32_t errorIndex;
        std::vector<Bytes> bindings;
        // The exact text for the user, or empty when no binding is to be named.
        const wchar_t* detail;
    };
    // A known object is shown by name and index, one missing from the table by its full dotted
    // identifier. The last case shows that an unknown object isn't enough: the reply itself must
    // carry an error-status, although parsing such a binding gives noSuchName on its own.
    const Case cases[] = {
        {"noSuchName on the second", 2, 2, {panLeft, panRight}, L"SNMP binding 2, rangePanRightLimit.0"},
        {"badValue on the first", 3, 1, {panLeft, panRight}, L"SNMP binding 1, rangePanLeftLimit.0"},
        {"an object the table lacks", 2, 1, {unknown}, L"SNMP binding 1, 1.3.6.1.4.1.1206.4.2.7.1.13.0"},
        {"genErr without an index", 5, 0, {panLeft}, L""},
        {"an index past the bindings", 2, 3, {panLeft, panRight}, L""},
        {"no error", 0, 0, {panLeft}, L""},
        {"an object the table lacks, not refused", 0, 0, {unknown}, L""},
    };
    for (const Case& c : cases) {
        Message m;
        m.errorStatus = c.errorStatus;
        m.errorIndex = c.errorIndex;
        m.bindings = c.bindings;
        // The parse status isn't checked, since most of these replies are meant to fail; the
        // detail has to be available from the message all the same.
        Parsed p = Parse(m.Encode());
        EXPECT_EQ(std::wstring(c.detail), p.message->GetFailureDetail()) << c.name;
    }
}
