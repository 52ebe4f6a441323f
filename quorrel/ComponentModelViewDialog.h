#pragma once
#include "Component.h"

class ZRN_ModelViewDialog;

// A component that wraps one panel dialog: it owns the panel, shows, moves, focuses and sizes it,
// hands it the model, and routes commands to it. ZRN_ComponentModelViewDialogT makes the panel
// of one class.
class ZRN_ComponentModelViewDialog : public ZRN_Component {
public:
    ZRN_ComponentModelViewDialog() = default;
    ~ZRN_ComponentModelViewDialog() override;

    // The part common to every kind: refuses a second creation (ZRN_STATUS_INVALID_CALL), copies
    // the name, the cell and the percentages, loads the caption (empty for a missing string).
    ZRN_Status Create(const ZRN_ComponentCreateInfo& info) override;
    ZRN_Status Destroy() override;
    ZRN_Status Show(bool show) override;
    void OnVisibilityChanged(bool shown) override;
    ZRN_Status SetFocus() override;
    bool HasFocus() override;
    void Print(QPainter& painter) override;
    ZRN_Status Move(int32_t x, int32_t y, int32_t width, int32_t height) override;
    ZRN_Status GetWindowEnum(ZRN_IWindowEnum*& windowEnum) override;
    QSize GetSize() override;
    QSize GetMinSize(int32_t proposedWidth, int32_t proposedHeight) override;
    QSize GetMaxSize(int32_t proposedWidth, int32_t proposedHeight) override;
    void AttachModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller) override;
    bool OnCmdMsg(int32_t id, ZRN_CommandTarget::ZRN_eCmdCode code, ZRN_CmdUI* ui) override;

    ZRN_ModelViewDialog* GetPanel() const { return m_panel; }

protected:
    // Builds the new panel's window as a child of the host; on failure the panel is deleted.
    ZRN_Status CreatePanelWindow(ZRN_ModelViewDialog* panel, const ZRN_ComponentCreateInfo& info);

    ZRN_ModelViewDialog* m_panel = nullptr;
};
