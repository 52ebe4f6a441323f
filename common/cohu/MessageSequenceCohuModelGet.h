#pragma once
#include <string>
#include "cohu/MessageSequenceCohu.h"
#include "core/Version.h"

// Operation 16 on a Cohu link: whether a Cohu camera answers at the link's address, which model
// it is and which firmware it runs. It copes with several units on one multidrop link (the
// address query also goes to every unit), with a late answer to the address query that collides
// with the version reply (the query is sent again to every unit, 500 ms later), and with a camera
// left in pass-through that answers nothing until pass-through is switched off. The restarts end
// after RETURN_WAIT_MS. No argument. Result: the model type. The camera's model text and firmware
// version are stored on success; a link that shuts down leaves them as they were.
class ZRN_MessageSequenceCohuModelGet : public ZRN_MessageSequenceCohu {
public:
    static constexpr uint32_t COLLISION_PAUSE_MS = 500;

    ZRN_MessageSequenceCohuModelGet();
    ~ZRN_MessageSequenceCohuModelGet() override;

    ZRN_Status RunStep() override;

    // Model type, model text and version from the text of the version reply. Exposed for tests.
    void ExamineModelText();

    int32_t m_modelType = -1;
    std::wstring m_modelText;
    uint32_t m_reportedAddress = 0;
    ZRN_Version m_version;
    ZRN_Status m_broadcastStatus = ZRN_STATUS_OK;
    ZRN_Status m_queryStatus = ZRN_STATUS_OK;

private:
    // Reads the address that the finished query reported; its status.
    ZRN_Status ReadReportedAddress();
    // Ends with the model type as the result, the camera told its model text and version.
    ZRN_Status Succeed();
};
