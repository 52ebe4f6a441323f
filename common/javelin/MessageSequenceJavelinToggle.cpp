/*
 * Runs as a loop over a step counter kept in the object, so each call of RunStep resumes where the
 * last one returned. Steps without a camera command go straight on to the next pass, while the
 * status query and the toggle each return a child command and leave the rest to the following
 * call. The state wanted (step 1) and the state read (step 3) meet in step 4, which chooses
 * between toggling and going to the end.
 */
#include "javelin/MessageSequenceJavelinToggle.h"
#include "core/LogSite.h"
#include "javelin/MessageJavelin.h"

ZRN_SOURCE_FILE();

namespace {
constexpr int32_t kPowerOn = 1;
constexpr int32_t kPowerOff = 2;
constexpr int32_t kPowerCycle = 3;
constexpr uint32_t kStatusResults = 3;
}  // namespace

// Only a reference is kept, so the description must outlive the sequence.
ZRN_MessageSequenceJavelinToggle::ZRN_MessageSequenceJavelinToggle(const Description& description)
    : m_description(description) {}

ZRN_MessageSequenceJavelinToggle::~ZRN_MessageSequenceJavelinToggle() = default;

ZRN_Status ZRN_MessageSequenceJavelinToggle::RunStep() {
    const Description& d = m_description;
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, d.stepText, m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1: {
                uint32_t argument = 0;
                st = GetArgUint(0, argument);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // Power keeps the camera's numbering, so 3 survives as a power cycle. Other states
                // fold to 0 or 1: an argument of 5 becomes 1.
                m_wanted = d.power ? static_cast<int32_t>(argument) : (argument != 0 ? 1 : 0);
                break;
            }
            case 2:
                st = CreateCommand(ZRN_MessageJavelin::ZRN_JAVELIN_STATUS, 0, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 3: {
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                uint32_t count = 0;
                st = GetResultCount(count);
                if (st == ZRN_STATUS_OK && count != kStatusResults) st = ZRN_STATUS_COM_MESSAGE_BAD;
                uint32_t value = 0;
                if (st == ZRN_STATUS_OK) st = GetResultUint(d.resultIndex, value);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                if (d.power)
                    m_current = value != 0 ? kPowerOn : kPowerOff;
                else
                    m_current = value != 0 ? 1 : 0;
                break;
            }
            case 4:
                // A power cycle never matches: step 3 yields 1 or 2, and 3 is wanted.
                if (m_current == m_wanted) {
                    const bool on = d.power ? m_current == kPowerOn : m_current != 0;
                    ZRN_LOG(ZRN_LOG_MSGSEQ, L"%S", on ? d.ignoreOn : d.ignoreOff);
                    // The loop increments before it switches, so 6 leads to the default case, past
                    // toggle and wait.
                    m_step = 6;
                }
                break;
            case 5:
                st = CreateCommand(ZRN_MessageJavelin::ZRN_JAVELIN_TOGGLE, d.toggleData, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, d.label);
                return StepDone(child, false, ZRN_STATUS_OK);
            case 6:
                // The camera takes a while to switch; an abort ends the wait (and the sequence).
                Delay(TOGGLE_WAIT_MS);
                if (d.power && m_wanted == kPowerCycle) {
                    m_wanted = kPowerOn;  // the second toggle of the power cycle, without a read
                    m_step = 4;
                }
                break;
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, d.successText, m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
