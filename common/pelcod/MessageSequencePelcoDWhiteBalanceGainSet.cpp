/*
 * Turns a gain mode and a signed value into at most one extended Pelco-D command. Step 1 reads the
 * arguments into m_gainMode and m_value, which have to outlive the call because the sequence
 * resumes at m_step; step 2 builds and hands over the command; step 3 reports its status. When
 * there is nothing to send, the loop runs on to step 3 within the same call.
 */
#include "pelcod/MessageSequencePelcoDWhiteBalanceGainSet.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "pelcod/MessagePelcoD.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequencePelcoDWhiteBalanceGainSet::ZRN_MessageSequencePelcoDWhiteBalanceGainSet() = default;

ZRN_MessageSequencePelcoDWhiteBalanceGainSet::~ZRN_MessageSequencePelcoDWhiteBalanceGainSet() = default;

ZRN_Status ZRN_MessageSequencePelcoDWhiteBalanceGainSet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"White Balance Gain Set step %d", m_step);
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1: {
                uint32_t mode = 0;
                st = GetArgUint(0, mode);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                m_gainMode = static_cast<int32_t>(mode);
                // The value is fetched just for these modes, so a stop can come without a second
                // argument. Modes 5 and 6 need one here although step 2 refuses them.
                const bool takesValue = mode <= 3 || mode == 5 || mode == 6 || mode == 9 || mode == 10;
                if (takesValue) {
                    uint32_t value = 0;
                    st = GetArgUint(1, value);
                    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                    // The cast brings the sign back: 0xFFFFFFFF becomes -1, which step 2 takes as
                    // a step down.
                    m_value = static_cast<int32_t>(value);
                }
                if (mode == 1 || mode == 3) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - White balance gain pulse not supported.");
                    // The increment at the top of the loop makes this 3, so a pulse mode sends
                    // nothing and ends with the status found there.
                    m_step = 2;
                }
                break;
            }
            case 2: {
                uint32_t data = 0;
                const wchar_t* text = nullptr;
                switch (m_gainMode) {
                    case 0:
                    case 2: {
                        const bool red = m_gainMode == 0;
                        // Only the sign counts, not the size: 1 and 5 both give 0x0200 for red,
                        // and -5 gives 0x0300. Zero leaves text null.
                        if (m_value > 0) {
                            data = red ? 0x0200 : 0x0600;
                            text = red ? L"Gain=MoreRed" : L"Gain=MoreBlue";
                        } else if (m_value < 0) {
                            data = red ? 0x0300 : 0x0700;
                            text = red ? L"Gain=LessRed" : L"Gain=LessBlue";
                        }
                        break;
                    }
                    case 4:
                        data = 0x0900;
                        text = L"Gain=Stop";
                        break;
                    case 9:
                        // The high byte selects the reset and the low byte carries the value. The
                        // mask keeps a larger or negative value out of the high byte: 300 is
                        // 0x012C, so 0x2C is sent and the word becomes 0x012C.
                        data = 0x0100 + (static_cast<uint32_t>(m_value) & 0xFF);
                        text = L"Gain=RedReset";
                        break;
                    case 10:
                        data = 0x0500 + (static_cast<uint32_t>(m_value) & 0xFF);
                        text = L"Gain=BlueReset";
                        break;
                    default:
                        // Modes 5 to 8 and above 10 have no Pelco-D command.
                        return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD));
                }
                // This break leaves the outer switch, so the loop goes on to step 3.
                if (!text) break;  // a step of 0: nothing to send
                ZRN_Message* child = nullptr;
                st = CreateMessage(GetCamera(), ZRN_MessagePelcoD::ZRN_MESSID_PELCOD_EXTENDED, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, std::wstring(L"<WhiteBalance") + text + L">");
                st = child->SetArgs2(0x003B, data);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            default:
                // A gain command that the camera did not take is the operation's failure, not a
                // success (GetStatus is 0 when no command was needed).
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"White Balance Gain Set step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
