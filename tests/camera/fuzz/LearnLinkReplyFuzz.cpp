// Finding devices on a link as the controller does it, against a far end whose replies come from
// the input: a learn of one link record (or a connect to one known device) on UDP, TCP or a pseudo
// terminal, over the chosen protocol, with its probes, its baud-rate and device-id steps, the
// model get of each device that answers and the camera objects made for them. The first byte
// chooses the protocol and the link, the second whether the record is a connect and whether it
// probes; the rest is the far end's replies (FuzzLinkedCamera.h tells their layout). The clock
// runs faster (FuzzLinkedCamera::CLOCK_SCALE), so that a probe nobody answers costs little; each
// time-out keeps a real 40 ms on top for the far end's reply.
#include <chrono>
#include <string>
#include "cameras/LearnDevice.h"
#include "cameras/LearnDeviceList.h"
#include "cameras/MessageSequenceLearn.h"
#include "cohu/MessageCohu.h"
#include "comm/Address.h"
#include "comm/MessageParent.h"
#include "core/Clock.h"
#include "core/Condition.h"
#include "hitachi/MessageHitachi454R.h"
#include "javelin/MessageJavelin.h"
#include "ntcip/MessageNtcip.h"
#include "onvifcam/MessageOnvif.h"
#include "pelcod/MessagePelcoD.h"
#include "support/FuzzLinkedCamera.h"
#include "support/FuzzTarget.h"
#include "support/WorkerDrain.h"
#include "zov/MessageZov.h"

namespace {

const FuzzLinkCase kCases[] = {
    {ZRN_MessageZov::ZRN_PROTOCOL_ZOV, FuzzFarLink::UDP},
    {ZRN_MessageZov::ZRN_PROTOCOL_ZOV, FuzzFarLink::SERIAL},
    {ZRN_MessagePelcoD::ZRN_PROTOCOL_PELCOD, FuzzFarLink::UDP},
    {ZRN_MessagePelcoD::ZRN_PROTOCOL_PELCOD, FuzzFarLink::SERIAL},
    {ZRN_MessageCohu::ZRN_PROTOCOL_COHU, FuzzFarLink::SERIAL},
    {ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP, FuzzFarLink::UDP},
    {ZRN_MessageJavelin::ZRN_PROTOCOL_JAVELIN, FuzzFarLink::SERIAL},
    {ZRN_MessageHitachi454R::ZRN_PROTOCOL_HITACHI, FuzzFarLink::SERIAL},
    {ZRN_MessageOnvif::ZRN_PROTOCOL_ONVIF, FuzzFarLink::TCP},
};

// The owner of the learn: starts it and hears its end.
class Owner : public ZRN_MessageParent {
public:
    ZRN_Status OnChildDone(ZRN_Message*) override { return m_done.Set(); }
    bool IsDone() { return m_done.IsSet(); }

private:
    ZRN_Condition m_done;
};

}  // namespace

ZRN_FUZZ_TARGET(LearnLinkReplyFuzz) {
    for (auto registerRows : {&ZRN_MessageZov::RegisterFactoryRows, &ZRN_MessagePelcoD::RegisterFactoryRows,
                              &ZRN_MessageCohu::RegisterFactoryRows, &ZRN_MessageNtcip::RegisterFactoryRows,
                              &ZRN_MessageJavelin::RegisterFactoryRows, &ZRN_MessageHitachi454R::RegisterFactoryRows,
                              &ZRN_MessageOnvif::RegisterFactoryRows})
        RegisterFuzzProtocol(registerRows);
    ZRN_Clock::SetScale(FuzzLinkedCamera::CLOCK_SCALE);
    FuzzInput input(data, size);
    const FuzzLinkCase& c = kCases[input.Byte() % (sizeof(kCases) / sizeof(kCases[0]))];
    const uint8_t flags = input.Byte();
    FuzzFarLink& far = SharedFuzzFarLink(c.kind);
    ZRN_Address address;
    if (address.Parse(far.Address()) != ZRN_STATUS_OK) return 0;
    if (c.kind == FuzzFarLink::SERIAL) address.SetDeviceId(1);
    const int32_t transportType = c.kind == FuzzFarLink::UDP ? 0 : c.kind == FuzzFarLink::TCP ? 1 : 2;
    ZRN_LearnDevice device;
    if (device.Set(address, c.protocol, transportType, c.kind == FuzzFarLink::SERIAL ? far.Address() : L"Ethernet", 0,
                   flags & 1, (flags >> 1) & 1) != ZRN_STATUS_OK)
        return 0;
    device.SetTimeout(static_cast<int32_t>(FuzzLinkedCamera::RESPONSE_TIMEOUT_MS * FuzzLinkedCamera::CLOCK_SCALE));
    ZRN_LearnDeviceList list;
    list.AddDevice(device);
    far.SetScript(FuzzLinkedCamera::Replies(input));

    Owner owner;
    auto* learn = new ZRN_MessageSequenceLearn;
    learn->SetDevices(list);
    owner.AddChild(learn);
    learn->Start(0);
    // Until the learn ends, or the replies are used up and the link has been quiet a while, or
    // four seconds have passed (a learn that goes on probing).
    using Clock = std::chrono::steady_clock;
    const auto limit = Clock::now() + std::chrono::seconds(4);
    uint32_t requests = far.GetRequestCount();
    auto lastChange = Clock::now();
    while (!owner.IsDone()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const uint32_t now = far.GetRequestCount();
        if (now != requests) {
            requests = now;
            lastChange = Clock::now();
        }
        const bool quiet = far.ScriptUsedUp() && Clock::now() - lastChange > std::chrono::milliseconds(300);
        if (quiet || Clock::now() > limit) {
            owner.CancelChildren();
            const auto end = Clock::now() + std::chrono::seconds(30);
            while (!owner.IsDone() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            break;
        }
    }
    zrntest::DrainWorker();
    owner.RemoveChild(learn);
    learn->Release();
    zrntest::DrainWorker();
    far.Hangup();
    return 0;
}
