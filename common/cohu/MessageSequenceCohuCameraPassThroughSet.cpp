/*
 * Switches the camera's relay of block camera commands with a step machine that runs one child.
 * RunStep checks the argument, hands a text command (on) or a raw frame (off) to StepDone, and
 * looks at that child's status on its next call before it reports success. m_step keeps the
 * position between calls: a case that breaks goes straight on to the next step, while a case that
 * returns a child leaves the following step to the next call.
 */
#include "cohu/MessageSequenceCohuCameraPassThroughSet.h"
#include "camera/Camera.h"
#include "cohu/MessageCohu.h"
#include "comm/MessageFactory.h"
#include "comm/MessagePhysical.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequenceCohuCameraPassThroughSet::ZRN_MessageSequenceCohuCameraPassThroughSet() = default;

ZRN_MessageSequenceCohuCameraPassThroughSet::~ZRN_MessageSequenceCohuCameraPassThroughSet() = default;

ZRN_Status ZRN_MessageSequenceCohuCameraPassThroughSet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Camera Pass Through step %d", m_step);
        uint32_t on = 0;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                st = GetArgUint(0, on);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            case 2: {
                // The variable lives for one pass of the loop, so the value that step 1 checked
                // has to be read again here.
                st = GetArgUint(0, on);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                ZRN_Message* child = nullptr;
                if (on != 0) {
                    st = CreateCommand(L"Pu", L"<SetCameraPassThrough=On>", child);
                    if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                    return StepDone(child, false, ZRN_STATUS_OK);
                }
                // 255 remains when there is no camera object. It passes the check below, so the
                // off frame is still sent in that case.
                int32_t type = 255;
                if (ZRN_Camera* camera = GetCameraObject()) camera->GetBlockCameraType(type);
                if (type != 1 && type != 2 && type != 3 && type != 9 && type != 255) {
                    ZRN_LOG(ZRN_LOG_INFO,
                            L"Cohu - Unknown block camera type %d; please reboot the camera to disable pass-through mode.",
                            type);
                    break;
                }
                // The block camera's own frame, sent as it stands.
                st = CreateMessage(GetCamera(), ZRN_MessageCohu::ZRN_MESSID_COHU, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                // The three bytes are written through the physical message class. A message of
                // another type could not take them, so the sequence ends with an internal error
                // instead of sending an empty frame.
                auto* raw = dynamic_cast<ZRN_MessagePhysical*>(child);
                if (!raw) return StepDone(child, false, ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR));
                for (uint32_t byte : {0x81u, 0x00u, 0xFFu}) {
                    st = raw->WriteUint8(byte);
                    if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                }
                Label(child, L"<SetCameraPassThrough=Off>");
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 3:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Camera Pass Through Set step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
