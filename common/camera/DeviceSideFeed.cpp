/*
 * Answers requests that arrive for a camera over UDP or a serial line, as the device itself would.
 * StartFeeds turns configuration entries into feeds; Open prepares the port and starts a thread
 * that runs RunUdp or RunSerial. Received bytes are cut into requests, registered with the link
 * and processed by the message class registered for the protocol. Finished requests come back
 * through OnRequestDone, possibly on another thread, into the queue m_done, and the feed's thread
 * sends their answers. A protocol must be registered before Open, and Shut joins the thread before
 * it releases anything the thread uses.
 */
#include "camera/DeviceSideFeed.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <map>
#include <new>
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "comm/DeviceSideLink.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageFactory.h"
#include "comm/NameValueListParser.h"
#include "comm/MessagePhysical.h"
#include "core/Clock.h"
#include "core/LogSite.h"
#include "core/Semaphore.h"
#include "core/TextUtf.h"

ZRN_SOURCE_FILE();

namespace {

// The message types that decode one protocol's requests, one for each transport; Open picks the
// one that fits the entry.
struct ProtocolIds {
    ZRN_eMessageId udp;
    ZRN_eMessageId serial;
};

// The mutex and the map are local statics, built on first use, so a registration made during
// another file's static initialization still finds them constructed.
std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::map<int32_t, ProtocolIds>& Registry() {
    static std::map<int32_t, ProtocolIds> r;
    return r;
}

bool ParseIPv4(const std::wstring& text, uint32_t& hostOrder) {
    const std::string narrow(text.begin(), text.end());
    in_addr a {};
    if (inet_pton(AF_INET, narrow.c_str(), &a) != 1) return false;
    hostOrder = ntohl(a.s_addr);
    return true;
}

// The longest a poll waits while no partial frame is held. It bounds how late a stop is noticed if
// no wake-up arrives.
constexpr uint32_t kPollMs = 100;

// The entry's text with the values of its community pairs masked, for the log.
std::wstring MaskCommunities(const std::wstring& text) {
    std::wstring masked = text;
    // Matches as a part of longer names too, so this one pattern covers readcommunity and
    // writecommunity: "readcommunity=abc&port=1" becomes "readcommunity=(masked)&port=1".
    for (const wchar_t* name : {L"community="}) {
        size_t at = 0;
        while ((at = masked.find(name, at)) != std::wstring::npos) {
            const size_t start = at + std::wcslen(name);
            size_t end = masked.find(L'&', start);
            if (end == std::wstring::npos) end = masked.size();
            masked.replace(start, end - start, L"(masked)");
            // The search resumes behind the name just handled; resuming at the name itself would
            // find it again and never end.
            at = start;
        }
    }
    return masked;
}

}  // namespace

// A second registration of the same protocol replaces the first. Feeds already open keep the id
// they copied in Open.
ZRN_Status ZRN_DeviceSideFeed::RegisterProtocol(int32_t protocol, ZRN_eMessageId udpId, ZRN_eMessageId serialId) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry()[protocol] = {udpId, serialId};
    return ZRN_STATUS_OK;
}

bool ZRN_DeviceSideFeed::IsProtocolRegistered(int32_t protocol) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return Registry().count(protocol) != 0;
}

// The silence in milliseconds that ends a serial frame: the time of 15 characters at 8 bits each.
// At 9600 baud that is 15000 / 1200 = 12 ms. The fixed 10 ms serves rates up to 8, where the
// division by 8 could yield a zero or negative divisor.
uint32_t ZRN_DeviceSideFeed::GapForBaudRate(int32_t baudRate) {
    if (baudRate > 8) return 15000u / static_cast<uint32_t>(baudRate / 8);
    return 10;
}

