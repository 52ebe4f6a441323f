/*
 * Decodes a chunked body with a state machine whose position survives between calls, so the input
 * may be cut at any byte, even inside a size line. Feed goes from size line to data to the line
 * end after it and back again, until a chunk of size 0 leads to the trailer and an empty line ends
 * the body. Size and trailer lines share m_line, which is emptied at each line feed. A used
 * decoder needs Reset before it takes another body.
 */
#include "http/HttpChunkedDecoder.h"
#include <algorithm>
#include "core/Buffer.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
// Gives -1 for anything that is no hexadecimal digit, which ParseSizeLine takes as the end of the
// number.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

ZRN_HttpChunkedDecoder::ZRN_HttpChunkedDecoder() { m_line.reserve(64); }

void ZRN_HttpChunkedDecoder::Reset() {
    m_state = STATE_SIZE;
    m_line.clear();
    m_sawCarriageReturn = false;
    m_chunkLeft = 0;
    m_decoded = 0;
    m_trailerBytes = 0;
    m_tooLarge = false;
}

ZRN_Status ZRN_HttpChunkedDecoder::ParseSizeLine(uint32_t maximum, uint32_t& size) {
    size = 0;
    size_t i = 0;
    uint64_t value = 0;
    for (; i < m_line.size(); ++i) {
        const int digit = HexDigit(m_line[i]);
        if (digit < 0) break;
        value = value * 16 + static_cast<uint64_t>(digit);
        // Testing after each digit keeps the value at or below maximum before the next
        // multiplication, so 64 bits cannot overflow however many digits the line holds.
        if (value > maximum) {
            m_tooLarge = true;
            ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Chunked body larger than %u bytes", maximum);
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
    }
    // At least one digit; after the digits only white space or an extension.
    if (i == 0 || (i < m_line.size() && m_line[i] != ';' && m_line[i] != ' ' && m_line[i] != '\t')) {
        ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Malformed chunk size line");
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // The chunk must fit in what is left: with maximum 1000 and 900 bytes decoded, "64" (100)
    // passes and "65" (101) fails. The unsigned subtraction needs m_decoded <= maximum, so the
    // limit must not be lowered between calls for one body.
    if (value > maximum - m_decoded) {
        m_tooLarge = true;
        ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Chunked body larger than %u bytes", maximum);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    size = static_cast<uint32_t>(value);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_HttpChunkedDecoder::Feed(const uint8_t* data, uint32_t length, ZRN_Buffer& body, uint32_t maximum,
                                        uint32_t& consumed, bool& done) {
    // On a failure consumed stays 0 and done is not written, although the state and the body may
    // already have moved on.
    consumed = 0;
    uint32_t i = 0;
    while (i < length && m_state != STATE_DONE) {
        const uint8_t b = data[i];
        switch (m_state) {
            case STATE_SIZE:
            case STATE_TRAILER: {
                ++i;
                // Counted over all trailer lines together, since MAX_LINE alone would not limit
                // how many lines are sent.
                if (m_state == STATE_TRAILER && ++m_trailerBytes > MAX_TRAILER) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Chunked trailer longer than %u bytes", MAX_TRAILER);
                    return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
                }
                // The line feed alone closes a line, so a line without a carriage return is
                // accepted too.
                if (b == '\n') {
                    if (m_state == STATE_TRAILER) {
                        // Only an empty trailer line ends the body; any other is dropped and the
                        // next one is awaited.
                        if (m_line.empty()) m_state = STATE_DONE;
                        m_line.clear();
                        m_sawCarriageReturn = false;
                        break;
                    }
                    uint32_t size = 0;
                    const ZRN_Status st = ParseSizeLine(maximum, size);
                    m_line.clear();
                    m_sawCarriageReturn = false;
                    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
                    m_chunkLeft = size;
                    m_state = size == 0 ? STATE_TRAILER : STATE_DATA;
                    break;
                }
                if (m_sawCarriageReturn) {
                    // A carriage return is only allowed right before the line feed.
                    ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Malformed chunk line end");
                    return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
                }
                if (b == '\r') {
                    m_sawCarriageReturn = true;
                    break;
                }
                if (b == 0 || m_line.size() >= MAX_LINE) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Malformed chunk line");
                    return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
                }
                m_line += static_cast<char>(b);
                break;
            }
            case STATE_DATA: {
                // Takes what both the chunk and the input still hold: with 10 bytes left in the
                // chunk and 4 in the input, 4 are written and 6 stay in m_chunkLeft for the next
                // call.
                uint32_t n = std::min(m_chunkLeft, length - i);
                // The amount asked for is kept apart because n is compared with it after Write to
                // detect a short write.
                const uint32_t wanted = n;
                const ZRN_Status st = body.Write(data + i, n);
                if (st != ZRN_STATUS_OK || n != wanted) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Body buffer took %u of %u bytes", n, wanted);
                    return ZRN_FAIL(st != ZRN_STATUS_OK ? st : ZRN_STATUS_MALLOC_FAILED);
                }
                i += n;
                m_chunkLeft -= n;
                m_decoded += n;
                if (m_chunkLeft == 0) m_state = STATE_DATA_END;
                break;
            }
            case STATE_DATA_END: {
                ++i;
                // One carriage return may come before the line feed; a second one fails.
                if (b == '\r' && !m_sawCarriageReturn) {
                    m_sawCarriageReturn = true;
                } else if (b == '\n') {
                    m_sawCarriageReturn = false;
                    m_state = STATE_SIZE;
                } else {
                    ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Chunk data not followed by a line end");
                    return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
                }
                break;
            }
            default:
                break;
        }
    }
    consumed = i;
    done = m_state == STATE_DONE;
    return ZRN_STATUS_OK;
}
