#pragma once
#include <cstdint>
#include <string>
#include "comm/MessagePhysical.h"

// The codec of the register protocol of the block cameras on a link of protocol 2. A request is
// a short ASCII text: a colon, a command letter, four hexadecimal digits of a register and two
// (byte registers) or four (word registers) hexadecimal digits of data; the camera answers with
// the same form. There is no address, checksum or terminator, so a link carries one camera.
//
//   ":R" register + 2 digits   read a byte register     reply ":R" register + value (8 bytes)
//   ":W" register + 2 digits   write a byte register    reply ":W" register + value (8 bytes)
//   ":r" register + 4 digits   read a word register     reply ":r" register + value (10 bytes)
//   ":w" register + 4 digits   write a word register    reply ":w" register + value (10 bytes)
//   ":M" + 6 digits            a message of the camera (never asked for; 8 bytes)
//
// Every camera operation of these cameras is one such request (the fixed requests and the
// generic register accesses 0x1001 to 0x1004 below) or a sequence of them. Objects are created
// new and deleted when released: the codec keeps no pool. It has no device side.
class ZRN_MessageHitachi454R : public ZRN_MessagePhysical {
public:
    // Message ids of the protocol: argument 0 the register, argument 1 the data.
    enum : uint32_t {
        ZRN_MESSID_HITACHI_READ_BYTE = 0x1001,
        ZRN_MESSID_HITACHI_WRITE_BYTE = 0x1002,
        ZRN_MESSID_HITACHI_READ_WORD = 0x1003,
        ZRN_MESSID_HITACHI_WRITE_WORD = 0x1004,
        ZRN_MESSID_HITACHI_AUTO_FOCUS_KEY = 0x1006,  // presses the auto-focus key (a toggle)
        ZRN_MESSID_HITACHI_KEY_RELEASE = 0x1007,     // releases the key (ends a toggle)
    };
    enum : int32_t { ZRN_PROTOCOL_HITACHI = 2 };
    // The model type without the maximum digital zoom operation.
    static constexpr int32_t MODEL_TYPE_HD_X20 = 11;

    ZRN_MessageHitachi454R();
    ~ZRN_MessageHitachi454R() override;

    // A new object; 101 when none can be had.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);
    // Puts the codec and the sequences of protocol 2 into the message factory. Once per process;
    // later calls do nothing.
    static ZRN_Status RegisterFactoryRows();

    // Request side: drops what precedes the first colon and asks for a request of 8 bytes.
    ZRN_Status CalculateMinBytesToReadForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                                     uint32_t& minimumLength) override;
    // Reply side, on the request that was sent: drops (and logs) what precedes the first colon,
    // and answers the reply length by its letter (total) and the bytes still missing (0 or below
    // when a whole reply is held). A colon followed by a letter that starts no reply clears the
    // buffer.
    ZRN_Status CalculateMinBytesToReadForResponse(uint8_t* buffer, uint32_t& count, int32_t& bytesNeeded,
                                                  uint32_t& total);
    // The transport's frame finder: CalculateMinBytesToReadForResponse in its terms.
    ZRN_Status ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                               uint32_t& frameLength) override;
    ZRN_Status GenerateRawSendBuffer() override;
    // Arguments (register, value) and the result (value); the auto-focus query gives 1 for auto
    // focus on and 0 for off instead. 301 for a reply that is not one, 200 for digits that are
    // not hexadecimal.
    ZRN_Status ParseRawReadBufferForAResponse() override;
    // On the request once its reply is its child. The camera answers each request in turn, marked
    // only by the request's letter and register: a reply of another letter or register is the
    // late reply of an earlier request (one that timed out), and 306 has the transport drop it and
    // wait on for this request's own.
    ZRN_Status ValidateResponse() override;

    // The text of dropped bytes in a log line: letters, digits and the colon as they are, every
    // other byte as "<XX>"; at most 255 characters, a text that does not fit ending in "...".
    static std::wstring DroppedText(const uint8_t* data, uint32_t length);

private:
    ZRN_Status SetFixedRequest(const char* text, const wchar_t* tag);
    ZRN_Status SetDigitalZoomRequest(bool fromMagnification);
    ZRN_Status SetRegisterRequest(uint32_t id);
};
