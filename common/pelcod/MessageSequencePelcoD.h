#pragma once
#include <cstdint>
#include "comm/MessageSequence.h"

// The base of the Pelco-D message sequences: the operations that take more than one exchange
// with a Pelco-D camera, or logic around one exchange. Each concrete sequence is a step machine
// (RunStep) that runs one child at a time: Pelco-D command messages and other operations
// reached through the message factory.
class ZRN_MessageSequencePelcoD : public ZRN_MessageSequence {
public:
    ~ZRN_MessageSequencePelcoD() override;

    // The sequence for a generic operation id; 200 for an id that no Pelco-D sequence carries.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);

protected:
    ZRN_MessageSequencePelcoD();
};
