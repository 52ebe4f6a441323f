#pragma once
#include <cstdint>
#include <string>
#include "core/Version.h"
#include "ntcip/MessageSequenceNtcip.h"

// Identifies an NTCIP camera: reads globalMaxModules, then the module table (number, model,
// version and type of each module). The first software module (type 3) gives the model text and
// the software version, else the first module; the model text gives the model type. The
// sequence's result is the model type; the camera object takes the model text and the version.
class ZRN_MessageSequenceNtcipModelGet : public ZRN_MessageSequenceNtcip {
public:
    ZRN_MessageSequenceNtcipModelGet();
    ~ZRN_MessageSequenceNtcipModelGet() override;

    ZRN_Status RunStep() override;

    // The model type of a model text (exact comparison; 8 for any other text).
    static int32_t ModelTypeOf(const std::wstring& modelText);

    int32_t GetModelType() const { return m_modelType; }
    const std::wstring& GetModelText() const { return m_modelText; }
    const ZRN_Version& GetVersion() const { return m_version; }

private:
    // Step 4: the module table's results into model text, version and model type.
    ZRN_Status ReadModules();

    int32_t m_modelType = -1;
    std::wstring m_modelText;
    ZRN_Version m_version;
    uint32_t m_moduleCount = 0;
};
