// A Pelco-D camera of the maker's line, on a pseudo terminal or UDP, sends a position list to a far
// end whose replies come from the input (FuzzLinkedCamera.h tells the layout of the input): the
// sequence's own handling of every reply, through the real link.
#include "camera/MessageIds.h"
#include "pelcod/MessagePelcoD.h"
#include "support/FuzzLinkedCamera.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(PelcoDPositionListFuzz) {
    RegisterFuzzProtocol(&ZRN_MessagePelcoD::RegisterFactoryRows);
    FuzzInput input(data, size);
    RunFuzzCameraOperation(input, ZRN_MessagePelcoD::ZRN_PROTOCOL_PELCOD, FuzzFarLink::SERIAL,
                           {ZRN_MESSID_POSITION_LIST_SET});
    return 0;
}
