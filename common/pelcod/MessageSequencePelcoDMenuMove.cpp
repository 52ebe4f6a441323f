/*
 * Makes one menu move out of two commands: a movement word, then a stop word of zero. Steps 2 and
 * 4 judge the replies, and a time-out passes both, so the stop still follows an unanswered move.
 * For a camera of the generic model type both commands are limited to a single try.
 */
#include "pelcod/MessageSequencePelcoDMenuMove.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
// The type that model get falls back to when it does not recognize the model text.
constexpr int32_t kGenericCamera = 8;
}

ZRN_MessageSequencePelcoDMenuMove::ZRN_MessageSequencePelcoDMenuMove() = default;

ZRN_MessageSequencePelcoDMenuMove::~ZRN_MessageSequencePelcoDMenuMove() = default;

ZRN_Status ZRN_MessageSequencePelcoDMenuMove::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"MenuMove step %d", m_step);
        uint32_t movement = 0;
        ZRN_Status st = GetArgUint(0, movement);
        if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
        const bool generic = GetIdentifiedModelType() == kGenericCamera;
        ZRN_Message* child = nullptr;
        switch (m_step) {
            case 1: {
                // Both tables are indexed by movement and must keep the same order: movement 2
                // takes 0x0008000A and the up label.
                static const uint32_t words[] = {0x00040A00, 0x00020A00, 0x0008000A, 0x0010000A, 0x03000000};
                static const wchar_t* const labels[] = {L"<OnScreenMenuLeft>", L"<OnScreenMenuRight>",
                                                        L"<OnScreenMenuUp>", L"<OnScreenMenuDown>",
                                                        L"<OnScreenMenuEnter>"};
                // Guards the index into the five-entry tables; movement is unsigned, so there is
                // no lower bound to test.
                if (movement > 4) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"Pelco D - Unknown menu movement command %d", static_cast<int>(movement));
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
                }
                st = CreateCommandWord(words[movement], child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, labels[movement]);
                // A repeat after a missing answer could move the menu a second time.
                if (generic) child->SetMaxTries(1);
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 2:
            case 4:
                // A menu command that is not answered still moved the menu.
                st = GetStatus();
                if (st != ZRN_STATUS_OK && st != ZRN_STATUS_TIME_OUT) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            case 3:
                st = CreateCommandWord(0, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, L"<OnScreenMenuStop>");
                if (generic) child->SetMaxTries(1);
                return StepDone(child, false, ZRN_STATUS_OK);
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"MenuMove step %d. --- Success.", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
