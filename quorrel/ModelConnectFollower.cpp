/*
 * Hands learn-status events to the followed model and returns 0.
 */
#include "ModelConnectFollower.h"
#include "QuorrelModel.h"

int32_t ZRN_ModelConnectFollower::OnLearnStatus(ZRN_ModelLearnStatusEvent& event) {
    m_followed->FollowLearnStatus(event);
    return 0;
}
