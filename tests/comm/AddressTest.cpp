/*
 * Checks how device address text turns into a typed value and back, for IPv4 and serial addresses,
 * and how those values compare, copy and classify. A typical test parses a text, reads the parts
 * through the getters, then rebuilds the text and parses it again, so both directions have to
 * agree. MAC addresses are tested on their own and as filter and ignore entries of an address. The
 * last part loads a table of serial names from a setting and resolves parsed addresses to device
 * paths through it. That table outlives the objects of a test, so it is emptied at the end.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sstream>
#include "comm/Address.h"
#include "comm/MacAddress.h"
#include "support/LogCapture.h"

namespace {

uint32_t Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | d;
}

// A text that fails to parse is reported but does not stop the caller, which then goes on with an
// address that has no type.
ZRN_Address Ipv4(const wchar_t* text) {
    ZRN_Address a;
    EXPECT_EQ(ZRN_STATUS_OK, a.Parse(text)) << text;
    return a;
}

struct AcceptedCase {
    const wchar_t* text;
    // In host byte order, as Ip() builds it; the socket address holds the same value in network
    // order.
    uint32_t address;
    int32_t port;
    // 1 when the text names no id. The highest id taken is 16384; the rejected texts below include
    // 16385.
    int32_t deviceId;
    const wchar_t* rebuilt;  // UpdateText of the parsed value
};

TEST(AddressParse, AcceptedIpv4FormsReadBackThroughUpdateText) {
    const AcceptedCase cases[] = {
        {L"192.168.1.10", Ip(192, 168, 1, 10), 0, 1, L"192.168.1.10"},
        {L"192.168.1.10:55000;7", Ip(192, 168, 1, 10), 55000, 7, L"192.168.1.10:55000;7"},
        {L"192.168.1.10;16384", Ip(192, 168, 1, 10), 0, 16384, L"192.168.1.10;16384"},
        {L"10.0.0.5:80", Ip(10, 0, 0, 5), 80, 1, L"10.0.0.5:80"},
        {L"10.0.0.5;3;9", Ip(10, 0, 0, 5), 0, 9, L"10.0.0.5;9"},  // the second id part wins
        {L"10.0.0.5:0;0", Ip(10, 0, 0, 5), 0, 0, L"10.0.0.5"},     // port 0 and id 0 accepted
        {L"0.0.0.0", 0, 0, 1, L"0.0.0.0"},
        {L"255.255.255.255:65535", 0xFFFFFFFFu, 65535, 1, L"255.255.255.255:65535"},
    };
    for (const auto& c : cases) {
        // The texts are plain ASCII, so narrowing them character by character loses nothing. The
        // trace names the row in which a check failed.
        SCOPED_TRACE(testing::Message() << "text " << std::string(c.text, c.text + wcslen(c.text)));
        ZRN_Address a;
        ASSERT_EQ(ZRN_STATUS_OK, a.Parse(c.text));
        EXPECT_EQ(ZRN_Address::ZRN_ADDRESS_TYPE_IPV4, a.GetType());
        EXPECT_EQ(c.address, a.GetIPv4());
        EXPECT_EQ(c.port, a.GetPort());
        EXPECT_EQ(c.deviceId, a.GetDeviceId());
        EXPECT_EQ(std::wstring(c.text), a.GetRawText());  // stored as given
        EXPECT_EQ(AF_INET, a.GetSockAddr().sin_family);
        // The port is kept in network order here: 80 is 0x0050 and lies in memory as the bytes 00
        // 50 on any host.
        EXPECT_EQ(htons(static_cast<uint16_t>(c.port)), a.GetSockAddr().sin_port);
        ASSERT_EQ(ZRN_STATUS_OK, a.UpdateText());
        EXPECT_EQ(std::wstring(c.rebuilt), a.GetText());
        // The rebuilt text parses to the same value (id 0 reads back as 1).
        ZRN_Address again = Ipv4(a.GetText().c_str());
        EXPECT_EQ(a.GetIPv4(), again.GetIPv4());
        EXPECT_EQ(a.GetPort(), again.GetPort());
        // An id of 0 is not written to the rebuilt text, so parsing that text again yields the
        // default 1. Other ids survive the round trip.
        EXPECT_EQ(c.deviceId == 0 ? 1 : c.deviceId, again.GetDeviceId());
    }
}

TEST(AddressParse, RejectedTextsLeaveTypeNoneAndTheText) {
    const wchar_t* rejected[] = {
        L"256.1.1.1",    L"1.2.3",          L"1.2.3.4.5",        L"1.2.3.4:80:81",  L" 1.2.3.4",
        L"1.2.3.4 ",     L"camera.local",   L"1.2.3.4.",         L"1..2.3",         L"1.2.3.4:",
        L"1.2.3.4:80;1;2", L"192.168.1.10;16385", L"192.168.1.10:65536", L"",       L"1.2.3.x",
        L"4294967297.0.0.1",  // would wrap to 1 in 32 bits
        L"1.2.3.4;99999999999999999999",
    };
    for (const wchar_t* text : rejected) {
        SCOPED_TRACE(testing::Message() << "text " << std::string(text, text + wcslen(text)));
        ZRN_Address a;
        // Gives the object some state before the parse, which must still end with no type and an
        // invalid address.
        a.SetPort(1234);
        EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, a.Parse(text));
        EXPECT_EQ(ZRN_Address::ZRN_ADDRESS_TYPE_NONE, a.GetType());
        EXPECT_EQ(std::wstring(text), a.GetRawText());
        EXPECT_FALSE(a.IsValid());
    }
    ZRN_Address a;
    // The cast gives the null its pointer type. A null text has to be reported as a bad parameter
    // like any malformed one.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, a.Parse(static_cast<const wchar_t*>(nullptr)));
}

// The capture collects from its creation on, so the counts add up: a colon with nothing after it
// leaves the count at 0, and port 70000, above 65535, raises it to 1.
TEST(AddressParse, MissingDigitsFailWithoutErrorLineOtherFailuresLogOne) {
    LogCapture log;
    ZRN_Address a;
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, a.Parse(L"1.2.3.4:"));
    EXPECT_EQ(0u, log.Count(L"ZRN_STATUS_INVALID_PARAMETER at"));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, a.Parse(L"1.2.3.4:70000"));
    EXPECT_EQ(1u, log.Count(L"ZRN_STATUS_INVALID_PARAMETER at"));
}

TEST(AddressParse, SerialNamesAndDevicePaths) {
    ZRN_Address com;
    // Set before the parse on purpose: a serial name carries no line settings or id, so Parse has
    // to leave both as they were.
    com.SetBaudRate(9600);
    com.SetDeviceId(5);
    ASSERT_EQ(ZRN_STATUS_OK, com.Parse(L"COM1"));
    EXPECT_EQ(ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL, com.GetType());
    EXPECT_EQ(L"COM1", com.GetText());
    // The escaped literal stands for \\.\COM1, the Windows device form of the name. The display
    // text stays COM1, and a path such as /dev/ttyUSB0 gets no prefix in either text.
    EXPECT_EQ(L"\\\\.\\COM1", com.GetRawText());
    EXPECT_EQ("\\\\.\\COM1", com.GetNarrowText());
    int32_t baud = 0;
    com.GetBaudRate(baud);
    EXPECT_EQ(9600, baud);  // line settings keep their values
    EXPECT_EQ(5, com.GetDeviceId());

    ZRN_Address raw;
    // Serial addresses compare their line settings too, so the baud rate must match com's before
    // the two can be equal.
    raw.SetBaudRate(9600);
    raw.SetDeviceId(5);
    // Parsing the prefixed form must give the same address as the short name, so a stored raw text
    // can be read back without doubling the prefix.
    ASSERT_EQ(ZRN_STATUS_OK, raw.Parse(com.GetRawText()));
    EXPECT_TRUE(raw.IsEqual(com));
    EXPECT_TRUE(raw.IsSameText(com));

    ZRN_Address path;
    ASSERT_EQ(ZRN_STATUS_OK, path.Parse(L"/dev/ttyUSB0"));
    EXPECT_EQ(ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL, path.GetType());
    EXPECT_EQ(L"/dev/ttyUSB0", path.GetText());
    EXPECT_EQ(L"/dev/ttyUSB0", path.GetRawText());
    EXPECT_TRUE(path.IsValid());
    // Rebuilding from parts works for IPv4; a serial address has no octets or port to build a text
    // from, so the call is refused.
    EXPECT_EQ(ZRN_STATUS_INVALID_CALL, path.UpdateText());

    ZRN_Address any;
    ASSERT_EQ(ZRN_STATUS_OK, any.Parse(L"COMx"));  // nothing after COM is examined
    EXPECT_EQ(L"COMx", any.GetText());
}

// The setters refresh the text themselves, with no call to UpdateText. Setting the id back to 1
// removes the ";2" again, since the default id is not written.
TEST(AddressSetters, SetIPv4PortAndDeviceIdRebuildText) {
    ZRN_Address a;
    ASSERT_EQ(ZRN_STATUS_OK, a.SetIPv4(Ip(10, 0, 0, 1)));
    a.SetPort(80);
    a.SetDeviceId(2);
    EXPECT_EQ(L"10.0.0.1:80;2", a.GetText());
    a.SetDeviceId(1);
    EXPECT_EQ(L"10.0.0.1:80", a.GetText());
    EXPECT_EQ(htons(80), a.GetSockAddr().sin_port);
    // SetIPv4 takes the address in host order, and the socket address must hold it in network
    // order.
    EXPECT_EQ(htonl(Ip(10, 0, 0, 1)), a.GetSockAddr().sin_addr.s_addr);
    ZRN_Address parsed = Ipv4(L"10.0.0.1:80");
    EXPECT_TRUE(parsed.IsEqual(a));
}

TEST(AddressCompare, EqualityByKind) {
    // IPv4: the device id is not compared; the port is.
    EXPECT_TRUE(Ipv4(L"10.0.0.5;3").IsEqual(Ipv4(L"10.0.0.5;4")));
    EXPECT_FALSE(Ipv4(L"10.0.0.5:1").IsEqual(Ipv4(L"10.0.0.5:2")));
    EXPECT_TRUE(Ipv4(L"10.0.0.5:1") != Ipv4(L"10.0.0.6:1"));
    // Serial: the text and every line setting.
    ZRN_Address a, b;
    a.Parse(L"COM3");
    b.Parse(L"COM3");
    EXPECT_TRUE(a.IsEqual(b));
    // One differing line setting is enough to make two addresses with the same port name unequal.
    b.SetParity(2);
    EXPECT_FALSE(a.IsEqual(b));
    // Flags, MAC fields and the ignored list are never compared.
    b = a;
    // b was just made a full copy of a, which undoes the parity change, so a mismatch from here on
    // could come only from the fields set next.
    ZRN_MacAddress mac;
    mac.Parse(L"00-11-22-33-44-55");
    b.AddIgnoredMac(mac);
    b.SetBroadcast(true);
    EXPECT_TRUE(a.IsEqual(b));
    // Different types never match.
    EXPECT_FALSE(a.IsEqual(Ipv4(L"10.0.0.5")));
}

TEST(AddressCopy, CopiesEveryFieldAndSelfAssignmentKeepsThem) {
    ZRN_Address a = Ipv4(L"10.1.2.3:9;4");
    ZRN_MacAddress m1, m2;
    m1.Parse(L"00-11-22-33-44-55");
    m2.Parse(L"00-11-22-33-44-66");
    a.AddIgnoredMac(m1);
    a.AddIgnoredMac(m2);
    // Repeats the first MAC. The list must keep two entries in the order they were first added, m1
    // and then m2.
    a.AddIgnoredMac(m1);
    a.SetMacFilter(m2);
    a.SetResponseDelayMax(250);
    a.SetJoinMulticast(true);
    a.SetReuse(true);
    a.SetProtocolBroadcast(true);
    ZRN_Address copy(a);
    ASSERT_EQ(2u, copy.GetIgnoredMacs().size());  // the same MAC is kept once
    EXPECT_EQ(m1, copy.GetIgnoredMacs()[0]);
    EXPECT_EQ(m2, copy.GetIgnoredMacs()[1]);
    ZRN_MacAddress filter;
    copy.GetMacFilter(filter);
    EXPECT_EQ(m2, filter);
    EXPECT_EQ(250, copy.GetResponseDelayMax());
    EXPECT_TRUE(copy.GetJoinMulticast());
    EXPECT_TRUE(copy.GetReuse());
    EXPECT_TRUE(copy.GetProtocolBroadcast());
    EXPECT_EQ(4, copy.GetDeviceId());
    EXPECT_EQ(a.GetRawText(), copy.GetRawText());
    // The reference names the same object, so source and target of the assignment are one. An
    // assignment that emptied its own list before copying would lose both MACs here.
    ZRN_Address& self = copy;
    copy = self;
    EXPECT_EQ(2u, copy.GetIgnoredMacs().size());
    EXPECT_EQ(L"10.1.2.3:9;4", copy.GetText());
}

TEST(AddressState, ValidityAndClear) {
    ZRN_Address none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(Ipv4(L"0.0.0.0").IsValid());
    EXPECT_TRUE(Ipv4(L"0.0.0.1").IsValid());
    ZRN_Address a = Ipv4(L"10.0.0.5:80");
    // Clear drops the address value and the raw text but keeps the type and the port, so a cleared
    // object is not the same as a new one.
    a.Clear();
    EXPECT_EQ(ZRN_Address::ZRN_ADDRESS_TYPE_IPV4, a.GetType());
    EXPECT_TRUE(a.GetRawText().empty());
    EXPECT_EQ(80, a.GetPort());
    EXPECT_EQ(0u, a.GetIPv4());
}

TEST(AddressMulticast, RangeStartsAbove224_0_0_255) {
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"224.0.0.251", false}, {L"224.0.0.255", false}, {L"224.0.1.0", true},
        {L"224.0.1.1", true},    {L"239.255.255.250", true}, {L"239.255.255.255", true},
        {L"240.0.0.0", false},   {L"192.168.1.1", false},
    };
    for (const auto& c : cases) {
        ZRN_Address a = Ipv4(c.first);
        EXPECT_EQ(c.second, a.IsMulticast()) << std::string(c.first, c.first + wcslen(c.first));
        EXPECT_EQ(!c.second, a.IsNotMulticast());
    }
}

TEST(AddressClassify, NetworkSettingsTable) {
    struct Case {
        const wchar_t *address, *gateway, *mask;
        int32_t result;
    } cases[] = {
        {L"192.168.1.10", L"192.168.1.1", L"255.255.255.0", 0},
        {L"192.168.1.10", L"192.168.1.1", L"255.0.255.0", 6},
        {L"192.168.1.255", L"192.168.1.1", L"255.255.255.0", 1},
        {L"192.168.1.0", L"192.168.1.1", L"255.255.255.0", 7},
        {L"192.168.1.10", L"10.0.0.1", L"255.255.255.0", 5},
        {L"127.0.0.1", L"127.0.0.2", L"255.0.0.0", 3},
        {L"192.168.1.1", L"192.168.1.1", L"255.255.255.0", 4},
        {L"192.168.1.10", L"192.168.1.1", L"255.255.255.255", 1},
        {L"192.168.1.10", L"192.168.1.1", L"0.0.0.0", 6},
        {L"10.1.2.3", L"10.0.0.1", L"255.0.0.0", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, ClassifyIPv4Settings(Ipv4(c.address), Ipv4(c.gateway), Ipv4(c.mask)))
            << std::string(c.address, c.address + wcslen(c.address)) << " "
            << std::string(c.mask, c.mask + wcslen(c.mask));
    }
}

// Hex digits are read in either case and printed in upper case, so the text that comes back can
// differ from the one that was parsed.
TEST(MacAddressText, ParseAndPrint) {
    ZRN_MacAddress mac;
    EXPECT_FALSE(mac.IsSet());
    ASSERT_EQ(ZRN_STATUS_OK, mac.Parse(L"0a-0B-0c-0D-0e-0F"));
    EXPECT_TRUE(mac.IsSet());
    EXPECT_EQ(L"0A-0B-0C-0D-0E-0F", mac.ToString());
    std::wstring text;
    EXPECT_EQ(ZRN_STATUS_OK, mac.ToString(text));
    EXPECT_EQ(L"0A-0B-0C-0D-0E-0F", text);
    std::wostringstream stream;
    stream << mac;
    EXPECT_EQ(L"0A-0B-0C-0D-0E-0F", stream.str());
    // The length is that of the binary address, 6 bytes, not of its 17-character text.
    EXPECT_EQ(6u, ZRN_MacAddress::GetLength());

    // The last text has the right 17 characters but its dashes in the wrong places, so checking
    // the length alone would let it through.
    const wchar_t* bad[] = {L"00:11:22:33:44:55", L"00-11-22-33-44", L"00-11-22-33-44-5G", L"00-11-22-33-44-555",
                            L"", L"0-11-22-33-44-55-"};
    for (const wchar_t* text : bad) {
        // Starts from a MAC that is already set, so a parse that stored the leading pairs before
        // it met the bad one would be noticed.
        ZRN_MacAddress kept = mac;
        EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, kept.Parse(text));
        EXPECT_EQ(mac, kept);  // unchanged on failure
    }
}

}  // namespace

#include "comm/SerialLinkNames.h"
#include "xml/SettingStringList.h"

namespace {

// Of the six entries two are usable: COM3, and com12, whose lower case still matches COM12. The
// other four are refused with one log line each: a target that is not a device path, a name that
// is not a COM port, a path containing "..", and an entry with no "=".
TEST(SerialLinkNamesMap, ComNamesResolveOnlyThroughTheSettings) {
    LogCapture log;
    ZRN_SettingStringList setting(L"SerialLinks", true);
    setting.Value() = {L"COM3=/dev/ttyUSB0", L"com12=/dev/serial/by-id/usb-x", L"COM4=ttyS0", L"LPT1=/dev/lp0",
                       L"COM5=/dev/../etc/passwd", L"COM6"};
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_SerialLinkNames::Load(setting));
    EXPECT_EQ(4u, log.Count(L"Serial link map - entry"));

    struct Case {
        const wchar_t* text;
        ZRN_Status status;
        const wchar_t* path;
    } cases[] = {
        {L"COM3", ZRN_STATUS_OK, L"/dev/ttyUSB0"},
        {L"\\\\.\\COM12", ZRN_STATUS_OK, L"/dev/serial/by-id/usb-x"},
        {L"/tmp/zrn-pty/a", ZRN_STATUS_OK, L"/tmp/zrn-pty/a"},  // a device path is the name
        {L"COM4", ZRN_STATUS_NOT_FOUND, L"unchanged"},          // never guessed
        {L"COM7", ZRN_STATUS_NOT_FOUND, L"unchanged"},
        {L"10.0.0.1", ZRN_STATUS_INVALID_PARAMETER, L"unchanged"},
    };
    for (const auto& c : cases) {
        ZRN_Address a;
        // The result is not checked because Resolve judges the address by its type; the IPv4 row
        // parses well and is refused there.
        a.Parse(c.text);
        // A marker value: a failed Resolve must leave the caller's string as it was.
        std::wstring path = L"unchanged";
        EXPECT_EQ(c.status, ZRN_SerialLinkNames::Resolve(a, path)) << std::string(c.text, c.text + wcslen(c.text));
        EXPECT_EQ(std::wstring(c.path), path);
    }
    EXPECT_EQ(1u, log.Count(L"Serial link COM7 has no device path in the settings"));
    // Load replaces the table instead of adding to it, so an empty list makes COM3 unknown again.
    // It also keeps these entries from reaching tests that run later in the same process.
    ZRN_SerialLinkNames::Load(std::deque<std::wstring>{});
    ZRN_Address com3;
    com3.Parse(L"COM3");
    std::wstring path;
    EXPECT_EQ(ZRN_STATUS_NOT_FOUND, ZRN_SerialLinkNames::Resolve(com3, path));
}

}  // namespace
