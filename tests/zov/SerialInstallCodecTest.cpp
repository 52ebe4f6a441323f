/*
 * Feeds hand-made buffers and arguments straight into the serial boot and install messages and
 * compares what they discard, ask for, frame and log. A message gets its protocol context through
 * SetCamera where a test needs one, then its id, then its arguments in order, before it scans or
 * generates anything. The receive tests deal with partial and noisy input, the send tests with
 * exact bytes and digits. The factory test then ties protocol and message id to the class that
 * gets built.
 */
#include <gtest/gtest.h>
#include <string>
#include <typeinfo>
#include <vector>
#include "ZovTestSupport.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cohu/MessageCohu.h"
#include "pelcod/MessagePelcoD.h"
#include "support/LogCapture.h"
#include "zov/MessageSequenceTiSerialBoot.h"
#include "zov/MessageSequenceZovBrennModelGet.h"
#include "zov/MessageSequenceZovBrennSerialInstall.h"
#include "zov/MessageSequenceZovRavikSerialInstall.h"
#include "zov/MessageTi.h"
#include "zov/MessageZovBrenn.h"

using namespace zovtest;

namespace {

// The explicit length keeps control and zero bytes that a plain C string conversion could cut off.
std::string Text(const char* text, size_t length) { return std::string(text, length); }

// A context of a link protocol, for the factory rows.
class ProtocolContext : public CodecContext {
public:
    explicit ProtocolContext(int32_t protocol) : m_protocol(protocol) {}
    // The factory rows choose by this number, so one stub can stand for whichever protocol a row
    // names.
    int32_t GetProtocol() override { return m_protocol; }
    int32_t m_protocol;
};

}  // namespace

TEST(SerialInstallCodec, TextMatchKeepsOnlyATailThatCanGrowIntoTheText) {
    // The length 8 counts the trailing zero byte, which belongs to the awaited text; without it
    // the string would stop at 7 characters.
    const std::string bootMe(" BOOTME\0", 8);
    const struct {
        std::string received, expected;
        uint32_t drop;
    } cases[] = {
        {bootMe + bootMe + " BOO", bootMe, 16},  // four more bytes complete it
        {bootMe, bootMe, 0},
        {"xx" + bootMe, bootMe, 2},
        {"noise", bootMe, 5},
        {"abc", "", 3},  // nothing awaited: everything goes
        {"-SEND FILE NOW", "-SEND FILE NOW-C", 0},
        {"C", "C", 0},
        {"CC", "C", 1},
        {"Cx", "C", 2},
    };
    for (const auto& c : cases) {
        // The result is the number of leading bytes to drop. In the first case 20 bytes end in "
        // BOO", a 4-byte start of the awaited text, so 20 - 4 = 16 go. "Cx" ends in nothing that
        // can grow into "C", so both bytes go.
        EXPECT_EQ(c.drop, ZRN_MessageTi::FindTextTail(reinterpret_cast<const uint8_t*>(c.received.data()),
                                                      static_cast<uint32_t>(c.received.size()), c.expected))
            << c.received;
    }
    // Through the exchange message: the tail stays and four more bytes are asked for.
    LogCapture log;
    ProtocolContext context(8);
    ZRN_MessageTi message;
    message.SetCamera(&context);
    message.SetMessageId(ZRN_MessageTi::ZRN_MESSID_TI_EXCHANGE);
    message.AddArgString("");
    // The second argument is the awaited text that the scan matches against; the first stays
    // empty.
    message.AddArgString(bootMe);
    std::string received = bootMe + bootMe + " BOO";
    std::vector<uint8_t> buffer(received.begin(), received.end());
    uint32_t count = static_cast<uint32_t>(buffer.size()), needed = 0, frame = 0;
    // The scan works in place: count goes in as 20 and comes back as 4, the tail is moved to the
    // front of the buffer, and needed is the 8 awaited bytes less the 4 kept.
    ASSERT_EQ(ZRN_STATUS_OK, message.ScanRawReadBufferForNextMessage(buffer.data(), count, needed, frame));
    EXPECT_EQ(4u, count);
    EXPECT_EQ(" BOO", std::string(buffer.begin(), buffer.begin() + 4));
    EXPECT_EQ(4u, needed);
    EXPECT_EQ(1u, log.Count(L"Throwing away buffer of 16 characters.  \" BOOTME<00> BOOTME<00>\""));
}

