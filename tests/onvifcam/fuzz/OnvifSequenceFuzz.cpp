// An ONVIF camera of the maker's line runs its model get or a position list against a far end on TCP
// whose HTTP answers come from the input (FuzzLinkedCamera.h tells the layout of the input): the
// sequences' own handling of every answer, through the real link.
#include "camera/MessageIds.h"
#include "onvifcam/MessageOnvif.h"
#include "support/FuzzLinkedCamera.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(OnvifSequenceFuzz) {
    RegisterFuzzProtocol(&ZRN_MessageOnvif::RegisterFactoryRows);
    FuzzInput input(data, size);
    RunFuzzCameraOperation(input, ZRN_MessageOnvif::ZRN_PROTOCOL_ONVIF, FuzzFarLink::TCP,
                           {ZRN_MESSID_MODEL_GET, ZRN_MESSID_POSITION_LIST_SET});
    return 0;
}
