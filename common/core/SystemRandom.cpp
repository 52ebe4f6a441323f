/*
 * Fills buffers from getrandom and shapes 16 such bytes into a GUID.
 */
#include "core/SystemRandom.h"
#include <sys/random.h>
#include <cerrno>
#include <string>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status OsRandomBytes(void* data, size_t length) {
    if (!data && length > 0) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    uint8_t* p = static_cast<uint8_t*>(data);
    while (length > 0) {
        // The kernel may give fewer bytes than asked, so the loop goes on behind the part already
        // filled. A call broken off by a signal (EINTR) is simply repeated.
        const ssize_t n = getrandom(p, length, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::wstring text;
            GetSystemErrorText(errno, text);
            ZRN_LOG(ZRN_LOG_ERROR, L"Random bytes from the kernel failed: %S", text.c_str());
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
        p += n;
        length -= static_cast<size_t>(n);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status OsCreateGuid(uint8_t (&bytes)[16]) {
    ZRN_Status st = OsRandomBytes(bytes, sizeof bytes);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Six bits are fixed and the other 122 stay random: 0xA7 in byte 7 becomes 0x47, 0xFF in byte
    // 8 becomes 0xBF.
    bytes[7] = static_cast<uint8_t>((bytes[7] & 0x0F) | 0x40);  // version 4 in the high nibble of Data3
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant bits in Data4[0]
    return ZRN_STATUS_OK;
}
