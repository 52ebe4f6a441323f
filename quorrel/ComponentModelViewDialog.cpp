/*
 * Forwards the component interface to one owned panel. Create stores only the description;
 * CreatePanelWindow has to follow before Show, SetFocus, Print, Move or the minimum and maximum
 * sizes are used, since these dereference m_panel without a test. The remaining calls that reach
 * the panel accept its absence.
 */
#include "ComponentModelViewDialog.h"
#include <QApplication>
#include <QPainter>
#include "ComponentCreateInfo.h"
#include "IWindowEnumStandard.h"
#include "ModelViewDialog.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "platform/ui/Controls.h"

ZRN_SOURCE_FILE();

ZRN_ComponentModelViewDialog::~ZRN_ComponentModelViewDialog() {
    Destroy();
}

ZRN_Status ZRN_ComponentModelViewDialog::Create(const ZRN_ComponentCreateInfo& info) {
    // The panel marks a finished creation, so a second Create is refused only once
    // CreatePanelWindow has succeeded.
    if (m_panel) return ZRN_STATUS_INVALID_CALL;
    m_name = info.name;
    LoadStringResource(info.captionStringId, m_caption);
    m_column = info.column;
    m_row = info.row;
    m_widthPct = info.widthPct;
    m_heightPct = info.heightPct;
    return ZRN_STATUS_OK;
}

// Takes ownership of the panel at once. On failure m_panel is cleared along with the delete, so
// that Destroy does not free it again.
ZRN_Status ZRN_ComponentModelViewDialog::CreatePanelWindow(ZRN_ModelViewDialog* panel,
                                                           const ZRN_ComponentCreateInfo& info) {
    m_panel = panel;
    const ZRN_Status st = panel->Create(info.host);
    if (st != ZRN_STATUS_OK || !panel->IsCreated()) {
        delete panel;
        m_panel = nullptr;
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    panel->setWindowTitle(QString::fromStdWString(m_caption));
    ZRN_Controls::SetId(panel, info.controlId);
    // Qt::Widget drops any window flags, which makes the panel a plain child. Qt hides a widget
    // when its parent changes, so it needs a later Show.
    if (panel->parentWidget() != info.host) panel->setParent(info.host, Qt::Widget);
    return ZRN_STATUS_OK;
}

// Can be called repeatedly, as deleting null does nothing. Qt takes a deleted widget off its
// parent's child list, so the host will not delete it a second time.
ZRN_Status ZRN_ComponentModelViewDialog::Destroy() {
    delete m_panel;
    m_panel = nullptr;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ComponentModelViewDialog::Show(bool show) {
    m_panel->setVisible(show);
    m_panel->OnVisibilityChanged(show);
    return ZRN_STATUS_OK;
}

void ZRN_ComponentModelViewDialog::OnVisibilityChanged(bool shown) {
    if (m_panel) m_panel->OnVisibilityChanged(shown);
}

ZRN_Status ZRN_ComponentModelViewDialog::SetFocus() {
    return m_panel->SetFocusToFirstControl() == ZRN_STATUS_OK ? ZRN_STATUS_OK : ZRN_STATUS_OPERATION_FAILED;
}

bool ZRN_ComponentModelViewDialog::HasFocus() {
    QWidget* focus = QApplication::focusWidget();
    // isAncestorOf is false for the widget itself, hence the separate comparison.
    return m_panel && focus && (focus == m_panel || m_panel->isAncestorOf(focus));
}

void ZRN_ComponentModelViewDialog::Print(QPainter& painter) {
    m_panel->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

ZRN_Status ZRN_ComponentModelViewDialog::Move(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The layout subtracts insets and caption from the cell, which can leave a negative size in a
    // small host.
    m_panel->setGeometry(x, y, std::max(0, width), std::max(0, height));
    m_panel->update();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ComponentModelViewDialog::GetWindowEnum(ZRN_IWindowEnum*& windowEnum) {
    windowEnum = new ZRN_IWindowEnumStandard(m_panel);
    return ZRN_STATUS_OK;
}

QSize ZRN_ComponentModelViewDialog::GetSize() {
    return m_panel ? m_panel->size() : QSize(0, 0);
}

// The proposed size is ignored; the panel's limits do not depend on it.
QSize ZRN_ComponentModelViewDialog::GetMinSize(int32_t, int32_t) {
    return m_panel->GetMinSize();
}

QSize ZRN_ComponentModelViewDialog::GetMaxSize(int32_t, int32_t) {
    return m_panel->GetMaxSize();
}

void ZRN_ComponentModelViewDialog::AttachModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller) {
    if (m_panel) m_panel->SetModel(model, controller);
}

bool ZRN_ComponentModelViewDialog::OnCmdMsg(int32_t id, ZRN_CommandTarget::ZRN_eCmdCode code, ZRN_CmdUI* ui) {
    return m_panel ? m_panel->OnCmdMsg(id, code, ui) : false;
}
