/*
 * Turns 32-bit words into four bytes and back by shifts, so the byte order of the host plays no
 * part: 0x12345678 is stored as 12 34 56 78. The buffer reports through the length argument how
 * many bytes it moved, and each method treats a count other than 4 as a failure even when the
 * status is OK.
 */
#include "zov/DataEncodingBinaryDefault.h"
#include "core/Buffer.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
void ToBytes(uint32_t value, uint8_t bytes[4]) {
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}
}  // namespace

ZRN_Status ZRN_DataEncodingBinaryDefault::WriteUInt32(ZRN_Buffer& buffer, uint32_t value) {
    uint8_t bytes[4];
    ToBytes(value, bytes);
    uint32_t length = 4;
    ZRN_Status st = buffer.Write(bytes, length);
    if (st == ZRN_STATUS_OK && length != 4) st = ZRN_STATUS_OPERATION_FAILED;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DataEncodingBinaryDefault::WriteUInt32At(ZRN_Buffer& buffer, uint32_t value, uint32_t position) {
    uint32_t current = 0;
    ZRN_Status st = buffer.TellWrite(current);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint8_t bytes[4];
    ToBytes(value, bytes);
    uint32_t length = 4;
    st = buffer.WriteFromStart(bytes, length, static_cast<int32_t>(position));
    if (st == ZRN_STATUS_OK && length != 4) st = ZRN_STATUS_OPERATION_FAILED;
    int32_t back = static_cast<int32_t>(current);
    // The seek back is done even when the write failed; the status of the write then takes
    // precedence over that of the seek.
    const ZRN_Status seek = buffer.SeekWrite(0, back);
    if (st == ZRN_STATUS_OK) st = seek;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DataEncodingBinaryDefault::ReadUInt32(ZRN_Buffer& buffer, uint32_t& value) {
    uint8_t bytes[4] = {};
    uint32_t length = 4;
    ZRN_Status st = buffer.Read(bytes, length);
    if (st == ZRN_STATUS_OK && length != 4) st = ZRN_STATUS_FILE_END_OF_FILE;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Assigned after both checks, which is what keeps the caller's value intact on failure.
    value = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
            static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    return ZRN_STATUS_OK;
}
