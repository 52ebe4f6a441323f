#pragma once
#include <cstdint>
#include "app/QuorrelModelAttachment.h"

class ZRN_QuorrelModel;

// The model's own follow-up of its learns: it hears every learn-status event after the windows
// (the follower of the learn source) and passes it to ZRN_QuorrelModel::FollowLearnStatus, so
// that a connection ends whatever panels show.
class ZRN_ModelConnectFollower : public ZRN_QuorrelModelAttachment {
public:
    explicit ZRN_ModelConnectFollower(ZRN_QuorrelModel* model) : m_followed(model) {}
    int32_t OnLearnStatus(ZRN_ModelLearnStatusEvent& event) override;

private:
    ZRN_QuorrelModel* m_followed;
};
