// An NTCIP camera of the maker's line sends a position list to a far end whose replies come from the
// input (FuzzLinkedCamera.h tells the layout of the input): SNMP on UDP, or in HDLC frames on a
// pseudo terminal; the sequence's own handling of every reply, through the real link.
#include "camera/CameraFactory.h"
#include "camera/MessageIds.h"
#include "comm/MessageSequenceUnsupported.h"
#include "support/FuzzLinkedCamera.h"
#include "support/FuzzTarget.h"
#include "ntcip/MessageNtcip.h"

ZRN_FUZZ_TARGET(NtcipPositionListFuzz) {
    static const bool registered = [] {
        ZRN_MessageNtcip::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        return true;
    }();
    (void)registered;
    FuzzInput input(data, size);
    RunFuzzCameraOperation(
        input,
        [](FuzzFarLink::Kind kind) {
            // The pseudo terminal carries SNMP in HDLC frames.
            const int32_t protocol = kind == FuzzFarLink::SERIAL ? ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP_HDLC
                                                                 : ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP;
            ZRN_Camera* camera = nullptr;
            ZRN_CameraFactory::Create(protocol, 6, camera);
            return camera;
        },
        FuzzFarLink::SERIAL, {ZRN_MESSID_POSITION_LIST_SET});
    return 0;
}
