/*
 * Adds the main frame's view to five event sources of the model on attach and removes it from the
 * same five on detach; both loops go through Sources, so the two sets cannot drift apart.
 */
#include "FrameModelView.h"
#include "MainFrame.h"
#include "QuorrelModel.h"

namespace {
// The sources the frame listens to, in the order it subscribes.
ZRN_QuorrelModel::Source* Sources(ZRN_QuorrelModel* model, int index) {
    // Index 4 and above give the video state source, so a sixth source needs its own case here as
    // well as a higher limit in both loops.
    switch (index) {
    case 0: return model->GetSettingEventSource();
    case 1: return model->GetCameraEventSource();
    case 2: return model->GetFileEventSource();
    case 3: return model->GetTransportEventSource();
    default: return model->GetVideoStateEventSource();
    }
}
}  // namespace

ZRN_FrameModelView::ZRN_FrameModelView(ZRN_MainFrame* owner) : ZRN_QuorrelModelViewForwarderT(owner) {}

int32_t ZRN_FrameModelView::OnAttach(ZRN_QuorrelModel* model) {
    if (model) {
        for (int i = 0; i < 5; ++i) Sources(model, i)->Add(this);
    }
    return 0;
}

int32_t ZRN_FrameModelView::OnDetach(ZRN_QuorrelModel* model) {
    if (model) {
        for (int i = 0; i < 5; ++i) Sources(model, i)->Remove(this);
    }
    return 0;
}
