#pragma once
#include <cstdint>
#include <string>
#include "comm/MessagePhysical.h"

// The codec of the Cohu protocol: one camera operation as one request frame (0xF8, the camera's
// address, a command text with its data, and a checksum 0x80 OR the low four bits of the
// exclusive-or of the bytes from the address on) and its answer: the acknowledgement 0x06, the
// refusal 0x15, or for a query the acknowledgement and a reply frame of the same layout. The
// command and response tables (CohuTables.h) give every length. Objects come from the pool
// "MsgCohu".
//
// The transport thread asks the request for the length of its reply (ScanRawReadBufferForNextMessage
// over CalculateMinBytesToReadForResponse), creates a response of the request's id, has it parse
// the frame and then asks the request to check the adopted response (ValidateResponse).
class ZRN_MessageCohu : public ZRN_MessagePhysical {
public:
    // Message ids of the protocol; 0x5002, 0x5003 and 0x5005 carry the camera's own names
    // (camera/MessageIds.h).
    enum : uint32_t {
        ZRN_MESSID_COHU = 0x5001,              // a frame put in the raw buffer by the caller
        ZRN_MESSID_COHU_RAW_COMMAND = 0x5004,  // argument 0: command text and data as a wide text
    };
    enum : int32_t { ZRN_PROTOCOL_COHU = 6 };
    enum : uint8_t {
        COHU_START = 0xF8,
        COHU_ACK = 0x06,
        COHU_NAK = 0x15,
        COHU_PASS_THROUGH_START = 0x81,
    };

    ZRN_MessageCohu();
    ~ZRN_MessageCohu() override;

    // A pooled object (the one returned last), else a new one; 101 when none can be had.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);
    // Puts the codec into the message factory: 0x5001 by id, and the rows of protocol 6 (the
    // Cohu sequences, the unsupported ids, the ids that need a feature of the camera, every other
    // id to the codec).
    // Once per process; later calls do nothing.
    static ZRN_Status RegisterFactoryRows();

    uint32_t GetExtraTimeout() override;
    ZRN_Status Reset() override;
    ZRN_Status ReturnToPool() override;

    // Request side of the device: how many bytes a received request still needs. Bytes that
    // start no frame are dropped from the front of the buffer.
    ZRN_Status CalculateMinBytesToReadForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                                     uint32_t& frameLength) override;
    // Reply side, on the request that was sent: takes acknowledgements out of the buffer, drops
    // what cannot start the reply and answers the reply's length and the bytes still missing.
    ZRN_Status CalculateMinBytesToReadForResponse(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                                  uint32_t& frameLength);
    // The transport's frame finder: CalculateMinBytesToReadForResponse.
    ZRN_Status ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                               uint32_t& frameLength) override;
    ZRN_Status GenerateRawSendBuffer() override;
    ZRN_Status ParseRawReadBufferForAResponse() override;
    // On the request, once the transport has adopted the parsed response: checks that the reply
    // answers the request's command and echoes its index (306 otherwise: the transport drops it and
    // waits on) and translates the video format and exposure mode codes.
    ZRN_Status ValidateResponse() override;
    // True when the adopted reply frame is recognised as a reply to another command than this
    // request's (and is no address reply): the late reply of an earlier query.
    bool IsLateReplyOfAnotherQuery(const ZRN_MessageCohu& response) const;

    // Appends the preset code of the index to the raw buffer; 200 above 63 or when it is full.
    ZRN_Status WritePresetCode(uint32_t index);
    // Appends (raw byte at offset >> shift) AND mask as a result, with "<name=value>" in the
    // trace text; 200 (and nothing appended) for an offset outside the frame.
    ZRN_Status AddResultBits(uint32_t offset, uint32_t shift, uint32_t mask, const wchar_t* name);

    // An acknowledgement was taken from the receive buffer during this exchange.
    bool IsAckSeen() const { return m_ackSeen; }

    // Device side: answers the request held in the raw buffer (read index 0) as a Cohu camera
    // would, applying it to the message's camera. The answer (id 0x5001, to the request's
    // response address) becomes the request's child; nothing is queued for a request that is
    // ignored or cannot be handled. Always ends by notifying the parent.
    ZRN_Status ProcessRequest() override;
    // The one frame of the camera pass-through mode (0x81 or 0x88, 0x00, 0xFF).
    ZRN_Status ProcessPassThroughRequest();
    // Command lookup, checksum, handling by command code and the answer; read index at 2.
    ZRN_Status DecodeRequest();
    // Appends 0x06, 0xF8, the address, the text and its checksum to the reply's raw buffer.
    static ZRN_Status WriteResponseFrame(ZRN_MessageCohu& reply, uint32_t address, const std::string& text);

private:
    // How a received request is answered.
    enum : int32_t {
        ANSWER_ACK = 0,
        ANSWER_RESPONSE = 1,    // one response frame of the answer text
        ANSWER_NAK = 2,
        ANSWER_NONE = 3,        // nothing is sent; the status says why
        ANSWER_WRITTEN = 4,     // the response frames are in the reply already
    };
    // The answer being built for one received request.
    struct DeviceAnswer {
        ZRN_MessageCohu* reply = nullptr;
        uint32_t own = 0;        // the device's own address byte
        std::string text;        // the response text, begun with the row's reply text
        int32_t kind = ANSWER_ACK;
        ZRN_Status status = ZRN_STATUS_OK;  // returned with the answer, or why none is sent
        void None(ZRN_Status why) {
            kind = ANSWER_NONE;
            status = why;
        }
    };
    // The request's data: reads stop before the checksum byte (105 past it).
    ZRN_Status ReadData(uint8_t& value);
    uint32_t DataLeft() const;
    // A further command of a combined request: the first row whose text the data holds at the
    // read index; the read index moves past it. Its code, or -1 (index unmoved) when none.
    int32_t TakeCommandAtReadIndex();
    // A text field of exactly width bytes of the request; bytes above 127 become '?'.
    ZRN_Status ReadTextField(uint32_t width, std::wstring& text);
    // A camera text as a field of exactly width ASCII characters, filled with blanks (before
    // the text when right-aligned); characters outside ASCII become '?'.
    static std::string TextField(const std::wstring& text, uint32_t width, bool rightAligned);
    // The handling of each command group by code; false for a code of another group.
    bool DecodeMotionRequest(int32_t code, DeviceAnswer& answer);
    bool DecodePresetRequest(int32_t code, DeviceAnswer& answer);
    bool DecodeImageRequest(int32_t code, DeviceAnswer& answer);
    bool DecodeStatusRequest(int32_t code, DeviceAnswer& answer);
    // Queues the filled reply as the request's child (the request's callback moves to it).
    ZRN_Status QueueReply(ZRN_MessageCohu* reply);
    ZRN_Status CreateReply(ZRN_MessageCohu*& reply);

    // The command of the message's id after the start byte and the address.
    ZRN_Status WriteCommand();
    // Appends a wide text as exactly width ASCII bytes (cut, or filled with blanks); the bytes
    // written go to ascii. 105 for a character outside 1..127.
    ZRN_Status WriteFixedText(const std::wstring& text, uint32_t width, std::string& ascii);
    // The payload of a reply frame by its kind.
    ZRN_Status ParsePayload(int32_t kind, uint32_t prefixLength);
    ZRN_Status ParsePressure(bool negative, const uint8_t* payload, uint32_t length);
    ZRN_Status ParseTemperature(bool negative, const uint8_t* payload, uint32_t length);
    // The response adopted last.
    ZRN_MessageCohu* LastResponse();

    bool m_ackSeen = false;
};
