/*
 * Draws random bytes and GUIDs from the system and checks that they vary, while the bits that mark
 * a random GUID stay fixed.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "core/SystemRandom.h"

TEST(OsSystemRandom, BytesDifferAndGuidsCarryVersionAndVariant) {
    std::vector<uint8_t> a(64, 0), b(64, 0);
    ASSERT_EQ(OsRandomBytes(a.data(), a.size()), ZRN_STATUS_OK);
    ASSERT_EQ(OsRandomBytes(b.data(), b.size()), ZRN_STATUS_OK);
    EXPECT_NE(a, b);
    EXPECT_EQ(OsRandomBytes(nullptr, 0), ZRN_STATUS_OK);

    // Every bit position takes both values over many GUIDs, except the fixed version and variant.
    uint8_t seenOne[16] = {}, seenZero[16] = {};
    std::set<std::string> distinct;
    for (int i = 0; i < 200; ++i) {
        uint8_t g[16];
        ASSERT_EQ(OsCreateGuid(g), ZRN_STATUS_OK);
        // The version 4 mark sits in byte 7, not 6, because the third GUID field is stored low
        // byte first.
        EXPECT_EQ(g[7] & 0xF0, 0x40);
        EXPECT_EQ(g[8] & 0xC0, 0x80);
        for (int k = 0; k < 16; ++k) {
            seenOne[k] |= g[k];
            seenZero[k] |= static_cast<uint8_t>(~g[k]);
        }
        distinct.insert(std::string(reinterpret_cast<char*>(g), 16));
    }
    EXPECT_EQ(distinct.size(), 200u);
    for (int k = 0; k < 16; ++k) {
        const uint8_t fixed = k == 7 ? 0xF0 : k == 8 ? 0xC0 : 0x00;
        // A bit survives the AND only if it was seen as both 1 and 0; byte 7 must give 0x0F.
        EXPECT_EQ(seenOne[k] & seenZero[k] & ~fixed & 0xFF, ~fixed & 0xFF) << k;
    }
}
