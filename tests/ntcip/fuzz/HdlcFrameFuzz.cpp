// Bytes from a serial NTCIP line: the frames the scan finds in them, each taken apart and read
// as an SNMP message, and the dumps of what the scan throws away and of each frame.
#include <cstring>
#include <vector>
#include "ntcip/MessageNtcipHdlc.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(HdlcFrameFuzz) {
    if (size > ZRN_MessagePhysical::BUFFER_SIZE) return 0;
    std::vector<uint8_t> buffer(ZRN_MessagePhysical::BUFFER_SIZE, 0);
    if (size) std::memcpy(buffer.data(), data, size);
    uint32_t count = static_cast<uint32_t>(size);
    ZRN_MessageNtcipHdlc scanner;
    for (int frames = 0; frames < 64 && count > 0; ++frames) {
        bool more = false;
        uint32_t length = 0;
        scanner.ScanFrame(buffer.data(), count, more, length);
        if (more || length == 0 || length > count) break;
        std::vector<uint8_t> masked;
        scanner.MaskDumpBytes(buffer.data(), length, masked);
        ZRN_MessageNtcipHdlc frame;
        frame.SetMessageId(ZRN_MessageNtcip::ZRN_MESSID_NTCIP_HDLC);
        frame.SetRawBuffer(buffer.data(), length);
        frame.ParseRawReadBufferForAResponse();
        // The transport drops the frame when it is read, one byte when it is not.
        scanner.DropBytes(buffer.data(), count, length);
    }
    return 0;
}
