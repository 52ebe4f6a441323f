// An ONVIF camera of the maker's line runs its model get or a position list against a far end on TCP
// whose HTTP answers come from the input (FuzzLinkedCamera.h tells the layout of the input): the
// sequences' own handling of every answer, through the real link.
#include "camera/CameraFactory.h"
#include "camera/MessageIds.h"
#include "comm/MessageSequenceUnsupported.h"
#include "support/FuzzLinkedCamera.h"
#include "support/FuzzTarget.h"
#include "onvifcam/MessageOnvif.h"

ZRN_FUZZ_TARGET(OnvifSequenceFuzz) {
    static const bool registered = [] {
        ZRN_MessageOnvif::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        return true;
    }();
    (void)registered;
    FuzzInput input(data, size);
    RunFuzzCameraOperation(
        input,
        [](FuzzFarLink::Kind) {
            ZRN_Camera* camera = nullptr;
            ZRN_CameraFactory::Create(ZRN_MessageOnvif::ZRN_PROTOCOL_ONVIF, 6, camera);
            return camera;
        },
        FuzzFarLink::TCP, {ZRN_MESSID_MODEL_GET, ZRN_MESSID_POSITION_LIST_SET});
    return 0;
}
