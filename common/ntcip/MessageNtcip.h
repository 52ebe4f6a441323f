#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "camera/Camera.h"
#include "comm/MessagePhysical.h"
#include "core/ObjectIdentifier.h"
#include "core/Variant.h"

class ZRN_MibObject;

// The codec of NTCIP over UDP: one object is one SNMPv1 message (RFC 1157) in the Basic
// Encoding Rules, a request the controller sends to a camera or a datagram it receives. A
// camera operation (a generic message id with its arguments) becomes a Get or Set request whose
// variable bindings name objects of the NTCIP object table (ZRN_Mib); the camera's reply becomes
// the results the camera model reads. Objects come from the pool "MsgNtcip".
//
// The request-id is the message's sequence number: 1 to 200, then 1 again, drawn from one
// counter for the whole process when the message is first built (so it keeps its id over its
// retries). The community is the one of the controller's setting (ZRN_NtcipCommunity); a reply
// must carry it. Every byte dump of the message has the community masked, and its trace text
// shows a mask in its place.
//
// Reading is strict: every length is checked against the bytes left before anything is read,
// lengths have the short form or one to four long-form octets, a binding's length must equal its
// content, an INTEGER has one to four content octets (five when the first is 00: a value from
// 2^31 on, kept unsigned), the error-status is 0 to 5, and the bytes parsed hold exactly one
// message (the device side answers each of several requests in one datagram on its own).
class ZRN_MessageNtcip : public ZRN_MessagePhysical {
public:
    // Message ids of the protocol.
    enum : uint32_t {
        ZRN_MESSID_NTCIP = 0x3001,               // a received datagram (renamed by its PDU) or a raw one
        ZRN_MESSID_NTCIP_GET_REQUEST = 0x3002,
        ZRN_MESSID_NTCIP_GET_NEXT_REQUEST = 0x3003,
        ZRN_MESSID_NTCIP_GET_RESPONSE = 0x3004,  // the device side's answer: the bindings in the arguments
        ZRN_MESSID_NTCIP_SET_REQUEST = 0x3005,   // the bindings in the arguments
        ZRN_MESSID_NTCIP_MAX_MODULES_GET = 0x3006,
        ZRN_MESSID_NTCIP_MODULE_TABLE_GET = 0x3007,  // argument 0: the module count
        ZRN_MESSID_NTCIP_HDLC = 0x6001,
        ZRN_MESSID_NTCIP_HDLC_GET_REQUEST = 0x6002,
        ZRN_MESSID_NTCIP_HDLC_GET_NEXT_REQUEST = 0x6003,
        ZRN_MESSID_NTCIP_HDLC_GET_RESPONSE = 0x6004,
        ZRN_MESSID_NTCIP_HDLC_SET_REQUEST = 0x6005,
    };
    enum : int32_t {
        ZRN_PROTOCOL_NTCIP = 4,
        ZRN_PROTOCOL_NTCIP_HDLC = 5,
    };
    // PDU types (their BER tags).
    enum : int32_t {
        ZRN_PDU_NONE = -1,
        ZRN_PDU_GET_REQUEST = 0xA0,
        ZRN_PDU_GET_NEXT_REQUEST = 0xA1,
        ZRN_PDU_GET_RESPONSE = 0xA2,
        ZRN_PDU_SET_REQUEST = 0xA3,
    };
    // BER tags.
    enum : uint32_t {
        ZRN_BER_INTEGER = 0x02,
        ZRN_BER_OCTET_STRING = 0x04,
        ZRN_BER_NULL = 0x05,
        ZRN_BER_OBJECT_IDENTIFIER = 0x06,
        ZRN_BER_SEQUENCE = 0x30,
        ZRN_BER_COUNTER = 0x41,
    };
    // The module table request of one message holds at most this many modules (8 arguments
    // each in the 191 of a message).
    static constexpr uint32_t MAX_MODULES = 23;
    static constexpr uint32_t MAX_REQUEST_ID = 200;

    ZRN_MessageNtcip();
    ~ZRN_MessageNtcip() override;

    // A pooled object (the one returned last), else a new one; 101 when none can be had.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);
    // The start-up registration of NTCIP, for the program to call once its settings have
    // loaded: loads the object table, takes the community from the settings, and puts the UDP
    // and HDLC codecs and the NTCIP sequences into the message factory (0x3001 and 0x6001 by
    // id, the rows of protocols 4 and 5). The rows are registered once per process; the
    // community is taken again on every call.
    static ZRN_Status RegisterFactoryRows();

    // Draws the next request-id and marks the sequence number as set.
    ZRN_Status Init();

    ZRN_Status Reset() override;
    ZRN_Status ReturnToPool() override;

