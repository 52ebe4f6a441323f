#pragma once
#include <cstdint>
#include <string>
#include "comm/MessageSequence.h"

class ZRN_Camera;
class ZRN_LogSite;

// The base of the message sequences of the block cameras on a link of protocol 2: the camera
// operations that take more than one register access. Each concrete sequence is a step machine
// (RunStep) that runs one child at a time: register reads and writes of the register codec
// (0x1001 to 0x1004) and other operations reached through the message factory. A step reads
// the outcome of the child that has just finished through the sequence's own GetStatus and
// result getters; the first failure ends the sequence with its status.
//
// Polls that wait for the camera (the lens state, the digital magnification, the command
// mailbox) give up after POLL_LIMIT_MS with ZRN_STATUS_TIME_OUT, so that no sequence holds its
// link for ever. The objects are created new and deleted when released.
class ZRN_MessageSequenceHitachi454R : public ZRN_MessageSequence {
public:
    // The longest a poll waits for the camera: the longest lens settle time the other
    // protocols allow.
    static constexpr uint32_t POLL_LIMIT_MS = 10000;

    ~ZRN_MessageSequenceHitachi454R() override;

    // The sequence for a generic operation id; 200 for an id that no sequence carries.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);

protected:
    ZRN_MessageSequenceHitachi454R();

    // The camera object of the sequence (null when the context is no camera object).
    ZRN_Camera* GetCameraObject() const;
    // The model type of the camera's link (-1 unknown).
    int32_t GetLinkModelType() const;
    // A register access of the codec: a byte or word read (value 0) or write, with a tag in the
    // child's trace text (none when empty). A failure is returned for the step to log and end on.
    ZRN_Status ReadByte(uint32_t reg, const std::wstring& tag, ZRN_Message*& child);
    ZRN_Status WriteByte(uint32_t reg, uint32_t value, const std::wstring& tag, ZRN_Message*& child);
    ZRN_Status ReadWord(uint32_t reg, const std::wstring& tag, ZRN_Message*& child);
    ZRN_Status WriteWord(uint32_t reg, uint32_t value, const std::wstring& tag, ZRN_Message*& child);
    // The value of the register access that has just finished (its status when it failed).
    ZRN_Status GetChildValue(uint32_t& value);
    // Ends the step with the child just made; a failure to make it ends the sequence, logged at
    // the caller's site.
    ZRN_Status Issue(const ZRN_LogSite& site, ZRN_Status created, ZRN_Message* child);
    // Ends the sequence with a failure, logged at the caller's site.
    ZRN_Status Fail(const ZRN_LogSite& site, ZRN_Status status);
    // Ends the sequence with success.
    ZRN_Status Succeed() { return StepDone(nullptr, true, ZRN_STATUS_OK); }
    // The poll timer: started when the wait for the camera begins; expired once POLL_LIMIT_MS
    // have passed on the clock.
    void StartPoll() { m_stepTimer.Start(); }
    bool IsPollExpired() const { return m_stepTimer.ElapsedMilliseconds() >= POLL_LIMIT_MS; }
    // A number with its tag, as the trace texts show it: "<Name><value>".
    static std::wstring Tag(const wchar_t* name, int64_t value);

private:
    ZRN_Status Register(uint32_t id, uint32_t reg, uint32_t value, const std::wstring& tag, ZRN_Message*& child);
};