namespace {

// Takes plain digits only, so a sign or a space fails and the result is never negative. The value
// is written on success alone.
bool ParseNumber(const std::wstring& text, int32_t& value) {
    // Nine digits reach at most 999999999, which fits an int32_t, so the sum below cannot
    // overflow.
    if (text.empty() || text.size() > 9) return false;
    int32_t v = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        v = v * 10 + (c - L'0');
    }
    value = v;
    return true;
}

}  // namespace

// Reads one entry written as name=value pairs joined by "&". An unknown name or a malformed value
// rejects the whole entry, so a misspelt setting is reported instead of being ignored.
ZRN_Status ZRN_DeviceSideFeed::ParseEntry(const std::wstring& text, Entry& entry, std::wstring& cameraLink) {
    entry = Entry();
    cameraLink.clear();
    ZRN_NameValueListParser pairs(L'&', L'=', true, 0);
    pairs.Parse(text);
    bool ok = true;
    for (auto it = pairs.Begin(); it != pairs.End() && ok; ++it) {
        const std::wstring& name = it->first;
        const std::wstring& value = it->second;
        if (name == L"protocol") {
            ok = ParseNumber(value, entry.protocol);
        } else if (name == L"camera") {
            cameraLink = value;
        } else if (name == L"address") {
            entry.localAddress = value;
        } else if (name == L"port") {
            // Port 0 passes here; Open then takes the protocol's default port.
            ok = ParseNumber(value, entry.port) && entry.port <= 65535;
        } else if (name == L"serial") {
            entry.devicePath = value;
        } else if (name == L"baud") {
            ok = ParseNumber(value, entry.baudRate) && entry.baudRate > 0;
        } else if (name == L"peers") {
            size_t start = 0;
            while (start <= value.size()) {
                const size_t comma = value.find(L',', start);
                const std::wstring peer = value.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
                if (!peer.empty()) entry.allowedPeers.push_back(peer);
                if (comma == std::wstring::npos) break;
                start = comma + 1;
            }
        } else if (name == L"readcommunity") {
            entry.readCommunity = ZRN_WideToUtf8(value);
        } else if (name == L"writecommunity") {
            entry.writeCommunity = ZRN_WideToUtf8(value);
        } else if (name == L"allowreset") {
            entry.allowResetCommands = value == L"1" || value == L"true";
            // Any other spelling rejects the entry, so a typing error cannot pass silently as
            // "no".
            ok = entry.allowResetCommands || value == L"0" || value == L"false";
        } else {
            ok = false;
        }
    }
    // ParseNumber yields no negative number, so a negative protocol here is one the entry did not
    // set.
    if (!ok || entry.protocol < 0 || cameraLink.empty()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Device side - Entry not understood: %S", MaskCommunities(text).c_str());
        // The caller gets no half-filled entry after a failure.
        entry = Entry();
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    return ZRN_STATUS_OK;
}

// Tells whether an entry is meant for this camera. IPv4 links are compared by number, other types
// by their text, and links of different types never match.
bool ZRN_DeviceSideFeed::NamesLink(const std::wstring& text, const ZRN_Address& link) {
    ZRN_Address named;
    if (named.Parse(text) != ZRN_STATUS_OK || named.GetType() != link.GetType()) return false;
    if (named.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_IPV4) return named.GetText() == link.GetText();
    // An address without a port names the host's camera on any port.
    return named.GetIPv4() == link.GetIPv4() && (named.GetPort() == 0 || named.GetPort() == link.GetPort());
}

// Opens a feed for each entry that names this camera. A bad entry does not keep the later ones
// from starting; the first failure is what the caller gets back.
ZRN_Status ZRN_DeviceSideFeed::StartFeeds(ZRN_CameraContext* context, const std::deque<std::wstring>& entries) {
    auto* camera = dynamic_cast<ZRN_Camera*>(context);
    // A null context ends here too, since dynamic_cast turns null into null.
    if (!camera || !camera->GetCommParams()) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const ZRN_Address& link = camera->GetCommParams()->GetAddress();
    ZRN_Status first = ZRN_STATUS_OK;
    for (const std::wstring& text : entries) {
        Entry entry;
        std::wstring cameraLink;
        ZRN_Status st = ParseEntry(text, entry, cameraLink);
        if (st == ZRN_STATUS_OK) {
            // An entry for another camera is passed over and is not an error. An entry that cannot
            // be parsed counts as a failure whichever camera it was meant for.
            if (!NamesLink(cameraLink, link)) continue;
            auto* feed = new (std::nothrow) ZRN_DeviceSideFeed(camera, entry);
            if (!feed) {
                st = ZRN_STATUS_MALLOC_FAILED;
            } else {
                st = feed->Open();
                // Once this succeeds the feed is the camera's and is no longer deleted here.
                if (st == ZRN_STATUS_OK) st = camera->AddResponder(feed);
                // The feed may already be running if only AddResponder failed; its destructor
                // stops the thread first.
                if (st != ZRN_STATUS_OK) delete feed;
            }
        }
        if (st != ZRN_STATUS_OK && first == ZRN_STATUS_OK) first = ZRN_FAIL(st);
    }
    return first;
}

// Only stores its arguments. Nothing is opened, and a null camera is reported by Open.
ZRN_DeviceSideFeed::ZRN_DeviceSideFeed(ZRN_CameraContext* camera, const Entry& entry)
    : m_camera(camera), m_entry(entry) {}

// Blocks until the feed's thread has ended.
ZRN_DeviceSideFeed::~ZRN_DeviceSideFeed() { Shut(); }

// Gives 0 before Open and after Shut, when there is no link.
uint32_t ZRN_DeviceSideFeed::GetOpenCount() const { return m_link ? m_link->GetOpenCount() : 0; }

// Builds the text that names the feed in the log. The port is a parameter because Open logs
// failures before m_localPort is set.
std::wstring ZRN_DeviceSideFeed::Describe(int32_t port) const {
    std::wstring text = L"Protocol " + std::to_wstring(m_entry.protocol) + L" on ";
    if (!m_entry.devicePath.empty()) {
        text += m_entry.devicePath + L" at " + std::to_wstring(m_entry.baudRate) + L" baud";
    } else {
        text += m_entry.localAddress.empty() ? std::wstring(L"127.0.0.1") : m_entry.localAddress;
        text += port > 0 ? L":" + std::to_wstring(port) : std::wstring(L" (no port)");
    }
    ZRN_CameraCommParams* comm = m_camera ? m_camera->GetCommParams() : nullptr;
    text += L" for camera " + (comm ? comm->GetAddress().GetText() : std::wstring(L"(none)"));
    return text;
}

// The common exit for failures in Open: logs the reason and hands the status back, so that each
// check there is a single return.
ZRN_Status ZRN_DeviceSideFeed::Refuse(ZRN_Status status, int32_t port, const std::wstring& reason) {
    ZRN_LOG(ZRN_LOG_ERROR, L"Device side - %S not started: %S", Describe(port).c_str(), reason.c_str());
    return ZRN_FAIL(status);
}

// Returns 0 when there is no default, which Open refuses for UDP. With ZRN_DevicePropertiesPlain,
// protocol 3 gives 55001 and protocol 6 gives 55002; only the port is used, not the enabled flag.
int32_t ZRN_DeviceSideFeed::DefaultPort() const {
    auto* camera = dynamic_cast<ZRN_Camera*>(m_camera);
    ZRN_IDeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    if (!properties) return 0;
    switch (m_entry.protocol) {
        case 3: return properties->GetPortPelcoD().port;
        case 6: return properties->GetPortCohu().port;
        case 4:
        case 5: return properties->GetPortNtcip().port;
        default: return 0;
    }
}

// Checks all that can be checked before opening a descriptor, then opens the transport, creates
// the link and starts the thread last, because the thread uses all of them from its first pass.
ZRN_Status ZRN_DeviceSideFeed::Open() {
    if (m_thread.IsStarted() || m_link) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (!m_camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const bool serial = !m_entry.devicePath.empty();
    const int32_t port = serial ? 0 : (m_entry.port != 0 ? m_entry.port : DefaultPort());
    {
        // The id is copied out under the lock, so the registry need not be held while the feed
        // runs.
        std::lock_guard<std::mutex> lock(RegistryMutex());
        auto it = Registry().find(m_entry.protocol);
        if (it == Registry().end()) return Refuse(ZRN_STATUS_NOT_IMPLEMENTED, port, L"No device side for this protocol");
        m_messageId = serial ? it->second.serial : it->second.udp;
    }
    // Rebuilt from the entry each time. One unreadable peer refuses the whole feed; skipping it
    // could leave the list empty, which IsAllowedPeer takes to mean loopback senders.
    m_allowed.clear();
    for (const std::wstring& peer : m_entry.allowedPeers) {
        uint32_t a = 0;
        if (!ParseIPv4(peer, a))
            return Refuse(ZRN_STATUS_INVALID_PARAMETER, port, L"Allowed peer \"" + peer + L"\" is no IPv4 address");
        m_allowed.push_back(a);
    }

    if (serial) {
        ZRN_Status st = m_serial.Open(m_entry.devicePath);
        if (st == ZRN_STATUS_OK) st = m_serial.Configure(m_entry.baudRate, 8, ZRN_SerialPort::ZRN_SERIAL_PARITY_NONE,
                                                         ZRN_SerialPort::ZRN_SERIAL_STOPBITS_ONE);
        if (st != ZRN_STATUS_OK) {
            m_serial.Close();
            return Refuse(st, port, std::wstring(L"Cannot open the serial port: ") + GetStatusName(st));
        }
        m_serial.SetReadTimeouts(0, 0);
    } else {
        // Without a configured address the feed is reachable from this host only.
        uint32_t local = INADDR_LOOPBACK;
        if (!m_entry.localAddress.empty() && !ParseIPv4(m_entry.localAddress, local))
            return Refuse(ZRN_STATUS_INVALID_PARAMETER, port, L"The local address is no IPv4 address");
        if (local == INADDR_ANY)
            return Refuse(ZRN_STATUS_INVALID_PARAMETER, port, L"Refusing to listen on every interface; name one address");
        if (port <= 0 || port > 65535) return Refuse(ZRN_STATUS_INVALID_PARAMETER, port, L"No port for this protocol");
        m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_socket < 0) return Refuse(ZRN_STATUS_SOCKET_ERROR, port, L"No socket: " + ZRN_Utf8ToWide(strerror(errno)));
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(local);
        a.sin_port = htons(static_cast<uint16_t>(port));
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
            // The error text is taken before close, which may change errno.
            const std::wstring why = ZRN_Utf8ToWide(strerror(errno));
            close(m_socket);
            m_socket = -1;
            return Refuse(ZRN_STATUS_SOCKET_ERROR, port, L"Cannot listen on port " + std::to_wstring(port) + L": " + why);
        }
        m_localPort = port;
    }
    m_wakeUp = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Must exist before the thread starts, since HandleRequest uses it without a null check.
    m_link = new ZRN_DeviceSideLink(this, m_entry.allowResetCommands);
    m_link->SetCommunities(m_entry.readCommunity, m_entry.writeCommunity);
    const ZRN_Status st = m_thread.Start(&ZRN_DeviceSideFeed::ThreadMain, this);
    if (st != ZRN_STATUS_OK) {
        // Releases the link and closes the descriptors opened above, leaving the feed as it was
        // before the call.
        Shut();
        return Refuse(st, port, std::wstring(L"Cannot start its thread: ") + GetStatusName(st));
    }
    ZRN_LOG(ZRN_LOG_EVENT, L"Device side - %S answering", Describe(port).c_str());
    return ZRN_STATUS_OK;
}

