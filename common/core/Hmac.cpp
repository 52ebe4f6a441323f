/*
 * Computes HMAC-SHA1 in two passes of HashSha1Parts: the padded key goes before the message, then,
 * with another pad byte, before the inner digest. The status carries a failure past the remaining
 * pass to the common wiping at the end, so no early return may come once the key is in the block.
 */
#include "core/Hmac.h"
#include <string.h>
#include "core/HashSha1.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status Hmac(const void* message, size_t messageLength, const void* key, size_t keyLength, uint8_t* digest,
                size_t digestSize) {
    if (!digest || (!message && messageLength > 0) || (!key && keyLength > 0))
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (digestSize != 20) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    uint8_t block[64] = {};
    ZRN_Status st = ZRN_STATUS_OK;
    // Longer keys are replaced by their 20-byte digest; shorter ones are followed by the block's
    // zeros, and 64 bytes fit as they are.
    if (keyLength > 64) {
        uint8_t hashed[20];
        st = HashSha1Parts(&key, &keyLength, 1, hashed);
        memcpy(block, hashed, sizeof hashed);
        // Unlike memset, explicit_bzero is not removed as a store nobody reads.
        explicit_bzero(hashed, sizeof hashed);
    } else if (keyLength > 0) {
        memcpy(block, key, keyLength);
    }
    uint8_t pad[64];
    uint8_t inner[20] = {};
    if (st == ZRN_STATUS_OK) {
        for (int i = 0; i < 64; ++i) pad[i] = block[i] ^ 0x36;
        const void* parts[2] = {pad, message};
        const size_t lengths[2] = {64, messageLength};
        st = HashSha1Parts(parts, lengths, 2, inner);
    }
    if (st == ZRN_STATUS_OK) {
        for (int i = 0; i < 64; ++i) pad[i] = block[i] ^ 0x5C;
        const void* parts[2] = {pad, inner};
        const size_t lengths[2] = {64, 20};
        uint8_t outer[20];
        st = HashSha1Parts(parts, lengths, 2, outer);
        memcpy(digest, outer, 20);
        explicit_bzero(outer, sizeof outer);
    }
    // The key in any form does not outlive the call.
    explicit_bzero(block, sizeof block);
    explicit_bzero(pad, sizeof pad);
    explicit_bzero(inner, sizeof inner);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
