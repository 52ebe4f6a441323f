// A Javelin camera of the maker's line, on a pseudo terminal or UDP, runs its model get or a position
// list against a far end whose replies come from the input (FuzzLinkedCamera.h tells the layout
// of the input): the sequences' own handling of every reply, through the real link.
#include "camera/CameraFactory.h"
#include "camera/MessageIds.h"
#include "comm/MessageSequenceUnsupported.h"
#include "support/FuzzLinkedCamera.h"
#include "support/FuzzTarget.h"
#include "javelin/MessageJavelin.h"

ZRN_FUZZ_TARGET(JavelinSequenceFuzz) {
    static const bool registered = [] {
        ZRN_MessageJavelin::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        return true;
    }();
    (void)registered;
    FuzzInput input(data, size);
    RunFuzzCameraOperation(
        input,
        [](FuzzFarLink::Kind) {
            ZRN_Camera* camera = nullptr;
            ZRN_CameraFactory::Create(ZRN_MessageJavelin::ZRN_PROTOCOL_JAVELIN, 6, camera);
            return camera;
        },
        FuzzFarLink::SERIAL, {ZRN_MESSID_MODEL_GET, ZRN_MESSID_POSITION_LIST_SET});
    return 0;
}
