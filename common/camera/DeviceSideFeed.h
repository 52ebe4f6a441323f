#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "camera/CameraResponder.h"
#include "comm/Address.h"
#include "comm/DeviceSideLinkCallback.h"
#include "comm/Message.h"
#include "core/Thread.h"
#include "platform/os/SerialPort.h"

class ZRN_CameraContext;
class ZRN_DeviceSideLink;
class ZRN_MessagePhysical;

// Plays a device on one link: each request received there becomes a message of the link's
// protocol for the camera that plays the device, the protocol's codec answers it
// (ProcessRequest), and the feed writes the answer back to the requester on the same link.
//
// A UDP feed listens on one local address (127.0.0.1 unless another is named; the wildcard
// address is refused) and takes datagrams only from its allowed peers (loopback when none are
// named). A serial feed opens its own tty exclusively; a request there is delimited by the
// codec's count, or ends after a gap of silence of 15 byte times at the feed's baud rate. Every
// complete request in a datagram or a read is answered, in order.
// Requesters are not authenticated, so datagrams and frames beyond 4096 bytes are dropped and
// only a few requests may be open at once.
//
// Threads: requests are read and answers written on the feed's own thread; a request may
// complete on any thread (OnRequestDone). Codecs plug in by protocol (RegisterProtocol).
class ZRN_DeviceSideFeed : public ZRN_CameraResponder, public ZRN_DeviceSideLinkCallback {
public:
    static constexpr uint32_t MAX_FRAME = 4096;
    static constexpr uint32_t MAX_OPEN_REQUESTS = 8;

    // One enabled device-side entry.
    struct Entry {
        int32_t protocol = -1;
        // UDP: local IPv4 address (empty: 127.0.0.1) and port (0: the protocol's device port).
        std::wstring localAddress;
        int32_t port = 0;
        // Serial: the tty's path (when set, the entry is serial) and baud rate.
        std::wstring devicePath;
        int32_t baudRate = 9600;
        // Peers whose datagrams are taken (IPv4 texts); empty: loopback addresses only.
        std::vector<std::wstring> allowedPeers;
        bool allowResetCommands = false;
        // SNMP communities of an NTCIP entry ("readcommunity=", "writecommunity=", UTF-8): a
        // Get must carry the read one, a Set the write one; empty: the protocol's default.
        // Secrets: never logged.
        std::string readCommunity;
        std::string writeCommunity;
    };

    // A protocol's device side: the message ids a request is created with on UDP and serial.
    static ZRN_Status RegisterProtocol(int32_t protocol, ZRN_eMessageId udpId, ZRN_eMessageId serialId);
    static bool IsProtocolRegistered(int32_t protocol);

    // An entry from its text in the controller settings, pairs separated by "&":
    // "protocol=3&camera=<the camera's link address>&address=127.0.0.1&port=55001" for UDP,
    // "serial=/dev/ttyUSB1&baud=9600" for a serial link, "peers=127.0.0.1,127.0.0.2" and
    // "allowreset=1". 200 (logged) for a text that names no protocol or camera, or holds an
    // unknown name or a bad number.
    static ZRN_Status ParseEntry(const std::wstring& text, Entry& entry, std::wstring& cameraLink);
    // Whether an entry's camera text names a camera's link: the same IPv4 address and port (any
    // port when the text gives none), or the same serial device.
    static bool NamesLink(const std::wstring& text, const ZRN_Address& link);
    // Starts one feed for each entry that names this camera's link address and adds it to the
    // camera's responders, so that it stops when the camera closes. Entries of other cameras
    // are skipped; a failing entry is logged and the others still start. The first failure,
    // else 0.
    static ZRN_Status StartFeeds(ZRN_CameraContext* camera, const std::deque<std::wstring>& entries);

    ZRN_DeviceSideFeed(ZRN_CameraContext* camera, const Entry& entry);
    ~ZRN_DeviceSideFeed() override;