// Adds to the eventfd counter, which ends the thread's poll at once. The descriptor is
// non-blocking, so the caller is not held up even when the counter is full.
void ZRN_DeviceSideFeed::Wake() {
    if (m_wakeUp >= 0) {
        const uint64_t one = 1;
        if (write(m_wakeUp, &one, sizeof(one)) < 0) {
            // A full counter still wakes the thread.
        }
    }
}

ZRN_Status ZRN_DeviceSideFeed::RequestStop() {
    // The flag is set before the wake-up, so the thread finds it when it tests its loop condition.
    m_thread.RequestStop();
    Wake();
    return ZRN_STATUS_OK;
}

// Only waits; RequestStop has to be called first, or the thread goes on running. A feed that was
// not started counts as stopped.
ZRN_Status ZRN_DeviceSideFeed::WaitUntilStopped(uint32_t milliseconds) {
    if (!m_thread.IsStarted()) return ZRN_STATUS_OK;
    return m_thread.WaitForExit(milliseconds);
}

// May run more than once, as when Open fails to start the thread and the destructor follows: each
// resource is reset after its release. The thread is joined first because it still uses the link,
// the queue and the descriptors.
void ZRN_DeviceSideFeed::Shut() {
    RequestStop();
    if (m_thread.IsStarted()) m_thread.WaitForExit(ZRN_INFINITE);
    if (m_link) {
        // From here on a request that completes is released by the link itself.
        m_link->DetachFeed();
        std::deque<ZRN_Message*> done;
        {
            std::lock_guard<std::mutex> lock(m_doneMutex);
            // The queue is emptied in one step, so the lock is not held while the requests are
            // released. Their answers are not sent.
            done.swap(m_done);
        }
        for (ZRN_Message* request : done) m_link->ReleaseRequest(request);
        // The feed gives up its reference instead of deleting the link, which must still be there
        // for requests that complete later.
        m_link->ReleaseReference();
        m_link = nullptr;
    }
    if (m_socket >= 0) close(m_socket);
    m_socket = -1;
    m_serial.Close();
    if (m_wakeUp >= 0) close(m_wakeUp);
    m_wakeUp = -1;
}

