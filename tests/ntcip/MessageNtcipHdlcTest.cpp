/*
 * Exercises the HDLC framing of NTCIP messages in both directions: writing a frame, checking and
 * opening a received one, finding frames in a byte stream, and masking the community in dumps. A
 * frame is a flag, one or two address bytes, the control byte 13, the identifier C1, the
 * information, a two-byte check sequence and a closing flag. Frame and Unframe go through the
 * codec, while HandFrame puts frames together itself, so that tests can feed in content the codec
 * would not write.
 */
#include <gtest/gtest.h>
#include "BerBuilder.h"
#include "NtcipTestSupport.h"
#include "ntcip/Fcs16.h"
#include "ntcip/MessageNtcipHdlc.h"
#include "support/LogCapture.h"

using namespace ntciptest;

namespace {

// A frame of the information bytes to a device id, as the codec writes it.
std::vector<uint8_t> Frame(int32_t deviceId, const std::vector<uint8_t>& information) {
    ZRN_MessageNtcipHdlc m;
    ZRN_Address address;
    address.Parse(L"/dev/null");
    address.SetDeviceId(deviceId);
    m.SetAddress(address);
    // The raw buffer holds the bare information on the way in; WriteFrame replaces it with the
    // finished frame, which is then read back from the same buffer.
    m.SetRawBuffer(information.data(), static_cast<uint32_t>(information.size()));
    EXPECT_EQ(m.WriteFrame(), ZRN_STATUS_OK);
    return RawBytes(m);
}

// A frame put together by hand: flags, stuffing and check sequence around the content.
std::vector<uint8_t> HandFrame(std::vector<uint8_t> content) {
    // The check sequence covers the content before stuffing and goes out high byte first. It is
    // appended before the loop below because its own bytes may need stuffing as well.
    const uint16_t fcs = Fcs16Compute(content.data(), content.size());
    content.push_back(static_cast<uint8_t>(fcs >> 8));
    content.push_back(static_cast<uint8_t>(fcs));
    std::vector<uint8_t> out{0x7E};
    for (uint8_t b : content) {
        // A flag or escape byte in the content becomes 7D and the byte with bit 20 flipped: 7E
        // gives 7D 5E and 7D gives 7D 5D.
        if (b == 0x7D || b == 0x7E) {
            out.push_back(0x7D);
            out.push_back(b ^ 0x20);
        } else {
            out.push_back(b);
        }
    }
    out.push_back(0x7E);
    return out;
}

struct Unframed {
    ZRN_Status status;
    int32_t deviceId;
    std::vector<uint8_t> information;
};
Unframed Unframe(const std::vector<uint8_t>& frame) {
    ZRN_MessageNtcipHdlc m;
    m.SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
    // Braced initialisers are evaluated from left to right, so Unframe has run before
    // GetFrameDeviceId reads the address it found. With parentheses that order would not be
    // assured.
    Unframed u{m.Unframe(), m.GetFrameDeviceId(), {}};
    // After a failure the information stays empty, so the raw buffer is read only when it holds
    // unframed content.
    if (u.status == ZRN_STATUS_OK) u.information = RawBytes(m);
    return u;
}

}  // namespace

