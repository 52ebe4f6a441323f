/*
 * Sends the format code and then sees the camera through the restart of its video. After the
 * command is acknowledged the path splits on the identified model type: most types just wait a
 * fixed time, while the analog ones go through power off (case 4 takes its outcome) and power on
 * (cases 5 and 6, repeated on time-outs). Both paths meet in the default case, which returns
 * m_final; it stays OK on the path without a power cycle.
 */
#include "cohu/MessageSequenceCohuVideoOutputFormatSet.h"
#include <cstdio>
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

constexpr int32_t kWaitPowerOn = 1;

// The position in the table is the format number, so entries must keep their places and a format
// without a code needs a null entry. Several formats share a code: 12 and 13 both send 03.
struct Format {
    const wchar_t* text;  // null: no Cohu code
    uint32_t code;
};

// By the system's format number.
const Format kFormats[] = {
    {L"720p/50", 0x04},           {L"720p/60", 0x02},       {nullptr, 0},               {L"720p/59.94", 0x06},
    {L"720p/30", 0x08},           {L"720p/25", 0x0A},       {L"720p/29.97", 0x0F},      {L"720p/29.97 (NTSC)", 0x0B},
    {L"1080p/25", 0x09},          {L"1080p/29.97", 0x0C},   {L"1080p/30", 0x07},        {L"1080p/50", 0x0E},
    {L"1080i/50", 0x03},          {L"1080i/50 (PsF)", 0x03}, {L"1080p/59.94", 0x0D},    {L"1080i/59.94", 0x05},
    {L"1080i/59.94 (PsF)", 0x05}, {L"1080i/60", 0x01},      {L"1080i/60 (PsF)", 0x01},
};

// The analog models restart their video by a power cycle.
bool IsAnalogModel(int32_t modelType) { return modelType == 7 || modelType == 13; }

}  // namespace

ZRN_MessageSequenceCohuVideoOutputFormatSet::ZRN_MessageSequenceCohuVideoOutputFormatSet() = default;

ZRN_MessageSequenceCohuVideoOutputFormatSet::~ZRN_MessageSequenceCohuVideoOutputFormatSet() = default;

ZRN_Status ZRN_MessageSequenceCohuVideoOutputFormatSet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunSetVideoOutputFormat step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1: {
                uint32_t format = 0;
                st = GetArgUint(0, format);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // The range test has to come first, as it guards the table access. Format 2 has no
                // code and fails like a number above 18.
                if (format >= sizeof(kFormats) / sizeof(kFormats[0]) || !kFormats[format].text) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Unknown video format %d", static_cast<int>(format));
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD));
                }
                wchar_t code[8];
                // Two hexadecimal digits with a leading zero: format 5 has code 0x0A and sends
                // "#WV0A".
                std::swprintf(code, 8, L"%02X", kFormats[format].code);
                st = CreateCommand(std::wstring(L"#WV") + code,
                                   std::wstring(L"<VideoOutputFormatSet=") + kFormats[format].text + L">", child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 2:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            case 3:
                // The fixed wait stands in for the power cycle; setting 6 then leads straight to
                // the default case. An abort during the wait fails the sequence.
                if (!IsAnalogModel(GetIdentifiedModelType())) {
                    if (DelayAborted(RESTART_WAIT_MS)) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_ABORT));
                    m_step = 6;
                    break;
                }
                st = CreateMessage1(GetCamera(), ZRN_MESSID_CAMERA_POWER_SET, 2, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 4:
                // The power off need not have been answered.
                if (GetStatus() == ZRN_STATUS_TIME_OUT) ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Ignoring camera power off timeout");
                break;
            case 5:
                st = CreateMessage1(GetCamera(), ZRN_MESSID_CAMERA_POWER_SET, 1, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 6:
                st = GetStatus();
                if (st == ZRN_STATUS_TIME_OUT) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Camera power on timeout; trying again");
                    if (!KeepWaiting(kWaitPowerOn, RETURN_WAIT_MS)) {
                        ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Camera power on not answered within %u ms", RETURN_WAIT_MS);
                        return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_TIME_OUT));
                    }
                    // Becomes 5 in the loop, so the power on alone is repeated and the camera is
                    // not switched off again.
                    m_step = 4;
                } else {
                    // Kept for the default case because the pause below comes first; a failure
                    // other than a time-out is not retried.
                    m_final = st;
                }
                // Serves both outcomes: it spaces out repeated power on commands and gives the
                // camera a second after an answered one.
                if (DelayAborted(POWER_ON_PAUSE_MS)) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_ABORT));
                break;
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunSetVideoOutputFormat step %d. --- Success.", m_step);
                if (m_final != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(m_final));
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