TEST(SerialInstallCodec, BlockRepliesAckNakAndOnlyADoubleCanCancels) {
    const struct {
        std::vector<uint8_t> received;
        uint32_t discard, needed, frame;
    } cases[] = {
        {{}, 0, 1, 0},
        {{0x06}, 0, 0, 1},
        {{0x15, 0x06}, 0, 0, 1},
        {{0x18}, 0, 1, 0},           // one CAN waits for the next byte
        {{0x18, 0x18}, 0, 0, 2},     // a cancel
        {{0x18, 0x06}, 1, 0, 1},     // one CAN is no cancel
        {{0x43, 0x18}, 2, 1, 0},     // nothing that starts a reply
        {{0x18, 0x18, 0x06}, 0, 0, 2},
    };
    for (const auto& c : cases) {
        // No row expects 9, so an output that the scan leaves unwritten fails the comparison.
        uint32_t discard = 9, needed = 9, frame = 9;
        ZRN_MessageZovBrenn::ScanBlockReply(c.received.data(), static_cast<uint32_t>(c.received.size()), discard,
                                            needed, frame);
        EXPECT_EQ(c.discard, discard);
        EXPECT_EQ(c.needed, needed);
        // The frame length is counted after the discarded bytes: for 18 06 one byte is discarded
        // and the remaining ACK is a frame of 1.
        EXPECT_EQ(c.frame, frame);
    }
}

TEST(SerialInstallCodec, BlockFrameAndTheEndOfTransmissionTimeOut) {
    LogCapture log;
    ProtocolContext context(10);
    ZRN_MessageZovBrenn block;
    block.SetCamera(&context);
    block.SetMessageId(ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_BLOCK);
    std::string data;
    // The 128 bytes all differ, so a shifted or swapped payload would show.
    for (int i = 0; i < 128; ++i) data += static_cast<char>(i);
    block.AddArgUint(257);  // its low 8 bits go on the line
    block.AddArgString(data);
    ASSERT_EQ(ZRN_STATUS_OK, block.GenerateRawSendBuffer());
    const Bytes frame = Frame(block);
    // 3 header bytes, 128 of data and 2 of CRC make 133. Block number 257 is 0x101, so 0x01 is
    // sent, followed by its complement 0xFE; the CRC goes high byte first.
    ASSERT_EQ(133u, frame.size());
    EXPECT_EQ((Bytes{0x01, 0x01, 0xFE}), Bytes(frame.begin(), frame.begin() + 3));
    EXPECT_EQ(data, std::string(frame.begin() + 3, frame.begin() + 131));
    // binascii.crc_hqx(bytes(range(128)), 0) is 0xE80A.
    EXPECT_EQ((Bytes{0xE8, 0x0A}), Bytes(frame.begin() + 131, frame.end()));
    EXPECT_EQ(0u, block.GetExtraTimeout());

    const struct {
        std::string send;
        uint32_t extra;
    } texts[] = {{Text("\x04", 1), 2000}, {"====", 0}, {"", 0}};
    for (const auto& t : texts) {
        ZRN_MessageZovBrenn exchange;
        exchange.SetMessageId(ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_TEXT);
        exchange.AddArgString(t.send);
        exchange.AddArgString("C");
        // The extra time depends on the text sent: the single byte 0x04 gets 2000, while an
        // ordinary or empty text gets none.
        EXPECT_EQ(t.extra, exchange.GetExtraTimeout());
    }
    ZRN_MessageZovBrenn other;
    // An id the class does not know must fail with a status instead of producing a frame; the log
    // line gives it in hex and decimal.
    other.SetMessageId(0x8006);
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, other.GenerateRawSendBuffer());
    EXPECT_EQ(1u, log.Count(L"ZRN_MessageZovBrenn::GenerateRawSendBuffer does not recognize ZRN_MESSID_0x8006  32774"));
    ZRN_MessageTi ti;
    ti.SetMessageId(0x7003);
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, ti.GenerateRawSendBuffer());
    EXPECT_EQ(ZRN_STATUS_NOT_IMPLEMENTED, ti.ParseRawReadBufferForAResponse());
}