// Called when a request is finished, on whichever thread finished it. It only queues the request;
// sending is left to the feed's thread, so the socket and the serial port have a single writer.
ZRN_Status ZRN_DeviceSideFeed::OnRequestDone(ZRN_Message* request) {
    {
        std::lock_guard<std::mutex> lock(m_doneMutex);
        m_done.push_back(request);
    }
    // The feed's own thread writes its answers as soon as the codec returns.
    if (std::this_thread::get_id() != m_threadId.load(std::memory_order_relaxed)) Wake();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DeviceSideFeed::ThreadMain(void* data) {
    auto* feed = static_cast<ZRN_DeviceSideFeed*>(data);
    // Stored before any request is handled, so that OnRequestDone recognises calls made from this
    // thread.
    feed->m_threadId.store(std::this_thread::get_id(), std::memory_order_relaxed);
    feed->m_thread.SignalStarted();
    if (feed->m_entry.devicePath.empty())
        feed->RunUdp();
    else
        feed->RunSerial();
    // Sends what was finished after the loop's last pass; Shut would release it unsent.
    feed->WriteAnswers();
    // A system may give the id of an ended thread to a new one, so it is not left behind.
    feed->m_threadId.store(std::thread::id(), std::memory_order_relaxed);
    return ZRN_STATUS_OK;
}

bool ZRN_DeviceSideFeed::IsAllowedPeer(uint32_t hostOrderAddress) const {
    if (m_allowed.empty()) return (hostOrderAddress >> 24) == 127;
    for (uint32_t a : m_allowed)
        if (a == hostOrderAddress) return true;
    return false;
}

// Counts and logs input that is thrown away; the sender gets no reply.
void ZRN_DeviceSideFeed::Drop(const wchar_t* why) {
    m_dropped.fetch_add(1);
    ZRN_LOG(ZRN_LOG_ERROR, L"Device side - %S", why);
}

void ZRN_DeviceSideFeed::RunUdp() {
    uint8_t buffer[MAX_FRAME + 1];
    while (!m_thread.IsStopRequested()) {
        // Built anew on each pass with revents 0, so after an interrupted poll the tests below see
        // no events and the loop simply goes round again.
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wakeUp, POLLIN, 0}};
        const int n = poll(fds, 2, static_cast<int>(kPollMs));
        if (n < 0 && errno != EINTR) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Device side - Wait failed");
            break;
        }
        if (fds[1].revents & POLLIN) {
            uint64_t value = 0;
            if (read(m_wakeUp, &value, sizeof(value)) < 0) {
                // Nothing pending: another read took it.
            }
        }
        // Called on every pass and not just after a wake-up, so that finished answers go out
        // before the next datagram is read.
        WriteAnswers();
        if (!(fds[0].revents & POLLIN)) continue;
        sockaddr_in from {};
        socklen_t fromLength = sizeof(from);
        // MSG_TRUNC returns the datagram's real length even if it exceeds the buffer, which is how
        // oversized ones are recognised. MSG_DONTWAIT prevents blocking when the datagram poll
        // announced is gone again.
        const ssize_t got = recvfrom(m_socket, buffer, sizeof(buffer), MSG_TRUNC | MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) continue;
        const uint32_t host = ntohl(from.sin_addr.s_addr);
        if (static_cast<size_t>(got) > MAX_FRAME) {
            Drop(L"Dropping a datagram beyond 4096 bytes");
            continue;
        }
        if (!IsAllowedPeer(host)) {
            wchar_t text[64];
            swprintf(text, 64, L"Dropping a datagram from %u.%u.%u.%u, not an allowed peer", host >> 24,
                     (host >> 16) & 0xFF, (host >> 8) & 0xFF, host & 0xFF);
            Drop(text);
            continue;
        }
        ZRN_Address sender;
        sender.SetIPv4(host);
        sender.SetPort(ntohs(from.sin_port));
        // Starts afresh for each datagram: what HandleRequests leaves over is not joined to the
        // next one.
        uint32_t count = static_cast<uint32_t>(got);
        HandleRequests(buffer, count, sender, true);
    }
}

