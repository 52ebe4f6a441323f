#pragma once
#include <string>
#include "core/Version.h"
#include "javelin/MessageSequenceJavelin.h"

// Operation 16 on a Javelin link: identifies the camera from its inquiry reply (model type, two
// model letters, version). A camera that does not answer has its pass-through turned off and
// is asked again, until RETURN_WAIT_MS have passed.
// Result: the model type. The camera's model text (the letters) and software version are
// stored on success.
class ZRN_MessageSequenceJavelinModelGet : public ZRN_MessageSequenceJavelin {
public:
    ZRN_MessageSequenceJavelinModelGet();
    ~ZRN_MessageSequenceJavelinModelGet() override;

    ZRN_Status RunStep() override;

    int32_t m_modelType = -1;
    std::wstring m_modelLetters;
    ZRN_Version m_version;

private:
    ZRN_Status ReadInquiry();
    ZRN_Status Conclude();
};
