// A Hitachi block camera, on a pseudo terminal or UDP, runs its model get or a position list
// against a far end whose replies come from the input (FuzzLinkedCamera.h tells the layout of the
// input): the sequences' own handling of every reply, through the real link.
#include "camera/MessageIds.h"
#include "cameras/CameraHitachi454R.h"
#include "hitachi/MessageHitachi454R.h"
#include "support/FuzzLinkedCamera.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(HitachiSequenceFuzz) {
    RegisterFuzzProtocol(&ZRN_MessageHitachi454R::RegisterFactoryRows);
    FuzzInput input(data, size);
    RunFuzzCameraOperation(
        input, [](FuzzFarLink::Kind) { return new ZRN_CameraHitachi454R; }, FuzzFarLink::SERIAL,
        {ZRN_MESSID_MODEL_GET, ZRN_MESSID_POSITION_LIST_SET});
    return 0;
}