TEST(NtcipHdlc, FramesCarryTheAddressControlIdentifierAndCheckSequence) {
    EXPECT_EQ(HexText(Frame(1, {0x30, 0x00})), "7E 05 13 C1 30 00 AB E9 7E");
    struct Case {
        int32_t id;
        const char* start;
        int32_t readBack;
    };
    // Ids up to 63 take one address byte, id * 4 + 1, so 63 gives FD. Larger ones take two: the
    // upper six bits times 4, then the lower seven times 2 plus 1, so 200 (1 * 128 + 72) gives 04
    // 91. Id 31 gives 7D, which has to be stuffed. Only 13 bits fit, so 8197 goes out, and reads
    // back, as 5.
    const Case cases[] = {
        {0, "7E 01 13 C1", 0},        {63, "7E FD 13 C1", 63},      {200, "7E 04 91 13 C1", 200},
        {64, "7E 00 81 13 C1", 64},   {8191, "7E FC FF 13 C1", 8191}, {255, "7E 04 FF 13 C1", 255},
        {31, "7E 7D 5D 13 C1", 31},   {8192 + 5, "7E 00 0B 13 C1", 5},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> frame = Frame(c.id, {0x30, 0x00});
        // Compares just the opening bytes, as the check sequence that follows differs with the
        // address.
        EXPECT_EQ(HexText(frame).substr(0, std::string(c.start).size()), c.start) << c.id;
        const Unframed u = Unframe(frame);
        EXPECT_EQ(u.status, ZRN_STATUS_OK) << c.id;
        EXPECT_EQ(u.deviceId, c.readBack) << c.id;
        EXPECT_EQ(u.information, (std::vector<uint8_t>{0x30, 0x00})) << c.id;
        // Over the frame's content and its check sequence the FCS leaves its good residue.
        std::vector<uint8_t> content;
        // Walks the bytes between the two flags and undoes the stuffing; the inner ++i consumes
        // the byte after an escape so that it is not taken twice.
        for (size_t i = 1; i + 1 < frame.size(); ++i)
            content.push_back(frame[i] == 0x7D ? static_cast<uint8_t>(frame[++i] ^ 0x20) : frame[i]);
        EXPECT_EQ(Fcs16Update(ZRN_FCS16_INITIAL, content.data(), content.size()), ZRN_FCS16_GOOD) << c.id;
    }
    // Flags and escapes in the information are stuffed and come back as they were.
    const std::vector<uint8_t> information{0x30, 0x7E, 0x7D, 0x01};
    const std::vector<uint8_t> frame = Frame(1, information);
    // 26 characters are the first nine bytes in hex, up to the end of the stuffed 7E and 7D.
    EXPECT_EQ(HexText(frame).substr(0, 26), "7E 05 13 C1 30 7D 5E 7D 5D");
    EXPECT_EQ(Unframe(frame).information, information);
}

