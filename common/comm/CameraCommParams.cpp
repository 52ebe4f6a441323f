/*
 * Keeps what is needed to reach one camera and hands it out to the threads that talk to it.
 * SetAddress carries a new IPv4 host over into the service URLs, and the baud rate list feeds the
 * serial rate of the address one entry at a time. The link is lent by key: TryAcquireLink gives a
 * key and ReleaseLink wants the same one back. The ONVIF credentials, challenge, profile and
 * preset tokens share one mutex; address, URLs and baud rates are not covered by it.
 */
#include "comm/CameraCommParams.h"
#include "comm/Transport.h"
#include "comm/UrlFtp.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

// Puts the address's dotted text in place of the URL's host; user information, port, path and
// query stay.
void ReplaceHost(ZRN_Url& url, const std::wstring& host) {
    std::wstring scheme, authority, path, query, fragment;
    if (url.GetParts(&scheme, &authority, &path, &query, &fragment) != ZRN_STATUS_OK) return;
    std::wstring oldHost, user, password;
    int32_t port = -1;
    SplitAuthority(authority, &oldHost, &port, &user, &password, -1);
    std::wstring rebuilt;
    // A port of -1 means that the URL named none; it is passed as a null pointer so that -1 is not
    // used as a number.
    BuildAuthority(rebuilt, host, port == -1 ? nullptr : &port, user, password, -1);
    url.SetParts(scheme.c_str(), rebuilt.c_str(), path.c_str(), query.c_str(), fragment.c_str(),
                 ZRN_Url::ZRN_URL_ESCAPE_NONE);
}

// A URL that cannot be split counts as having no host.
bool HasHost(const ZRN_Url& url) {
    std::wstring authority, host;
    if (url.GetParts(nullptr, &authority, nullptr, nullptr, nullptr) != ZRN_STATUS_OK) return false;
    SplitAuthority(authority, &host, nullptr, nullptr, nullptr, 0);
    return !host.empty();
}

}  // namespace

