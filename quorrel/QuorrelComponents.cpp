#include "QuorrelComponents.h"
#include "ComponentHost.h"

ZRN_Status ZRN_RegisterQuorrelComponents() {
    // Each panel adds its line here: ZRN_ComponentHost::RegisterComponent({name, caption id, factory}).
    return ZRN_STATUS_OK;
}
