#pragma once
#include <cstdint>
#include <string>
#include "comm/QueryString.h"

// The query of a device URL: protocol, transport, response time-out, serial settings, device id
// and description. Free-text values (device id, description) are percent-encoded in the list and
// decoded when read, so that '&', '=' and '%' read back as written.
class ZRN_QueryStringDevice : public ZRN_QueryString {
public:
    ZRN_QueryStringDevice();
    ~ZRN_QueryStringDevice() override;

    // Defaults and an empty list.
    virtual void Reset();
    ZRN_Status Parse(const std::wstring& query) override;
    ZRN_Status Write(std::wstring& out) const override;

    ZRN_Status SetProtocol(int32_t protocol);
    ZRN_Status SetTransport(int32_t transport);
    ZRN_Status SetTms(uint32_t milliseconds);
    ZRN_Status SetBaud(int32_t baud);
    ZRN_Status SetByteSize(uint32_t bits);
    ZRN_Status SetParity(int32_t parity);
    ZRN_Status SetStopBits(int32_t stopBits);
    ZRN_Status SetDeviceId(const std::wstring& deviceId);
    ZRN_Status SetDescription(const std::wstring& description);

    int32_t GetProtocol() const { return m_protocol; }
    int32_t GetTransport() const { return m_transport; }
    uint32_t GetTms() const { return m_tms; }
    int32_t GetBaud() const { return m_baud; }
    uint32_t GetByteSize() const { return m_byteSize; }
    int32_t GetParity() const { return m_parity; }
    int32_t GetStopBits() const { return m_stopBits; }
    const std::wstring& GetDeviceId() const { return m_deviceId; }
    const std::wstring& GetDescription() const { return m_description; }

    // Name tables (exact, case-sensitive lookups). Unknown numbers give the empty name.
    static const wchar_t* GetProtocolName(int32_t protocol);
    static int32_t GetProtocolNumber(const std::wstring& name);  // -1 when unknown
    static const wchar_t* GetTransportName(int32_t transport);
    static int32_t GetTransportNumber(const std::wstring& name);  // -1 when unknown

private:
    ZRN_Status SetOrRemove(const wchar_t* key, bool remove, const std::wstring& value);

    int32_t m_protocol;
    int32_t m_transport;
    uint32_t m_tms;
    int32_t m_baud;
    uint32_t m_byteSize;
    int32_t m_parity;
    int32_t m_stopBits;
    std::wstring m_deviceId;
    std::wstring m_description;
};
