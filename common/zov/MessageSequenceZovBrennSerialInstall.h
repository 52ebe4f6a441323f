#pragma once
#include <cstdint>
#include "zov/MessageSequenceZov.h"

class ZRN_Buffer;
class ZRN_Camera;

// Installs firmware on a variant camera (model types 7, 13, 14, 15) over its serial line: a
// running camera is reset through its Cohu or Pelco-D protocol, the link turns to the serial-
// install protocol (10), the boot loader's "====" / "C" handshake opens the transfer, the line
// is emptied, the file goes out in 128-byte blocks (ACK, NAK or CAN CAN per block) and the end
// of transmission closes it; then the camera is looked for again under Cohu and Pelco-D (after
// a failed transfer under the serial-install protocol).
//
// The install succeeds only when every block was acknowledged and the camera was found again;
// a failed transfer ends with 105 after the search, a search that runs out with 203. The link
// protocol the camera had is set back on every failure; after success it is set back when it
// was not the serial-install protocol. Argument 0 is the firmware as a ZRN_Buffer object, which
// the sequence takes over. A failed install stays at the phase and percent where it stopped, and
// its failure detail says what the camera is left with.
class ZRN_MessageSequenceZovBrennSerialInstall : public ZRN_MessageSequenceZov {
public:
    static constexpr uint32_t MAX_BLOCK_TRIES = 128;  // the 128th NAK of a block cancels
    static constexpr uint32_t MAX_SEARCHES = 10;
    static constexpr uint32_t MAX_FLUSHES = 100;
    static constexpr uint32_t RESULT_MODEL_TYPE = 7;

    ZRN_MessageSequenceZovBrennSerialInstall();
    ~ZRN_MessageSequenceZovBrennSerialInstall() override;

    // A new sequence; 101 when none can be had.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);

    ZRN_Status RunStep() override;

private:
    ZRN_Camera* GetCameraObject() const;
    void SetLinkProtocol(int32_t protocol);
    // Sets the remembered protocol back (on a failure, or when it is not 10) and ends.
    ZRN_Status End(ZRN_Status status);
    ZRN_Status StartUnlessAborted(ZRN_Message* child);
    ZRN_Status Exchange(const char* send, uint32_t sendLength, const char* expect, int32_t tries, const wchar_t* label);
    ZRN_Status ModelGet();
    ZRN_Status SendBlock();

    ZRN_Buffer* m_file = nullptr;
    uint32_t m_size = 0;
    uint32_t m_left = 0;
    uint32_t m_lastBlockSize = 0;
    uint32_t m_packet = 1;
    uint32_t m_retries = 0;
    uint32_t m_searches = 0;
    uint32_t m_flushes = 0;
    bool m_failed = false;
    bool m_found = false;
    bool m_resend = false;
    // How far the install went: the camera reset into its boot loader, a block of the file sent.
    bool m_resetSent = false;
    bool m_blockSent = false;
    int32_t m_protocol = -1;
    uint8_t m_block[128] = {};
};
