#pragma once
#include "comm/Message.h"
#include "core/Status.h"

// The message of every operation of a simulated camera (protocol 7, "Simulation"). It never
// uses a link: it is answered on the Worker from one simulated device that all simulated
// cameras share for the life of the process, and logs "Simulator <-- " with the operation.
class ZRN_MessageSimulator : public ZRN_Message {
public:
    // The factory's create function (a new object, not pooled).
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);
    // Registers protocol 7 with the message factory: every id is a simulator message.
    static ZRN_Status Register();

    ZRN_MessageSimulator() = default;
    ~ZRN_MessageSimulator() override;

    // Posts the answer to the Worker (ZRN_MessageSimulatorResponseTask).
    ZRN_Status Run() override;
};
