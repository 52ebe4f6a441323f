// A Javelin camera of the maker's line, on a pseudo terminal or UDP, runs its model get or a position
// list against a far end whose replies come from the input (FuzzLinkedCamera.h tells the layout
// of the input): the sequences' own handling of every reply, through the real link.
#include "camera/MessageIds.h"
#include "javelin/MessageJavelin.h"
#include "support/FuzzLinkedCamera.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(JavelinSequenceFuzz) {
    RegisterFuzzProtocol(&ZRN_MessageJavelin::RegisterFactoryRows);
    FuzzInput input(data, size);
    RunFuzzCameraOperation(input, ZRN_MessageJavelin::ZRN_PROTOCOL_JAVELIN, FuzzFarLink::SERIAL,
                           {ZRN_MESSID_MODEL_GET, ZRN_MESSID_POSITION_LIST_SET});
    return 0;
}
