/*
 * Sets the brightness with two byte writes of the same register value, first to the power-on
 * default and then to the value in effect. Step 1 does all the checking and conversion and keeps
 * the outcome in the two members, because step 3 runs in a later RunStep call and needs it again.
 * Each write is followed by a step that looks at its status, so the second write goes out only
 * after the first has succeeded.
 */
#include "hitachi/MessageSequenceHitachi454RBrightnessSet.h"
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "core/LogSite.h"
#include "hitachi/HitachiRegisters.h"

ZRN_SOURCE_FILE();

using namespace ZRN_HitachiRegister;

ZRN_MessageSequenceHitachi454RBrightnessSet::ZRN_MessageSequenceHitachi454RBrightnessSet() = default;

ZRN_MessageSequenceHitachi454RBrightnessSet::~ZRN_MessageSequenceHitachi454RBrightnessSet() = default;

ZRN_Status ZRN_MessageSequenceHitachi454RBrightnessSet::RunStep() {
    ZRN_Camera* camera = GetCameraObject();
    ZRN_CameraParameters* params = GetCameraParameters();
    if (!camera || !params) return Fail(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // The argument is a local variable, so it is fetched anew on each call; steps after the first
    // use it only for the trace.
    uint32_t argument = 0;
    ZRN_Status st = GetArgUint(0, argument);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Set Brightness to %d step %d", static_cast<int>(argument), m_step);
        ZRN_Message* child = nullptr;
        switch (m_step) {
            case 1: {
                const int32_t model = GetLinkModelType();
                uint32_t defaultRegister = 0;
                // Only the register of the power-on default depends on the model; the value in
                // effect is written to the same register on all of them.
                if (model == 1 || model == 11) {
                    defaultRegister = BRIGHTNESS_DEFAULT;
                } else if (model == 2) {
                    defaultRegister = BRIGHTNESS_DEFAULT_X35;
                } else {
                    ZRN_LOG(ZRN_LOG_ERROR, L"Unknown own Model");
                    return Fail(ZRN_SITE, ZRN_STATUS_CAMERA_MODEL_INCORRECT);
                }
                // Tested while still unsigned, so that a huge argument cannot turn negative in the
                // cast below and the mapping starts from 0 to 255.
                if (argument > 255) return Fail(ZRN_SITE, ZRN_STATUS_INVALID_PARAMETER);
                // Argument 0 gives the model's minimum and 255 its maximum.
                m_brightness = MapRange(static_cast<int32_t>(argument), 0, 255, camera->GetBrightnessMin(),
                                        camera->GetBrightnessMax());
                int32_t reg = 0;
                st = params->BrightnessToRegister(m_brightness, reg);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                // The value has to fit the two data digits of a byte write. The test for a
                // negative number must come before the cast to unsigned.
                if (reg < 0 || reg > 0xFF) return Fail(ZRN_SITE, ZRN_STATUS_INVALID_PARAMETER);
                m_register = static_cast<uint32_t>(reg);
                st = WriteByte(defaultRegister, m_register, Tag(L"SetBrightnessDefault", m_brightness), child);
                return Issue(ZRN_SITE, st, child);
            }
            // Step 2 lets the loop run on to step 3 and the second write; step 4 lets it run on to
            // step 5, the successful end.
            case 2:
            case 4:
                // A write that the camera did not take leaves the brightness unset.
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            case 3:
                st = WriteByte(BRIGHTNESS, m_register, Tag(L"SetBrightnessNow", m_brightness), child);
                return Issue(ZRN_SITE, st, child);
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Set Brightness to %d step %d. --- Success", static_cast<int>(argument), m_step);
                return Succeed();
        }
    }
}
