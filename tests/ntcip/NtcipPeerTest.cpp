// The NTCIP codecs and sequences against real agents on loopback: snmpd from the test's own
// configuration, a far UDP responder that crafts its replies, and HDLC frames on a pty pair
// carried to snmpd by a bridge written from RFC 1662.
#include <gtest/gtest.h>
#include <algorithm>
#include <cwctype>
#include "NtcipTestSupport.h"
#include "camera/MessageIds.h"
#include "core/Log.h"
#include "core/LogSite.h"
#include "support/LogCapture.h"

using namespace ntciptest;

namespace {

// A camera's objects as override lines: limits, a preset to go to, the lens, camera and alarm
// states, a position, and a module table.
std::vector<std::string> CameraObjects(const std::vector<std::string>& modules = {}) {
    std::vector<std::string> lines = {
        "7.1.2.0 integer 100",           "7.1.3.0 integer 35900",
        "-rw 7.3.1.0 integer 0",         "-rw 7.3.2.0 integer 0",
        "7.5.5.0 octet_str 0xC0",        "7.5.2.0 octet_str 0x00",
        "-rw 7.6.6.0 octet_str 0x1E0A",  "-rw 7.4.1.0 octet_str 0x00000000",
    };
    // Called without modules, the list holds no 6.1 row at all, which differs from Modules({}),
    // where the table size is served as 0.
    lines.insert(lines.end(), modules.begin(), modules.end());
    return lines;
}

// The module table rows of one module.
std::vector<std::string> Module(int index, const std::string& model, const std::string& version, int type) {
    // The index is both the last part of each row's identifier and the value of its first column.
    // Index 2 with type 4 gives "6.1.3.1.1.2 integer 2" and "6.1.3.1.6.2 integer 4".
    const std::string i = std::to_string(index);
    // The escaped quotes keep a model text with blanks together as one value; the "trailing blank"
    // case depends on its last blank reaching the agent.
    return {"6.1.3.1.1." + i + " integer " + i, "6.1.3.1.4." + i + " octet_str \"" + model + "\"",
            "6.1.3.1.5." + i + " octet_str \"" + version + "\"", "6.1.3.1.6." + i + " integer " + std::to_string(type)};
}

std::vector<std::string> Modules(std::initializer_list<std::vector<std::string>> modules) {
    std::vector<std::string> lines = {"6.1.2.0 integer " + std::to_string(modules.size())};
    for (const auto& m : modules) lines.insert(lines.end(), m.begin(), m.end());
    return lines;
}

// Arguments and results travel as uint32_t, so a signed value keeps its bit pattern: -65535
// becomes 0xFFFF0001.
uint32_t Unsigned(int32_t value) { return static_cast<uint32_t>(value); }

// The whole log as one text, with dumps readable as one run of hexadecimal digits.
std::wstring LogText(LogCapture& log) {
    // The newline after each text keeps the end of one log entry from joining the start of the
    // next in a plain text search.
    std::wstring all;
    for (const auto& t : log.Texts()) all += t + L"\n";
    return all;
}
std::wstring WithoutBlanks(std::wstring text) {
    // Newlines go as well as spaces, so a byte sequence that a dump splits over several lines
    // becomes one searchable run: "6B 6F" and "62" on the next line become "6B6F62".
    text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return std::iswspace(c); }), text.end());
    return text;
}
std::wstring HexOf(const std::string& bytes) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    // The bytes are taken as unsigned because a negative char would index kHex out of range. 'k'
    // is 0x6B and gives "6B"; the digits are upper case, and the search that uses them is
    // case-sensitive.
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

}  // namespace

