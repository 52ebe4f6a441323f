/*
 * A tool bar that listens to five of the model's event sources through one shared attachment and
 * draws its own borders and gripper. SetBarStyle stores the style bits and turns them into content
 * margins, and paintEvent reads the same bits to decide whether and in which direction to draw the
 * gripper. The button methods look an action up by command id and then adjust the tool button that
 * shows it; an unknown id changes nothing.
 */
#include "BaseToolBar.h"
#include "QuorrelModel.h"
#include <QAction>
#include <QPainter>
#include <QPalette>
#include <QToolButton>
#include <string>
#include "core/TextHelpers.h"
#include "platform/ui/CommandBinder.h"

ZRN_BaseToolBar::ZRN_BaseToolBar(QWidget* parent) : QToolBar(parent) {
    setMovable(false);
    // Passes the member's initial value back in, because the margins are only derived from the
    // style inside this call.
    SetBarStyle(m_barStyle);
}

ZRN_BaseToolBar::~ZRN_BaseToolBar() {
    // The event sources were given the address of m_attachment, which dies with this object, so it
    // has to be removed from them first.
    if (ZRN_QuorrelModel* model = m_attachment.GetModel()) DetachModel(model);
}

void ZRN_BaseToolBar::SetModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller) {
    m_controller = controller;
    m_attachment.Attach(model, 0);
}

// Keep this list of sources the same as the one in DetachModel, or a source would be left holding
// the attachment.
void ZRN_BaseToolBar::AttachModel(ZRN_QuorrelModel* model) {
    if (!model) return;
    model->GetCameraEventSource()->Add(&m_attachment);
    model->GetSettingEventSource()->Add(&m_attachment);
    model->GetVideoStateEventSource()->Add(&m_attachment);
    model->GetLearnEventSource()->Add(&m_attachment);
    model->GetApplicationEventSource()->Add(&m_attachment);
}

// The status returned is that of the last removal, from the application event source.
ZRN_Status ZRN_BaseToolBar::DetachModel(ZRN_QuorrelModel* model) {
    if (!model) return ZRN_STATUS_INVALID_PARAMETER;
    model->GetCameraEventSource()->Remove(&m_attachment);
    model->GetSettingEventSource()->Remove(&m_attachment);
    model->GetVideoStateEventSource()->Remove(&m_attachment);
    model->GetLearnEventSource()->Remove(&m_attachment);
    return model->GetApplicationEventSource()->Remove(&m_attachment);
}

QAction* ZRN_BaseToolBar::FindButton(int32_t id) const {
    for (QAction* action : actions()) {
        if (!action->isSeparator() && ZRN_CommandBinder::GetCommandId(action) == id) return action;
    }
    return nullptr;
}

void ZRN_BaseToolBar::SetButtonDropDown(int32_t id, bool dropDown, bool wholeButton) {
    QAction* action = FindButton(id);
    // widgetForAction can return null or a widget that is no tool button; the cast turns both
    // cases into null.
    QToolButton* button = action ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr;
    if (!button) return;
    // DelayedPopup opens a menu only when the button is held down, InstantPopup opens it on a
    // press anywhere, and MenuButtonPopup gives it a separate arrow beside the normal action.
    // wholeButton has no effect when dropDown is false.
    if (!dropDown)
        button->setPopupMode(QToolButton::DelayedPopup);
    else
        button->setPopupMode(wholeButton ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
}

void ZRN_BaseToolBar::SetBarStyle(uint32_t style) {
    m_barStyle = style;
    // Each border bit keeps one pixel on its side; the gripper takes its width at the start.
    const bool gripper = (style & ZRN_CBRS_GRIPPER) != 0;
    setContentsMargins(((style & ZRN_CBRS_BORDER_LEFT) ? 1 : 0) + (gripper ? ZRN_GRIPPER_SIZE : 0),
                       (style & ZRN_CBRS_BORDER_TOP) ? 1 : 0, (style & ZRN_CBRS_BORDER_RIGHT) ? 1 : 0,
                       (style & ZRN_CBRS_BORDER_BOTTOM) ? 1 : 0);
    // The gripper is painted by hand from m_barStyle, so a style change needs a repaint even where
    // the margins stay the same.
    update();
}

void ZRN_BaseToolBar::ShowButtonText(int32_t id, bool keepImage) {
    QAction* action = FindButton(id);
    if (!action) return;
    std::wstring entry;
    LoadStringResource(id, entry);
    // The label is what follows the last newline: "Open a file\nOpen" gives "Open". An entry
    // without a newline is used whole.
    const size_t newline = entry.rfind(L'\n');
    const std::wstring text = newline == std::wstring::npos ? entry : entry.substr(newline + 1);
    action->setText(QString::fromStdWString(text));
    // This clears the icon on the action itself, so a later call with keepImage set does not bring
    // it back.
    if (!keepImage) action->setIcon(QIcon());
    if (QToolButton* button = qobject_cast<QToolButton*>(widgetForAction(action)))
        button->setToolButtonStyle(keepImage ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
}

std::vector<QLine> ZRN_BaseToolBar::GripperLines(const QRect& rect, bool horizontal) {
    std::vector<QLine> lines;
    // Lines lie two pixels apart, starting five pixels in. A horizontal bar 30 high gives n = 15
    // and so 11 lines, at offsets 5, 7 and so on to 25. Below a height of 10, n is at most 4 and
    // there are none.
    const int32_t n = (horizontal ? rect.height() : rect.width()) / 2;
    for (int32_t i = 0; n > 4 && i < n - 4; ++i) {
        if (horizontal) {
            const int32_t y = rect.top() + 5 + 2 * i;
            lines.emplace_back(rect.left() + 2, y, rect.left() + 6, y);
        } else {
            const int32_t x = rect.left() + 5 + 2 * i;
            lines.emplace_back(x, rect.top() + 2, x, rect.top() + 6);
        }
    }
    return lines;
}

void ZRN_BaseToolBar::DrawGripper(QPainter& painter, const QRect& rect) {
    const QPalette& colors = palette();
    painter.fillRect(rect, colors.color(QPalette::Button));
    const bool horizontal = (m_barStyle & (ZRN_CBRS_ALIGN_TOP | ZRN_CBRS_ALIGN_BOTTOM)) != 0;
    // The lines' end points are not drawn.
    for (const QLine& line : GripperLines(rect, horizontal)) {
        // Filling a one-pixel strip of length x2 - x1 leaves the end point out: a line from left +
        // 2 to left + 6 covers four pixels.
        const QRect strip = horizontal ? QRect(line.x1(), line.y1(), line.x2() - line.x1(), 1)
                                       : QRect(line.x1(), line.y1(), 1, line.y2() - line.y1());
        painter.fillRect(strip, colors.color(QPalette::Dark));
    }
}

void ZRN_BaseToolBar::paintEvent(QPaintEvent* event) {
    // The base class paints first, since the gripper's background fill would otherwise be painted
    // over.
    QToolBar::paintEvent(event);
    if (!(m_barStyle & ZRN_CBRS_GRIPPER)) return;
    QPainter painter(this);
    // A bar aligned to the top or bottom gets a gripper strip over its full height at the left;
    // otherwise the strip runs across its full width at the top.
    const bool horizontal = (m_barStyle & (ZRN_CBRS_ALIGN_TOP | ZRN_CBRS_ALIGN_BOTTOM)) != 0;
    DrawGripper(painter, horizontal ? QRect(0, 0, ZRN_GRIPPER_SIZE, height()) : QRect(0, 0, width(), ZRN_GRIPPER_SIZE));
}
