/*
 * Computes SHA-1 over a message given as one buffer or as several parts. HashSha1Parts passes
 * whole 64-byte blocks straight from the caller's memory to a compress function and gathers odd
 * pieces in a local block; then it pads, compresses the rest and writes the state out big-endian.
 * The compress function, portable or built on the x86 SHA instructions, sits in an atomic pointer
 * read once per digest. Both take and leave the state as five plain words, so they are
 * interchangeable.
 */
#include "core/HashSha1.h"
#include <atomic>
#include <cstring>
#include "core/LogSite.h"
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define ZRN_SHA1_X86 1
#endif

ZRN_SOURCE_FILE();

namespace {

// n must lie between 1 and 31, since a shift by 32 is undefined; the rounds use 1, 5 and 30.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The casts come before the shifts because a byte promotes to signed int. The bytes 61 62 63 80
// give 0x61626380.
inline uint32_t LoadBigEndian(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// The rounds unrolled five at a time, so that the five working words never move.
#define ZRN_SHA1_F1(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define ZRN_SHA1_F2(b, c, d) ((b) ^ (c) ^ (d))
#define ZRN_SHA1_F3(b, c, d) (((b) & (c)) | ((d) & ((b) | (c))))
// The schedule lives in a ring of 16 words: t+13, t+8 and t+2 modulo 16 stand for t-3, t-8 and
// t-14. For t = 16 it mixes w[13], w[8], w[2] and w[0] and overwrites w[0], so each t must be
// evaluated once and in rising order.
#define ZRN_SHA1_W(t) \
    (w[(t) & 15] = Rotl(w[((t) + 13) & 15] ^ w[((t) + 8) & 15] ^ w[((t) + 2) & 15] ^ w[(t) & 15], 1))
// Changes only e and b; the caller rotates the names instead of the values. X must appear once
// here, as ZRN_SHA1_W stores into the ring.
#define ZRN_SHA1_R(a, b, c, d, e, F, K, X)    \
    e += Rotl(a, 5) + F(b, c, d) + (K) + (X); \
    b = Rotl(b, 30);
// After five rounds each name is back in its first role, so the next group can start with a again.
#define ZRN_SHA1_FIVE(t, F, K, X)                 \
    ZRN_SHA1_R(a, b, c, d, e, F, K, X((t)))       \
    ZRN_SHA1_R(e, a, b, c, d, F, K, X((t) + 1))   \
    ZRN_SHA1_R(d, e, a, b, c, F, K, X((t) + 2))   \
    ZRN_SHA1_R(c, d, e, a, b, F, K, X((t) + 3))   \
    ZRN_SHA1_R(b, c, d, e, a, F, K, X((t) + 4))
#define ZRN_SHA1_LOADED(t) w[(t)]

void CompressPortable(uint32_t state[5], const uint8_t* data, size_t blocks) {
    for (; blocks > 0; --blocks, data += 64) {
        uint32_t w[16];
        for (int i = 0; i < 16; ++i) w[i] = LoadBigEndian(data + 4 * i);
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        ZRN_SHA1_FIVE(0, ZRN_SHA1_F1, 0x5A827999u, ZRN_SHA1_LOADED)
        ZRN_SHA1_FIVE(5, ZRN_SHA1_F1, 0x5A827999u, ZRN_SHA1_LOADED)
        ZRN_SHA1_FIVE(10, ZRN_SHA1_F1, 0x5A827999u, ZRN_SHA1_LOADED)
        ZRN_SHA1_R(a, b, c, d, e, ZRN_SHA1_F1, 0x5A827999u, w[15])
        ZRN_SHA1_R(e, a, b, c, d, ZRN_SHA1_F1, 0x5A827999u, ZRN_SHA1_W(16))
        ZRN_SHA1_R(d, e, a, b, c, ZRN_SHA1_F1, 0x5A827999u, ZRN_SHA1_W(17))
        ZRN_SHA1_R(c, d, e, a, b, ZRN_SHA1_F1, 0x5A827999u, ZRN_SHA1_W(18))
        ZRN_SHA1_R(b, c, d, e, a, ZRN_SHA1_F1, 0x5A827999u, ZRN_SHA1_W(19))
        ZRN_SHA1_FIVE(20, ZRN_SHA1_F2, 0x6ED9EBA1u, ZRN_SHA1_W)
        ZRN_SHA1_FIVE(25, ZRN_SHA1_F2, 0x6ED9EBA1u, ZRN_SHA1_W)
        ZRN_SHA1_FIVE(30, ZRN_SHA1_F2, 0x6ED9EBA1u, ZRN_SHA1_W)
        ZRN_SHA1_FIVE(35, ZRN_SHA1_F2, 0x6ED9EBA1u, ZRN_SHA1_W)
        ZRN_SHA1_FIVE(40, ZRN_SHA1_F3, 0x8F1BBCDCu, ZRN_SHA1_W)
        ZRN_SHA1_FIVE(45, ZRN_SHA1_F3, 0x8F1BBCDCu, ZRN_SHA1_W)
        ZRN_SHA1_FIVE(50, ZRN_SHA1_F3, 0x8F1BBCDCu, ZRN_SHA1_W)
        ZRN_SHA1_FIVE(55, ZRN_SHA1_F3, 0x8F1BBCDCu, ZRN_SHA1_W)
        ZRN_SHA1_FIVE(60, ZRN_SHA1_F2, 0xCA62C1D6u, ZRN_SHA1_W)
        ZRN_SHA1_FIVE(65, ZRN_SHA1_F2, 0xCA62C1D6u, ZRN_SHA1_W)
        ZRN_SHA1_FIVE(70, ZRN_SHA1_F2, 0xCA62C1D6u, ZRN_SHA1_W)
        ZRN_SHA1_FIVE(75, ZRN_SHA1_F2, 0xCA62C1D6u, ZRN_SHA1_W)
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}
#undef ZRN_SHA1_LOADED
#undef ZRN_SHA1_FIVE
#undef ZRN_SHA1_R
#undef ZRN_SHA1_W
#undef ZRN_SHA1_F3
#undef ZRN_SHA1_F2
#undef ZRN_SHA1_F1

#ifdef ZRN_SHA1_X86
// The same compression with the processor's SHA instructions.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressSha(uint32_t state[5], const uint8_t* data, size_t blocks) {
    // Reverses all 16 bytes, which makes each word big-endian and puts the first word in the top
    // lane.
    const __m128i mask = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    // 0x1B reverses the four lanes so that a sits on top, where the SHA instructions expect it.
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    __m128i e1;
    // Ring of four vectors: group g covers rounds 4g to 4g+3 and uses msg[g % 4], while g / 5
    // picks the round function and constant. Group 7 is rounds 28-31, takes msg[3] and selects 1.
    __m128i msg[4];

    // Four rounds of one group g >= 3: the message schedule runs three groups ahead.
#define ZRN_SHA1_GROUP(g, eIn, eOut)                                                 \
    eIn = _mm_sha1nexte_epu32(eIn, msg[(g) % 4]);                                    \
    eOut = abcd;                                                                     \
    msg[((g) + 1) % 4] = _mm_sha1msg2_epu32(msg[((g) + 1) % 4], msg[(g) % 4]);       \
    abcd = _mm_sha1rnds4_epu32(abcd, eIn, (g) / 5);                                  \
    msg[((g) + 3) % 4] = _mm_sha1msg1_epu32(msg[((g) + 3) % 4], msg[(g) % 4]);       \
    msg[((g) + 2) % 4] = _mm_xor_si128(msg[((g) + 2) % 4], msg[(g) % 4]);

    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abcdSave = abcd;
        const __m128i eSave = e0;
        for (int i = 0; i < 4; ++i)
            msg[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), mask);

        // Rounds 0-11.
        e0 = _mm_add_epi32(e0, msg[0]);
        e1 = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
        e1 = _mm_sha1nexte_epu32(e1, msg[1]);
        e0 = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e1, 0);
        msg[0] = _mm_sha1msg1_epu32(msg[0], msg[1]);
        e0 = _mm_sha1nexte_epu32(e0, msg[2]);
        e1 = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
        msg[1] = _mm_sha1msg1_epu32(msg[1], msg[2]);
        msg[0] = _mm_xor_si128(msg[0], msg[2]);
        // Rounds 12-79.
        ZRN_SHA1_GROUP(3, e1, e0)
        ZRN_SHA1_GROUP(4, e0, e1)
        ZRN_SHA1_GROUP(5, e1, e0)
        ZRN_SHA1_GROUP(6, e0, e1)
        ZRN_SHA1_GROUP(7, e1, e0)
        ZRN_SHA1_GROUP(8, e0, e1)
        ZRN_SHA1_GROUP(9, e1, e0)
        ZRN_SHA1_GROUP(10, e0, e1)
        ZRN_SHA1_GROUP(11, e1, e0)
        ZRN_SHA1_GROUP(12, e0, e1)
        ZRN_SHA1_GROUP(13, e1, e0)
        ZRN_SHA1_GROUP(14, e0, e1)
        ZRN_SHA1_GROUP(15, e1, e0)
        ZRN_SHA1_GROUP(16, e0, e1)
        ZRN_SHA1_GROUP(17, e1, e0)
        ZRN_SHA1_GROUP(18, e0, e1)
        e1 = _mm_sha1nexte_epu32(e1, msg[3]);
        e0 = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e1, 3);

        // e0 holds abcd from before the last four rounds, so this both derives the final e and
        // adds the saved one.
        e0 = _mm_sha1nexte_epu32(e0, eSave);
        abcd = _mm_add_epi32(abcd, abcdSave);
    }