TEST(NtcipSnmpdPeer, OperationsReachTheAgentAndItsAnswersBecomeResults) {
    Snmpd agent;
    ASSERT_TRUE(agent.Start(CameraObjects()));
    Link link;
    ASSERT_TRUE(link.LinkUdp(agent.Port()));
    // The results are compared only when the expected status is ZRN_STATUS_OK; a refused get is
    // judged by its status alone.
    struct Case {
        uint32_t id;
        ZRN_Status status;
        std::vector<uint32_t> results;
    };
    const Case cases[] = {
        {ZRN_MESSID_PAN_LIMITS_GET, ZRN_STATUS_OK, {100, 35900}},
        {ZRN_MESSID_IRIS_ENABLED_GET, ZRN_STATUS_OK, {1}},
        {ZRN_MESSID_AUTO_FOCUS_ENABLED_GET, ZRN_STATUS_OK, {1}},
        {ZRN_MESSID_CAMERA_POWER_GET, ZRN_STATUS_OK, {2}},
        {ZRN_MESSID_PRESSURE_LIMITS_GET, ZRN_STATUS_OK, {3000, 1000}},
        // rangeZoomLimit is not served.
        {ZRN_MESSID_ZOOM_RANGE_GET, ZRN_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME, {}},
    };
    for (const Case& c : cases) {
        const Outcome out = link.Run(c.id);
        EXPECT_EQ(out.status, c.status) << c.id;
        if (c.status == ZRN_STATUS_OK) {
            EXPECT_EQ(out.Uints(), c.results) << c.id;
        }
    }

    // Preset 4 is preset 5 of the camera.
    const Outcome go = link.Run(ZRN_MESSID_PRESET_GOTO, {4});
    EXPECT_EQ(go.status, ZRN_STATUS_OK);
    EXPECT_EQ(go.Uints(), (std::vector<uint32_t>{0, 5}));
    // The value is read from the agent itself, so the check does not rest on the camera's side
    // reporting success.
    EXPECT_EQ(agent.Get("7.3.1.0"), "5");
    // Thresholds in the unit of the readings: 60.00 and 5.99 become 3C 05.
    EXPECT_EQ(link.Run(ZRN_MESSID_PRESSURE_LIMITS_SET, {6000, 599}).status, ZRN_STATUS_OK);
    // 599 divided by 100 is cut to 5, not rounded to 6, and 6000 gives 60, which is 3C.
    EXPECT_EQ(agent.Get("7.6.6.0"), "3C 05");
}

TEST(NtcipSnmpdPeer, ACommunityTheAgentDoesNotKnowGetsNoAnswerAfterThreeSends) {
    Snmpd agent;
    ASSERT_TRUE(agent.Start(CameraObjects()));
    Link link;
    ASSERT_TRUE(link.LinkUdp(agent.Port(), 300));
    LogCapture log;
    // The mask must be open before the request runs: the hex dumps of the sends are counted below,
    // and a dump that is not captured would look like a send that never happened.
    log.Log().SetCategoryMask(0x3FFFF);
    ZRN_NtcipCommunity::Set("stranger");
    EXPECT_EQ(link.Run(ZRN_MESSID_PAN_LIMITS_GET).status, ZRN_STATUS_TIME_OUT);
    // One dump is logged for each datagram sent, so three dumps mean the first send and two
    // repeats.
    EXPECT_EQ(log.Texts(ZRN_LOG_MSGHEX2).size(), 3u);
}

TEST(NtcipSnmpdPeer, TheModelGetFollowsTheSoftwareModuleOfTheTable) {
    // Uses the version fields as signed numbers because -1 stands for a version that no module
    // supplied.
    struct Case {
        const char* name;
        std::vector<std::string> modules;
        int32_t modelType;
        const wchar_t* text;
        int32_t major, minor, build;
    };
    // The row of type 3 decides wherever it stands in the table; without one, the first row does.
    // The text must match exactly: "Corvane CV390P-H.264" gives 6, the same text with a trailing
    // blank gives 8, and so does an empty table. From "20140924 - v2.7.5" only 2, 7 and 5 are
    // kept.
    const Case cases[] = {
        {"software module second",
         Modules({Module(1, "Corvane Main Board", "20140101 - v1.0.0", 2),
                  Module(2, "Corvane CV390P-H.264 HD", "20140924 - v2.7.5", 3)}),
         9, L"Corvane CV390P-H.264 HD", 2, 7, 5},
        {"no software module",
         Modules({Module(1, "Corvane CV390P-H.264", "20130101 - v1.2.3", 2),
                  Module(2, "Corvane Motor Board", "20130101 - v9.9.9", 4)}),
         6, L"Corvane CV390P-H.264", 1, 2, 3},
        {"trailing blank", Modules({Module(1, "Corvane CV390P-H.264 ", "20130101 - v1.2.3", 3)}), 8,
         L"Corvane CV390P-H.264 ", 1, 2, 3},
        {"no modules", Modules({}), 8, L"", -1, -1, -1},
    };
    for (const Case& c : cases) {
        // Each case starts its own agent, as the module table is part of the configuration passed
        // to Start.
        Snmpd agent;
        ASSERT_TRUE(agent.Start(CameraObjects(c.modules))) << c.name;
        Link link(-1);
        ASSERT_TRUE(link.LinkUdp(agent.Port()));
        const Outcome out = link.Run(ZRN_MESSID_MODEL_GET);
        ASSERT_EQ(out.status, ZRN_STATUS_OK) << c.name;
        EXPECT_EQ(out.Uints(), std::vector<uint32_t>{Unsigned(c.modelType)}) << c.name;
        // The outcome must name the agent's port as the source of the reply.
        EXPECT_EQ(out.responseAddress.GetPort(), agent.Port()) << c.name;
        EXPECT_EQ(link.Camera().GetDeviceText(), c.text) << c.name;
        const ZRN_Version version = link.Camera().GetVersion(1);
        EXPECT_EQ(version.m_major, c.major) << c.name;
        EXPECT_EQ(version.m_minor, c.minor) << c.name;
        EXPECT_EQ(version.m_build, c.build) << c.name;
    }
}