    // Requests on the device side: one SEQUENCE after another, each as long as its header says
    // (bytes that do not begin one are taken whole). Replies: a datagram is taken whole, 202 for
    // the count and the frame finder.
    ZRN_Status CalculateMinBytesToReadForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                                     uint32_t& minimumLength) override;
    virtual ZRN_Status CalculateMinBytesToReadForResponse(uint8_t* buffer, uint32_t& count, int32_t& bytesNeeded,
                                                          uint32_t& total);
    ZRN_Status ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                               uint32_t& frameLength) override;
    // The request of the operation: the bindings of the message id, then BuildMessage.
    ZRN_Status GenerateRawSendBuffer() override;
    // ParseMessage of the datagram.
    ZRN_Status ParseRawReadBufferForAResponse() override;
    // The datagram must hold exactly one message (a SEQUENCE that ends where the bytes end).
    ZRN_Status ParseRawReadBufferForARequest() override;
    // On the request, with its parsed reply adopted as the first child: the reply's results in
    // the form the camera model reads for the operation. A failure stays in the reply's status.
    ZRN_Status ValidateResponse() override;
    // The copy of a dump with the community's bytes replaced (see ZRN_NtcipCommunity). Bytes
    // that do not begin an SNMP message are masked whole: they may be a piece of one.
    void MaskDumpBytes(const uint8_t* data, uint32_t length, std::vector<uint8_t>& masked) const override;

    // The message of a PDU type from the arguments (pairs for Get requests, triples for the
    // others) into the raw buffer.
    ZRN_Status BuildMessage(int32_t pduType);
    // Reads the raw buffer from its start: version, community, PDU and bindings. The results
    // become (object id, index[, value]) per binding; 391 to 395 for a nonzero error-status
    // (received, or set for an unknown or, in a Set, read-only object).
    ZRN_Status ParseMessage();
    // Keeps the chosen members of each (id, index, value) triple of the results.
    ZRN_Status SelectResults(bool keepId, bool keepIndex, bool keepValue);

    // The binding list in the arguments.
    ZRN_Status StartBindings(uint32_t objectId, uint32_t index);
    ZRN_Status AddBindingName(uint32_t objectId, uint32_t index);
    ZRN_Status StartBindingsWithValue(uint32_t objectId, uint32_t index, const ZRN_Variant& value);
    ZRN_Status AddBinding(uint32_t objectId, uint32_t index, const ZRN_Variant& value);
    ZRN_Status AddBindingUint(uint32_t objectId, uint32_t index, uint32_t value);
    ZRN_Status AddBindingInt(uint32_t objectId, uint32_t index, int32_t value);
    ZRN_Status AddBindingBytes(uint32_t objectId, uint32_t index, const std::string& bytes);
    ZRN_Status AddBindingText(uint32_t objectId, uint32_t index, const char* text);
    ZRN_Status AddBindingByte(uint32_t objectId, uint32_t index, uint32_t byte);
    ZRN_Status AddBindingTwoBytes(uint32_t objectId, uint32_t index, uint32_t first, uint32_t second);

    int32_t GetPduType() const { return m_pduType; }
    int32_t GetVersion() const { return m_version; }
    void SetVersion(int32_t version) { m_version = version; }
    // The community as parsed or to be sent (a secret: never log it).
    const std::string& GetCommunity() const { return m_community; }
    void SetCommunity(const std::string& community) { m_community = community; }
    int32_t GetErrorStatus() const { return m_errorStatus; }
    void SetErrorStatus(int32_t status) { m_errorStatus = status; }
    int32_t GetErrorIndex() const { return m_errorIndex; }
    void SetErrorIndex(int32_t index) { m_errorIndex = index; }

    // Where the community's bytes lie in bytes that begin with an SNMP message. Found: true
    // with the range (cut at the end of the bytes). Not found: false with knownClean set when
    // the bytes end before the community begins, clear when they do not read as a message start.
    static bool FindCommunity(const uint8_t* data, uint32_t length, uint32_t& offset, uint32_t& count,
                              bool& knownClean);

    // ----- The device side: the controller plays an NTCIP camera for the request's camera.
    // A response holds at most this many bindings (3 arguments each in the 191 of a message).
    static constexpr uint32_t MAX_RESPONSE_BINDINGS = 63;
    // The label geometry's reference size.
    static constexpr int32_t LABEL_REFERENCE_SIZE = 255;
    // The maker's name (moduleMake).
    static constexpr const char* MAKER_NAME = "Corvane";

    // The entry for a received request: HandleRequest, then the request tells its parent it is
    // done (the feed then sends the response, the request's child, if there is one).
    ZRN_Status ProcessRequest() override;
    // Parse, community check, dispatch, error response. A request whose community is not the
    // link's read community (Get) or write community (Set) gets no answer.
    ZRN_Status HandleRequest();
    // The answer of a GetRequest from the camera.
    ZRN_Status AnswerGet();
    // A SetRequest applied to the camera and answered.
    ZRN_Status ApplySet();
    // The error GetResponse of a status 391 to 395, echoing the request's bindings up to the
    // failed one (none for tooBig); the error-index on the wire counts the first binding as 1.
    ZRN_Status SendErrorResponse(ZRN_Status status);
    // The value of globalSetIDParameter for a camera: CRC-16/XMODEM of its configuration; 0
    // without device properties.
    static uint32_t ComputeSetId(ZRN_Camera* camera);
    // The received identifier of a binding (as read, known or not).
    const std::vector<ZRN_ObjectIdentifier>& GetReceivedIdentifiers() const { return m_receivedOids; }

