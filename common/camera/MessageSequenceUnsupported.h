#pragma once
#include "comm/MessageSequence.h"
#include "core/Status.h"

class ZRN_Camera;

// The answer to an operation that the camera's protocol or its device lacks. It sends nothing
// on the link: it answers at once on the Worker from what the camera already holds, with a
// neutral value or the value last given to the camera's setter, and traces "<Simulating>".
class ZRN_MessageSequenceUnsupported : public ZRN_MessageSequence {
public:
    // The factory's create function (a new object, not pooled).
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);
    // Installs Create as the factory's answer to unsupported operations.
    static void Register();

    ZRN_MessageSequenceUnsupported() = default;
    ~ZRN_MessageSequenceUnsupported() override = default;

    // The whole sequence in one call: the answer, the trace, the end.
    ZRN_Status RunStep() override;
    // Writes the trace and the results for the operation: 0, 200 (argument missing), 301
    // (index out of range) or 202 (operation not handled).
    ZRN_Status SimulateResponse(ZRN_Camera* camera);
};
