/*
 * Fetches the camera's brightness with one register read and converts it in two stages, from the
 * register's coding to the model's own units and from there to 0..255. The first RunStep call
 * issues the read and returns; the call after the reply converts it, stores the result and ends
 * the sequence. The step counter carries the position from one call to the next.
 */
#include "hitachi/MessageSequenceHitachi454RBrightnessGet.h"
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "core/LogSite.h"
#include "hitachi/HitachiRegisters.h"

ZRN_SOURCE_FILE();

using namespace ZRN_HitachiRegister;

ZRN_MessageSequenceHitachi454RBrightnessGet::ZRN_MessageSequenceHitachi454RBrightnessGet() = default;

ZRN_MessageSequenceHitachi454RBrightnessGet::~ZRN_MessageSequenceHitachi454RBrightnessGet() = default;

ZRN_Status ZRN_MessageSequenceHitachi454RBrightnessGet::RunStep() {
    ZRN_Camera* camera = GetCameraObject();
    ZRN_CameraParameters* params = GetCameraParameters();
    if (!camera || !params) return Fail(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // A break leaves only the switch, so the loop goes straight on to the next step; a return is
    // what hands control back to wait for a child.
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Get Brightness step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1: {
                const int32_t model = GetLinkModelType();
                // The model is tested before anything is sent. It does not select the register
                // here, as the value in effect has the same one on all three models.
                if (model != 1 && model != 2 && model != 11) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"Unknown own Model");
                    return Fail(ZRN_SITE, ZRN_STATUS_CAMERA_MODEL_INCORRECT);
                }
                st = ReadByte(BRIGHTNESS, L"<GetBrightness>", child);
                return Issue(ZRN_SITE, st, child);
            }
            case 2: {
                uint32_t reg = 0;
                st = GetChildValue(reg);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                int32_t value = 0;
                st = params->RegisterToBrightness(static_cast<int32_t>(reg), value);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                // The source range comes first and the target range second, the reverse of the
                // mapping in the set sequence: the model's minimum becomes 0 and its maximum 255.
                m_brightness = MapRange(value, camera->GetBrightnessMin(), camera->GetBrightnessMax(), 0, 255);
                st = SetResultUint(static_cast<uint32_t>(m_brightness));
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            }
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Get Brightness: %d step %d. --- Success", m_brightness, m_step);
                return Succeed();
        }
    }
}
