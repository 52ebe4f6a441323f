/*
 * Builds the convenience operations of a stream on the four calls a concrete kind supplies: Read,
 * Write, SeekRead and SeekWrite. The bulk operations move data through a block on the stack and
 * count down by what was really moved. The rewind and tell operations are plain seeks that carry
 * their answer in the in/out offset. SeekInMemory does the position arithmetic for kinds that live
 * in memory.
 */
#include "core/Buffer.h"
#include <cstring>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_Buffer::ReadByte(uint8_t& byte) {
    uint32_t length = 1;
    return Read(&byte, length);
}

ZRN_Status ZRN_Buffer::ReadFromStart(void* data, uint32_t& length, int32_t offset) {
    ZRN_Status status = SeekRead(0, offset);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = Read(data, length);
    // The end of the data is an ordinary outcome for a reader, so it is handed back as it is and
    // not reported as a failure.
    if (status != ZRN_STATUS_OK && status != ZRN_STATUS_FILE_END_OF_FILE) return ZRN_FAIL(status);
    return status;
}

ZRN_Status ZRN_Buffer::GetReadableSize(uint32_t& size) {
    // A kind that keeps this default looks empty to CopyFrom, which then copies nothing and
    // succeeds.
    size = 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Buffer::WriteByte(uint8_t byte) {
    uint32_t length = 1;
    return Write(&byte, length);
}

ZRN_Status ZRN_Buffer::WriteFromStart(const void* data, uint32_t& length, int32_t offset) {
    ZRN_Status status = SeekWrite(0, offset);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return Write(data, length);
}

ZRN_Status ZRN_Buffer::GetWritableSize(uint32_t& size) {
    size = 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Buffer::Fill(uint8_t value, uint32_t count) {
    uint8_t block[1024];
    std::memset(block, value, sizeof(block));
    while (count > 0) {
        // A count of 2500 goes out as 1024, 1024 and 452 bytes. After a short write the next round
        // starts at the block's beginning again, which is right because its bytes are all equal.
        uint32_t length = count < sizeof(block) ? count : static_cast<uint32_t>(sizeof(block));
        ZRN_Status status = Write(block, length);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        // A kind that takes nothing without failing would keep this loop going for ever.
        if (length == 0) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        // The clamp keeps the unsigned count from wrapping if Write reports more than it was asked
        // for.
        count -= length < count ? length : count;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Buffer::CopyFrom(ZRN_Buffer& source) {
    uint32_t remaining = 0;
    // The size is taken once, so bytes the source gains during the copy are not included.
    ZRN_Status status = source.GetReadableSize(remaining);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    uint8_t block[5120];
    while (remaining > 0) {
        uint32_t length = remaining < sizeof(block) ? remaining : static_cast<uint32_t>(sizeof(block));
        status = source.Read(block, length);
        // The source ended before the size it announced. What was copied up to here stays written.
        if (status == ZRN_STATUS_FILE_END_OF_FILE) return status;
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        uint32_t written = length;
        status = Write(block, written);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        // Bytes read but not written would be lost without a word.
        if (written != length) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        remaining -= length < remaining ? length : remaining;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Buffer::RewindRead() {
    int32_t offset = 0;
    ZRN_Status status = SeekRead(0, offset);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Buffer::RewindWrite() {
    int32_t offset = 0;
    ZRN_Status status = SeekWrite(0, offset);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Buffer::SeekRead(int, int32_t&) { return ZRN_STATUS_NOT_IMPLEMENTED; }

ZRN_Status ZRN_Buffer::SeekWrite(int, int32_t&) { return ZRN_STATUS_NOT_IMPLEMENTED; }

ZRN_Status ZRN_Buffer::TellRead(uint32_t& position) {
    int32_t offset = 0;
    // A move by zero from the current position changes nothing but brings the position back in the
    // offset.
    ZRN_Status status = SeekRead(1, offset);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // A position of 2^31 or more arrives as a negative offset, and the cast restores it.
    position = static_cast<uint32_t>(offset);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Buffer::TellWrite(uint32_t& position) {
    int32_t offset = 0;
    ZRN_Status status = SeekWrite(1, offset);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    position = static_cast<uint32_t>(offset);
    return ZRN_STATUS_OK;
}

// With capacity 100 and position 40, origin 1 and offset -50 give -10, which is refused, while
// origin 2 and offset -10 give 90. The sums are 64-bit so that they cannot wrap back into the
// valid range.
ZRN_Status ZRN_Buffer::SeekInMemory(uint32_t& position, uint32_t capacity, int origin, int32_t& offset) {
    int64_t target;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = int64_t(position) + offset; break;
    case 2:
        if (offset > 0) return ZRN_STATUS_INVALID_PARAMETER;
        target = int64_t(capacity) + offset;
        break;
    default: return ZRN_STATUS_INVALID_PARAMETER;
    }
    if (target < 0 || target > int64_t(capacity)) return ZRN_STATUS_INVALID_PARAMETER;
    // Both outputs are written only after the range check, so a refused seek changes neither.
    position = static_cast<uint32_t>(target);
    offset = static_cast<int32_t>(position);
    return ZRN_STATUS_OK;
}
