#pragma once
// A camera object of the fuzz target's class on a real link (UDP, TCP or a pseudo terminal) to a
// FuzzFarLink, as the controller holds one once it is open: model, defaults and properties known,
// nothing left for its scheduler to read. Run sends one operation through the camera's queue and
// returns when the camera is idle again, or when the far end's script is used up and the link has
// been quiet for a while (the camera is closed then, which ends what still runs).
#include <chrono>
#include <concepts>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "camera/Camera.h"
#include "camera/CameraFactory.h"
#include "camera/CameraParameters.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageIds.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraClasses.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageFactory.h"
#include "comm/TransportEthernet.h"
#include "comm/TransportEthernetTcp.h"
#include "comm/TransportSerial.h"
#include "core/Clock.h"
#include "support/FuzzFarLink.h"
#include "support/FuzzInput.h"
#include "support/WorkerDrain.h"

class FuzzLinkedCamera {
public:
    // The camera's clock runs this many times faster than real time, so that the waits of its
    // operations (the extra seconds a file open is given, pauses between steps) cost little.
    static constexpr uint32_t CLOCK_SCALE = 50;
    // The real time a reply may take; a far end that is silent costs this per try.
    static constexpr uint32_t RESPONSE_TIMEOUT_MS = 40;

    // Takes the camera (which owns nothing yet) and links it to the far end.
    FuzzLinkedCamera(ZRN_Camera* camera, FuzzFarLink& far, FuzzFarLink::Kind kind) : m_camera(camera), m_far(far) {
        ZRN_Address address;
        if (address.Parse(far.Address()) != ZRN_STATUS_OK) return;
        address.SetDeviceId(1);
        ZRN_Transport* transport = nullptr;
        if (kind == FuzzFarLink::SERIAL) {
            address.SetBaudRate(9600);
            address.SetByteSize(8);
            address.SetParity(0);
            address.SetStopBits(0);
            transport = new ZRN_TransportSerial;
        } else if (kind == FuzzFarLink::TCP) {
            transport = new ZRN_TransportEthernetTcp;
        } else {
            transport = new ZRN_TransportEthernet;
        }
        ZRN_Clock::SetScale(CLOCK_SCALE);
        m_camera->GetCommParams()->SetResponseTimeout(RESPONSE_TIMEOUT_MS * CLOCK_SCALE);
        if (m_camera->SetAddressAndTransport(transport, address) != ZRN_STATUS_OK) return;
        transport->Start();
        ZRN_CameraParameters* p = m_camera->GetCameraParameters();
        p->m_modelToRead = false;
        p->m_defaultsToRead = false;
        p->m_modelType = m_camera->GetModelType();
        if (m_camera->GetDeviceProperties()) m_camera->GetDeviceProperties()->SetLoaded(1);
        m_camera->ResetState(ZRN_STATUS_OK);
        m_linked = true;
    }
    ~FuzzLinkedCamera() {
        m_camera->Close();
        zrntest::DrainWorker();
        delete m_camera;
        zrntest::DrainWorker();
        m_far.Hangup();
    }
    FuzzLinkedCamera(const FuzzLinkedCamera&) = delete;
    FuzzLinkedCamera& operator=(const FuzzLinkedCamera&) = delete;

    ZRN_Camera& Camera() { return *m_camera; }

    // The far end's replies from the rest of the input: each a byte of pieces and the reply with
    // a 16-bit length, at most 64 of them.
    static std::deque<FuzzFarLink::Reply> Replies(FuzzInput& input) {
        std::deque<FuzzFarLink::Reply> replies;
        while (!input.Empty() && replies.size() < 64) {
            FuzzFarLink::Reply reply;
            reply.pieces = 1 + input.Byte() % 4;
            reply.bytes = input.Piece(8192);
            replies.push_back(std::move(reply));
        }
        return replies;
    }

    // A message of the operation for this camera with unsigned arguments; null when the factory
    // makes none.
    ZRN_Message* Make(uint32_t id, const std::vector<uint32_t>& args = {}) {
        ZRN_Message* message = nullptr;
        if (CreateMessage(m_camera, id, message) != ZRN_STATUS_OK) return nullptr;
        for (uint32_t a : args) message->AddArgUint(a);
        return message;
    }

    // Runs the message (taken over) through the camera's queue with the far end's replies given;
    // false when the camera could not take it.
    bool Run(ZRN_Message* message, std::deque<FuzzFarLink::Reply> replies) {
        if (!message) return false;
        if (!m_linked) {
            message->Release();
            return false;
        }
        m_far.SetScript(std::move(replies));
        if (m_camera->QueueMessage(message) != ZRN_STATUS_OK) return false;
        WaitIdle();
        return true;
    }

