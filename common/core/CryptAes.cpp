/*
 * Encrypts text with AES-128 in CBC mode. EncryptAes copies a C string and hands it to
 * EncryptAesString, which makes the vector, pads and expands the key, pads the text and then runs
 * EncryptBlock over it block by block. The output string is cleared first and filled only at the
 * very end, so a failure leaves it empty. For the same reason it must be a different string from
 * the text and the key.
 */
#include "core/CryptAes.h"
#include <string.h>
#include <cstdint>
#include "core/Guid.h"
#include "core/HashSha1.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

const uint8_t kSbox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76, 0xca, 0x82, 0xc9,
    0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0, 0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f,
    0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15, 0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07,
    0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75, 0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3,
    0x29, 0xe3, 0x2f, 0x84, 0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58,
    0xcf, 0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8, 0x51, 0xa3,
    0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2, 0xcd, 0x0c, 0x13, 0xec, 0x5f,
    0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73, 0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88,
    0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb, 0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac,
    0x62, 0x91, 0x95, 0xe4, 0x79, 0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a,
    0xae, 0x08, 0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a, 0x70,
    0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e, 0xe1, 0xf8, 0x98, 0x11,
    0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf, 0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42,
    0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16};

// Doubles a byte in the AES field: when bit 7 is shifted out, 0x1B is folded back in, so 0x57
// gives 0xAE and 0x80 gives 0x1B.
inline uint8_t XTime(uint8_t x) { return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00)); }

// AES-128 key schedule (FIPS-197): 11 round keys of 16 bytes.
void ExpandKey(const uint8_t key[16], uint8_t roundKeys[176]) {
    memcpy(roundKeys, key, 16);
    uint8_t rcon = 1;
    for (int i = 16; i < 176; i += 4) {
        uint8_t t[4] = {roundKeys[i - 4], roundKeys[i - 3], roundKeys[i - 2], roundKeys[i - 1]};
        // Every fourth word is also rotated by one byte, substituted and mixed with the round
        // constant. The old t[0] is kept aside because it is overwritten before t[3] needs it.
        if (i % 16 == 0) {
            const uint8_t first = t[0];
            t[0] = static_cast<uint8_t>(kSbox[t[1]] ^ rcon);
            t[1] = kSbox[t[2]];
            t[2] = kSbox[t[3]];
            t[3] = kSbox[first];
            // The ten uses see 1, 2, 4 and so on up to 0x80, then 0x1B and 0x36.
            rcon = XTime(rcon);
        }
        for (int j = 0; j < 4; ++j) roundKeys[i + j] = static_cast<uint8_t>(roundKeys[i - 16 + j] ^ t[j]);
    }
}

// Encrypts one block in place; the state is column-major as in FIPS-197.
void EncryptBlock(const uint8_t roundKeys[176], uint8_t s[16]) {
    // The first round key, which is the key itself, goes in before round 1.
    for (int i = 0; i < 16; ++i) s[i] ^= roundKeys[i];
    for (int round = 1; round <= 10; ++round) {
        uint8_t t[16];
        // SubBytes and ShiftRows: row r moves r columns to the left.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) t[4 * c + r] = kSbox[s[4 * ((c + r) % 4) + r]];
        // The last round has no column mixing.
        if (round < 10) {
            for (int c = 0; c < 4; ++c) {
                uint8_t* col = t + 4 * c;
                const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
                // With the XOR of the whole column at hand, each output byte needs one doubling:
                // a0 ^ all ^ 2(a0 ^ a1) equals 2a0 ^ 3a1 ^ a2 ^ a3. The four inputs are copied
                // first because col is overwritten as it goes.
                const uint8_t all = static_cast<uint8_t>(a0 ^ a1 ^ a2 ^ a3);
                col[0] = static_cast<uint8_t>(a0 ^ all ^ XTime(static_cast<uint8_t>(a0 ^ a1)));
                col[1] = static_cast<uint8_t>(a1 ^ all ^ XTime(static_cast<uint8_t>(a1 ^ a2)));
                col[2] = static_cast<uint8_t>(a2 ^ all ^ XTime(static_cast<uint8_t>(a2 ^ a3)));
                col[3] = static_cast<uint8_t>(a3 ^ all ^ XTime(static_cast<uint8_t>(a3 ^ a0)));
            }
        }
        for (int i = 0; i < 16; ++i) s[i] = static_cast<uint8_t>(t[i] ^ roundKeys[16 * round + i]);
        // The temporary state depends on key and text; explicit_bzero is used because a plain
        // memset before the end of scope may be optimised away.
        explicit_bzero(t, sizeof t);
    }
}

