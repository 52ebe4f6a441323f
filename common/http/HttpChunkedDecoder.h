#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"

class ZRN_Buffer;

// Decodes a body sent with the chunked transfer coding, a piece at a time as the bytes arrive:
// chunk-size lines (hexadecimal, extensions ignored), the chunks' data, the last chunk and the
// trailer lines up to the empty line, which are read and dropped. Lines are bounded and the
// decoded body is capped; anything malformed fails with 105 and a log line.
class ZRN_HttpChunkedDecoder {
public:
    // Longest chunk-size or trailer line, and most trailer bytes, taken.
    static constexpr uint32_t MAX_LINE = 1024;
    static constexpr uint32_t MAX_TRAILER = 65536;

    ZRN_HttpChunkedDecoder();

    void Reset();
    // Takes bytes from the data and appends their decoded content to the body, at most maximum
    // bytes in all. consumed becomes the bytes taken: all of them, or fewer when the message
    // ended inside the data (the rest belongs to no body). done tells that the last chunk and
    // the trailer have been read.
    ZRN_Status Feed(const uint8_t* data, uint32_t length, ZRN_Buffer& body, uint32_t maximum, uint32_t& consumed,
                    bool& done);
    bool IsDone() const { return m_state == STATE_DONE; }
    uint32_t GetDecodedSize() const { return m_decoded; }
    // The failure was a body beyond the maximum.
    bool IsTooLarge() const { return m_tooLarge; }

private:
    enum : int32_t {
        STATE_SIZE = 0,      // a chunk-size line
        STATE_DATA = 1,      // the chunk's data
        STATE_DATA_END = 2,  // the line end after the data
        STATE_TRAILER = 3,   // trailer lines after the last chunk
        STATE_DONE = 4,
    };
    // The chunk-size line held in m_line: the size, or 105.
    ZRN_Status ParseSizeLine(uint32_t maximum, uint32_t& size);

    int32_t m_state = STATE_SIZE;
    std::string m_line;
    bool m_sawCarriageReturn = false;
    uint32_t m_chunkLeft = 0;
    uint32_t m_decoded = 0;
    uint32_t m_trailerBytes = 0;
    bool m_tooLarge = false;
};