    // Checks the entry, opens the link and starts the thread. 202 for a protocol without a
    // device side, 200 for the wildcard address, a missing port or a bad address, the open's
    // failure otherwise. Logs one line either way: the protocol, the address and port (or the
    // tty) and the camera, and that the feed answers there or why it does not.
    ZRN_Status Open();
    // Stops the thread, closes the link; open requests end without an answer.
    void Shut();

    // ZRN_CameraResponder.
    ZRN_Status RequestStop() override;
    ZRN_Status WaitUntilStopped(uint32_t milliseconds) override;

    // ZRN_DeviceSideLinkCallback: a request finished (any thread); its answer is written on the
    // feed's thread.
    ZRN_Status OnRequestDone(ZRN_Message* request) override;

    // The bound local port (UDP), for tests that let the system choose.
    int32_t GetLocalPort() const { return m_localPort.load(); }
    uint32_t GetOpenCount() const;
    // Counters for diagnostics and tests.
    uint32_t GetRequestCount() const { return m_requests.load(); }
    uint32_t GetAnswerCount() const { return m_answers.load(); }
    uint32_t GetDroppedCount() const { return m_dropped.load(); }
    // The gap of silence that ends a raw request at a baud rate (ms).
    static uint32_t GapForBaudRate(int32_t baudRate);
    // The length of the next request in the held bytes by the codec's count of the request
    // (which may throw away what cannot begin one): a complete request, else, at the end of a
    // datagram or after a gap of silence (endedByGap), all that is held unless the count found
    // no request begun. 0 while more bytes are needed. A failing count empties the bytes and
    // gives its status.
    static uint32_t DelimitRequest(ZRN_MessagePhysical& request, uint8_t* data, uint32_t& count, bool endedByGap,
                                   ZRN_Status& status);

private:
    // "Protocol 3 on 127.0.0.1:55001 for camera <the camera's link address>" (or the tty).
    std::wstring Describe(int32_t port) const;
    // Logs that the feed does not start and why; the status, as failed.
    ZRN_Status Refuse(ZRN_Status status, int32_t port, const std::wstring& reason);
    // The protocol's port among the camera's device ports; 0 when it has none.
    int32_t DefaultPort() const;
    bool IsAllowedPeer(uint32_t hostOrderAddress) const;
    // A received request: delimited by the codec's count, created and handed to the codec.
    // Answers the bytes handed over: 0 when a request was taken (count becomes what is left),
    // else the bytes are kept for more (count unchanged).
    bool HandleRequest(uint8_t* data, uint32_t& count, const ZRN_Address& sender, bool endedByGap);
    // Every request in the bytes, in order, each answered before the next is handled.
    void HandleRequests(uint8_t* data, uint32_t& count, const ZRN_Address& sender, bool endedByGap);
    void Drop(const wchar_t* why);
    void Wake();
    void WriteAnswers();
    ZRN_Status WriteBytes(const uint8_t* data, uint32_t count, const ZRN_Address& to);
    static ZRN_Status ThreadMain(void* feed);
    void RunUdp();
    void RunSerial();

    ZRN_Thread m_thread{L"DeviceSideFeed"};
    // The feed's thread while it runs: a request it completes itself is answered without a wake-up.
    std::atomic<std::thread::id> m_threadId{};
    ZRN_CameraContext* m_camera;
    Entry m_entry;
    ZRN_eMessageId m_messageId = 0;
    int m_socket = -1;
    int m_wakeUp = -1;
    ZRN_SerialPort m_serial;
    std::vector<uint32_t> m_allowed;
    ZRN_DeviceSideLink* m_link = nullptr;
    std::mutex m_doneMutex;
    std::deque<ZRN_Message*> m_done;
    std::atomic<int32_t> m_localPort{0};
    std::atomic<uint32_t> m_requests{0};
    std::atomic<uint32_t> m_answers{0};
    std::atomic<uint32_t> m_dropped{0};
};