TEST(SerialInstallCodec, BootTextsAreLowercaseHexAndLittleEndianPieces) {
    using S = ZRN_MessageSequenceTiSerialBoot;
    EXPECT_EQ("0082", S::Hex(130, 4));
    // The width is a minimum that pads with zeros: 130 becomes "0082", but 0x1F400 needs five
    // digits and keeps them all.
    EXPECT_EQ("1f400", S::Hex(0x1F400, 4));
    EXPECT_EQ("0100", S::Hex(256, 4));
    EXPECT_EQ("77073096", S::Hex(ZRN_Crc32TiRbl().GetTableEntry(1), 8));
    const uint8_t four[] = {1, 2, 3, 4, 0xAB, 0xCD};
    EXPECT_EQ("04030201", S::DataText(four, 4));
    // Bytes are reversed within each group of four, and a shorter last group is reversed by
    // itself: AB CD gives "cdab".
    EXPECT_EQ("04030201cdab", S::DataText(four, 6));
    // A 130-byte image goes as 64, 64 and 2 bytes: 128, 128 and 4 digits.
    std::vector<uint8_t> image(130, 0x5A);
    EXPECT_EQ(128u, S::DataText(image.data(), 64).size());
    EXPECT_EQ(4u, S::DataText(image.data() + 128, 2).size());
}

TEST(SerialInstallFactory, ProtocolRowsOfTheSerialInstalls) {
    LogCapture log;
    // The rows have to be registered before the lookups below can find them.
    ZRN_MessageZov::RegisterFactoryRows();
    ZRN_MessagePelcoD::RegisterFactoryRows();
    ZRN_MessageCohu::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    const std::string unsupported = typeid(ZRN_MessageSequenceUnsupported).name();
    const std::string boot = typeid(ZRN_MessageSequenceTiSerialBoot).name();
    const std::string ti = typeid(ZRN_MessageTi).name();
    const std::string framer = typeid(ZRN_MessageZovBrenn).name();
    const std::string install = typeid(ZRN_MessageSequenceZovBrennSerialInstall).name();
    const std::string ravik = typeid(ZRN_MessageSequenceZovRavikSerialInstall).name();
    const std::string modelGet = typeid(ZRN_MessageSequenceZovBrennModelGet).name();
    // No message of the boot loader or the remote unit: not supported (202).
    const std::string notSupported = std::to_string(ZRN_STATUS_NOT_IMPLEMENTED);
    const struct {
        int32_t protocol;
        uint32_t id;
        std::string made;
    } rows[] = {
        {8, 16, boot},             {8, 0x7001, boot},       {8, 0x7002, ti},          {8, 17, notSupported},
        {8, 0x8003, notSupported}, {9, 16, notSupported},   {9, 17, notSupported},    {9, 0x8001, ravik},
        {9, 0x8003, framer},       {9, 0x8005, framer},     {9, 0x8002, unsupported}, {9, 33, unsupported},
        {10, 16, modelGet},    {10, 0x8002, install},   {10, 0x8004, framer},     {10, 17, unsupported},
        {10, 0x8001, unsupported}, {3, 0x8002, install}, {6, 0x8002, install},
    };
    for (const auto& r : rows) {
        ProtocolContext context(r.protocol);
        ZRN_Message* m = nullptr;
        const ZRN_Status st = CreateMessage(&context, r.id, m);
        // A built object gives its dynamic type name and a failure gives its status number, so one
        // text column covers both outcomes. The pointer is dereferenced only on success.
        const std::string made = st == ZRN_STATUS_OK ? std::string(typeid(*m).name()) : std::to_string(st);
        // Release comes after the type name has been copied, since the object may be gone
        // afterwards; a failed creation can leave the pointer null.
        if (m) m->Release();
        EXPECT_EQ(r.made, made) << r.protocol << " " << r.id;
    }
}
