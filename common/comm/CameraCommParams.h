#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include "comm/Address.h"
#include "comm/Url.h"
#include "core/CollectionSafeWaitable.h"
#include "core/CriticalSection.h"
#include "core/Semaphore.h"
#include "core/Status.h"

class ZRN_Message;
class ZRN_Transport;

// Where and how a camera is reached: the link address, the transport that carries its messages,
// the baud rates to try when the serial rate is automatic, the ONVIF service URLs, and the
// exclusive use of the link by one message sequence. The collection itself is the queue of
// messages held off while a sequence holds the link.
class ZRN_CameraCommParams : public ZRN_CollectionSafeWaitable<ZRN_Message*> {
public:
    ZRN_CameraCommParams();
    // Stops and deletes the transport.
    ~ZRN_CameraCommParams() override;

    ZRN_Transport* GetTransport() const { return m_transport; }
    // Takes ownership; a transport also gives its type. An earlier transport is the caller's.
    void SetTransport(ZRN_Transport* transport);
    int32_t GetTransportType() const { return m_transportType; }
    void SetTransportType(int32_t type) { m_transportType = type; }
    // The model type is read by the threads that answer for the camera (the device side's feed,
    // the Worker) while the UI thread may change it.
    int32_t GetModelType() const { return m_modelType.load(std::memory_order_relaxed); }
    void SetModelType(int32_t type) { m_modelType.store(type, std::memory_order_relaxed); }

    ZRN_Address& GetAddress() { return m_address; }
    const ZRN_Address& GetAddress() const { return m_address; }
    // Copies the address; when the device service URL has a host, the host of the three service
    // URLs becomes the address (port and user information of each URL stay).
    ZRN_Status SetAddress(const ZRN_Address& address);

    // Serial settings of the address.
    ZRN_Status SetParity(int32_t parity);
    ZRN_Status SetStopBits(int32_t stopBits);
    ZRN_Status SetByteSize(int32_t byteSize);
    // A rate of -1 means automatic: the first rate of the list.
    ZRN_Status SetBaudRate(int32_t rate);
    ZRN_Status ClearBaudRates();
    ZRN_Status AddBaudRate(int32_t rate);
    // The next rate of the list into the address; after the last one rate 0 and 104, and the
    // list starts over.
    ZRN_Status NextBaudRateIndex();
    size_t GetBaudRateCount() const { return m_baudRates.size(); }

    // Exclusive use of the link by one message sequence. Keys are never 0.
    bool TryAcquireLink(uint32_t& key);
    bool IsLinkAvailable(uint32_t key) const;
    ZRN_Status ReleaseLink(uint32_t key);
    uint32_t GetLinkHolder() const { return m_holderKey.load(); }
    // Test seam: the key handed out last.
    void SetLastLinkKey(uint32_t key) { m_lastKey = key; }

    uint32_t GetSendGap() const { return m_sendGap.load(); }
    void SetSendGap(uint32_t ms) { m_sendGap.store(ms); }
    uint32_t GetResponseTimeout() const { return m_responseTimeout.load(); }
    void SetResponseTimeout(uint32_t ms) { m_responseTimeout.store(ms); }
    uint32_t GetExtraTime() const { return m_extraTime.load(); }
    void SetExtraTime(uint32_t ms) { m_extraTime.store(ms); }
    bool IsResponding() const { return m_responding.load(); }
    void SetResponding(bool responding) { m_responding.store(responding); }
    bool IsStreamOverTcp() const { return m_streamOverTcp.load(); }
    void SetStreamOverTcp(bool tcp) { m_streamOverTcp.store(tcp); }
    // Off: physical messages are sent without reading a response.
    bool IsExpectResponses() const { return m_expectResponses.load(); }
    void SetExpectResponses(bool expect) { m_expectResponses.store(expect); }

    // ONVIF service URLs.
    const ZRN_Url& GetDeviceServiceUrl() const { return m_deviceServiceUrl; }
    const ZRN_Url& GetMediaServiceUrl() const { return m_mediaServiceUrl; }
    const ZRN_Url& GetPtzServiceUrl() const { return m_ptzServiceUrl; }
    ZRN_Status SetDeviceServiceUrl(const std::wstring& text);
    ZRN_Status SetMediaServiceUrl(const std::wstring& text);
    ZRN_Status SetPtzServiceUrl(const std::wstring& text);
    static const std::wstring& GetDefaultServicePath();

    // The ONVIF user and password, held in memory only (never stored, logged or dumped); an empty
    // user sends no credentials. The password is wiped when replaced and with the object.
    void SetOnvifCredentials(const std::wstring& user, const std::wstring& password);
    void GetOnvifCredentials(std::wstring& user, std::wstring& password) const;
    // The value of the WWW-Authenticate header of the camera's last HTTP 401 answer. Requests
    // answer it until the camera asks again, each with the next nonce count.
    void SetOnvifChallenge(const std::wstring& challenge);
    std::wstring GetOnvifChallenge() const;
    // The challenge for the next request and how many requests answered it before (0 after a new
    // one); empty when the camera has not asked.
    std::wstring TakeOnvifChallenge(uint32_t& answered);

    // The media profile that the PTZ requests name: the camera's first profile with a PTZ
    // configuration, learnt at the open; empty before.
    void SetOnvifProfileToken(const std::wstring& token);
    std::wstring GetOnvifProfileToken() const;
    // The camera's own preset tokens by preset number (0 to 63). With known set the camera's
    // presets were read: a number without a token is no preset of the camera.
    void ClearOnvifPresetTokens(bool known);
    void SetOnvifPresetToken(int32_t preset, const std::wstring& token);
    // False when no token of the number is known.
    bool GetOnvifPresetToken(int32_t preset, std::wstring& token) const;
    bool AreOnvifPresetsKnown() const;

private:
    ZRN_Transport* m_transport = nullptr;
    int32_t m_transportType = -1;
    std::atomic<int32_t> m_modelType{-1};
    std::vector<int32_t> m_baudRates;
    size_t m_baudRateIndex = 0;
    int32_t m_unused1 = -1;
    int32_t m_unused2 = 0;
    int32_t m_unused3 = 0;
    ZRN_Address m_address;
    ZRN_Semaphore m_linkSemaphore{1, 1};
    std::atomic<uint32_t> m_holderKey{0};
    std::atomic<uint32_t> m_lastKey{0};
    std::atomic<uint32_t> m_sendGap{0};
    std::atomic<uint32_t> m_responseTimeout{0};
    std::atomic<uint32_t> m_extraTime{0};
    std::atomic<bool> m_responding{true};
    std::atomic<bool> m_streamOverTcp{false};
    std::atomic<bool> m_expectResponses{true};
    ZRN_Url m_deviceServiceUrl;
    ZRN_Url m_mediaServiceUrl;
    ZRN_Url m_ptzServiceUrl;
    mutable std::mutex m_onvifMutex;
    std::wstring m_onvifUser;
    std::wstring m_onvifPassword;
    std::wstring m_onvifChallenge;
    uint32_t m_onvifChallengeAnswered = 0;
    std::wstring m_onvifProfileToken;
    std::map<int32_t, std::wstring> m_onvifPresetTokens;
    bool m_onvifPresetsKnown = false;
};
