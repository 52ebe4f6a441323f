/*
 * Drives an object identifier between dotted text, base-128 bytes and single sub-identifiers, and
 * compares each result with literal values or with the openssl tool. Cases expected to succeed
 * mostly go through the helpers: FromText and FromBytes build an identifier, Bytes and Text read
 * it back, and all but Bytes check the status themselves. Cases that expect a refusal call the
 * method directly and then look at what is left in the identifier. The cases share no state. The
 * openssl case needs that tool and a writable /tmp.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>
#include "core/ObjectIdentifier.h"
#include "support/CommandOutput.h"
#include "support/LogCapture.h"

namespace {

// Copies the bytes out, so that a snapshot taken before a call stays unchanged when the identifier
// is modified afterwards.
std::vector<uint8_t> Bytes(const ZRN_ObjectIdentifier& oid) {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    oid.GetEncoded(data, length);
    return std::vector<uint8_t>(data, data + length);
}

// A function that returns a value cannot use the ASSERT macros, so a refused text is reported and
// the test goes on with whatever the identifier holds.
ZRN_ObjectIdentifier FromText(const char* text) {
    ZRN_ObjectIdentifier oid;
    EXPECT_EQ(oid.FromString(text), ZRN_STATUS_OK) << text;
    return oid;
}

std::string Text(const ZRN_ObjectIdentifier& oid) {
    std::string text;
    EXPECT_EQ(oid.ToString(text), ZRN_STATUS_OK);
    return text;
}

ZRN_ObjectIdentifier FromBytes(const std::vector<uint8_t>& bytes) {
    ZRN_ObjectIdentifier oid;
    EXPECT_EQ(oid.SetEncoded(bytes.data(), static_cast<uint32_t>(bytes.size())), ZRN_STATUS_OK);
    return oid;
}

}  // namespace

TEST(ObjectIdentifier, CameraObjectEncodesAndPrintsBack) {
    const ZRN_ObjectIdentifier oid = FromText("1.3.6.1.4.1.1206.4.2.6.1.1");
    // The first two components share one sub-identifier, 1 * 40 + 3 = 43 = 0x2B. 1206 is 9 * 128 +
    // 54, hence 0x89 0x36 with the high bit marking that another byte follows.
    EXPECT_EQ(Bytes(oid), (std::vector<uint8_t>{0x2B, 0x06, 0x01, 0x04, 0x01, 0x89, 0x36, 0x04, 0x02, 0x06, 0x01, 0x01}));
    EXPECT_EQ(Text(oid), "1.3.6.1.4.1.1206.4.2.6.1.1");
    // The prefix length counts encoded bytes, not components: 12 bytes less the one that holds the
    // last sub-identifier.
    EXPECT_EQ(oid.GetPrefixLength(), 11u);
    EXPECT_EQ(oid.GetLastComponent(), 1u);

    std::wostringstream stream;
    stream << oid;
    EXPECT_EQ(stream.str(), L"1.3.6.1.4.1.1206.4.2.6.1.1");
}

TEST(ObjectIdentifier, SubIdentifiersInBase128) {
    // The values sit on both sides of each length step: 127 is the last to fit one byte and 16383
    // the last to fit two. The largest 32-bit value needs five bytes, the first carrying only its
    // top four bits (0x8F).
    const struct {
        uint32_t value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {1206, {0x89, 0x36}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {4294967295u, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        ZRN_ObjectIdentifier oid;
        ASSERT_EQ(oid.AppendSubIdentifier(c.value), ZRN_STATUS_OK);
        EXPECT_EQ(Bytes(oid), c.bytes) << c.value;
        // The value starts at 1 so that the row for 0 proves it was written. The position must end
        // just past the bytes read.
        uint32_t position = 0, value = 1;
        EXPECT_EQ(oid.ReadSubIdentifier(position, value), ZRN_STATUS_OK);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(position, c.bytes.size());
    }
}

TEST(ObjectIdentifier, TextForms) {
    // An empty component reads as 0. In the last row 80 + 4294967215 is exactly the 32-bit
    // maximum, and the last component reported is the second number, not the combined
    // sub-identifier.
    const struct {
        const char* text;
        const char* printed;
        uint32_t prefixLength;
        uint32_t lastComponent;
    } cases[] = {
        {"1.3..6", "1.3.0.6", 2, 6},
        {"1.3.6.", "1.3.6.0", 2, 0},
        {"1.3", "1.3", 0, 3},
        {"0.39", "0.39", 0, 39},
        {"2.100.3", "2.100.3", 2, 3},  // first sub-identifier 180 takes two bytes
        {"2.4294967215", "2.4294967215", 0, 4294967215u},
    };
    for (const auto& c : cases) {
        const ZRN_ObjectIdentifier oid = FromText(c.text);
        EXPECT_EQ(Text(oid), c.printed) << c.text;
        EXPECT_EQ(oid.GetPrefixLength(), c.prefixLength) << c.text;
        EXPECT_EQ(oid.GetLastComponent(), c.lastComponent) << c.text;
    }
}

TEST(ObjectIdentifier, RefusedTextsLeaveTheIdentifierAlone) {
    std::string thirtyThree = "1.3";
    for (int i = 2; i < 33; ++i) thirtyThree += ".1";
    // Under roots 0 and 1 the second number ends at 39, and 2.4294967216 overflows because adding
    // 80 gives 2^32. The explicit length of 6 keeps the embedded zero character, at which a plain
    // C string would end as the valid "1.3".
    const std::string refused[] = {
        "1.3.x", "1.3.6 ", "-1.3", "1", "3.0", "1.40", "0.40", "1.3.4294967296", "2.4294967216", thirtyThree,
        std::string("1.3\0.6", 6),
    };
    LogCapture log;
    for (const auto& text : refused) {
        ZRN_ObjectIdentifier oid = FromText("1.3.6.1.2");
        const std::vector<uint8_t> before = Bytes(oid);
        // Drops earlier lines, so the single line counted below belongs to this refusal.
        log.Clear();
        EXPECT_EQ(oid.FromString(text), ZRN_STATUS_INVALID_PARAMETER) << text;
        EXPECT_EQ(Bytes(oid), before) << text;
        EXPECT_EQ(oid.GetPrefixLength(), 3u);
        EXPECT_EQ(oid.GetLastComponent(), 2u);
        EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_PARAMETER at ObjectIdentifier.cpp("), 1u) << text;
    }
    ZRN_ObjectIdentifier oid;
    EXPECT_EQ(oid.FromString(static_cast<const char*>(nullptr)), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
}

TEST(ObjectIdentifier, ThirtyTwoComponentsAndThirtyTwoBytes) {
    std::string text = "1.3";
    for (int i = 2; i < 32; ++i) text += ".1";
    const ZRN_ObjectIdentifier full = FromText(text.c_str());
    // 32 components take 31 bytes, since the first two are packed into one.
    EXPECT_EQ(full.GetLength(), 31u);
    EXPECT_EQ(Text(full), text);

    // Seven five-byte sub-identifiers pass the 32 bytes: the bytes that fitted stay.
    ZRN_ObjectIdentifier big;
    std::string bigText = "1.3";
    for (int i = 0; i < 7; ++i) bigText += ".4294967295";
    // One byte plus six times five makes 31, so only the first byte of the seventh sub-identifier
    // fits. Unlike the refused texts above, this failure does change the identifier.
    EXPECT_EQ(big.FromString(bigText), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(big.GetLength(), 32u);

    ZRN_ObjectIdentifier appended = big;
    EXPECT_EQ(appended.AppendSubIdentifier(0), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(appended.GetLength(), 32u);
    EXPECT_EQ(Bytes(appended), Bytes(big));
}

TEST(ObjectIdentifier, DecodingFailures) {
    LogCapture log;
    // Starts non-empty to show that a failing ToString still clears the output.
    std::string text = "x";
    EXPECT_EQ(ZRN_ObjectIdentifier().ToString(text), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(text, "");

    // A sub-identifier of more than 32 bits from a peer is refused rather than folded.
    EXPECT_EQ(FromBytes({0x2B, 0x90, 0x80, 0x80, 0x80, 0x00}).ToString(text), ZRN_STATUS_OPERATION_FAILED);
    // The second sub-identifier is 16 * 2^28 = 2^32, one above the limit. The text decoded before
    // it stays in the output, so callers must look at the status.
    EXPECT_EQ(text, "1.3");
    EXPECT_GE(log.Count(L"ZRN_STATUS_OPERATION_FAILED at ObjectIdentifier.cpp("), 2u);

    // The first sub-identifier splits by the standard's rule: 120 is 2.40.
    EXPECT_EQ(Text(FromBytes({120})), "2.40");
    EXPECT_EQ(Text(FromBytes({79})), "1.39");
}

TEST(ObjectIdentifier, SetEncodedLimits) {
    LogCapture log;
    std::vector<uint8_t> bytes(33, 0x01);
    // Too long, no bytes at all, and a last byte that leaves its sub-identifier open are no
    // identifiers; each leaves the identifier empty.
    const struct {
        const uint8_t* data;
        uint32_t length;
        ZRN_Status status;
    } refused[] = {
        {bytes.data(), 33, ZRN_STATUS_INVALID_PARAMETER},
        {nullptr, 2, ZRN_STATUS_UNEXPECTED_NULL_POINTER},
        {bytes.data(), 0, ZRN_STATUS_INVALID_PARAMETER},
        {reinterpret_cast<const uint8_t*>("\x2B\x06\x81"), 3, ZRN_STATUS_INVALID_PARAMETER},
        {reinterpret_cast<const uint8_t*>("\x81"), 1, ZRN_STATUS_INVALID_PARAMETER},
    };
    for (const auto& r : refused) {
        // Starts non-empty, so a length of 0 afterwards proves that the refusal cleared it.
        ZRN_ObjectIdentifier oid = FromText("1.3.6");
        EXPECT_EQ(oid.SetEncoded(r.data, r.length), r.status) << r.length;
        EXPECT_EQ(oid.GetLength(), 0u) << r.length;
    }
    EXPECT_EQ(log.Count(L"at ObjectIdentifier.cpp("), 5u);

    // Bytes past the length are zero, so whole-record copies compare cleanly.
    ZRN_ObjectIdentifier oid = FromText("1.3.6.1.4.1.1206");
    // The old encoding had seven bytes, so five stale ones would remain if the shorter one were
    // merely copied over it.
    ASSERT_EQ(oid.SetEncoded(bytes.data(), 2), ZRN_STATUS_OK);
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    oid.GetEncoded(data, length);
    for (uint32_t i = length; i < ZRN_ObjectIdentifier::MAX_ENCODED; ++i) EXPECT_EQ(data[i], 0) << i;
}

TEST(ObjectIdentifier, OrderPrefixAndIndex) {
    const auto oid = [](const char* text) { return FromText(text); };
    // An identifier and its own extension are unordered, so neither being less does not mean that
    // they are equal. Otherwise the first differing component decides, whatever the lengths.
    EXPECT_FALSE(oid("1.3.6").IsLessThan(oid("1.3.6.1")));
    EXPECT_FALSE(oid("1.3.6.1").IsLessThan(oid("1.3.6")));
    EXPECT_TRUE(oid("1.3.6.1").IsLessThan(oid("1.3.6.2")));
    EXPECT_TRUE(oid("1.3.6.1.99").IsLessThan(oid("1.3.6.2")));
    EXPECT_FALSE(oid("1.3.6.2").IsLessThan(oid("1.3.6.1.99")));

    EXPECT_TRUE(ZRN_ObjectIdentifier().IsPrefixOf(oid("1.3")));
    EXPECT_TRUE(oid("1.3.6").IsPrefixOf(oid("1.3.6")));
    EXPECT_FALSE(oid("1.3.6.1").IsPrefixOf(oid("1.3.6")));

    LogCapture log;
    const ZRN_ObjectIdentifier prefix = oid("1.3.6");
    // Exactly one component must follow the prefix. A different prefix or a longer rest is an
    // invalid call, while nothing after the prefix is a failed operation; in both cases the index
    // keeps its preset 77.
    const struct {
        const char* full;
        ZRN_Status status;
        uint32_t index;
    } cases[] = {
        {"1.3.6.5", ZRN_STATUS_OK, 5},
        {"1.3.6.1206", ZRN_STATUS_OK, 1206},
        {"1.3.6.5.1", ZRN_STATUS_INVALID_CALL, 77},
        {"1.3.7.5", ZRN_STATUS_INVALID_CALL, 77},
        {"1.3.6", ZRN_STATUS_OPERATION_FAILED, 77},
    };
    for (const auto& c : cases) {
        uint32_t index = 77;
        EXPECT_EQ(prefix.GetIndexAfterPrefix(oid(c.full), index), c.status) << c.full;
        EXPECT_EQ(index, c.index) << c.full;
    }
}

TEST(ObjectIdentifier, EqualityAndAssign) {
    // Equal means the same identifier: differing last sub-identifiers or lengths are unequal.
    EXPECT_TRUE(FromText("1.3.6.1.2").Equals(FromText("1.3.6.1.2")));
    EXPECT_FALSE(FromText("1.3.6.1.2").Equals(FromText("1.3.6.1.7")));
    EXPECT_FALSE(FromText("1.3.6").Equals(FromText("1.3.6.1")));
    EXPECT_TRUE(ZRN_ObjectIdentifier().Equals(ZRN_ObjectIdentifier()));

    // Assign goes through the text: a padded encoding becomes the shortest one.
    const ZRN_ObjectIdentifier padded = FromBytes({0x2B, 0x80, 0x06, 0x80, 0x80, 0x01});
    ZRN_ObjectIdentifier copy = FromText("1.3.9.9.9");
    copy.Assign(padded);
    // 0x80 0x06 shrinks to 0x06 and 0x80 0x80 0x01 to 0x01, since leading 0x80 bytes add only zero
    // bits.
    EXPECT_EQ(Bytes(copy), (std::vector<uint8_t>{0x2B, 0x06, 0x01}));
    EXPECT_EQ(copy.GetPrefixLength(), 2u);
    EXPECT_EQ(copy.GetLastComponent(), 1u);
    EXPECT_TRUE(copy.Equals(FromText("1.3.6.1")));

    copy.Assign(copy);
    EXPECT_EQ(Text(copy), "1.3.6.1");
    // An empty identifier has no text, as ToString fails on it, yet assigning one must still empty
    // the target.
    copy.Assign(ZRN_ObjectIdentifier());
    EXPECT_EQ(copy.GetLength(), 0u);
}

// An independent encoder: the DER that the openssl tool writes for an OBJECT IDENTIFIER.
TEST(ObjectIdentifierOpensslPeer, EncodingMatchesOpenssl) {
    // mkdtemp writes the generated name over the X characters, so this has to be a modifiable
    // array.
    char dir[] = "/tmp/zrn_oid_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/oid.der";
    const char* texts[] = {
        "1.3.6.1.4.1.1206.4.2.6.1.1", "0.0", "1.39.127.128.16383.16384", "2.100.3", "2.999.4294967295",
        "1.3.6.1.2.1.1.1.0",
    };
    for (const char* text : texts) {
        CommandOutput run;
        ASSERT_TRUE(run.Run({"openssl", "asn1parse", "-genstr", std::string("OID:") + text, "-noout", "-out", file}, 20))
            << run.text;
        ASSERT_EQ(run.exitCode, 0) << run.text;
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(der.size(), 2u);
        ASSERT_EQ(der[0], 0x06);
        // A single length byte is enough for contents below 128 bytes, which holds for these
        // texts.
        ASSERT_EQ(der[1], der.size() - 2);
        const std::vector<uint8_t> content(der.begin() + 2, der.end());

        const ZRN_ObjectIdentifier oid = FromText(text);
        EXPECT_EQ(Bytes(oid), content) << text;
        EXPECT_EQ(Text(FromBytes(content)), text);
    }
    // The file goes first because rmdir removes only an empty directory.
    std::remove(file.c_str());
    rmdir(dir);
}
