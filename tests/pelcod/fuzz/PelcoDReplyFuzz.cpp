// Pelco-D framing and parsing of what a camera (or a line) sends: a request of an operation is
// built, then the received bytes arrive in pieces and are framed and parsed as the transport does;
// the same bytes also arrive at the device side as requests.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include "pelcod/MessagePelcoD.h"
#include "pelcod/PelcoDTestSupport.h"
#include "support/FuzzInput.h"
#include "support/FuzzTarget.h"

using namespace pelcodtest;

namespace {

// The first input byte picks an entry modulo the table's length, so adding, removing or reordering
// ids changes which operation an existing input runs.
const uint32_t kOperations[] = {32,  33,  48,  49,  66,  68,  69,  71,  72,  73,  80,  81,  83,  84,  96,  97,  99,  100,
                                128, 129, 146, 147, 171, 172, 173, 176, 177, 188, 189, 190, 191, 196, 197, 220, 223, 227,
                                229, 230, 232, 233, 239, 240, 241, 242, 243, 244, 245, 247, 0x4001, 0x4002, 0x4003, 0x4004,
                                0x4005};

}  // namespace

ZRN_FUZZ_TARGET(PelcoDReplyFuzz) {
    FuzzInput input(data, size);
    const uint32_t id = kOperations[input.Byte() % (sizeof kOperations / sizeof kOperations[0])];
    const uint32_t argument = input.Short();
    const uint8_t flags = input.Byte();
    // The low four bits give device ids 1 to 16, bit 0x10 the feature below, and the top three
    // bits the piece size.
    CodecCamera camera(1 + (flags & 0x0F));
    if (flags & 0x10) camera.m_features.insert(40);  // the exposure mode: other reply forms
    std::unique_ptr<ZRN_MessagePelcoD> request(NewRequest(&camera, id, {argument, argument >> 8}));
    // This id gets its frame bytes here, before the send buffer is generated; the last byte is the
    // sum of those after 0xFF: 0x01 + 0x53 = 0x54.
    if (id == 0x4001) {
        for (uint8_t b : {0xFF, 0x01, 0x00, 0x53, 0x00, 0x00, 0x54}) request->WriteUint8(b);
        request->SetReplyChecksumBase(argument & 0xFF);
    }
    if (request->GenerateRawSendBuffer() != ZRN_STATUS_OK) return 0;
    // Pieces run from 1 to 22 bytes in steps of 3: flags 0x40 gives 1 + 2 * 3 = 7.
    const size_t piece = 1 + (flags >> 5) * 3;
    const std::string received = input.Rest();

    uint8_t buffer[4097] = {};
    uint32_t count = 0;
    for (size_t offset = 0; offset < received.size(); offset += piece) {
        const size_t take = std::min(piece, received.size() - offset);
        // A piece that would overfill the buffer discards the unparsed bytes and starts again at
        // the front.
        if (count + take > 4096) count = 0;
        std::memcpy(buffer + count, received.data() + offset, take);
        count += static_cast<uint32_t>(take);
        for (int frames = 0; frames < 4096 && count > 0; ++frames) {
            uint32_t needed = 0, frameLength = 0;
            const uint32_t before = count;
            if (request->ScanRawReadBufferForNextMessage(buffer, count, needed, frameLength) != ZRN_STATUS_OK) {
                count = 0;
                break;
            }
            // The scan may shorten the buffered data but not lengthen it; growth stops the run as
            // a crash, before count is used for the copies below.
            if (count > before) __builtin_trap();
            // An incomplete frame stays in the buffer until the next piece is appended.
            if (needed != 0) break;
            const uint32_t length = frameLength != 0 ? std::min(frameLength, count) : count;
            std::unique_ptr<ZRN_MessagePelcoD> reply(new ZRN_MessagePelcoD);
            reply->SetCamera(&camera);
            reply->SetMessageId(request->GetMessageId());
            reply->SetRawBuffer(buffer, length);
            const ZRN_Status parsed = reply->ParseRawReadBufferForAResponse();
            // A refused message gives up only its first byte, so a frame beginning inside it is
            // still found: of 7 refused bytes, 6 are scanned again.
            const uint32_t used = parsed == ZRN_STATUS_COM_MESSAGE_BAD ? 1 : length;
            std::memmove(buffer, buffer + used, count - used);
            count -= used;
        }
    }

    // The device side: the bytes as requests of a controller.
    count = static_cast<uint32_t>(std::min<size_t>(received.size(), 4096));
    std::memcpy(buffer, received.data(), count);
    for (int frames = 0; frames < 4096 && count > 0; ++frames) {
        uint32_t needed = 0, minimum = 0;
        if (request->CalculateMinBytesToReadForNextMessage(buffer, count, needed, minimum) != ZRN_STATUS_OK || needed != 0)
            break;
        // At least one byte is taken, so that a minimum of 0 still advances, and no more than
        // remain.
        const uint32_t length = std::min(std::max<uint32_t>(minimum, 1), count);
        std::unique_ptr<ZRN_MessagePelcoD> incoming(new ZRN_MessagePelcoD);
        incoming->SetCamera(&camera);
        incoming->SetRawBuffer(buffer, length);
        // The status is not used: whatever the parse returns, the whole length is dropped.
        incoming->ParseRawReadBufferForARequest();
        std::memmove(buffer, buffer + length, count - length);
        count -= length;
    }
    return 0;
}
