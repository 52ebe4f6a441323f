#pragma once
#include <cstdint>
#include "comm/MessageSequence.h"

class ZRN_Camera;

// The base of the Pelco-D message sequences: the operations that take more than one exchange
// with a Pelco-D camera, or logic around one exchange. Each concrete sequence is a step machine
// (RunStep) that runs one child at a time: Pelco-D command messages and other operations
// reached through the message factory. A step reads the outcome of the child that has just
// finished through the sequence's own GetStatus and result getters.
//
// Waits that poll a camera until it comes back use the second counter as a wait marker and the
// step timer as the wait timer; every such poll gives up after RETURN_WAIT_MS with
// ZRN_STATUS_TIME_OUT, so that no sequence holds its link for ever.
class ZRN_MessageSequencePelcoD : public ZRN_MessageSequence {
public:
    // How long a sequence waits for a camera to answer again after a restart or a change.
    static constexpr uint32_t RETURN_WAIT_MS = 90000;

    ~ZRN_MessageSequencePelcoD() override;

    // The sequence for a generic operation id; 200 for an id that no Pelco-D sequence carries.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);

protected:
    ZRN_MessageSequencePelcoD();

    // The camera object of the sequence (null when the context is no camera object).
    ZRN_Camera* GetCameraObject() const;
    // A Pelco-D command message (0x4004) with the command and data words.
    ZRN_Status CreateCommand(uint32_t command, uint32_t data, ZRN_Message*& child);
    // A Pelco-D four-byte command (0x4003): command 1, command 2, data 1, data 2.
    ZRN_Status CreateCommandWord(uint32_t word, ZRN_Message*& child);
    // Appends a label to a child's trace text.
    static void Label(ZRN_Message* child, const std::wstring& text);
    // Moves the sequence's trace text into the child's and empties the sequence's.
    void MoveLogTextTo(ZRN_Message* child);
    // A poll that has not seen its end: true while the wait that the marker names has lasted
    // less than limitMs (the first call for a marker starts the timer).
    bool KeepWaiting(int32_t marker, uint32_t limitMs);
    // The model type that the model get found (the camera parameters' record; -1 unknown).
    int32_t GetIdentifiedModelType() const;
};
