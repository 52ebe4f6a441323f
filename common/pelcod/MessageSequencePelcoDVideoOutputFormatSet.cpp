/*
 * Drives the format change as a numbered sequence that keeps its place in m_step. A call to
 * RunStep moves forward until a step hands a message to StepDone or the sequence ends; a step
 * without a message falls through to the next turn of the loop. Steps 1 and 2 send the format
 * command and check its status. Analog models then go through power off, wait, power on and wait
 * in steps 3 to 6, while other models wait once and skip to the end.
 */
#include "pelcod/MessageSequencePelcoDVideoOutputFormatSet.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

// Formats may share a code: indexes 12 and 13 both send 3. Index 2 is an unused slot whose text is
// null.
struct Format {
    const wchar_t* text;
    uint32_t code;  // 0: no Pelco-D code
};

// By format index.
const Format kFormats[] = {
    {L"720p/50", 4},         {L"720p/60", 2},          {nullptr, 0},           {L"720p/59.94", 6},
    {L"720p/30", 8},         {L"720p/25", 10},         {L"720p/29.97", 15},    {L"720p/29.97 (NTSC)", 11},
    {L"1080p/25", 9},        {L"1080p/29.97", 12},     {L"1080p/30", 7},       {L"1080p/50", 14},
    {L"1080i/50", 3},        {L"1080i/50 (PsF)", 3},   {L"1080p/59.94", 13},   {L"1080i/59.94", 5},
    {L"1080i/59.94 (PsF)", 5}, {L"1080i/60", 1},       {L"1080i/60 (PsF)", 1},
};

bool IsAnalogModel(int32_t modelType) { return modelType == 7 || modelType == 13; }

}  // namespace

ZRN_MessageSequencePelcoDVideoOutputFormatSet::ZRN_MessageSequencePelcoDVideoOutputFormatSet() = default;

ZRN_MessageSequencePelcoDVideoOutputFormatSet::~ZRN_MessageSequencePelcoDVideoOutputFormatSet() = default;

ZRN_Status ZRN_MessageSequencePelcoDVideoOutputFormatSet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunSetVideoOutputFormat step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1: {
                uint32_t index = 0;
                st = GetArgUint(0, index);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // The bound is tested first, so the table is not read past its end. Code 0 then
                // refuses index 2 before its null text could reach the label.
                if (index >= sizeof(kFormats) / sizeof(kFormats[0]) || kFormats[index].code == 0) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"Pelco-D - Unknown video format %d", static_cast<int>(index));
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD));
                }
                // The code travels in the high byte of the data word: index 0 has code 4 and sends
                // 0x0400.
                st = CreateCommand(0x007F, kFormats[index].code << 8, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, std::wstring(L"<VideoOutputFormatSet=") + kFormats[index].text + L">");
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 2:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            case 3:
                if (!IsAnalogModel(GetIdentifiedModelType())) {
                    Delay(RESTART_WAIT_MS);
                    // The loop increments before it switches, so 6 leads to step 7, the success
                    // case, and the power steps are passed over.
                    m_step = 6;
                    break;
                }
                st = CreateMessage1(GetCamera(), ZRN_MESSID_CAMERA_POWER_SET, 2, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 4:
            case 6:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // Both power steps share this code; m_step 4 follows the power off, 6 the power
                // on.
                Delay(m_step == 4 ? POWER_OFF_WAIT_MS : POWER_ON_WAIT_MS);
                break;
            case 5:
                st = CreateMessage1(GetCamera(), ZRN_MESSID_CAMERA_POWER_SET, 1, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunSetVideoOutputFormat step %d. --- Success.", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