// Collects bytes in held until the codec finds a complete request or the line falls silent, since
// a read from a serial line may end in the middle of a frame.
void ZRN_DeviceSideFeed::RunSerial() {
    uint8_t held[MAX_FRAME + 1];
    uint32_t count = 0;
    const uint32_t gap = GapForBaudRate(m_entry.baudRate);
    ZRN_Address sender;
    sender.Parse(m_entry.devicePath);
    sender.SetBaudRate(m_entry.baudRate);
    while (!m_thread.IsStopRequested()) {
        pollfd fds[2] = {{m_serial.GetHandle(), POLLIN, 0}, {m_wakeUp, POLLIN, 0}};
        // With bytes held, the wait is the frame gap, and its expiry marks the end of the frame.
        // New bytes or a wake-up start it over.
        const uint32_t wait = count > 0 ? ZRN_Clock::ToRealMilliseconds(gap) : kPollMs;
        const int n = poll(fds, 2, static_cast<int>(wait));
        if (n < 0 && errno != EINTR) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Device side - Wait failed on %S", m_entry.devicePath.c_str());
            break;
        }
        if (fds[1].revents & POLLIN) {
            uint64_t value = 0;
            if (read(m_wakeUp, &value, sizeof(value)) < 0) {
                // Nothing pending.
            }
        }
        WriteAnswers();
        // Input still waiting is read first, even if the line reports an error. Without input such
        // a state makes poll return at once, so the pause keeps the loop from spinning.
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            if (!(fds[0].revents & POLLIN)) {
                // The other end went away (a pty pair without its peer): wait for it quietly.
                m_thread.WaitForStop(kPollMs);
                continue;
            }
        }
        if (fds[0].revents & POLLIN) {
            uint8_t chunk[MAX_FRAME];
            uint32_t got = sizeof(chunk);
            if (m_serial.Read(chunk, got) != ZRN_STATUS_OK) {
                m_thread.WaitForStop(kPollMs);
                continue;
            }
            // Tested before the copy, as it keeps held from overflowing. Both the held bytes and
            // the new chunk are lost, and collection starts again at zero.
            if (count + got > MAX_FRAME) {
                Drop(L"Dropping a serial frame beyond 4096 bytes");
                count = 0;
                continue;
            }
            std::memcpy(held + count, chunk, got);
            count += got;
            // Every complete request the codec's count finds.
            HandleRequests(held, count, sender, false);
            continue;
        }
        // Requires a real timeout: an interrupted poll gives -1 and a wake-up gives at least 1,
        // and neither proves that the line was silent.
        if (n == 0 && count > 0) {
            // The line fell silent: what is held ends there.
            HandleRequests(held, count, sender, true);
            // Drops what could not be taken for a request, such as a lone opening flag, so it does
            // not spoil the next frame.
            count = 0;
        }
    }
}

