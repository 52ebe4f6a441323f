/*
 * Finds out what an NTCIP camera is with two requests, the second built from the answer to the
 * first. RunStep resumes from the step kept in m_step: a return with a child hands over one
 * request, and the next call starts by checking how it ended. ReadModules then fills the model
 * text, version and type, which the last step passes on as the sequence's result and to the camera
 * object.
 */
#include "ntcip/MessageSequenceNtcipModelGet.h"
#include "camera/Camera.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "ntcip/MessageNtcip.h"
#include "ntcip/WidenByteString.h"

ZRN_SOURCE_FILE();

namespace {
constexpr uint32_t kSoftwareModule = 3;
}  // namespace

ZRN_MessageSequenceNtcipModelGet::ZRN_MessageSequenceNtcipModelGet() = default;

ZRN_MessageSequenceNtcipModelGet::~ZRN_MessageSequenceNtcipModelGet() = default;

int32_t ZRN_MessageSequenceNtcipModelGet::ModelTypeOf(const std::wstring& modelText) {
    static const struct {
        const wchar_t* text;
        int32_t type;
    } kModels[] = {
        {L"Corvane CV390P-H.264", 6},
        {L"Corvane CV390P-H.264 HD", 9},
        {L"Corvane Video Encoder-H.264", 10},
        {L"Corvane CV390P-H.264 Thermal", 12},
    };
    // The whole text must match: the first entry begins the second and the fourth, so a prefix
    // test would give 6 instead of 9 or 12.
    for (const auto& m : kModels)
        if (modelText == m.text) return m.type;
    return 8;
}

ZRN_Status ZRN_MessageSequenceNtcipModelGet::ReadModules() {
    uint32_t count = 0;
    ZRN_Status st = GetResultCount(count);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    std::string firstModel, firstVersion, model, version;
    // With fewer than four results there is no complete module: the texts stay empty, the type
    // becomes 8 and the step still succeeds.
    if (count >= 4) {
        if ((st = GetResultString(1, firstModel)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if ((st = GetResultString(2, firstVersion)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        // Each module fills four results, the type being the last. With types 2 and 3 in eight
        // results, i = 0 is passed over and i = 1 takes the model from result 5 and the version
        // from 6. An incomplete last group is not read.
        for (uint32_t i = 0; 4 * i + 3 < count; ++i) {
            uint32_t type = 0;
            if ((st = GetResultUint(4 * i + 3, type)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            if (type != kSoftwareModule) continue;
            if ((st = GetResultString(4 * i + 1, model)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            if ((st = GetResultString(4 * i + 2, version)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            break;
        }
    }
    WidenByteString(model, m_modelText);
    std::wstring versionText;
    WidenByteString(version, versionText);
    // Model and version fall back separately: a software module with a model but an empty version
    // takes just the version from the first module.
    if (m_modelText.empty()) WidenByteString(firstModel, m_modelText);
    if (versionText.empty()) WidenByteString(firstVersion, versionText);
    m_modelType = ModelTypeOf(m_modelText);
    m_version.Parse(versionText, ZRN_Version::ZRN_FORM_DATED);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceNtcipModelGet::RunStep() {
    // A break goes on to the next step in the same call, while a return waits for the child. The
    // calls thus run step 1, then 2 and 3, then 4 and 5.
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                st = CreateMessage(GetCamera(), ZRN_MessageNtcip::ZRN_MESSID_NTCIP_MAX_MODULES_GET, child);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 2:
                if ((st = GetStatus()) != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                if ((st = GetResultUint(0, m_moduleCount)) != ZRN_STATUS_OK)
                    return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            case 3:
                st = CreateMessage1(GetCamera(), ZRN_MessageNtcip::ZRN_MESSID_NTCIP_MODULE_TABLE_GET, m_moduleCount,
                                    child);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 4:
                if ((st = GetStatus()) != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                if ((st = ReadModules()) != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            default: {
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel Ntcip %s step %d. --- Success", m_modelText.c_str(), m_step);
                st = SetResultUint(static_cast<uint32_t>(m_modelType));
                // The reply to the first child supplies the response address of the sequence as a
                // whole.
                if (ZRN_Message* first = GetFirstChild()) {
                    const ZRN_Address address = first->GetResponseAddress();
                    SetResponseAddress(address);
                }
                if (ZRN_Camera* camera = GetCameraObject()) {
                    camera->SetDeviceText(m_modelText);
                    camera->SetVersion(1, m_version);
                }
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                return StepDone(nullptr, true, ZRN_STATUS_OK);
            }
        }
    }
}
