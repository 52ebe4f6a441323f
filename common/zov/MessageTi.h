#pragma once
#include <cstdint>
#include <string>
#include "comm/MessagePhysical.h"

// The exchange of the processor's ROM serial boot: one byte string sent, one text awaited. The
// reply counts only when the awaited text stands at the very end of what was received: the
// frame finder keeps just the tail of the received bytes that can still grow into the text and
// drops the rest (shown as text in the log). A message that awaits no text is only sent.
//
// Arguments (byte strings): 0 the bytes to send (may be empty), 1 the text awaited (may be
// empty). Not pooled. The bytes go out on the first try only: a later try (after a time-out)
// waits for the text again, since the ROM reads every byte it gets as the next of what it waits
// for, and a text sent twice would shift all that follows.
class ZRN_MessageTi : public ZRN_MessagePhysical {
public:
    enum : uint32_t { ZRN_MESSID_TI_EXCHANGE = 0x7002 };
    enum : int32_t { ZRN_PROTOCOL_TI_SERIAL_BOOT = 8 };

    ZRN_MessageTi();
    ~ZRN_MessageTi() override;

    // A new message; 101 when none can be had.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);

    // How many of the count received bytes to drop so that only a tail that can still grow into
    // the expected text remains: the first position i (from count - length when the text is
    // shorter than what was received, else 0) whose bytes up to the end equal the text's first
    // min(length, count - i) bytes. No such position: all count bytes (always so for an empty
    // text with bytes received).
    static uint32_t FindTextTail(const uint8_t* data, uint32_t count, const std::string& expected);

    // A text exchange message of the id (0x7002, or the block framer's 0x8005) for the camera:
    // the two byte strings as arguments, the tries, and the label in its trace.
    static ZRN_Status CreateTextExchange(ZRN_CameraContext* camera, ZRN_eMessageId id, const std::string& send,
                                         const std::string& expect, int32_t tries, const std::wstring& label,
                                         ZRN_Message*& out);

    // The text match above: the bytes still needed are the text's length minus the tail kept;
    // a kept tail equal to the whole text is the reply (its length in frameLength).
    ZRN_Status ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                               uint32_t& frameLength) override;
    // The bytes of argument 0 on the first try, none on a later one (more than 4096: 200);
    // another id: 301.
    ZRN_Status GenerateRawSendBuffer() override;
    // The text matched already; another id: 202.
    ZRN_Status ParseRawReadBufferForAResponse() override;

private:
    std::string Argument(uint32_t index) const;
};
