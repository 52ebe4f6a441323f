#pragma once
#include <cstdint>
#include "zov/MessageSequenceZov.h"

class ZRN_BufferRam;

// Reads a file of the camera into a buffer (message 169). Arguments: 0 the file type id, 1 the
// operations-log type (read for file type 73 only). Open, chunks of at most 1024 bytes (and the
// MTU less 84), close; then by file type: a configuration (72) goes to the camera as the
// configuration read back from the device (a flash image is first cut to its configuration
// file), an operations log (73) into the camera's device operations log, console-command
// results (111) become the sequence's first result, an object result the caller takes over.
//
// A read answer must carry 1 to the asked number of bytes, and a camera may grant at most
// 64 MiB: a camera that answers otherwise cannot make the read loop forever or run past its end.
class ZRN_MessageSequenceZovBufferRead : public ZRN_MessageSequenceZov {
public:
    static constexpr uint32_t MAX_FILE_SIZE = 64u * 1024u * 1024u;

    ZRN_MessageSequenceZovBufferRead();
    ~ZRN_MessageSequenceZovBufferRead() override;

    ZRN_Status RunStep() override;

private:
    ZRN_Status Step(bool& more);
    ZRN_Status Send(uint32_t operation, std::initializer_list<uint32_t> fields);
    ZRN_Status TakeChunk();
    ZRN_Status Deliver();
    uint32_t GetMtu();

    uint32_t m_fileType = 0;
    uint32_t m_opLogType = 0;
    ZRN_BufferRam* m_buffer = nullptr;
    uint32_t m_handle = 0;
    uint32_t m_startAddress = 0;
    uint32_t m_size = 0;
    uint32_t m_openStatus = 0;
    uint32_t m_address = 0;
    uint32_t m_chunk = 0;
};
