/*
 * Stores a name with a preset by recalling the preset, putting the name on the camera's screen
 * with one command per character and saving the preset again. RunStep walks m_step through these
 * stages, returning with each child and checking that child's status on the next call. Steps 4 to
 * 6 form the loop over the characters, with m_next as the place in the name and m_position as the
 * screen column.
 */
#include "pelcod/MessageSequencePelcoDPresetNameSet.h"
#include <algorithm>
#include "camera/MessageIds.h"
#include "comm/CameraContext.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequencePelcoDPresetNameSet::ZRN_MessageSequencePelcoDPresetNameSet() = default;

ZRN_MessageSequencePelcoDPresetNameSet::~ZRN_MessageSequencePelcoDPresetNameSet() = default;

// A failed child ends the sequence at its status check, so the preset is not saved with half a
// name.
ZRN_Status ZRN_MessageSequencePelcoDPresetNameSet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Run PresetNameSet step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1: {
                uint32_t count = 0;
                GetArgCount(count);
                if (count != 2) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD));
                std::wstring name;
                st = GetArgUint(0, m_preset);
                if (st == ZRN_STATUS_OK) st = GetArgWString(1, name);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // Step 5 puts each character into one byte, so the name has to be ASCII before the
                // first command goes out.
                st = WideToAscii(name.c_str(), m_name, ZRN_CONVERT_REPLACE_FAIL);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // The analog models and the DARC unit write from the top left, the others in the
                // second half of the line.
                const int32_t model = GetCamera() ? GetCamera()->GetModelType() : -1;
                const bool wholeLine = model == 7 || model == 15;
                m_position = wholeLine ? 0 : 20;
                // Longer names are cut without an error: 25 characters become 20, in columns 20 to
                // 39, but stay whole where 40 fit.
                m_count = std::min<int32_t>(static_cast<int32_t>(m_name.size()), wholeLine ? 40 : 20);
                m_next = 0;
                break;
            }
            case 2:
                st = CreateMessage1(GetCamera(), ZRN_MESSID_PRESET_GOTO, m_preset, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 3:
            case 8:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            case 4:
                // Setting 6 leads to step 7, the save. An empty name has m_count 0 and gets there
                // without writing a character.
                if (m_next >= m_count) m_step = 6;
                break;
            case 5: {
                const int8_t character = static_cast<int8_t>(m_name[static_cast<size_t>(m_next)]);
                // The column is in the high byte and the character in the low one: 'A' (0x41) in
                // column 20 gives 0x1441. This holds for ASCII only, since a negative int8_t would
                // widen to 32 bits and change the column too.
                const uint32_t data = (static_cast<uint32_t>(m_position) << 8) + static_cast<uint32_t>(character);
                st = CreateCommand(0x0015, data, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                // The log counts columns from 1, the command from 0.
                std::wstring label = L"<WriteCharScreen><" + std::to_wstring(m_position + 1) + L"><";
                label += static_cast<wchar_t>(character);
                label += L">";
                Label(child, label);
                ++m_position;
                ++m_next;
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 6:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // Leads back to step 4, which decides whether a character is left.
                m_step = 3;
                break;
            case 7:
                st = CreateMessage1(GetCamera(), ZRN_MESSID_PRESET_SAVE, m_preset, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"PresetNameSet step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