// Returns the length of the request at the front of the data, or 0 when there is none yet. An
// error from the codec also sets count to 0, which discards the bytes held.
uint32_t ZRN_DeviceSideFeed::DelimitRequest(ZRN_MessagePhysical& request, uint8_t* data, uint32_t& count,
                                            bool endedByGap, ZRN_Status& status) {
    uint32_t needed = 0;
    uint32_t length = 0;
    status = request.CalculateMinBytesToReadForNextMessage(data, count, needed, length);
    // The codec found a complete frame. With 20 bytes held and a length of 12, 12 is returned and
    // the other 8 stay for the next round.
    if (status == ZRN_STATUS_OK && needed == 0 && length > 0 && length <= count) return length;
    // A codec that cannot count reports ZRN_STATUS_NOT_IMPLEMENTED. That is no error here: the end
    // of the datagram or the gap then marks the end of the request.
    if (status != ZRN_STATUS_OK && status != ZRN_STATUS_NOT_IMPLEMENTED) {
        count = 0;
        return 0;
    }
    status = ZRN_STATUS_OK;
    // At the end of a datagram or after a gap of silence what is held is one request, unless
    // the count found none begun (a frame's opening flag alone).
    if (endedByGap && (length > 0 || needed == 0)) return count;
    return 0;
}