namespace {

void WipePassword(std::wstring& text) {
    // Writing through a volatile pointer keeps the compiler from dropping the zeros as dead
    // stores. The loop must come before clear(), which sets the size to 0.
    volatile wchar_t* p = text.data();
    for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

}  // namespace

ZRN_CameraCommParams::ZRN_CameraCommParams() {
    // The URL begins with scheme and path but no authority, so SetAddress leaves it alone until
    // SetDeviceServiceUrl has given it a host.
    m_deviceServiceUrl.SetParts(L"http", nullptr, GetDefaultServicePath().c_str(), nullptr, nullptr,
                                ZRN_Url::ZRN_URL_ESCAPE_NONE);
    (void)m_unused1;
    (void)m_unused2;
    (void)m_unused3;
}

ZRN_CameraCommParams::~ZRN_CameraCommParams() {
    if (m_transport) {
        // The transport is stopped while the object still exists, and only then deleted.
        m_transport->Stop();
        delete m_transport;
        m_transport = nullptr;
    }
    WipePassword(m_onvifPassword);
}

void ZRN_CameraCommParams::SetTransport(ZRN_Transport* transport) {
    m_transport = transport;
    // A null transport keeps the last type.
    if (transport) m_transportType = transport->GetTransportType();
}

ZRN_Status ZRN_CameraCommParams::SetAddress(const ZRN_Address& address) {
    m_address = address;
    if (HasHost(m_deviceServiceUrl) && address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4) {
        ZRN_Address host = address;
        host.SetPort(0);
        host.SetDeviceId(1);
        const std::wstring text = host.GetText();
        ReplaceHost(m_deviceServiceUrl, text);
        // A media or PTZ URL that has no host yet stays as it is.
        if (HasHost(m_mediaServiceUrl)) ReplaceHost(m_mediaServiceUrl, text);
        if (HasHost(m_ptzServiceUrl)) ReplaceHost(m_ptzServiceUrl, text);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraCommParams::SetParity(int32_t parity) {
    ZRN_Status st = m_address.SetParity(parity);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraCommParams::SetStopBits(int32_t stopBits) {
    ZRN_Status st = m_address.SetStopBits(stopBits);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraCommParams::SetByteSize(int32_t byteSize) {
    ZRN_Status st = m_address.SetByteSize(byteSize);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraCommParams::SetBaudRate(int32_t rate) {
    // A fixed rate leaves the list and its index untouched.
    if (rate != -1) {
        ZRN_Status st = m_address.SetBaudRate(rate);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        return ZRN_STATUS_OK;
    }
    // Automatic starts from the top of the list. With an empty list NextBaudRateIndex finds
    // nothing, so the call fails and the rate is 0.
    m_baudRateIndex = 0;
    ZRN_Status st = NextBaudRateIndex();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// The index goes back with the list, so that rates added later are tried from the first one.
ZRN_Status ZRN_CameraCommParams::ClearBaudRates() {
    m_baudRates.clear();
    m_baudRateIndex = 0;
    return ZRN_STATUS_OK;
}

// Rates are tried in the order they were added, and duplicates are kept.
ZRN_Status ZRN_CameraCommParams::AddBaudRate(int32_t rate) {
    m_baudRates.push_back(rate);
    return ZRN_STATUS_OK;
}

// The index points at the rate to try next, not at the one in use. With 9600 and 38400 listed,
// calls from index 0 give 9600, 38400, then rate 0 with ZRN_STATUS_NO_MORE_ITEMS, then 9600 again.
ZRN_Status ZRN_CameraCommParams::NextBaudRateIndex() {
    ZRN_LOG(ZRN_LOG_INFO, L"CommParams - NextBaudRateIndex: %d  BaudRateCount: %d", static_cast<int>(m_baudRateIndex),
            static_cast<int>(m_baudRates.size()));
    if (m_baudRateIndex < m_baudRates.size()) {
        m_address.SetBaudRate(m_baudRates[m_baudRateIndex]);
        ++m_baudRateIndex;
        return ZRN_STATUS_OK;
    }
    m_address.SetBaudRate(0);
    m_baudRateIndex = 0;
    return ZRN_STATUS_NO_MORE_ITEMS;
}

bool ZRN_CameraCommParams::TryAcquireLink(uint32_t& key) {
    // A wait of 0 does not block: a busy link is reported at once with key 0.
    if (m_linkSemaphore.Wait(0) != ZRN_STATUS_OK) {
        key = 0;
        return false;
    }
    // Only the caller that got the semaphore comes here, so a separate load and store is enough to
    // count up.
    uint32_t next = m_lastKey.load() + 1;
    // After 0xFFFFFFFF the sum wraps to 0, which means "no holder", so it is skipped and 1
    // follows.
    if (next == 0) next = 1;
    m_lastKey.store(next);
    m_holderKey.store(next);
    key = next;
    return true;
}

// True for a free link and for the holder itself. It is a snapshot that reserves nothing; only
// TryAcquireLink does that.
bool ZRN_CameraCommParams::IsLinkAvailable(uint32_t key) const {
    const uint32_t holder = m_holderKey.load();
    return holder == 0 || holder == key;
}

ZRN_Status ZRN_CameraCommParams::ReleaseLink(uint32_t key) {
    uint32_t expected = key;
    // Key 0 is refused because it would match the free state. The exchange checks and clears the
    // holder in one step, so releasing the same key twice fails and the semaphore is not raised a
    // second time.
    if (key == 0 || !m_holderKey.compare_exchange_strong(expected, 0)) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_linkSemaphore.Release(1);
    return ZRN_STATUS_OK;
}

// The text is replaced before it is parsed, so a failed parse does not bring the earlier URL back.
// The link address is not changed.
ZRN_Status ZRN_CameraCommParams::SetDeviceServiceUrl(const std::wstring& text) {
    m_deviceServiceUrl.SetText(text);
    return m_deviceServiceUrl.Parse();
}

ZRN_Status ZRN_CameraCommParams::SetMediaServiceUrl(const std::wstring& text) {
    m_mediaServiceUrl.SetText(text);
    return m_mediaServiceUrl.Parse();
}

ZRN_Status ZRN_CameraCommParams::SetPtzServiceUrl(const std::wstring& text) {
    m_ptzServiceUrl.SetText(text);
    return m_ptzServiceUrl.Parse();
}

void ZRN_CameraCommParams::SetOnvifCredentials(const std::wstring& user, const std::wstring& password) {
    std::lock_guard<std::mutex> guard(m_onvifMutex);
    // The old password is overwritten first, as the assignment may move to a new buffer and leave
    // the old characters behind.
    WipePassword(m_onvifPassword);
    m_onvifUser = user;
    m_onvifPassword = password;
    // A challenge met with the old credentials is dropped, so nothing is answered until the camera
    // asks again.
    m_onvifChallenge.clear();
    m_onvifChallengeAnswered = 0;
}

void ZRN_CameraCommParams::GetOnvifCredentials(std::wstring& user, std::wstring& password) const {
    std::lock_guard<std::mutex> guard(m_onvifMutex);
    user = m_onvifUser;
    password = m_onvifPassword;
}

void ZRN_CameraCommParams::SetOnvifChallenge(const std::wstring& challenge) {
    std::lock_guard<std::mutex> guard(m_onvifMutex);
    // The count restarts only for a different challenge. If the same one arrives again, counting
    // goes on, because in HTTP digest authentication the count must rise for as long as a nonce is
    // reused.
    if (challenge != m_onvifChallenge) m_onvifChallengeAnswered = 0;
    m_onvifChallenge = challenge;
}

// Returns a copy, since a reference would be read after the lock is gone.
std::wstring ZRN_CameraCommParams::GetOnvifChallenge() const {
    std::lock_guard<std::mutex> guard(m_onvifMutex);
    return m_onvifChallenge;
}

std::wstring ZRN_CameraCommParams::TakeOnvifChallenge(uint32_t& answered) {
    std::lock_guard<std::mutex> guard(m_onvifMutex);
    // The first caller gets 0, the next 1, and so on. Reading and counting under one lock keeps
    // two requests from getting the same number.
    answered = m_onvifChallenge.empty() ? 0 : m_onvifChallengeAnswered++;
    return m_onvifChallenge;
}

void ZRN_CameraCommParams::SetOnvifProfileToken(const std::wstring& token) {
    std::lock_guard<std::mutex> guard(m_onvifMutex);
    m_onvifProfileToken = token;
}

std::wstring ZRN_CameraCommParams::GetOnvifProfileToken() const {
    std::lock_guard<std::mutex> guard(m_onvifMutex);
    return m_onvifProfileToken;
}

// The only place that sets the known flag; adding or removing single tokens later does not change
// it.
void ZRN_CameraCommParams::ClearOnvifPresetTokens(bool known) {
    std::lock_guard<std::mutex> guard(m_onvifMutex);
    m_onvifPresetTokens.clear();
    m_onvifPresetsKnown = known;
}

void ZRN_CameraCommParams::SetOnvifPresetToken(int32_t preset, const std::wstring& token) {
    std::lock_guard<std::mutex> guard(m_onvifMutex);
    // An empty token removes the entry, so a token that is found is never empty.
    if (token.empty())
        m_onvifPresetTokens.erase(preset);
    else
        m_onvifPresetTokens[preset] = token;
}

bool ZRN_CameraCommParams::GetOnvifPresetToken(int32_t preset, std::wstring& token) const {
    std::lock_guard<std::mutex> guard(m_onvifMutex);
    auto it = m_onvifPresetTokens.find(preset);
    if (it == m_onvifPresetTokens.end()) {
        // Cleared so that the caller does not go on with a token from an earlier lookup.
        token.clear();
        return false;
    }
    token = it->second;
    return true;
}

bool ZRN_CameraCommParams::AreOnvifPresetsKnown() const {
    std::lock_guard<std::mutex> guard(m_onvifMutex);
    return m_onvifPresetsKnown;
}

const std::wstring& ZRN_CameraCommParams::GetDefaultServicePath() {
    // Built on first use, so it is ready even for an object constructed during static
    // initialisation.
    static const std::wstring path = L"/onvif/device_service";
    return path;
}
