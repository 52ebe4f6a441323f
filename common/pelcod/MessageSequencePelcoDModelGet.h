#pragma once
#include <string>
#include "core/Version.h"
#include "pelcod/MessageSequencePelcoD.h"

// Operation 16 on a Pelco-D link: identifies the camera from the 15-character model text of the
// Pelco-D query and checks with position queries that the unit that answered is the one
// addressed. A camera that answers neither the query nor a position query has its pass-through
// turned off and is asked again, for at most RETURN_WAIT_MS.
// Result: the model type. The camera's model text and software version are stored on success.
class ZRN_MessageSequencePelcoDModelGet : public ZRN_MessageSequencePelcoD {
public:
    ZRN_MessageSequencePelcoDModelGet();
    ~ZRN_MessageSequencePelcoDModelGet() override;

    ZRN_Status RunStep() override;

    // Model type and version from a 15-character model text (the text is shortened to the model
    // name where the rules say so). Exposed for tests.
    void ExamineModelText();

    int32_t m_modelType = -1;
    std::wstring m_modelText;
    uint32_t m_respondingAddress = 0;
    ZRN_Version m_version;
    ZRN_Status m_queryStatus = ZRN_STATUS_OK;
    ZRN_Status m_positionStatus = ZRN_STATUS_OK;

private:
    ZRN_Status Conclude();
    // Whether a model reply gave the address that answered (m_respondingAddress).
    bool m_respondingAddressKnown = false;
};