// Takes one request off the front of the data. True means a frame was removed, even if it was
// dropped or failed, and the caller should try again; false means that nothing more can be cut
// from the bytes at present.
bool ZRN_DeviceSideFeed::HandleRequest(uint8_t* data, uint32_t& count, const ZRN_Address& sender, bool endedByGap) {
    ZRN_Message* created = nullptr;
    ZRN_Status st = CreateMessage(m_camera, m_messageId, created);
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        count = 0;
        return false;
    }
    auto* request = dynamic_cast<ZRN_MessagePhysical*>(created);
    if (!request) {
        created->Release();
        ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        count = 0;
        return false;
    }
    const uint32_t frame = DelimitRequest(*request, data, count, endedByGap, st);
    if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
    // Incomplete input stays where it is, and the message created for the attempt is released; the
    // next attempt creates a new one.
    if (frame == 0) {
        request->Release();
        return false;
    }
    // Counts requests still with the link, which are those whose answers are not finished at once.
    // The frame is removed from the data below all the same.
    if (m_link->GetOpenCount() >= MAX_OPEN_REQUESTS) {
        Drop(L"Dropping a request: too many requests open");
        request->Release();
    } else {
        request->SetRawBuffer(data, frame);
        request->SetResponseAddress(sender);
        // From here on the link holds the request and WriteAnswers hands it back through
        // ReleaseRequest. Only if this call fails is it released directly.
        st = m_link->AddRequest(request);
        if (st != ZRN_STATUS_OK) {
            request->Release();
        } else {
            m_requests.fetch_add(1);
            // The codec tells the link when the request is done (OnRequestDone).
            st = request->ProcessRequest();
            // Logged and not released here, because the link has already taken the request.
            if (st != ZRN_STATUS_OK)
                ZRN_LOG(ZRN_LOG_MSGPARSED, L"Device side - Request not answered: %S", GetStatusName(st));
        }
    }
    // Source and target can overlap when the rest is longer than the frame, which memcpy does not
    // allow.
    std::memmove(data, data + frame, count - frame);
    count -= frame;
    return true;
}

