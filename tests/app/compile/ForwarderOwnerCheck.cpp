// Compiled by the build's compiler as a test of its own (see ../CMakeLists.txt), not linked: a
// window's model attachment whose owner class is incomplete where the attachment is made must not
// build, since a forwarder that cannot see its owner would forward nothing. With ZRN_OWNER_COMPLETE
// defined the owner is complete and the file builds: the check itself is sound.
#include "app/QuorrelModelAttachment.h"
#include "app/QuorrelModelViewForwarderT.h"

class Owner;

class OwnerAttachment : public ZRN_QuorrelModelViewForwarderT<Owner> {
public:
    explicit OwnerAttachment(Owner* owner) : ZRN_QuorrelModelViewForwarderT(owner) {}
};

#ifdef ZRN_OWNER_COMPLETE
class Owner : public ZRN_ModelEventHandlers {};
#endif

OwnerAttachment* MakeAttachment(Owner* owner) { return new OwnerAttachment(owner); }
