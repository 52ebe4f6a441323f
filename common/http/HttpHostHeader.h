#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"
#include "http/MessageHeaderHttp.h"

// The Host header of a received request: host and port (80 when none is given).
class ZRN_HttpHostHeader : public ZRN_MessageHeaderHttp {
public:
    static constexpr int32_t DEFAULT_PORT = 80;

    ZRN_HttpHostHeader();
    ~ZRN_HttpHostHeader() override;

    // The value becomes the text; without ":" the whole text is the host; otherwise the host is
    // the text before the first ":", and what follows must be shorter than 32 characters and
    // begin with a port number (0 to 65535; characters after the number are ignored). 105 when
    // it does not.
    ZRN_Status Parse(const std::wstring& text);
    void Reset();

    const std::wstring& GetHost() const { return m_host; }
    int32_t GetPort() const { return m_port; }

private:
    std::wstring m_host;
    int32_t m_port = DEFAULT_PORT;
};
