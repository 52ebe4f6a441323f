/*
 * Checks the checksum, hash, Base64, AES, identifier and random number code against published
 * values, the openssl tool and rules spelled out in tables. Hex turns binary results into text
 * that can be compared and printed, and Sha1Hex builds on it for whole messages. Two settings
 * outlive a call, the SHA-1 implementation in use and the seed of the random generator, so the
 * code that changes them sets them again at its end.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "core/Base64.h"
#include "core/Crc16XModem.h"
#include "core/CryptAes.h"
#include "core/Guid.h"
#include "core/HashSha1.h"
#include "core/Hmac.h"
#include "core/Random.h"
#include "support/CommandCapture.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

// High half first, so 0x3C becomes 3c. The bytes have to be unsigned, since a negative char would
// give an index outside the digits.
std::string Hex(const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::string Hex(const std::string& bytes) { return Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

std::string Sha1Hex(const std::string& data) {
    uint8_t digest[20];
    EXPECT_EQ(HashSha1(data.data(), data.size(), digest, sizeof digest), ZRN_STATUS_OK);
    return Hex(digest, 20);
}

// Runs the body with the processor's SHA-1 and again with the portable code.
template <typename F>
void WithBothSha1Implementations(F body) {
    // The choice outlasts the call, so the last line restores the first setting for later tests.
    // An ASSERT that fails in the body leaves only the body and cannot skip that.
    HashSha1SelectPortable(false);
    body();
    HashSha1SelectPortable(true);
    body();
    HashSha1SelectPortable(false);
}

}  // namespace

TEST(CoreChecksum, Crc16XModemCheckValues) {
    struct Row { std::string data; uint16_t crc; };
    // The value starts at 0, so an empty input and a single zero byte both give 0. The zero byte
    // is built with a count, because a plain literal would end before it.
    const Row rows[] = {{"123456789", 0x31C3}, {"", 0x0000}, {"A", 0x58E5}, {std::string(1, '\0'), 0x0000},
                        {"\xFF\xFF", 0x1D0F}};
    for (const auto& r : rows) {
        ZRN_Crc16XModem crc;
        EXPECT_EQ(crc.Update(r.data.data(), r.data.size()), ZRN_STATUS_OK);
        EXPECT_EQ(crc.GetValue(), r.crc) << r.data;
    }
    // Piece by piece gives the same as all at once.
    ZRN_Crc16XModem pieces;
    pieces.Update("1234", 4);
    pieces.Update("56789", 5);
    EXPECT_EQ(pieces.GetValue(), 0x31C3);
    LogCapture log;
    EXPECT_EQ(pieces.Update(nullptr, 1), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_UNEXPECTED_NULL_POINTER at Crc16XModem.cpp("), 1u);
}

TEST(CoreChecksum, Sha1PublishedVectors) {
    WithBothSha1Implementations([] {
        EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
        EXPECT_EQ(Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
        // 56 bytes plus the marker byte and the 8-byte length make 65, one too many for a 64-byte
        // block, so the padding runs into a second one.
        EXPECT_EQ(Sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
                  "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
        EXPECT_EQ(Sha1Hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    });
}

TEST(CoreChecksum, Sha1PartsAgreeAtEveryBlockBoundary) {
    std::string data(200, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
    WithBothSha1Implementations([&] {
        // The lengths sit on both sides of a block: 55 + 9 = 64 just fits, 56 + 9 needs a second
        // block, and 119 and 120 do the same one block on.
        for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 200u}) {
            const std::string whole = Sha1Hex(data.substr(0, length));
            // A cut at 0 leaves the first part empty, and one at the full length, as for 65 = 5 *
            // 13, leaves the second empty. The null third part is accepted because its length is
            // 0.
            for (size_t cut = 0; cut <= length; cut += 13) {
                const void* parts[3] = {data.data(), data.data() + cut, nullptr};
                const size_t lengths[3] = {cut, length - cut, 0};
                uint8_t digest[20];
                ASSERT_EQ(HashSha1Parts(parts, lengths, 3, digest), ZRN_STATUS_OK);
                EXPECT_EQ(Hex(digest, 20), whole) << length << "/" << cut;
            }
        }
    });
    LogCapture log;
    uint8_t digest[20];
    EXPECT_EQ(HashSha1("abc", 3, digest, 16), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(HashSha1(nullptr, 3, digest, 20), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
}

TEST(CoreChecksum, HmacSha1Rfc2202) {
    struct Row { std::string key, data, digest; };
    const Row rows[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const auto& r : rows) {
        uint8_t digest[20];
        ASSERT_EQ(Hmac(r.data.data(), r.data.size(), r.key.data(), r.key.size(), digest, 20), ZRN_STATUS_OK);
        EXPECT_EQ(Hex(digest, 20), r.digest) << r.data;
    }
    LogCapture log;
    uint8_t digest[20];
    EXPECT_EQ(Hmac("a", 1, "k", 1, digest, 21), ZRN_STATUS_INVALID_PARAMETER);
}

TEST(CoreChecksum, Base64Rfc4648AndDecoder) {
    struct Row { std::string data, text; };
    // The last row reaches the two characters that are neither letters nor digits: FB FF splits
    // into 62, 63 and 60, which are +, / and 8.
    const Row rows[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
                        {"\xfb\xff", "+/8="}};
    for (const auto& r : rows) {
        std::string text = "old";
        EXPECT_EQ(Base64Encode(r.data.data(), static_cast<uint32_t>(r.data.size()), text), ZRN_STATUS_OK);
        EXPECT_EQ(text, r.text);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(Base64DecodeText(r.text.data(), r.text.size(), bytes), ZRN_STATUS_OK);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), r.data);
    }
    std::vector<uint8_t> bytes;
    EXPECT_EQ(Base64DecodeText("Zm9vYg", 6, bytes), ZRN_STATUS_OK);  // padding left out
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "foob");

    LogCapture log;
    std::string text = "old";
    EXPECT_EQ(Base64Encode(nullptr, 3, text), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(text, "");
    // In turn: a foreign character, data after the padding, 6 bits that make no byte, the same
    // after a full group, padding inside a group and padding cut short. Padding may be left out
    // entirely, as above, but not by half.
    for (const char* bad : {"Zm9v!", "Zg==Zg==", "Z", "Zm9vY", "Zm=v", "Zg="}) {
        EXPECT_EQ(Base64DecodeText(bad, std::strlen(bad), bytes), ZRN_STATUS_INVALID_PARAMETER) << bad;
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(CoreChecksum, BlockPadRule) {
    struct Row { size_t length; size_t padded; uint8_t last; };
    // Zeros fill the text to a multiple of 16, and the last byte added holds the number added: 5
    // bytes get ten zeros and an 11. A length already at a multiple stays as it is, except 0,
    // which gets a full block.
    const Row rows[] = {{0, 16, 16}, {5, 16, 11}, {15, 16, 1}, {16, 16, 'x'}, {17, 32, 15}, {32, 32, 'x'}};
    for (const auto& r : rows) {
        std::string s(r.length, 'x');
        ApplyBlockPad(s);
        ASSERT_EQ(s.size(), r.padded) << r.length;
        EXPECT_EQ(static_cast<uint8_t>(s.back()), r.last) << r.length;
        for (size_t i = r.length; i + 1 < s.size(); ++i) EXPECT_EQ(s[i], '\0');
    }
}

// The framing checked against the openssl command-line tool: the output decrypts with
// "openssl enc -d -aes-128-cbc" under the padded key and the leading vector to the padded text.
TEST(CoreChecksum, AesFramingDecryptsWithOpenssl) {
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    struct Row { std::string text, key; };
    const Row rows[] = {{"hello", "secret"},
                        {"exactly 16 bytes", "0123456789abcdef"},
                        {"", "k"},
                        {std::string("p\xc3\xa4ssw\0rd and a longer text past one block", 43), "fifteen bytes!!"}};
    for (const auto& r : rows) {
        std::string cipher;
        ASSERT_EQ(EncryptAesString(r.text, r.key, cipher), ZRN_STATUS_OK);
        std::string padded = r.text;
        ApplyBlockPad(padded);
        // The result is 16 bytes of vector followed by the encrypted padded text: hello pads to
        // 16, so 32 in all.
        ASSERT_EQ(cipher.size(), 16 + padded.size());
        std::string key = r.key;
        // A key shorter than 16 bytes is filled up by the same rule as the text.
        ApplyBlockPad(key);
        const std::wstring file = folder.File("cipher.bin");
        TempFolder::WriteAll(file, cipher.substr(16));
        std::string out;
        // -nopad stops openssl from checking and removing its own kind of padding, which differs
        // from this one. The vector goes in as hex, so the file holds only what follows it.
        ASSERT_EQ(RunCommandCapture("openssl enc -d -aes-128-cbc -nopad -K " + Hex(key) + " -iv " +
                                        Hex(cipher.substr(0, 16)) + " -in " + folder.Path() + "/cipher.bin",
                                    out),
                  0);
        EXPECT_EQ(Hex(out), Hex(padded)) << r.text;
    }
}

TEST(CoreChecksum, AesVectorIsNewEveryCallAndKeysAreChecked) {
    std::string a, b;
    ASSERT_EQ(EncryptAesString("same text", "key", a), ZRN_STATUS_OK);
    ASSERT_EQ(EncryptAesString("same text", "key", b), ZRN_STATUS_OK);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a.substr(0, 16), b.substr(0, 16));
    // The new vector enters the first block before encryption, so equal text under an equal key
    // still gives different output.
    EXPECT_NE(a.substr(16), b.substr(16));
    ASSERT_EQ(EncryptAes("0123456789abcdef", "key", a), ZRN_STATUS_OK);
    EXPECT_EQ(a.size(), 32u);

    LogCapture log;
    std::string out = "old";
    // A key has to hold 1 to 16 bytes; the failure also clears the output.
    EXPECT_EQ(EncryptAesString("text", "", out), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(out, "");
    EXPECT_EQ(EncryptAesString("text", std::string(17, 'k'), out), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(EncryptAes(nullptr, "key", out), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // Neither the text nor the key reaches the log.
    for (const auto& line : log.Texts()) EXPECT_EQ(line.find(L"text"), std::wstring::npos);
}

TEST(CoreChecksum, GuidsAreRandomVersion4) {
    ZRN_Guid zero;
    for (uint8_t b : zero.m_bytes) EXPECT_EQ(b, 0);
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        ZRN_Guid g;
        ASSERT_EQ(g.Generate(), ZRN_STATUS_OK);
        // Data3 is stored low byte first in bytes 6 and 7, so its high nibble is in byte 7.
        EXPECT_EQ(g.m_bytes[7] >> 4, 4);        // version in the high nibble of Data3
        EXPECT_EQ(g.m_bytes[8] & 0xC0, 0x80);   // variant
        seen.insert(Hex(g.GetBytes(), 16));
        ZRN_Guid copy;
        copy = g;
        EXPECT_EQ(copy, g);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(CoreChecksum, RandomInRangeCoversTheStatedRange) {
    // The raw values run through 0 ... 32767; the full period of the generator visits each of them.
    SeedRandomWith(12345);
    std::vector<int> counts(11, 0);
    for (int i = 0; i < 65536; ++i) {
        const int32_t v = RandomInRange(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 10);
        ++counts[v];
    }
    for (int v = 0; v < 10; ++v) EXPECT_GT(counts[v], 5000) << v;
    // One raw value in 32768 gives 10, so about 2 of the 65536 draws do.
    EXPECT_LT(counts[10], 12);  // high comes only for the top raw value
    bool sawTop = false;
    for (int i = 0; i < 4000000 && !sawTop; ++i) sawTop = RandomInRange(0, 10) == 10;
    EXPECT_TRUE(sawTop);
    for (int i = 0; i < 1000; ++i) {
        // The width, 4294967295, does not fit in 32 signed bits. The result needs no check, as no
        // int32_t lies outside this range.
        const int32_t v = RandomInRange(INT32_MIN, INT32_MAX);  // no overflow at the extremes
        (void)v;
        const int32_t w = RandomInRange(5, -5);  // taken in order
        EXPECT_GE(w, -5);
        EXPECT_LE(w, 5);
        EXPECT_EQ(RandomInRange(7, 7), 7);
    }
    // Replaces the fixed seed, which would otherwise carry on into later tests in the same
    // process.
    EXPECT_EQ(SeedRandom(), ZRN_STATUS_OK);
}
