#pragma once
#include "app/QuorrelModelViewForwarderT.h"

class ZRN_MainFrame;

// The main frame's attachment to the model: forwards the events the frame handles and
// subscribes the frame to the model's sources when attached.
class ZRN_FrameModelView : public ZRN_QuorrelModelViewForwarderT<ZRN_MainFrame> {
public:
    // Made where the owner's class is complete (the source file of this class).
    explicit ZRN_FrameModelView(ZRN_MainFrame* owner);
    int32_t OnAttach(ZRN_QuorrelModel* model) override;
    int32_t OnDetach(ZRN_QuorrelModel* model) override;
    int32_t OnLearnStatus(ZRN_ModelLearnStatusEvent&) override { return 0; }
    int32_t OnLog(ZRN_ModelLogEvent&) override { return 0; }
    int32_t OnApplication(ZRN_ModelApplicationEvent&) override { return 0; }
};
