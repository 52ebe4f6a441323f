// A Cohu camera of the maker's line, on a pseudo terminal or UDP, sends a position list to a far end
// whose replies come from the input (FuzzLinkedCamera.h tells the layout of the input): the
// sequence's own handling of every reply, through the real link.
#include "camera/MessageIds.h"
#include "cohu/MessageCohu.h"
#include "support/FuzzLinkedCamera.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(CohuPositionListFuzz) {
    RegisterFuzzProtocol(&ZRN_MessageCohu::RegisterFactoryRows);
    FuzzInput input(data, size);
    RunFuzzCameraOperation(input, ZRN_MessageCohu::ZRN_PROTOCOL_COHU, FuzzFarLink::SERIAL,
                           {ZRN_MESSID_POSITION_LIST_SET});
    return 0;
}
