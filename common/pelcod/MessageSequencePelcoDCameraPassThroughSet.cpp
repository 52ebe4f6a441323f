/*
 * Switches the pass-through in a single exchange with the camera. Step 1 checks that the argument
 * can be read, step 2 builds one child and hands it over, and step 3 turns that child's status
 * into the result. Switching on goes out as an ordinary extended command, while switching off
 * needs a raw frame that depends on the type of block camera. A step that returns a child is
 * followed by the next number on the next call; one that breaks runs straight on in the same call.
 */
#include "pelcod/MessageSequencePelcoDCameraPassThroughSet.h"
#include "camera/Camera.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "pelcod/MessagePelcoD.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequencePelcoDCameraPassThroughSet::ZRN_MessageSequencePelcoDCameraPassThroughSet() = default;

ZRN_MessageSequencePelcoDCameraPassThroughSet::~ZRN_MessageSequencePelcoDCameraPassThroughSet() = default;

ZRN_Status ZRN_MessageSequencePelcoDCameraPassThroughSet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Camera Pass Through step %d", m_step);
        switch (m_step) {
            case 1: {
                uint32_t on = 0;
                const ZRN_Status st = GetArgUint(0, on);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            }
            case 2: {
                uint32_t on = 0;
                ZRN_Status st = GetArgUint(0, on);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                ZRN_Message* child = nullptr;
                if (on != 0) {
                    st = CreateCommand(0x0003, 69, child);
                    if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                    Label(child, L"<SetCameraPassThrough=On>");
                    return StepDone(child, false, ZRN_STATUS_OK);
                }
                // 255 stays in place when there is no camera object, and the test below accepts
                // it, so the disable frame is still sent.
                int32_t type = 255;
                if (ZRN_Camera* camera = GetCameraObject()) camera->GetBlockCameraType(type);
                if (type != 1 && type != 2 && type != 3 && type != 9 && type != 255) {
                    ZRN_LOG(ZRN_LOG_INFO,
                            L"PelcoD - Unknown block camera type %d; please reboot the camera to disable pass-through mode.",
                            type);
                    // No frame goes out for another type; the loop moves on to step 3 in the same
                    // call.
                    break;
                }
                // The block camera's disable frame, sent as it stands; the camera answers it with a
                // general reply checked against its own address.
                st = CreateMessage(GetCamera(), ZRN_MessagePelcoD::ZRN_MESSID_PELCOD_RAW, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                auto* raw = dynamic_cast<ZRN_MessagePelcoD*>(child);
                if (!raw) return StepDone(child, false, ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR));
                for (uint32_t byte : {0x81u, 0x00u, 0xFFu}) {
                    st = raw->WriteUint8(byte);
                    if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                }
                // The three bytes written above hold nothing taken from the sequence's address, so
                // the device id for checking the reply has to be given separately.
                raw->SetReplyChecksumBase(static_cast<uint32_t>(GetAddress().GetDeviceId()));
                Label(child, L"<SetCameraPassThrough=Off>");
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 3: {
                const ZRN_Status st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            }
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Camera Pass Through Set step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