TEST(NtcipSnmpdPeer, APositionListLeavesThePositionInTheAgentAndDefaultsSendNothing) {
    Snmpd agent;
    ASSERT_TRUE(agent.Start(CameraObjects()));
    Link link;
    ASSERT_TRUE(link.LinkUdp(agent.Port()));
    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);
    // The four arguments end up in four bytes: -65535 is scaled to -127, which is 81 as a signed
    // byte, and 9000 is 0x2328, so the agent holds 02 81 23 28.
    EXPECT_EQ(link.Run(ZRN_MESSID_POSITION_LIST_SET, {0, 3, Unsigned(-65535), 9000}).status, ZRN_STATUS_OK);
    EXPECT_EQ(agent.Get("7.4.1.0"), "02 81 23 28");
    EXPECT_EQ(log.Texts(ZRN_LOG_MSGHEX2).size(), 1u);

    // Axis 5 has no object: a SetRequest without bindings, which the agent answers.
    log.Clear();
    EXPECT_EQ(link.Run(ZRN_MESSID_POSITION_LIST_SET, {5, 3, 100, 100}).status, ZRN_STATUS_OK);
    EXPECT_EQ(log.Count(L"Unknown NTCIP Position ID 5"), 1u);
    EXPECT_EQ(log.Count(L"<SetRequestPDU>"), 1u);
    EXPECT_EQ(log.Count(L"<Seq(OID Value)>"), 0u);

    // Without this clear, the dumps of the two position lists above would be counted against the
    // defaults get.
    log.Clear();
    EXPECT_EQ(link.Run(ZRN_MESSID_DEFAULTS_GET).status, ZRN_STATUS_OK);
    EXPECT_EQ(log.Texts(ZRN_LOG_MSGHEX2).size(), 0u);
    // The magnification shows that the defaults took effect although no datagram left.
    EXPECT_EQ(link.Camera().GetOpticalZoomMagnification(), 3500);
}

