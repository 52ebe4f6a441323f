#pragma once
#include <cstdint>
#include <string>
#include "comm/MessageSequence.h"

class ZRN_Camera;

// The base of the Javelin message sequences: the operations on a Javelin link that take more
// than one exchange, or logic around one exchange (the protocol can only toggle auto iris, auto
// focus and camera power, and moves one axis per command). Each concrete sequence is a step
// machine (RunStep) that runs one child at a time: Javelin command messages (0x6802), a raw
// frame (0x6801) and other operations reached through the message factory. A step reads the
// outcome of the child that has just finished through the sequence's own GetStatus and result
// getters.
//
// A sequence that asks a silent camera again and again (the model get after pass-through off,
// the reset that waits for the camera's return) gives up RETURN_WAIT_MS after it started, with
// ZRN_STATUS_TIME_OUT, so that no sequence holds its link for ever.
class ZRN_MessageSequenceJavelin : public ZRN_MessageSequence {
public:
    static constexpr uint32_t RETURN_WAIT_MS = 90000;

    ~ZRN_MessageSequenceJavelin() override;

    // The sequence for a generic operation id (16, 17, 83, 99, 112, 172, 210, 249); 200 for
    // any other id, 101 when no object can be had.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);

protected:
    ZRN_MessageSequenceJavelin();

    // The camera object of the sequence (null when the context is no camera object).
    ZRN_Camera* GetCameraObject() const;
    // A Javelin command message (0x6802) with the command and data bytes.
    ZRN_Status CreateCommand(uint32_t command, uint32_t data, ZRN_Message*& child);
    // Appends a label to a child's trace text.
    static void Label(ZRN_Message* child, const std::wstring& text);
    // Moves the sequence's trace text into the child's and empties the sequence's.
    void MoveLogTextTo(ZRN_Message* child);
    // True while less than RETURN_WAIT_MS have passed since the sequence started.
    bool IsWithinReturnWait() const;
};