    // Until the camera is idle, or the script is used up and no request came for a while, or (a
    // camera that goes on asking, as a running tour does) the time given has passed: one input
    // stays well inside the fuzzer's time-out.
    void WaitIdle(std::chrono::milliseconds limit = std::chrono::milliseconds(4000)) {
        using Clock = std::chrono::steady_clock;
        constexpr auto kQuiet = std::chrono::milliseconds(3 * RESPONSE_TIMEOUT_MS + 100);
        const auto end = Clock::now() + limit;
        uint32_t requests = m_far.GetRequestCount();
        auto lastChange = Clock::now();
        while (Clock::now() < end) {
            zrntest::DrainWorker();
            if (!m_camera->IsBusy() && m_camera->GetChildCount() == 0) return;
            const uint32_t now = m_far.GetRequestCount();
            if (now != requests) {
                requests = now;
                lastChange = Clock::now();
            } else if (m_far.ScriptUsedUp() && Clock::now() - lastChange > kQuiet) {
                return;  // the destructor's close ends the rest
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    ZRN_Camera* m_camera;
    FuzzFarLink& m_far;
    bool m_linked = false;
};

// A protocol's rows of the message factory (with the sequence that answers what a protocol does
// not support), registered once per process.
inline void RegisterFuzzProtocol(ZRN_Status (*registerRows)()) {
    static std::mutex mutex;
    static std::set<ZRN_Status (*)()> registered;
    std::lock_guard<std::mutex> lock(mutex);
    if (!registered.insert(registerRows).second) return;
    registerRows();
    ZRN_MessageSequenceUnsupported::Register();
    // The cameras of the learn and of the factory come from the table the programs fill.
    ZRN_RegisterCameraClasses();
}

// A camera of the maker's line on a protocol, as the learn makes one; null when none is made.
inline ZRN_Camera* MakeFuzzCameraOfLine(int32_t protocol) {
    ZRN_Camera* camera = nullptr;
    ZRN_CameraFactory::Create(protocol, 6, camera);
    return camera;
}

// A protocol on a kind of link, as the targets that choose both list them.
struct FuzzLinkCase {
    int32_t protocol;
    FuzzFarLink::Kind kind;
};

// The far end of a kind, one per process, made on first use.
inline FuzzFarLink& SharedFuzzFarLink(FuzzFarLink::Kind kind) {
    static FuzzFarLink* links[3] = {};
    if (!links[kind]) links[kind] = new FuzzFarLink(kind);  // lives to the end of the process
    return *links[kind];
}

// The entries of a position list (each an axis, a mode, a signed speed and a position) from the
// input: one to seven of them.
inline std::vector<uint32_t> FuzzPositionList(FuzzInput& input) {
    std::vector<uint32_t> args;
    const int entries = 1 + input.Byte() % 7;
    for (int i = 0; i < entries; ++i) {
        args.push_back(input.Byte() % 8);
        args.push_back(input.Byte() % 6);
        args.push_back(static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(input.Byte()))));
        args.push_back(input.Short());
    }
    return args;
}

// One operation of a camera on a fresh link, as the protocol targets run it: the first byte
// chooses the link (bit 0: the protocol's byte-stream link, else UDP) and the operation (the
// other bits, over the list; the camera is made for the link); a position list (ZRN_MESSID_POSITION_LIST_SET) takes its entries
// from the input; the rest of the input is the far end's replies.
template <class MakeCamera>
    requires std::invocable<MakeCamera, FuzzFarLink::Kind>
void RunFuzzCameraOperation(FuzzInput& input, MakeCamera makeCamera, FuzzFarLink::Kind stream,
                            const std::vector<uint32_t>& operations) {
    const uint8_t choice = input.Byte();
    const FuzzFarLink::Kind kind = (choice & 1) ? stream : FuzzFarLink::UDP;
    const uint32_t id = operations[(choice >> 1) % operations.size()];
    ZRN_Camera* camera = makeCamera(kind);
    if (!camera) return;
    FuzzLinkedCamera linked(camera, SharedFuzzFarLink(kind), kind);
    ZRN_Message* message = linked.Make(id, id == ZRN_MESSID_POSITION_LIST_SET ? FuzzPositionList(input) : std::vector<uint32_t>{});
    linked.Run(message, FuzzLinkedCamera::Replies(input));
}

// The same with a camera of the maker's line on the protocol.
inline void RunFuzzCameraOperation(FuzzInput& input, int32_t protocol, FuzzFarLink::Kind stream,
                                   const std::vector<uint32_t>& operations) {
    RunFuzzCameraOperation(input, [protocol](FuzzFarLink::Kind) { return MakeFuzzCameraOfLine(protocol); }, stream,
                           operations);
}