TEST(NtcipSnmpdPeer, TheCommunityAppearsNowhereInTheLog) {
    for (const char* name : {"kobalt", "s3cr3t-77"}) {
        const std::string community(name);
        Snmpd agent;
        // The second community is handed to snmpd as an extra one, so that the requests of both
        // rounds are answered.
        ASSERT_TRUE(agent.Start(CameraObjects(Modules({Module(1, "Corvane CV390P-H.264", "20130101 - v1.2.3", 3)})),
                                {"s3cr3t-77"}));
        // A far device whose replies carry the community but break a rule: they are thrown away
        // with their dumps, a byte at a time.
        const uint16_t port = FreeUdpPort();
        PeerProcess responder;
        ASSERT_TRUE(responder.Start(
            {"/usr/bin/python3", PeerScript("ntcip_udp_responder.py"), std::to_string(port), "trailing", community}));
        // The responder is a separate process, so the test waits until it answers before the link
        // sends its few tries.
        ASSERT_TRUE(WaitForAgent(port));
        SocatPtyPair pair;
        ASSERT_TRUE(pair.Start());
        HdlcBridge bridge;
        // The garbled frames make the serial receiver log its check sequence lines, which are
        // among the texts searched below.
        ASSERT_TRUE(bridge.Start(pair.B(), agent.Port(), {"--garble"}));
        LogCapture log;
        log.Log().SetCategoryMask(0x3FFFF);
        {
            // Each link lives in its own block and is gone before the next begins, while the one
            // log capture spans all three, so the search covers the UDP, the refused and the
            // serial traffic together.
            Link link;
            ASSERT_TRUE(link.LinkUdp(agent.Port(), 300));
            ZRN_NtcipCommunity::Set(community);
            EXPECT_EQ(link.Run(ZRN_MESSID_MODEL_GET).status, ZRN_STATUS_OK);
            EXPECT_EQ(link.Run(ZRN_MESSID_PRESET_GOTO, {2}).status, ZRN_STATUS_OK);
            EXPECT_EQ(link.Run(ZRN_MESSID_ZOOM_RANGE_GET).status, ZRN_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME);
        }
        {
            Link far;
            ASSERT_TRUE(far.LinkUdp(port, 300));
            ZRN_NtcipCommunity::Set(community);
            EXPECT_EQ(far.Run(ZRN_MESSID_PAN_LIMITS_GET, {}, 1).status, ZRN_STATUS_TIME_OUT);
        }
        {
            Link serial(6, ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP_HDLC);
            ASSERT_TRUE(serial.LinkSerial(pair.WideA(), 31));
            ZRN_NtcipCommunity::Set(community);
            EXPECT_EQ(serial.Run(ZRN_MESSID_PAN_LIMITS_GET).status, ZRN_STATUS_OK);
        }
        const std::wstring text = LogText(log);
        // These checks come before the search because a log without dumps, discarded buffers or a
        // masked community line would pass the search without proving anything.
        ASSERT_GT(log.Texts(ZRN_LOG_MSGHEX2).size(), 3u) << "dumps are on";
        ASSERT_GT(log.Count(L"Throwing away buffer"), 10u);
        ASSERT_GT(log.Count(L" Calculated CRC "), 0u);
        ASSERT_NE(text.find(L"<Community=(masked)>"), std::wstring::npos);
        // Every spelling is searched in both rounds, as plain text and as hexadecimal digits.
        // "kobalt" in a dump would read 6B6F62616C74 once the blanks are removed.
        for (const char* secret : {"kobalt", "Kobalt", "s3cr3t-77"}) {
            const std::string bytes(secret);
            const std::wstring wide(bytes.begin(), bytes.end());
            EXPECT_EQ(text.find(wide), std::wstring::npos) << secret;
            EXPECT_EQ(WithoutBlanks(text).find(HexOf(bytes)), std::wstring::npos) << secret;
        }
    }
}

TEST(NtcipCraftedPeer, RepliesThatBreakTheRulesAreRefused) {
    ZRN_MessageNtcip::RegisterFactoryRows();
    struct Case {
        const char* mode;
        ZRN_Status status;
        const wchar_t* line;  // seen in the log
    };
    // A refused reply is dropped and the wait goes on, so the caller sees ZRN_STATUS_TIME_OUT
    // whatever rule was broken; only the log line tells the cause. The expected texts stop at the
    // opening bracket after the file name, so they do not depend on a source line number. long81
    // and long82 are accepted, as long-form lengths are valid in BER.
    const Case cases[] = {
        {"good", ZRN_STATUS_OK, nullptr},
        {"long81", ZRN_STATUS_OK, nullptr},
        {"long82", ZRN_STATUS_OK, nullptr},
        {"version1", ZRN_STATUS_TIME_OUT, L"ZRN_STATUS_COM_MESSAGE_BAD at MessageNtcip.cpp("},
        {"community", ZRN_STATUS_TIME_OUT, L"SNMP message bad. Community not accepted"},
        {"trailing", ZRN_STATUS_TIME_OUT, L"ZRN_STATUS_COM_MESSAGE_BAD at MessageNtcip.cpp("},
        {"bindlen", ZRN_STATUS_TIME_OUT, L"ZRN_STATUS_COM_MESSAGE_BAD at MessageNtcip.cpp("},
        {"int5", ZRN_STATUS_TIME_OUT, L"ZRN_STATUS_COM_MESSAGE_BAD at MessageNtcip.cpp("},
        {"indefinite", ZRN_STATUS_TIME_OUT, L"ZRN_STATUS_COM_MESSAGE_BAD at MessageNtcip.cpp("},
        {"otherid", ZRN_STATUS_TIME_OUT, L"ZRN_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM"},
    };
    for (const Case& c : cases) {
        // A fresh port and responder for each mode keep a late reply of one case from reaching the
        // next.
        const uint16_t port = FreeUdpPort();
        PeerProcess responder;
        ASSERT_TRUE(responder.Start({"/usr/bin/python3", PeerScript("ntcip_udp_responder.py"), std::to_string(port), c.mode}));
        ASSERT_TRUE(WaitForAgent(port)) << c.mode;
        LogCapture log;
        Link link;
        ASSERT_TRUE(link.LinkUdp(port, 300));
        const Outcome out = link.Run(ZRN_MESSID_PAN_LIMITS_GET, {}, 1);
        EXPECT_EQ(out.status, c.status) << c.mode;
        if (c.status == ZRN_STATUS_OK) {
            // The two results are both 5 here, unlike the 100 and 35900 of the snmpd
            // configuration, which shows that they came from the responder.
            EXPECT_EQ(out.Uints(), (std::vector<uint32_t>{5, 5})) << c.mode;
        }
        if (c.line) {
            EXPECT_GE(log.Count(c.line), 1u) << c.mode;
        }
    }
}

