// A Hitachi block camera, on a pseudo terminal or UDP, runs its model get or a position list
// against a far end whose replies come from the input (FuzzLinkedCamera.h tells the layout of the
// input): the sequences' own handling of every reply, through the real link.
#include "camera/CameraFactory.h"
#include "camera/MessageIds.h"
#include "comm/MessageSequenceUnsupported.h"
#include "support/FuzzLinkedCamera.h"
#include "support/FuzzTarget.h"
#include "camera/CameraHitachi454R.h"
#include "hitachi/MessageHitachi454R.h"

ZRN_FUZZ_TARGET(HitachiSequenceFuzz) {
    static const bool registered = [] {
        ZRN_MessageHitachi454R::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        return true;
    }();
    (void)registered;
    FuzzInput input(data, size);
    RunFuzzCameraOperation(
        input,
        [](FuzzFarLink::Kind) {
            return new ZRN_CameraHitachi454R;
        },
        FuzzFarLink::SERIAL, {ZRN_MESSID_MODEL_GET, ZRN_MESSID_POSITION_LIST_SET});
    return 0;
}
