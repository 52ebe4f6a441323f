#pragma once
#include <cstdint>
#include "core/TickTimer.h"
#include "zov/MessageCallbackPfn.h"
#include "zov/MessageSequenceZov.h"
#include "zov/ZovUdpTestLink.h"

class ZRN_Buffer;

// Writes a buffer into a file of the camera, or erases a file (message 168). Arguments: 0 the
// operation (1 OpenWrite, 8 OpenErase), 1 the file type id, 2 the flags, 3 the data buffer as an
// object argument (not null for OpenWrite, null for OpenErase; the sequence owns it from the
// start). Flags: 1 mode 1 before the transfer; 2 mode 3 after it; 4 mode 1 after it (without
// flag 2); 8 the force argument of that mode set.
//
// Open, chunks of at most 1024 bytes (and the MTU less 84), commit polled until the camera has
// written its flash, close. A camera reached over TCP is put on a temporary UDP link to port
// 53935 for the transfer and gets its own link back on every way out. Every minute between chunks
// the camera's fallback reboot into mode 3 is pushed back by five minutes. An erase that fails
// once its open went out says in its failure detail that the file may have been erased.
class ZRN_MessageSequenceZovBufferWrite : public ZRN_MessageSequenceZov {
public:
    enum : uint32_t {
        FLAG_MODE1_BEFORE = 1,
        FLAG_MODE3_AFTER = 2,
        FLAG_MODE1_AFTER = 4,
        FLAG_FORCE_AFTER = 8,
    };
    // Phases reported with the progress.
    enum : int32_t {
        PHASE_UDP_TEST = 1,
        PHASE_OPEN = 3,
        PHASE_READ = 4,
        PHASE_WRITE = 5,
        PHASE_COMMIT = 7,
        PHASE_MODE_SET = 8,
        PHASE_CLOSE = 9,
        PHASE_DONE = 10,
    };
    static constexpr uint32_t KEEP_ALIVE_MS = 60000;
    static constexpr uint32_t WRITE_TRIES = 10;

    ZRN_MessageSequenceZovBufferWrite();
    ~ZRN_MessageSequenceZovBufferWrite() override;

    ZRN_Status RunStep() override;

private:
    ZRN_Status Step(bool& more);
    ZRN_Status ReadArguments();
    ZRN_Status CheckCommit(bool& more);
    ZRN_Status EndWithCommitResult();
    // Restores the link, then ends with the failure.
    ZRN_Status FailTransfer(ZRN_Status status);
    ZRN_Status Send(uint32_t operation, std::initializer_list<uint32_t> fields, uint32_t tries = 0);
    uint32_t GetMtu();
    static void OnChildProgress(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs,
                                uint32_t percent);

    ZRN_Buffer* m_buffer = nullptr;
    uint32_t m_operation = 0;
    uint32_t m_fileType = 0;
    uint32_t m_flags = 0;
    uint32_t m_handle = 0;
    uint32_t m_startAddress = 0;
    uint32_t m_grantedSize = 0;
    uint32_t m_openStatus = 0;
    uint32_t m_address = 0;
    uint32_t m_chunk = 0;
    uint32_t m_commitResult = 0;
    uint32_t m_lastCommitPercent = 0;
    // Why the commit step waited last: 0 not yet, 1 no answer, 2 still writing.
    int32_t m_waitKind = 0;
    ZRN_TickTimer m_waitTimer;
    ZRN_TickTimer m_keepAlive;
    bool m_udpTest = false;
    // An erase whose open went out may have erased the file, whatever came after.
    bool m_eraseSent = false;
    ZRN_ZovUdpTestLink m_link;
    ZRN_MessageCallbackPfn m_childCallback;
};
