#pragma once
#include "zov/DataEncoding.h"

// The words of flash images: big-endian, most significant byte first. Statuses of the buffer
// come back unchanged (after a log line); a read that ends inside a word gives
// ZRN_STATUS_FILE_END_OF_FILE.
class ZRN_DataEncodingBinaryDefault : public ZRN_DataEncoding {
public:
    ZRN_Status WriteUInt32(ZRN_Buffer& buffer, uint32_t value) override;
    ZRN_Status WriteUInt32At(ZRN_Buffer& buffer, uint32_t value, uint32_t position) override;
    ZRN_Status ReadUInt32(ZRN_Buffer& buffer, uint32_t& value) override;
};
