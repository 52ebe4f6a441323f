#pragma once
#include <cstdint>
#include <string>
#include "comm/MessageSequence.h"

class ZRN_Camera;
class ZRN_SourceFile;

// The base of the Cohu message sequences: the operations that take more than one exchange with
// a Cohu camera, or logic around one exchange (reading a state before toggling it, polling until
// a move has ended, waiting for a camera that restarts). Each concrete sequence is a step machine
// (RunStep) that runs one child at a time: Cohu command messages (0x5004, the command text as
// the argument), the latch status request (0x5002), a raw frame (0x5001), and other operations
// reached through the message factory by their generic ids, so that a sequence that has changed
// the camera's protocol reaches that protocol's own sequence. A step reads the outcome of the
// child that has just finished through the sequence's own GetStatus and result getters.
//
// A poll that has not seen its end uses the second counter as its wait marker and the step timer
// as its wait timer (KeepWaiting); each poll of a sequence has a marker of its own. Every loop
// that waits for a camera to come back gives up after RETURN_WAIT_MS with ZRN_STATUS_TIME_OUT.
class ZRN_MessageSequenceCohu : public ZRN_MessageSequence {
public:
    // How long a sequence waits for a camera to answer again after a restart or a change.
    static constexpr uint32_t RETURN_WAIT_MS = 90000;

    ~ZRN_MessageSequenceCohu() override;

    // The sequence for a generic operation id; 200 for an id that no Cohu sequence carries.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);

    // The shape that the camera power, wiper and zoom speed sequences share: the latch status
    // is read, and the latch is toggled when its state differs from the request.
    struct LatchToggle {
        const wchar_t* stepText;
        const wchar_t* successText;
        const wchar_t* noAnswerText;
        int32_t stateOnNoAnswer;
        const wchar_t* toggleText;   // the command
        const wchar_t* toggleLabel;
        // The state from the five latch results.
        int32_t (*stateOf)(const uint32_t (&latch)[5]);
        // The already-there line, or null when the state differs from the request.
        const wchar_t* (*alreadyThere)(int32_t state, int32_t request);
        uint32_t waitAfterToggleMs;  // 0: none
        int32_t repeatRequest;        // a request that toggles twice (-1 none) ...
        int32_t repeatBecomes;        // ... and becomes this after its first toggle
        bool toggleStatusCounts;      // a failed toggle ends the sequence
    };

protected:
    ZRN_MessageSequenceCohu();

    // The camera object of the sequence (null when the context is no camera object).
    ZRN_Camera* GetCameraObject() const;
    // A Cohu command message (0x5004) that carries the text (command and data characters as
    // they go on the line), with the label in its trace text.
    ZRN_Status CreateCommand(const std::wstring& text, const std::wstring& label, ZRN_Message*& child);
    // Appends a label to a child's trace text.
    static void Label(ZRN_Message* child, const std::wstring& text);
    // Moves the sequence's trace text in front of the child's and empties the sequence's.
    void MoveLogTextTo(ZRN_Message* child);
    // The child's time-out is exactly ms (codec messages only).
    static void SetTimeoutOverride(ZRN_Message* child, uint32_t ms);
    // A copy of the child's address with device id 255 as its address: every unit on the link.
    static ZRN_Status AddressAllUnits(ZRN_Message* child);
    // A poll that has not seen its end: true while the wait that the marker names has lasted
    // less than limitMs (the first call for a marker starts the timer).
    bool KeepWaiting(int32_t marker, uint32_t limitMs);
    // Waits on the abort event of the root: true when the wait was cut short by an abort.
    bool DelayAborted(uint32_t ms);
    // The model type that the model get found (the model record of the camera parameters; -1
    // unknown).
    int32_t GetIdentifiedModelType() const;
    // The link's response delay: the second time-out term of the link, added to the poll
    // time-outs of the settling waits.
    uint32_t GetResponseDelay() const;
    // The device id of the camera's link address.
    int32_t GetLinkDeviceId() const;

    // Runs the toggle's steps; the log sites name the file given.
    ZRN_Status RunLatchToggle(const ZRN_SourceFile& file, const LatchToggle& shape, int32_t& state, int32_t& request);
};
