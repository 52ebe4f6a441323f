#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "comm/MessagePhysical.h"

class ZRN_DevicePropertiesVideoOutput;
class ZRN_Variant;

// The codec of the maker's binary protocol. One frame is one datagram: "<ZOV>", the address
// options, a sequence number, the frame kind and its body; every number but the fixed-width
// typed values is a var-int (below). The codec turns a camera operation (message id and
// arguments) into a get or set request of typed items, and the answer into one typed result
// with one status per item. Objects come from the pool "MsgZov".
//
// Var-int: 0 to 247 in one byte; 249, 250, 251 or 252 followed by 1 to 4 big-endian bytes;
// 255 alone for 0xFFFFFFFF. 248, 253 and 254 are no var-int (301).
//
// Sequence numbers come from one process-wide counter: a message takes one with its first
// frame (48 to 207, then 48 again) and keeps it for its resends; Reset clears it, so a pooled
// message taken again gets a new one.
//
// Frames that carry a user's stored password (item 236) or the snapshot upload URL (item 261)
// are never dumped: the codec sets the dump form "none" on the request that asks for them and
// on the response that holds them, and its trace shows "<redacted n bytes>" for a password and
// the URL without its password.
class ZRN_MessageZov : public ZRN_MessagePhysical {
public:
    enum : uint32_t {
        ZRN_MESSID_ZOV_MODE_GET = 0x2002,  // get of the camera's mode item
        ZRN_MESSID_ZOV_GET = 0x2003,       // get of the item ids held as unsigned arguments
        ZRN_MESSID_ZOV_SET = 0x2004,       // set of (item id, integer or wide-text value) argument pairs
        ZRN_MESSID_ZOV_FRAME = 0x2006,     // a frame that the caller wrote (file requests)
    };
    enum : int32_t { ZRN_PROTOCOL_ZOV = 0 };
    // The protocol's UDP port on the maker's cameras.
    enum : int32_t { ZRN_ZOV_UDP_PORT = 53935 };
    // Frame kinds.
    enum : uint32_t {
        ZRN_ZOV_GET_REQUEST = 0,
        ZRN_ZOV_GET_RESPONSE = 1,
        ZRN_ZOV_SET_REQUEST = 2,
        ZRN_ZOV_SET_RESPONSE = 3,
        ZRN_ZOV_FILE_REQUEST = 4,
        ZRN_ZOV_FILE_RESPONSE = 5,
    };
    // Address options.
    enum : uint32_t {
        ZRN_ZOV_OPTION_BROADCAST = 4,
        ZRN_ZOV_OPTION_MAC_FILTER = 5,
        ZRN_ZOV_OPTION_MAC_IGNORE = 6,
        ZRN_ZOV_OPTION_RESPONSE_DELAY = 7,
    };
    // Operations of file requests and responses.
    enum : uint32_t {
        ZRN_ZOV_FILE_OPEN_WRITE = 1,
        ZRN_ZOV_FILE_OPEN_READ = 2,
        ZRN_ZOV_FILE_WRITE = 3,
        ZRN_ZOV_FILE_READ = 4,
        ZRN_ZOV_FILE_COMMIT = 5,
        ZRN_ZOV_FILE_CLOSE = 6,
        ZRN_ZOV_FILE_OPEN_ERASE = 8,
    };
    // Type codes of typed values.
    enum : uint32_t {
        ZRN_ZOV_TYPE_NULL = 0,
        ZRN_ZOV_TYPE_INT8 = 1,
        ZRN_ZOV_TYPE_INT16 = 2,
        ZRN_ZOV_TYPE_INT24 = 3,
        ZRN_ZOV_TYPE_INT32 = 4,
        ZRN_ZOV_TYPE_TEXT = 16,
        ZRN_ZOV_TYPE_BYTES = 17,
        ZRN_ZOV_TYPE_STATUS = 18,
    };
    // A response holds at most one result per item; more items fail before any is taken.
    static constexpr uint32_t MAX_RESPONSE_ITEMS = ZRN_Message::MAX_RESULTS;

    ZRN_MessageZov();
    ~ZRN_MessageZov() override;

    // A pooled object (the one returned last), else a new one; 101 when none can be had.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);
    // Puts the codec and the sequence factory into the message factory: 0x2006 by id, and the
    // rows of protocol 0. Once per process; later calls do nothing.
    static ZRN_Status RegisterFactoryRows();
    // The rows of the serial boot and the serial installs (MessageZovSerialInstallRows.cpp):
    // protocols 8, 9 and 10, and the variant camera's install on Pelco-D (3) and Cohu (6)
    // links. Registered by RegisterFactoryRows.
    static ZRN_Status RegisterSerialInstallFactoryRows();
    // The next number of the process-wide counter (48 to 207). Any thread.
    static uint32_t TakeSequenceNumber();