void ZRN_DeviceSideFeed::HandleRequests(uint8_t* data, uint32_t& count, const ZRN_Address& sender, bool endedByGap) {
    // Every complete request in the bytes, in order; each answered before the next is read, so
    // that a burst of requests never counts as many open ones.
    while (count > 0 && HandleRequest(data, count, sender, endedByGap)) WriteAnswers();
}

// A serial line has a single other end, so the address matters for UDP only.
ZRN_Status ZRN_DeviceSideFeed::WriteBytes(const uint8_t* data, uint32_t count, const ZRN_Address& to) {
    if (!m_entry.devicePath.empty()) {
        uint32_t written = count;
        const ZRN_Status st = m_serial.Write(data, written);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        // An incomplete write counts as a failure; the rest is not sent later.
        if (written != count) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_NOT_SENT);
        return ZRN_STATUS_OK;
    }
    const sockaddr_in& a = to.GetSockAddr();
    const ssize_t sent = sendto(m_socket, data, count, 0, reinterpret_cast<const sockaddr*>(&a), sizeof(a));
    // Covers both the -1 of a failed call and a short count.
    if (sent != static_cast<ssize_t>(count)) return ZRN_FAIL(ZRN_STATUS_SOCKET_ERROR);
    return ZRN_STATUS_OK;
}

// Sends the answers of finished requests in the order they were finished, until the queue is
// empty. Runs on the feed's thread.
void ZRN_DeviceSideFeed::WriteAnswers() {
    for (;;) {
        ZRN_Message* request = nullptr;
        {
            // Held only to take one request out, so other threads can queue theirs while the
            // answer is being written.
            std::lock_guard<std::mutex> lock(m_doneMutex);
            if (m_done.empty()) return;
            request = m_done.front();
            m_done.pop_front();
        }
        // The answer hangs below its request as first child. Without one, or with one of another
        // type, nothing is sent and the request is just released.
        auto* answer = dynamic_cast<ZRN_MessagePhysical*>(request->GetFirstChild());
        if (answer) {
            ZRN_Status st = answer->GenerateRawSendBuffer();
            if (st == ZRN_STATUS_OK && answer->GetByteCount() > 0) {
                st = WriteBytes(answer->GetRawBuffer(), answer->GetByteCount(), answer->GetResponseAddress());
                if (st == ZRN_STATUS_OK) {
                    // Counts only answers that were written in full.
                    m_answers.fetch_add(1);
                    answer->FlushLogText(ZRN_LOG_MSGPARSED);
                    answer->DumpBytes(ZRN_SITE, ZRN_LOG_MSGHEX, answer->GetRawBuffer(), answer->GetByteCount());
                }
                // Reports the outcome of the write, with progress 100 for a sent answer and 0 for
                // a failed one.
                answer->NotifyCallback(0, st == ZRN_STATUS_OK ? 100 : 0, st);
            } else if (answer->GetOwnStatus() != ZRN_STATUS_OK) {
                ZRN_LOG(ZRN_LOG_MSGPARSED, L"Device side - No answer to send: %S", GetStatusName(answer->GetOwnStatus()));
                answer->NotifyCallback(0, 0, answer->GetOwnStatus());
            }
        }
        // Comes last, after the final use of the answer, which belongs to the request. It is
        // reached on each path, so no request stays with the link after leaving the queue.
        m_link->ReleaseRequest(request);
    }
}