#undef ZRN_SHA1_GROUP
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

// Leaf 1 must be tested before the second call, which overwrites c. A processor without leaf 7
// counts as having no SHA support.
bool HasShaInstructions() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = (c & (1u << 9)) != 0, sse41 = (c & (1u << 19)) != 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return ssse3 && sse41 && (b & (1u << 29)) != 0;
}
#endif

using CompressFunction = void (*)(uint32_t*, const uint8_t*, size_t);

CompressFunction ChooseCompress() {
#ifdef ZRN_SHA1_X86
    if (HasShaInstructions()) return CompressSha;
#endif
    return CompressPortable;
}

// Chosen once from the processor; tests may force the portable code.
std::atomic<CompressFunction> g_compressChoice{ChooseCompress()};

}  // namespace

void HashSha1SelectPortable(bool portable) {
    // Relaxed order is enough: the pointer guards no other data, and a digest under way keeps the
    // function it loaded.
    g_compressChoice.store(portable ? CompressPortable : ChooseCompress(), std::memory_order_relaxed);
}

// A part of length 0 may be null and is skipped; a null part with a length fails and leaves the
// digest untouched. A count of 0 gives the digest of the empty message.
ZRN_Status HashSha1Parts(const void* const* parts, const size_t* lengths, size_t count, uint8_t (&digest)[20]) {
    const CompressFunction compress = g_compressChoice.load(std::memory_order_relaxed);
    uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    uint8_t block[64];
    size_t filled = 0;
    uint64_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = static_cast<const uint8_t*>(parts[i]);
        size_t n = lengths[i];
        if (n == 0) continue;
        if (!p) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        total += n;
        if (filled > 0) {
            // With 60 bytes waiting and a part of 100, 4 complete the block, 64 are compressed in
            // place and 32 wait in the block.
            const size_t take = n < 64 - filled ? n : 64 - filled;
            std::memcpy(block + filled, p, take);
            filled += take;
            p += take;
            n -= take;
            if (filled < 64) continue;
            compress(state, block, 1);
            filled = 0;
        }
        if (n >= 64) {
            compress(state, p, n / 64);
            p += n / 64 * 64;
            n %= 64;
        }
        if (n > 0) {
            std::memcpy(block, p, n);
            filled = n;
        }
    }
    // Padding: 0x80, zeros, and the bit length big-endian in the last 8 bytes.
    block[filled++] = 0x80;
    // The length needs the last 8 bytes. A message of 55 bytes leaves filled at 56 and fits in one
    // block; one of 56 leaves 57, so zeros finish this block and the length goes in another.
    if (filled > 56) {
        std::memset(block + filled, 0, 64 - filled);
        compress(state, block, 1);
        filled = 0;
    }
    std::memset(block + filled, 0, 56 - filled);
    const uint64_t bits = total * 8;
    for (int i = 0; i < 8; ++i) block[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    compress(state, block, 1);
    for (int i = 0; i < 5; ++i) {
        digest[4 * i] = static_cast<uint8_t>(state[i] >> 24);
        digest[4 * i + 1] = static_cast<uint8_t>(state[i] >> 16);
        digest[4 * i + 2] = static_cast<uint8_t>(state[i] >> 8);
        digest[4 * i + 3] = static_cast<uint8_t>(state[i]);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status HashSha1(const void* data, size_t length, uint8_t* digest, size_t digestSize) {
    if (!digest) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (digestSize != 20) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // The local array fits the reference parameter and keeps the caller's digest untouched on
    // failure.
    uint8_t result[20];
    ZRN_Status st = HashSha1Parts(&data, &length, 1, result);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    std::memcpy(digest, result, 20);
    return ZRN_STATUS_OK;
}