protected:
    // Whether a parsed community is accepted (the controller's own community).
    virtual bool AcceptCommunity(const std::string& community) const;
    // Masks the community in the bytes of one SNMP message (see FindCommunity).
    static void MaskSnmpBytes(uint8_t* data, uint32_t length);

    // Writers.
    ZRN_Status WriteTagAndLength(uint32_t tag, uint32_t length);
    ZRN_Status InsertTagAndLength(uint32_t position, uint32_t tag, uint32_t length);
    ZRN_Status WriteInteger(int32_t value);
    ZRN_Status WriteUnsigned(uint32_t tag, uint32_t value);
    ZRN_Status WriteOctetString(const std::string& bytes);
    ZRN_Status WriteObjectIdentifier(const ZRN_ObjectIdentifier& oid);
    ZRN_Status WriteValue(const ZRN_Variant& value, int32_t objectType);
    ZRN_Status WriteVarBindList();
    ZRN_Status WritePdu();
    ZRN_Status WriteMessageBody();

    // Readers.
    ZRN_Status ReadTag(uint32_t& tag);
    ZRN_Status ReadTagAndLength(uint32_t& tag, uint32_t& length);
    ZRN_Status ReadIntegerContent(uint32_t length, uint32_t& value, bool& isUnsigned);
    ZRN_Status ReadInteger(int32_t& value);
    ZRN_Status ReadOctetStringContent(uint32_t length, std::string* bytes);
    ZRN_Status ReadOctetString(std::string& bytes);
    ZRN_Status ReadObjectIdentifierContent(uint32_t length, ZRN_ObjectIdentifier& oid);
    ZRN_Status ReadObjectIdentifier(ZRN_ObjectIdentifier& oid);
    ZRN_Status ReadValue(ZRN_Variant& value);
    ZRN_Status ReadVarBindList(uint32_t length);
    ZRN_Status ReadPdu(uint32_t length);
    ZRN_Status ReadMessageBody(uint32_t length);

    // The request of one generic operation (GenerateRawSendBuffer's table).
    ZRN_Status MapOperation(bool& build, int32_t& pduType);
    // The reply's results in the form of the request's operation.
    ZRN_Status ConvertResults(ZRN_MessageNtcip& request);

    int32_t m_pduType = ZRN_PDU_NONE;
    int32_t m_version = 0;
    std::string m_community;
    int32_t m_errorStatus = 0;
    int32_t m_errorIndex = 0;
    // The request-id came in five octets (from 2^31 on) and goes back so.
    bool m_requestIdUnsigned = false;
    // ----- The device side. The identifiers of the received bindings, in order.
    std::vector<ZRN_ObjectIdentifier> m_receivedOids;
    // A response's identifiers to echo: a binding with object id 0 names one by its index.
    std::vector<ZRN_ObjectIdentifier> m_echoOids;
    // The parse met more bindings than a message holds.
    bool m_tooManyBindings = false;
    // While the device side parses, any community passes the parse (it is checked afterwards).
    bool m_deviceSideParse = false;
    // Creates the response to this request (message id 0x3004 or 0x6004) with the shared members.
    ZRN_Status CreateResponse(ZRN_MessageNtcip*& response, bool copyError);
    // The Get value of one binding, appended to the response; 393 for a refused index.
    ZRN_Status AnswerOne(ZRN_MessageNtcip& response, ZRN_Camera& camera, uint32_t objectId, uint32_t index);
    // One Set binding checked and, with apply, applied and answered: the SNMP error status of a
    // binding that cannot be set (393 for a refused value or index). Unchecked, nothing changes.
    ZRN_Status ApplyOne(ZRN_MessageNtcip& response, ZRN_Camera& camera, uint32_t objectId, uint32_t index,
                        const ZRN_Variant& value, std::vector<ZRN_Camera::ZRN_stMotionCommand>& motion, bool apply);
    // Whether the request's community is the one its kind needs on its link.
    bool IsCommunityAllowed() const;

    // The PDU of the binding list that GenerateRawSendBuffer made from the operation's arguments.
    int32_t m_mappedPduType = ZRN_PDU_NONE;
};
