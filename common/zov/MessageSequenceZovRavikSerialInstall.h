#pragma once
#include <cstdint>
#include <string>
#include "core/BufferDiskFile.h"
#include "zov/MessageSequenceZov.h"

// Installs firmware on the remote unit over its serial console: walks the console menu into the
// download mode ("Enter your choice now:", the download menu, "ZOV:", "-SEND FILE NOW-C"),
// empties the line until it is quiet, sends the file in 128-byte blocks (ACK, NAK or CAN CAN per
// block) and closes with the end of transmission.
//
// The firmware is the file that the controller setting "RavikFirmwareImage" names (an empty
// setting fails with 600). A block refused with CAN or an unknown byte, or NAKed 128 times,
// stops the transfer: the end of transmission follows and the sequence ends with 105. A line
// that does not go quiet within 100 flushes ends it with 105 before any block.
class ZRN_MessageSequenceZovRavikSerialInstall : public ZRN_MessageSequenceZov {
public:
    static constexpr uint32_t MAX_BLOCK_TRIES = 128;
    static constexpr uint32_t MAX_FLUSHES = 100;
    static constexpr uint32_t DOWNLOAD_PAUSE_MS = 1000;
    static constexpr uint32_t RESULT_MODEL_TYPE = 7;

    ZRN_MessageSequenceZovRavikSerialInstall();
    ~ZRN_MessageSequenceZovRavikSerialInstall() override;

    // A new sequence; 101 when none can be had.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);

    ZRN_Status RunStep() override;

private:
    ZRN_Status OpenFirmware();
    ZRN_Status Exchange(const std::string& send, const std::string& expect, int32_t tries, const wchar_t* label);
    ZRN_Status SendBlock();
    ZRN_Status CheckChild();

    ZRN_BufferDiskFile m_file;
    std::wstring m_path;
    uint32_t m_size = 0;
    uint32_t m_left = 0;
    uint32_t m_lastBlockSize = 0;
    uint32_t m_packet = 1;
    uint32_t m_lastPercent = 0;
    uint32_t m_retries = 0;
    uint32_t m_flushes = 0;
    bool m_resend = false;
    bool m_stopped = false;
    ZRN_Status m_final = ZRN_STATUS_OK;
    uint8_t m_block[128] = {};
};
