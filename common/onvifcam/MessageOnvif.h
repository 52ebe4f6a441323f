#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "camera/MessageIds.h"
#include "http/MessageHttp.h"
#include "http/SoapDocument.h"

class ZRN_CameraCommParams;
class ZRN_SoapBodyOnvifDeviceMsg;
class ZRN_SoapBodyOnvifMediaMsg;
class ZRN_SoapBodyOnvifPTZMsg;

// One SOAP 1.2 request to an ONVIF camera, sent as an HTTP POST, and the parse of its answer.
// Objects come from the pool "MsgOnvif".
//
// Generic camera operations (pan, tilt and zoom position, preset save and recall) build their PTZ
// request from the id and arguments; the answer becomes the operation's result. The raw service
// ids 0x20001 to 0x20004 carry a body of service type id - 0x20000 (1 device, 2 media, 3 PTZ,
// 4 notification consumer) that the creator fills and, in the answer, the parsed body.
//
// The HTTP status of an answer counts: 401 gives 250, 403 251, any other non-2xx 302 (a SOAP
// Fault in it gives 2001), and a 2xx answer without body 303.
//
// Credentials: with an ONVIF user set in the camera's link parameters every request carries a
// WS-Security UsernameToken. The link keeps the camera's last HTTP Digest challenge: every
// request answers it (qop=auth, MD5, the next nonce count) until the camera asks again. A 401
// with a new challenge sends the request once more answering that one; a 401 of the challenge
// the request answered gives 250. Dumps show the Authorization header by its scheme and the
// text of every secret element (Password, Nonce, PrivateKey, Passphrase, Key, Data) as stars.
class ZRN_MessageOnvif : public ZRN_MessageHttp {
public:
    enum : int32_t {
        ZRN_BODY_NONE = 0,
        ZRN_BODY_DEVICE = 1,
        ZRN_BODY_MEDIA = 2,
        ZRN_BODY_PTZ = 3,
        ZRN_BODY_NOTIFICATION_CONSUMER = 4,
    };
    enum : int32_t { ZRN_PROTOCOL_ONVIF = 12 };

    ZRN_MessageOnvif();
    ~ZRN_MessageOnvif() override;

    // A pooled object (the one returned last), else a new one; 101 when none can be had. The raw
    // service ids get their body here.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);
    // Puts the codec into the message factory. Once per process; later calls do nothing.
    static ZRN_Status RegisterFactoryRows();

    ZRN_Status Reset() override;
    ZRN_Status ReturnToPool() override;
    ZRN_Status GenerateRawSendBuffer() override;
    ZRN_Status ParseRawReadBufferForAResponse() override;
    // The raw bytes as a SOAP document without HTTP, into the body created beforehand.
    ZRN_Status ParseRawReadBufferForARequest() override;
    // A request refused with a new Digest challenge goes out once more, answering it.
    bool RetryAfterFailure(ZRN_Status status) override;
    // On the request once its answer is its child: an answer whose element is not the request's
    // own response (XResponse to X) fails the request with 303, its status set on the answer; a
    // preset save keeps the token that the camera gave the preset.
    ZRN_Status ValidateResponse() override;
    void MaskDumpBytes(const uint8_t* data, uint32_t length, std::vector<uint8_t>& masked) const override;

    // Installs a new body of the service type (1 to 4): 200 for another type, 101 when it cannot
    // be allocated (the body type then stays), 202 for a body this build does not have.
    ZRN_Status CreateSoapBody(int32_t type);
    int32_t GetBodyType() const { return m_bodyType; }
    ZRN_SoapBodyOnvifDeviceMsg* GetSoapBodyOnvifDeviceMsg() const;
    ZRN_SoapBodyOnvifMediaMsg* GetSoapBodyOnvifMediaMsg() const;
    ZRN_SoapBodyOnvifPTZMsg* GetSoapBodyOnvifPTZMsg() const;
    // The device body of this message's answer (its first child), or its own without a child.
    ZRN_Status GetDeviceResponseBody(ZRN_SoapBodyOnvifDeviceMsg*& out);

    ZRN_SoapDocument& GetDocument() { return m_document; }

    // The token that recalls a preset (index 0 to 63): the camera's own, learnt when its presets
    // were read or when the preset was saved; while the camera's presets are unknown, "Preset_"
    // and the index, which cameras that take a client's tokens accept. False (logged) when the
    // camera is known to have no such preset.
    static bool RecallToken(ZRN_CameraCommParams* comm, uint32_t index, std::wstring& token);
    // The longest token of a camera (the schema's ReferenceToken); a longer one is cut.
    static constexpr size_t MAX_TOKEN_LENGTH = 64;

protected:
    // The request body of a generic id.
    ZRN_Status GenerateSoapBody();
    // A parsed GetStatusResponse as the result of a position query: the asked axis's position
    // (result 0, required), then the pan, tilt and zoom positions of the same answer as the
    // camera's carried positions (ZRN_Camera::CARRIED_POSITIONS_FIRST).
    ZRN_Status ApplyPTZStatus();

private:
    // 0 when the answer's Body element is the response to this request's (or either body has no
    // kind table), else 303 (logged).
    ZRN_Status AnswersThisRequest(const ZRN_MessageOnvif& answer) const;
    // Registers a fresh (write-less) WS-Security header extension in the envelope.
    ZRN_Status AddSecurityExtension();
    // The outcome of the HTTP status of a received answer; 0 for a 2xx.
    ZRN_Status HttpStatusOutcome() const;
    // The link's credentials into the WS-Security header, and on the Digest retry the
    // Authorization header.
    ZRN_Status ApplyCredentials();
    ZRN_Status WriteDigestAuthorization();

    ZRN_SoapDocument m_document;
    int32_t m_bodyType = ZRN_BODY_NONE;
    // The request goes out (or went out) the second time, answering a new challenge.
    bool m_digestRetry = false;
    // The challenge that the request's Authorization answers; empty: none.
    std::wstring m_answeredChallenge;
    // Where the dump masking stands in the bytes shown so far: in a tag (its name gathered),
    // inside the text of a secret element.
    mutable bool m_maskInTag = false;
    mutable bool m_maskInSecret = false;
    mutable bool m_maskNameDone = false;
    mutable bool m_maskClosing = false;
    mutable bool m_maskSlash = false;
    mutable std::string m_maskTag;
};