// The length of a text after the pad rule.
size_t PaddedLength(size_t length) { return length != 0 && length % 16 == 0 ? length : length + 16 - length % 16; }

// clear() only resets the length, so the characters are zeroed before it.
void Wipe(std::string& s) {
    if (!s.empty()) explicit_bzero(s.data(), s.size());
    s.clear();
}

}  // namespace

void ApplyBlockPad(std::string& bytes) {
    const size_t length = bytes.size();
    if (length != 0 && length % 16 == 0) return;
    // Five bytes get 11 more, ten zeros and then 0x0B; 17 bytes get 15; an empty string gets a
    // full 16.
    const size_t added = 16 - length % 16;
    bytes.append(added, '\0');
    bytes.back() = static_cast<char>(added);
}

ZRN_Status EncryptAes(const char* text, const std::string& key, std::string& out) {
    out.clear();
    if (!text) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // The copy ends at the first zero byte, so text with zeros inside has to go to
    // EncryptAesString directly.
    std::string copy(text);
    ZRN_Status st = EncryptAesString(copy, key, out);
    // Wiped before the status is looked at, so that the failure path leaves no text behind either.
    Wipe(copy);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status EncryptAesString(const std::string& text, const std::string& key, std::string& out) {
    out.clear();
    // ExpandKey reads exactly 16 bytes. A longer key would be padded to 32 or more and its tail
    // ignored, so it is refused instead.
    if (key.empty() || key.size() > 16) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);

    // A vector of its own for every call.
    ZRN_Guid guid;
    ZRN_Status st = guid.Generate();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint8_t digest[20];
    st = HashSha1(guid.GetBytes(), 16, digest, sizeof digest);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    // Room for the pad first, so that padding never moves the bytes and leaves a copy behind.
    std::string paddedKey;
    paddedKey.reserve(PaddedLength(key.size()));
    paddedKey.assign(key);
    ApplyBlockPad(paddedKey);
    uint8_t roundKeys[176];
    ExpandKey(reinterpret_cast<const uint8_t*>(paddedKey.data()), roundKeys);
    Wipe(paddedKey);

    std::string padded;
    padded.reserve(PaddedLength(text.size()));
    padded.assign(text);
    ApplyBlockPad(padded);
    // The vector takes the first 16 bytes: a text of 20 bytes is padded to 32 and gives 48 bytes
    // of output.
    std::string result(16 + padded.size(), '\0');
    uint8_t* cipher = reinterpret_cast<uint8_t*>(result.data());
    memcpy(cipher, digest, 16);
    for (size_t offset = 0; offset < padded.size(); offset += 16) {
        uint8_t* block = cipher + 16 + offset;
        // For the first block this points at the vector, so the chain needs no special case.
        // Blocks must be done in order, as each one reads the finished cipher block before it.
        const uint8_t* previous = block - 16;
        for (int i = 0; i < 16; ++i)
            block[i] = static_cast<uint8_t>(static_cast<uint8_t>(padded[offset + i]) ^ previous[i]);
        EncryptBlock(roundKeys, block);
    }
    explicit_bzero(roundKeys, sizeof roundKeys);
    Wipe(padded);
    out.swap(result);
    return ZRN_STATUS_OK;
}
