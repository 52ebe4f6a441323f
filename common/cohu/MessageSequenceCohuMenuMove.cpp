/*
 * Performs one on-screen menu action as a pair of commands, the move and then a stop. RunStep
 * looks the move up in a table, checks its status on the next call, sends the stop and checks that
 * too before it reports success.
 */
#include "cohu/MessageSequenceCohuMenuMove.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

// The argument is the index into this table, so the order of the entries is part of the
// operation's interface: 0 left, 1 right, 2 up, 3 down, 4 enter.
const struct {
    const wchar_t* command;
    const wchar_t* label;
} kMoves[] = {
    {L"l1", L"<OnScreenMenuLeft>"},  {L"r1", L"<OnScreenMenuRight>"},  {L"u1", L"<OnScreenMenuUp>"},
    {L"d1", L"<OnScreenMenuDown>"},  {L"+s", L"<OnScreenMenuEnter>"},
};

}  // namespace

ZRN_MessageSequenceCohuMenuMove::ZRN_MessageSequenceCohuMenuMove() = default;

ZRN_MessageSequenceCohuMenuMove::~ZRN_MessageSequenceCohuMenuMove() = default;

ZRN_Status ZRN_MessageSequenceCohuMenuMove::RunStep() {
    ZRN_Status st = GetArgUint(0, m_move);
    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"MenuMove step %d", m_step);
        ZRN_Message* child = nullptr;
        switch (m_step) {
            case 1:
                // The limit follows the table's size. With five entries 0 to 4 are accepted, and 5
                // is refused before the table is read.
                if (m_move >= sizeof(kMoves) / sizeof(kMoves[0])) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Unknown menu movement command %d", static_cast<int>(m_move));
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
                }
                st = CreateCommand(kMoves[m_move].command, kMoves[m_move].label, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 2:
            case 4:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            // The stop follows every move that succeeded, enter included.
            case 3:
                // Pan stop and tilt stop in one command.
                st = CreateCommand(L"PSTS", L"<OnScreenMenuStop>", child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"MenuMove step %d. --- Success.", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