TEST(NtcipHdlcPeer, GetsAndSetsCrossAPtyToTheAgentInFrames) {
    Snmpd agent;
    ASSERT_TRUE(agent.Start(CameraObjects(Modules({Module(1, "Corvane CV390P-H.264 HD", "20140924 - v2.7.5", 3)}))));
    SocatPtyPair pair;
    ASSERT_TRUE(pair.Start());
    HdlcBridge bridge;
    ASSERT_TRUE(bridge.Start(pair.B(), agent.Port()));

    // The same pty pair and bridge serve all the device ids; each pass builds its own link, which
    // is gone before the next one opens the port.
    for (int32_t id : {1, 200, 64, 8191, 255, 31}) {
        Link link(6, ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP_HDLC);
        ASSERT_TRUE(link.LinkSerial(pair.WideA(), id));
        const Outcome limits = link.Run(ZRN_MESSID_PAN_LIMITS_GET);
        EXPECT_EQ(limits.status, ZRN_STATUS_OK) << id;
        EXPECT_EQ(limits.Uints(), (std::vector<uint32_t>{100, 35900})) << id;
        EXPECT_EQ(limits.responseAddress.GetDeviceId(), id) << id;
        // The preset follows from the id: for id 200, 200 % 7 is 4, and the agent must then hold
        // 5, since the camera counts presets from 1.
        const Outcome go = link.Run(ZRN_MESSID_PRESET_GOTO, {static_cast<uint32_t>(id % 7)});
        EXPECT_EQ(go.status, ZRN_STATUS_OK) << id;
        EXPECT_EQ(agent.Get("7.3.1.0"), std::to_string(id % 7 + 1)) << id;
    }
    Link link(-1, ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP_HDLC);
    ASSERT_TRUE(link.LinkSerial(pair.WideA(), 1));
    const Outcome model = link.Run(ZRN_MESSID_MODEL_GET);
    EXPECT_EQ(model.status, ZRN_STATUS_OK);
    // The same module row gives model 9 over UDP, so the framing does not change the result.
    EXPECT_EQ(model.Uints(), std::vector<uint32_t>{9});
}

TEST(NtcipHdlcPeer, BadFramesAroundTheAnswerAreDroppedAndTheAnswerTaken) {
    Snmpd agent;
    ASSERT_TRUE(agent.Start(CameraObjects()));
    SocatPtyPair pair;
    ASSERT_TRUE(pair.Start());
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const wchar_t* line;
    };
    // In RFC 1662, 7E is the flag and 7D the escape octet. The bad escape frame has 7D followed by
    // 31, and the next one has a 7E in its middle. A run of flags is legal filler between frames,
    // so no log line is expected for it.
    const Case cases[] = {
        {"junk before the frame", {"--before", "0000"}, L"Throwing away buffer of "},
        {"a run of flags", {"--before", "7E7E"}, nullptr},
        {"a bad check sequence", {"--garble"}, L" Calculated CRC "},
        {"a bad escape", {"--before", "7E0513C17D313000ABE97E"}, L"ZRN_STATUS_COM_MESSAGE_BAD at MessageNtcipHdlc.cpp("},
        {"a flag inside a frame", {"--before", "7E0513C17E3000ABE97E"}, L"ZRN_STATUS_COM_MESSAGE_BAD at MessageNtcipHdlc.cpp("},
        {"the last answer before this one", {"--stale"}, L"Discarding message of SEQ#"},
    };
    for (const Case& c : cases) {
        HdlcBridge bridge;
        ASSERT_TRUE(bridge.Start(pair.B(), agent.Port(), c.options)) << c.name;
        Link link(6, ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP_HDLC);
        ASSERT_TRUE(link.LinkSerial(pair.WideA(), 1));
        LogCapture log;
        log.Log().SetCategoryMask(0x3FFFF);
        // The second request matters for the stale case: only then is there an earlier answer that
        // the bridge can put before the right one.
        for (int i = 0; i < 2; ++i) {
            const Outcome out = link.Run(ZRN_MESSID_PAN_LIMITS_GET);
            EXPECT_EQ(out.status, ZRN_STATUS_OK) << c.name;
            EXPECT_EQ(out.Uints(), (std::vector<uint32_t>{100, 35900})) << c.name;
        }
        if (c.line) {
            EXPECT_GE(log.Count(c.line), 1u) << c.name;
        }
    }
}

