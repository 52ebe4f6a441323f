#pragma once
#include <cstdint>
#include <initializer_list>
#include "core/Status.h"

class ZRN_Buffer;
class ZRN_CameraContext;
class ZRN_Message;

// The file requests of the maker's protocol, built by hand in a frame message (0x2006): the
// frame header, kind 4 (FileRequest), the operation and its var-int fields, and for a write the
// data read from the caller's buffer. The trace names the operation and each field. Also the
// chunk size of a transfer and the readers of a file response's results.
class ZRN_ZovFileRequest {
public:
    // Largest chunk of a file request; below an MTU of 1108 the MTU minus 84 bounds it.
    static constexpr uint32_t MAX_CHUNK = 1024;
    static constexpr uint32_t MTU_OVERHEAD = 84;

    // A frame message for the camera holding the request. For operation 3 (Write) the last
    // field is the size: that many bytes are read from data (fewer: 105).
    static ZRN_Status Create(ZRN_CameraContext* camera, uint32_t operation, std::initializer_list<uint32_t> fields,
                             ZRN_Buffer* data, ZRN_Message*& out);
    // The smaller of 1024 and the bytes left; with an MTU above 84 also at most MTU - 84.
    static uint32_t ChunkSize(uint32_t bytesLeft, uint32_t mtu);
    // The unsigned result at index of a finished request (105 when missing or not a number).
    static ZRN_Status ResultUint(ZRN_Message* message, uint32_t index, uint32_t& value);
    // The signed result at index (an integer item of a get or set answer).
    static ZRN_Status ResultInt(ZRN_Message* message, uint32_t index, int32_t& value);
};