TEST(NtcipHdlc, ReceivedFramesAreCheckedBeforeTheirInformationIsRead) {
    struct Case {
        const char* name;
        std::vector<uint8_t> frame;
        ZRN_Status status;
        const wchar_t* line;
    };
    // Rows built with HandFrame carry a correct check sequence, so their result depends on the
    // address or identifier and not on the sum. In the row with three address bytes, 04 has its
    // lowest bit clear, which says that another address byte follows. The row with every octet
    // escaped holds the same frame as the first test, and must be accepted although none of those
    // escapes was needed.
    const Case cases[] = {
        {"bad check sequence", Hex("7E 05 13 C1 30 00 AB E8 7E"), ZRN_STATUS_COM_MESSAGE_BAD,
         L" Calculated CRC ABE9 != Received CRC ABE8"},
        {"every octet escaped", Hex("7E 7D 25 7D 33 7D E1 7D 10 7D 20 7D 8B 7D C9 7E"), ZRN_STATUS_OK, nullptr},
        {"escape before the flag", Hex("7E 05 13 C1 30 00 AB E9 7D 7E"), ZRN_STATUS_COM_MESSAGE_BAD, nullptr},
        {"escape at the end", Hex("7E 05 13 C1 30 00 AB E9 7D"), ZRN_STATUS_COM_MESSAGE_BAD, nullptr},
        {"flag inside", Hex("7E 05 13 C1 7E 30 00 AB E9 7E"), ZRN_STATUS_COM_MESSAGE_BAD, nullptr},
        {"too short", Hex("7E 05 7E"), ZRN_STATUS_COM_MESSAGE_BAD, nullptr},
        {"nothing left", Hex("7E 7E 7E 7E"), ZRN_STATUS_COM_MESSAGE_BAD, nullptr},
        {"three address bytes", HandFrame(Hex("04 04 05 13 C1 30 00")), ZRN_STATUS_COM_MESSAGE_BAD,
         L"NTCIP - Ignoring address with more than two data bytes: 04 04"},
        {"group address", HandFrame(Hex("07 13 C1 30 00")), ZRN_STATUS_OK, L"NTCIP - Ignoring group address flag"},
        {"other identifier", HandFrame(Hex("05 13 C2 30 00")), ZRN_STATUS_COM_MESSAGE_BAD, nullptr},
        {"no identifier", HandFrame(Hex("05 13")), ZRN_STATUS_COM_MESSAGE_BAD, nullptr},
        {"nothing but the check sequence", Hex("7E 00 00 7E"), ZRN_STATUS_COM_MESSAGE_BAD, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so that the count of 1 covers this frame's lines alone.
        LogCapture log;
        EXPECT_EQ(Unframe(c.frame).status, c.status) << c.name;
        if (c.line) {
            EXPECT_EQ(log.Count(c.line), 1u) << c.name;
        }
    }
    // Address 07 is 05 with the group bit (value 2) added; the flag is ignored and the id is still
    // 1.
    EXPECT_EQ(Unframe(HandFrame(Hex("07 13 C1 30 00"))).deviceId, 1);
}

TEST(NtcipHdlc, TheScanFindsFramesInReceivedBytes) {
    const std::vector<uint8_t> frame = Hex("7E 05 13 C1 30 00 AB E9 7E");
    struct Case {
        const char* name;
        std::vector<uint8_t> received;
        uint32_t dropped;
        bool more;
        uint32_t length;
    };
    // Two complete frames, so a closing and an opening flag stand side by side, unlike the shared
    // flag tested further down.
    std::vector<uint8_t> twice = frame;
    twice.insert(twice.end(), frame.begin(), frame.end());
    std::vector<uint8_t> junk = Hex("00 00");
    junk.insert(junk.end(), frame.begin(), frame.end());
    std::vector<uint8_t> flags = Hex("7E 7E");
    flags.insert(flags.end(), frame.begin(), frame.end());
    // The closing flag is not counted: it stays, and may open the next frame too.
    const Case cases[] = {
        {"one frame", frame, 0, false, 8},
        {"junk first", junk, 2, false, 8},
        {"a run of flags", flags, 2, false, 8},
        {"back to back", twice, 0, false, 8},
        {"no flag", Hex("01 02 03"), 3, true, 0},
        {"open frame", Hex("7E 05 13 C1"), 0, true, 4},
        {"an opening flag alone", Hex("7E"), 0, true, 0},
        {"flags alone", Hex("7E 7E 7E"), 2, true, 0},
    };
    for (const Case& c : cases) {
        LogCapture log;
        ZRN_MessageNtcipHdlc m;
        // ScanFrame works in place on the buffer and lowers count by what it drops, so it gets a
        // copy and the row keeps the original size for the comparison.
        std::vector<uint8_t> buffer = c.received;
        uint32_t count = static_cast<uint32_t>(buffer.size());
        bool more = false;
        uint32_t length = 0;
        EXPECT_EQ(m.ScanFrame(buffer.data(), count, more, length), ZRN_STATUS_OK) << c.name;
        EXPECT_EQ(count, c.received.size() - c.dropped) << c.name;
        EXPECT_EQ(more, c.more) << c.name;
        EXPECT_EQ(length, c.length) << c.name;
        // When nothing is dropped the message must not appear at all, not even with a count of 0.
        EXPECT_EQ(log.Count(L"Throwing away buffer of " + std::to_wstring(c.dropped) + L" characters"),
                  c.dropped ? 1u : 0u)
            << c.name;
    }
    // Two frames that share one flag, and two with a flag each: every frame is found whole.
    std::vector<uint8_t> shared = frame;
    // Leaves out the second frame's opening flag, so the first one's closing flag has to serve for
    // both: 17 bytes instead of 18.
    shared.insert(shared.end(), frame.begin() + 1, frame.end());
    for (const std::vector<uint8_t>& received : {shared, twice}) {
        ZRN_MessageNtcipHdlc m;
        std::vector<uint8_t> buffer = received;
        uint32_t count = static_cast<uint32_t>(buffer.size());
        int frames = 0;
        // Scan, unframe and drop until the scan asks for more bytes. With the shared flag, 17
        // bytes shrink to 9 and then to 1. With two flags, 18 shrink to 10, the scan drops the
        // spare flag, and the second frame again leaves 1.
        for (;;) {
            bool more = false;
            uint32_t length = 0;
            m.ScanFrame(buffer.data(), count, more, length);
            if (more) break;
            // The length leaves out the closing flag, so Unframe also has to accept a frame that
            // just stops after its check sequence.
            EXPECT_EQ(Unframe(std::vector<uint8_t>(buffer.begin(), buffer.begin() + length)).information,
                      Hex("30 00"));
            ++frames;
            m.DropBytes(buffer.data(), count, length);
        }
        EXPECT_EQ(2, frames) << received.size();
        EXPECT_EQ(1u, count) << received.size();  // the last closing flag, kept to open a frame
    }
    // An open frame that can no longer end under 4096 bytes is thrown away.
    std::vector<uint8_t> endless(ZRN_MessagePhysical::BUFFER_SIZE - 1, 0x01);
    endless[0] = 0x7E;
    uint32_t count = static_cast<uint32_t>(endless.size());
    bool more = false;
    uint32_t length = 0;
    ZRN_MessageNtcipHdlc m;
    m.ScanFrame(endless.data(), count, more, length);
    // Everything goes, the opening flag included, and more stays true so that the reader carries
    // on with an empty buffer.
    EXPECT_TRUE(more);
    EXPECT_EQ(count, 0u);
}

TEST(NtcipHdlc, ARequestGoesOutFramedAndItsFrameReadsBack) {
    NtcipCamera camera(6, ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP_HDLC);
    ZRN_Address address;
    address.Parse(L"/dev/null");
    address.SetDeviceId(200);
    camera.GetCommParams()->SetAddress(address);
    ZRN_MessageNtcipHdlc request;
    request.SetCamera(&camera);
    request.SetMessageId(35);
    // The number is fixed by hand because it appears in the expected bytes below as the request
    // id, 02 01 01.
    request.SetSequenceNumber(1);
    request.SetSequenceAssigned(true);
    ASSERT_EQ(request.GenerateRawSendBuffer(), ZRN_STATUS_OK);
    const std::vector<uint8_t> frame = RawBytes(request);
    EXPECT_EQ(HexText(frame).substr(0, 14), "7E 04 91 13 C1");
    const std::vector<uint8_t> snmp = Hex(
        "30 3E 02 01 00 04 06 6B 6F 62 61 6C 74 A0 31 02 01 01 02 01 00 02 01 00 30 26 30 11 06 0D 2B 06 01 04 01 89 "
        "36 04 02 07 01 02 00 05 00 30 11 06 0D 2B 06 01 04 01 89 36 04 02 07 01 03 00 05 00");
    EXPECT_EQ(Unframe(frame).information, snmp);
    // Built again for a resend, it is the same frame.
    ASSERT_EQ(request.GenerateRawSendBuffer(), ZRN_STATUS_OK);
    EXPECT_EQ(RawBytes(request), frame);

    ZRN_MessageNtcipHdlc received;
    received.SetMessageId(ZRN_MessageNtcip::ZRN_MESSID_NTCIP_HDLC);
    received.SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
    ASSERT_EQ(received.ParseRawReadBufferForAResponse(), ZRN_STATUS_OK);
    EXPECT_EQ(received.GetMessageId(), 0x6002u);
    EXPECT_EQ(received.GetResponseAddress().GetDeviceId(), 200);
    EXPECT_EQ(received.GetControl(), 0x13);
    // The same message, already parsed as a response, must also parse as a request.
    EXPECT_EQ(received.ParseRawReadBufferForARequest(), ZRN_STATUS_OK);
}

TEST(NtcipHdlc, DumpsOfFramesShowTheCommunityMaskedThroughItsStuffing) {
    // A community with a flag and an escape in it, to a device id whose address is stuffed.
    const std::string community = "ko}b~alt";
    // The community is state shared by the whole program, which is why the test sets it back to
    // the default at its end.
    ZRN_NtcipCommunity::Set(community);
    ber::Message message;
    message.community = community;
    message.bindings = {ber::Binding(ber::Oid("7.1.2.0"), ber::Integer(100))};
    const std::vector<uint8_t> frame = Frame(31, message.Encode());
    ZRN_MessageNtcipHdlc m;
    std::vector<uint8_t> masked;
    m.MaskDumpBytes(frame.data(), static_cast<uint32_t>(frame.size()), masked);
    // Each stuffed byte is masked by one character, so offsets in the dump still match those in
    // the frame.
    ASSERT_EQ(masked.size(), frame.size());
    // 7E, the stuffed address (2), control, C1, 30 L 02 01 00 04 08: the community's stuffed
    // bytes (10 of them) follow at 12.
    for (size_t i = 0; i < frame.size(); ++i) {
        const bool inCommunity = i >= 12 && i < 22;
        EXPECT_EQ(masked[i], inCommunity ? '*' : frame[i]) << i;
    }
    EXPECT_EQ(Unframe(frame).information, message.Encode());
    // A piece that does not begin with a flag may be any part of a frame.
    m.MaskDumpBytes(frame.data() + 3, 6, masked);
    EXPECT_EQ(HexText(masked), "2A 2A 2A 2A 2A 2A");
    ZRN_NtcipCommunity::Set(ZRN_NtcipCommunity::DEFAULT);
}
