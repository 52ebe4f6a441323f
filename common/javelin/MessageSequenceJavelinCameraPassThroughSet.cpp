/*
 * Switches the pass-through with a single child message and then reports that child's outcome.
 * Step 2 picks the message from argument 0: a preset command for any value but 0, a raw frame for
 * 0. Step 3 passes on a failure, and the step after it ends the sequence with success. m_step is
 * raised at the top of each pass, so a break moves on to the next step at once, while a return
 * through StepDone lets the child run first.
 */
#include "javelin/MessageSequenceJavelinCameraPassThroughSet.h"
#include "camera/Camera.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "javelin/MessageJavelin.h"

ZRN_SOURCE_FILE();

namespace {
constexpr uint32_t kPassThroughOn = 0xC4;  // save of preset 69
}

ZRN_MessageSequenceJavelinCameraPassThroughSet::ZRN_MessageSequenceJavelinCameraPassThroughSet() = default;

ZRN_MessageSequenceJavelinCameraPassThroughSet::~ZRN_MessageSequenceJavelinCameraPassThroughSet() = default;

ZRN_Status ZRN_MessageSequenceJavelinCameraPassThroughSet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Camera Pass Through step %d", m_step);
        // Read on each pass before the switch, so an unreadable argument ends the sequence in step
        // 1, before a command goes out.
        uint32_t on = 0;
        ZRN_Status st = GetArgUint(0, on);
        if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
        switch (m_step) {
            case 1:
                break;
            case 2: {
                ZRN_Message* child = nullptr;
                if (on != 0) {
                    st = CreateCommand(ZRN_MessageJavelin::ZRN_JAVELIN_PRESET, kPassThroughOn, child);
                    if (st == ZRN_STATUS_OK) st = child->AddArgWString(L"Pu");
                    if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                    Label(child, L"<SetCameraPassThrough=On>");
                    return StepDone(child, false, ZRN_STATUS_OK);
                }
                // Without a camera object the type stays 255, which passes the check below, so the
                // disable frame is still sent.
                int32_t type = 255;
                if (ZRN_Camera* camera = GetCameraObject()) camera->GetBlockCameraType(type);
                if (type != 1 && type != 2 && type != 3 && type != 9 && type != 255) {
                    ZRN_LOG(ZRN_LOG_INFO,
                            L"Javelin - Unknown block camera type %d; please reboot the camera to disable "
                            L"pass-through mode.",
                            type);
                    break;
                }
                st = CreateMessage(GetCamera(), ZRN_MessageJavelin::ZRN_MESSID_JAVELIN, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                // WriteUint8 is called through ZRN_MessagePhysical, so the child must be of that
                // type; the bytes go in one by one in the order of the list.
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
