// A Pelco-D camera of the maker's line, on a pseudo terminal or UDP, sends a position list to a far
// end whose replies come from the input (FuzzLinkedCamera.h tells the layout of the input): the
// sequence's own handling of every reply, through the real link.
#include "camera/CameraFactory.h"
#include "camera/MessageIds.h"
#include "comm/MessageSequenceUnsupported.h"
#include "support/FuzzLinkedCamera.h"
#include "support/FuzzTarget.h"
#include "pelcod/MessagePelcoD.h"

ZRN_FUZZ_TARGET(PelcoDPositionListFuzz) {
    static const bool registered = [] {
        ZRN_MessagePelcoD::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        return true;
    }();
    (void)registered;
    FuzzInput input(data, size);
    RunFuzzCameraOperation(
        input,
        [](FuzzFarLink::Kind) {
            ZRN_Camera* camera = nullptr;
            ZRN_CameraFactory::Create(ZRN_MessagePelcoD::ZRN_PROTOCOL_PELCOD, 6, camera);
            return camera;
        },
        FuzzFarLink::SERIAL, {ZRN_MESSID_POSITION_LIST_SET});
    return 0;
}
