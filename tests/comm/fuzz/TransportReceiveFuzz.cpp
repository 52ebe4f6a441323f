// The transport's receive path on real links: a camera of the maker's line asks for its model
// over UDP, TCP or a pseudo terminal, and the far end answers from the input, on the byte-stream
// links in pieces a few milliseconds apart, so that the transport's reads, the codec's frame
// finding, the gap time-out, the resynchronisation and the response parsing all run as they do
// against a device. The first byte chooses the protocol and the link; the rest is the far end's
// replies (FuzzLinkedCamera.h tells their layout).
#include "camera/MessageIds.h"
#include "cohu/MessageCohu.h"
#include "ntcip/MessageNtcip.h"
#include "onvifcam/MessageOnvif.h"
#include "pelcod/MessagePelcoD.h"
#include "support/FuzzLinkedCamera.h"
#include "support/FuzzTarget.h"
#include "zov/MessageZov.h"

namespace {

const FuzzLinkCase kCases[] = {
    {ZRN_MessageZov::ZRN_PROTOCOL_ZOV, FuzzFarLink::UDP},
    {ZRN_MessageZov::ZRN_PROTOCOL_ZOV, FuzzFarLink::TCP},
    {ZRN_MessageZov::ZRN_PROTOCOL_ZOV, FuzzFarLink::SERIAL},
    {ZRN_MessagePelcoD::ZRN_PROTOCOL_PELCOD, FuzzFarLink::UDP},
    {ZRN_MessagePelcoD::ZRN_PROTOCOL_PELCOD, FuzzFarLink::TCP},
    {ZRN_MessagePelcoD::ZRN_PROTOCOL_PELCOD, FuzzFarLink::SERIAL},
    {ZRN_MessageCohu::ZRN_PROTOCOL_COHU, FuzzFarLink::UDP},
    {ZRN_MessageCohu::ZRN_PROTOCOL_COHU, FuzzFarLink::SERIAL},
    {ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP, FuzzFarLink::UDP},
    {ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP_HDLC, FuzzFarLink::SERIAL},
    {ZRN_MessageOnvif::ZRN_PROTOCOL_ONVIF, FuzzFarLink::TCP},
};

}  // namespace

ZRN_FUZZ_TARGET(TransportReceiveFuzz) {
    for (auto registerRows : {&ZRN_MessageZov::RegisterFactoryRows, &ZRN_MessagePelcoD::RegisterFactoryRows,
                              &ZRN_MessageCohu::RegisterFactoryRows, &ZRN_MessageNtcip::RegisterFactoryRows,
                              &ZRN_MessageOnvif::RegisterFactoryRows})
        RegisterFuzzProtocol(registerRows);
    FuzzInput input(data, size);
    const FuzzLinkCase& c = kCases[input.Byte() % (sizeof(kCases) / sizeof(kCases[0]))];
    ZRN_Camera* camera = MakeFuzzCameraOfLine(c.protocol);
    if (!camera) return 0;
    FuzzLinkedCamera linked(camera, SharedFuzzFarLink(c.kind), c.kind);
    linked.Run(linked.Make(ZRN_MESSID_MODEL_GET), FuzzLinkedCamera::Replies(input));
    return 0;
}
