#pragma once
#include <cstdint>
#include <string>

// One header of an HTTP message: its id in the header table (-1 for a name the table lacks), its
// value as received or to be sent, and, for a name the table lacks, the name as received, so the
// header can be written again.
class ZRN_MessageHeaderHttp {
public:
    ZRN_MessageHeaderHttp();
    ZRN_MessageHeaderHttp(int32_t id, const std::wstring& value);
    ZRN_MessageHeaderHttp(int32_t id, std::wstring&& value);
    ZRN_MessageHeaderHttp(const ZRN_MessageHeaderHttp&) = default;
    ZRN_MessageHeaderHttp& operator=(const ZRN_MessageHeaderHttp&) = default;
    ZRN_MessageHeaderHttp(ZRN_MessageHeaderHttp&&) = default;
    ZRN_MessageHeaderHttp& operator=(ZRN_MessageHeaderHttp&&) = default;
    virtual ~ZRN_MessageHeaderHttp();

    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    const std::wstring& GetValue() const { return m_value; }
    void SetValue(const std::wstring& value) { m_value = value; }
    // The name as written: the table's name of the id, else the name as received.
    std::wstring GetName() const;
    const std::wstring& GetReceivedName() const { return m_receivedName; }
    void SetReceivedName(const std::wstring& name) { m_receivedName = name; }

protected:
    int32_t m_id = -1;
    std::wstring m_value;
    std::wstring m_receivedName;
};
