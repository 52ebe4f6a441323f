// An NTCIP camera of the maker's line sends a position list to a far end whose replies come from the
// input (FuzzLinkedCamera.h tells the layout of the input): SNMP on UDP, or in HDLC frames on a
// pseudo terminal; the sequence's own handling of every reply, through the real link.
#include "camera/MessageIds.h"
#include "ntcip/MessageNtcip.h"
#include "support/FuzzLinkedCamera.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(NtcipPositionListFuzz) {
    RegisterFuzzProtocol(&ZRN_MessageNtcip::RegisterFactoryRows);
    FuzzInput input(data, size);
    RunFuzzCameraOperation(input, [](FuzzFarLink::Kind kind) {
        // The pseudo terminal carries SNMP in HDLC frames.
        return MakeFuzzCameraOfLine(kind == FuzzFarLink::SERIAL ? ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP_HDLC
                                                                : ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP);
    },
                           FuzzFarLink::SERIAL, {ZRN_MESSID_POSITION_LIST_SET});
    return 0;
}