TEST(NtcipDerPeer, EveryDatagramTheEncoderWritesIsReadByOpenssl) {
    TempFolder folder;
    // Declared before the messages, the camera outlives them; each message holds its address.
    NtcipCamera camera;
    std::vector<std::unique_ptr<ZRN_MessageNtcip>> messages;
    auto request = [&](uint32_t id, std::vector<uint32_t> args) {
        auto m = std::make_unique<ZRN_MessageNtcip>();
        m->SetCamera(&camera);
        m->SetMessageId(id);
        for (uint32_t a : args) m->AddArgUint(a);
        messages.push_back(std::move(m));
        // The pointer stays valid while the vector grows, because only the unique_ptr moves and
        // not the message it owns.
        return messages.back().get();
    };
    const std::pair<uint32_t, std::vector<uint32_t>> operations[] = {
        {33, {}},     {35, {}},     {38, {}},        {64, {}},           {71, {}},     {83, {1}},   {84, {}},
        {99, {0}},    {100, {}},    {128, {3}},      {129, {199}},       {130, {0}},   {132, {}},   {172, {1}},
        {173, {}},    {200, {}},    {201, {100, 0}}, {202, {}},          {203, {}},    {204, {0, 25500}},
        {205, {}},    {222, {}},    {223, {1}},      {224, {3}},         {232, {}},    {0x3006, {}},
        {0x3007, {0}}, {0x3007, {2}}, {0x3007, {23}},
    };
    for (const auto& [id, args] : operations) request(id, args);
    // An answer of every value kind, an octet string long enough for a long-form length among them.
    ZRN_MessageNtcip* answer = request(ZRN_MessageNtcip::ZRN_MESSID_NTCIP_GET_RESPONSE, {});
    ZRN_ObjectIdentifier oid;
    oid.FromString("1.3.6.1.4.1.1206.4.2.7");
    ZRN_Variant null;
    null.SetNull();
    answer->AddBindingInt(30, 0, -5);
    // 3000000000 does not fit a signed 32-bit number, so it tests that a large unsigned value is
    // not written as a negative one.
    answer->AddBindingUint(30, 0, 3000000000u);
    answer->AddBindingUint(1, 0, 4000000000u);
    // 300 bytes exceed what a single length byte can state, so the DER length takes the long form
    // 82 01 2C.
    answer->AddBindingBytes(73, 3, std::string(300, 'x'));
    answer->AddBindingBytes(7, 1, "");
    answer->AddBinding(72, 1, null);
    ZRN_Variant identifier;
    identifier = oid;
    answer->AddBinding(40, 0, identifier);

    for (size_t i = 0; i < messages.size(); ++i) {
        ZRN_MessageNtcip& m = *messages[i];
        ASSERT_EQ(m.GenerateRawSendBuffer(), ZRN_STATUS_OK) << i;
        const std::string path = folder.Path() + "/" + std::to_string(i) + ".der";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // openssl opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(m.GetRawBuffer()), m.GetByteCount());
        CommandOutput out;
        ASSERT_TRUE(out.Run({"openssl", "asn1parse", "-inform", "DER", "-in", path}, 30)) << i;
        EXPECT_EQ(out.exitCode, 0) << m.GetMessageId() << "\n" << out.text;
        // Leaving out the first letter catches both "Error" and "error" in the output, in case the
        // exit code alone does not tell.
        EXPECT_EQ(out.text.find("rror"), std::string::npos) << m.GetMessageId() << "\n" << out.text;
        // SNMP PDUs carry context-specific tags, which openssl prints as "cont [ "; finding one
        // shows that the parse got past the outer sequence to the PDU.
        EXPECT_NE(out.text.find("cont [ "), std::string::npos) << out.text.substr(0, 200);
    }
}
