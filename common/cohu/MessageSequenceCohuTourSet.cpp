/*
 * Writes a tour in three commands: stop, presets, dwells. The first call checks and stores the
 * arguments, since the later steps run in separate calls and build their text from the members.
 * GetStatus is not consulted, so a command that fails on the link does not keep the next one from
 * being sent.
 */
#include "cohu/MessageSequenceCohuTourSet.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
// Fills the slots past the last step. Presets are coded from 17 up, so in their block this
// character cannot be mistaken for preset 0; in the dwell block it equals a dwell of 0.
constexpr wchar_t kUnusedStep = 0x10;
}

ZRN_MessageSequenceCohuTourSet::ZRN_MessageSequenceCohuTourSet() = default;

ZRN_MessageSequenceCohuTourSet::~ZRN_MessageSequenceCohuTourSet() = default;

ZRN_Status ZRN_MessageSequenceCohuTourSet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Run Tour Set step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        // Worked out anew on each pass: in the first one m_tour is not read yet, and the values
        // are first used in later passes.
        const wchar_t tour = static_cast<wchar_t>(0x31 + (m_tour & 0xFFFF));
        const std::wstring number = std::to_wstring(m_tour + 1);
        switch (m_step) {
            case 1: {
                uint32_t count = 0;
                GetArgCount(count);
                // The tour index plus pairs makes the count odd: 5 arguments are 2 steps, 65 are
                // the full 32. A count of 1 is accepted and writes a tour whose slots are all
                // unused.
                if (count == 0 || count % 2 == 0 || (count - 1) / 2 > 32)
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
                m_stepCount = (count - 1) / 2;
                st = GetArgUint(0, m_tour);
                for (uint32_t i = 0; st == ZRN_STATUS_OK && i < m_stepCount; ++i) {
                    uint32_t preset = 0, dwell = 0;
                    st = GetArgUint(1 + 2 * i, preset);
                    if (st == ZRN_STATUS_OK) st = GetArgUint(2 + 2 * i, dwell);
                    m_presets[i] = static_cast<int32_t>(preset);
                    m_dwells[i] = static_cast<int32_t>(dwell);
                }
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            }
            case 2:
                // The tour stops before it is written.
                st = CreateCommand(std::wstring(L"*TS") + static_cast<wchar_t>(0x31 + (m_tour & 0xFFFF)) + L"0",
                                   L"<SetTourStateStop><" + std::to_wstring(m_tour + 1) + L">", child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 3:
                // Cases 4 and 5 do not exist; without this jump the default case would report
                // success before anything is written.
                m_step = 5;
                break;
            case 6:
            case 8: {
                const bool presets = m_step == 6;
                std::wstring text = std::wstring(presets ? L"*TP" : L"*TD") + tour;
                std::wstring label = std::wstring(presets ? L"<SetTourPresets>" : L"<SetTourDwells>") + L"<Tour=" +
                                     number + L">";
                // The block has 32 characters whatever the number of steps, but the label names
                // just the defined ones.
                for (uint32_t i = 0; i < 32; ++i) {
                    if (i >= m_stepCount) {
                        text += kUnusedStep;
                        continue;
                    }
                    if (presets) {
                        // Preset 4 becomes character 21 and shows as <5> in the label; a dwell of
                        // 4 becomes character 20 and shows as <4>.
                        text += static_cast<wchar_t>(m_presets[i] + 17);
                        label += L"<" + std::to_wstring(m_presets[i] + 1) + L">";
                    } else {
                        text += static_cast<wchar_t>(m_dwells[i] + 16);
                        label += L"<" + std::to_wstring(m_dwells[i]) + L">";
                    }
                }
                st = CreateCommand(text, label, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 7:
            case 9:
                // The camera's reply is not examined.
                break;
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Tour Set step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