    // The indexed item id (item + index x 65536); an index of 65536 or more gives 200.
    static ZRN_Status MakeIndexedItemId(uint32_t itemId, uint32_t index, uint32_t& indexedId);
    // The offset of the id within the first inclusive range, else within the second; 104 when
    // it lies in neither.
    static ZRN_Status GetItemOffset(uint32_t itemId, uint32_t first1, uint32_t last1, uint32_t first2,
                                    uint32_t last2, int32_t& offset);
    // The video output of the device properties of the message's camera whose index is the
    // item's offset (as GetItemOffset gives it); 104 when the offset is negative or not below the
    // number of outputs, 102 without a camera, record or video group (MessageZovVideoOutputs.cpp).
    static ZRN_Status GetVideoOutputForItem(ZRN_Message* message, uint32_t itemId, uint32_t first1, uint32_t last1,
                                            uint32_t first2, uint32_t last2, ZRN_DevicePropertiesVideoOutput*& output);

    // Takes the message's sequence number (and marks it taken).
    ZRN_Status AssignSequenceNumber() override;
    // Extra response time of slow requests, read from the frame in the raw buffer.
    uint32_t GetExtraTimeout() override;
    ZRN_Status Reset() override;
    ZRN_Status ReturnToPool() override;
    // A frame has no length: the transport hands whatever one read gave to the parse (202).
    ZRN_Status ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                               uint32_t& frameLength) override;
    ZRN_Status GenerateRawSendBuffer() override;
    ZRN_Status ParseRawReadBufferForAResponse() override;
    // Reads what every frame starts with: start, address options (the two MAC rejections:
    // 307) and sequence number.
    ZRN_Status ParseRawReadBufferForARequest() override;
    // Called on the request once its response is its first child: adapts the response's results
    // to what the operation's caller reads. A failure also becomes the response's status.
    ZRN_Status ValidateResponse() override;
    virtual uint32_t GetFileRequestExtraTimeout();
    virtual uint32_t GetSetRequestExtraTimeout();

    // Frame writers. WriteFrameHeader clears trace and raw buffer, takes a sequence number when
    // the message has none, and writes start, address options and number; the file requests of
    // the transfer sequences follow it with the kind and their fields (WriteVarUint).
    ZRN_Status WriteFrameHeader();
    // A get request of the item ids held as unsigned arguments, in argument order.
    ZRN_Status WriteGetRequest();
    // Replaces the arguments with the item ids, then WriteGetRequest.
    ZRN_Status WriteGetRequestForItems(uint32_t count, const uint32_t* itemIds);
    // Header, kind SetRequest and the item count; the items follow.
    ZRN_Status WriteSetRequestStart(uint32_t count);
    // Item id, the smallest integer type that holds the value, the value big-endian.
    ZRN_Status WriteIntegerItem(uint32_t itemId, int32_t value);
    // Item id, type 16, the UTF-8 length and bytes (a text that cannot be converted: 105).
    ZRN_Status WriteTextItem(uint32_t itemId, const std::wstring& text);
    // Item id, type 17, length and bytes.
    ZRN_Status WriteBytesItem(uint32_t itemId, const std::string& bytes);

    // The item id that the answer (this response) gave with result index; 200 beyond the results.
    ZRN_Status GetResultItemId(uint32_t index, uint32_t& itemId) const;

private:
    // One item of a set request that GenerateRawSendBuffer collects before writing.
    struct SetItem {
        uint32_t id;
        int32_t kind;  // 0 integer, 1 text, 2 bytes
        int32_t value;
        std::wstring text;
        std::string bytes;
    };

    // The frame of the message id (GenerateRawSendBuffer without its special ids).
    ZRN_Status WriteOperation(uint32_t id, bool& known);
    ZRN_Status WriteGetItems(const uint32_t* itemIds, uint32_t count);
    ZRN_Status WriteSetItems(const std::vector<SetItem>& items);
    ZRN_Status WriteGenericSet();
    ZRN_Status CollectMovement(std::vector<SetItem>& items);
    // Marks the frame as one that must not be dumped when the item carries a secret.
    void NoteSecretItem(uint32_t itemId);

    // Response side.
    ZRN_Status ParseItemList();
    ZRN_Status ParseFileResponse();
    ZRN_Status ReadTypedValue(uint32_t itemId, ZRN_Variant& value, std::wstring& trace);
    // The camera's own MAC address (all zero without a camera object).
    void GetOwnMac(uint8_t mac[6]);
    // The request's adaptation of this response's results.
    ZRN_Status AdaptResults(ZRN_MessageZov& request);
    // The item id of each result of a get or set answer, in result order.
    std::vector<uint32_t> m_resultItems;
};
