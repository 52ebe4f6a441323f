/*
 * Joins a panel to the application model and gives it prompts, tooltips, default button upkeep and
 * moves of its controls. One sink, m_attachment, goes into the model's event sources and comes out
 * again in DetachModel, which still needs the old controller to give back a file transfer;
 * SetModel therefore drops the old model before it stores the new controller. OnInitDialog records
 * the start size and the default button that resizeEvent and KeepDefaultButton rely on later. Menu
 * prompts run from TrackMenu through OnMenuSelect to OnSetMessageString, which sends them to the
 * main window and remembers the id last shown.
 */
#include "ModelViewDialog.h"
#include "ModelController.h"
#include "QuorrelModel.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolTip>
#include "camera/Camera.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/Controls.h"
#include "widgets/MenuMnemonicForwarder.h"
#include "widgets/UIColors.h"

ZRN_SOURCE_FILE();

namespace {

// The main window of the application: the forwarder's owner, else the first top-level main window.
QMainWindow* MainWindow() {
    if (QMainWindow* owner = ZRN_MenuMnemonicForwarder::Instance().GetOwner()) return owner;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (QMainWindow* frame = qobject_cast<QMainWindow*>(widget)) return frame;
    }
    return nullptr;
}

bool IsTabStop(const QWidget* widget) {
    // The whole TabFocus bit must be set, so StrongFocus passes and ClickFocus does not.
    // Visibility is judged relative to the window, so a control counts even while the window
    // itself is hidden.
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisibleTo(widget->window());
}

}  // namespace

ZRN_ModelViewDialog::ZRN_ModelViewDialog(int32_t templateId, QWidget* parent) : ZRN_Dialog(templateId, parent) {
    // A child widget paints the Window colour of its palette only with auto-fill on, so the colour
    // set below depends on this call.
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, GetUIColors().GetQColor(2));
    setPalette(colors);
}

// The owner detaches before it destroys the panel; a panel still attached leaves its sources here.
ZRN_ModelViewDialog::~ZRN_ModelViewDialog() {
    // The panel's own DetachModel is gone by now: the sources a panel added besides the base's
    // must not keep the attachment that goes with it.
    if (ZRN_QuorrelModel* model = m_attachment.GetModel()) {
        DetachModel(model);
        model->RemoveSinkEverywhere(&m_attachment);
    }
}

void ZRN_ModelViewDialog::SetModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller) {
    // The old model is left with the old controller, which gives back the panel's transfer.
    if (m_attachment.GetModel() && m_attachment.GetModel() != model) m_attachment.Attach(nullptr, 0);
    m_controller = controller;
    m_attachment.Attach(model, 0);
}

// The results of adding and removing are not needed: attaching twice or detaching a panel that
// was never attached changes nothing.
void ZRN_ModelViewDialog::AttachModel(ZRN_QuorrelModel* model) {
    if (!model) return;
    model->GetCameraEventSource()->Add(&m_attachment);
    model->GetSettingEventSource()->Add(&m_attachment);
    model->GetLearnEventSource()->Add(&m_attachment);
    model->GetApplicationEventSource()->Add(&m_attachment);
}

void ZRN_ModelViewDialog::DetachModel(ZRN_QuorrelModel* model) {
    if (!model) return;
    // A transfer still running is given back, so that it ends itself or another panel takes it.
    ZRN_Camera* camera = model->GetCurrentCamera();
    // Nothing is released without a camera or a controller, or when the controller no longer
    // counts the token as the camera's current transfer.
    if (camera && m_controller && m_controller->IsCurrentFileTransfer(camera, m_fileTransfer))
        m_controller->ReleaseFileTransfer(camera, m_fileTransfer);
    // These are the sources AttachModel joins. The two lists must stay in step, or a source would
    // keep the sink of a panel that has left the model.
    model->GetCameraEventSource()->Remove(&m_attachment);
    model->GetSettingEventSource()->Remove(&m_attachment);
    model->GetLearnEventSource()->Remove(&m_attachment);
    model->GetApplicationEventSource()->Remove(&m_attachment);
}

ZRN_Status ZRN_ModelViewDialog::AdoptFileTransfer(const int32_t* kinds, int32_t count,
                                                  ZRN_ModelCameraRecord::TransferState& state) {
    // This test comes before the state is cleared, so a refused call leaves the caller's state as
    // it was.
    if (m_fileTransfer != 0) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    state = ZRN_ModelCameraRecord::TransferState{};
    ZRN_QuorrelModel* model = m_attachment.GetModel();
    ZRN_Camera* camera = model ? model->GetCurrentCamera() : nullptr;
    if (!camera || !m_controller) return ZRN_STATUS_OK;
    // The order of the kinds is the order of preference: the first one the controller hands over
    // ends the loop. The token stays local until then, so failed tries leave m_fileTransfer at 0
    // and the panel free to adopt later.
    for (int32_t i = 0; i < count; ++i) {
        uint32_t token = 0;
        if (m_controller->AdoptFileTransfer(camera, kinds[i], token) != ZRN_STATUS_OK) continue;
        m_fileTransfer = token;
        m_controller->GetFileTransferState(camera, state);
        break;
    }
    return ZRN_STATUS_OK;
}

bool ZRN_ModelViewDialog::OnInitDialog() {
    ZRN_Dialog::OnInitDialog();
    // Besides serving as the minimum size, a nonzero start size tells resizeEvent that the panel
    // has been built.
    m_initialWidth = width();
    m_initialHeight = height();
    // The default push button: the one the template names, else the first in tab order.
    m_defaultControlId = GetDefaultButton();
    // If this search finds nothing either, the id stays 0 and PreTranslateMessage no longer runs
    // KeepDefaultButton for mouse events.
    if (m_defaultControlId == 0) {
        for (QObject* child : children()) {
            QPushButton* button = qobject_cast<QPushButton*>(child);
            if (button && button->isDefault()) {
                m_defaultControlId = ZRN_Controls::GetId(button);
                break;
            }
        }
    }
    return true;
}

ZRN_Status ZRN_ModelViewDialog::SetFocusToFirstControl() {
    if (!isVisible()) return ZRN_STATUS_OPERATION_FAILED;
    for (QObject* child : children()) {
        QWidget* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow() || !IsTabStop(widget)) continue;
        // The search ends at the first tab stop even when it is disabled: the caller gets a
        // failure, and no later control takes the focus.
        if (!widget->isEnabled()) return ZRN_STATUS_OPERATION_FAILED;
        widget->setFocus(Qt::TabFocusReason);
        return ZRN_STATUS_OK;
    }
    return ZRN_STATUS_OPERATION_FAILED;
}

// The panel's own text comes first, even for id 0, and is cut to 1023 characters. Otherwise the
// part after the first newline of the string resource is used, up to 79 characters: "Moves the
// camera left\nLeft" gives "Left".
std::wstring ZRN_ModelViewDialog::ToolTipText(int32_t id) {
    std::wstring text;
    if (GetToolTipText(id, text)) return text.substr(0, 1023);
    if (id == 0) return {};
    std::wstring entry;
    LoadStringResource(id, entry);
    const size_t newline = entry.find(L'\n');
    return newline == std::wstring::npos ? std::wstring() : entry.substr(newline + 1, 79);
}

int32_t ZRN_ModelViewDialog::OnSetMessageString(int32_t id) {
    const int32_t previous = m_lastMessageId;
    if (id != 0) {
        std::wstring text;
        bool found = GetStatusText(id, text);
        if (!found) {
            std::wstring entry;
            LoadStringResource(id, entry);
            found = !entry.empty();
            // Without a newline, find answers npos and the whole entry becomes the prompt. An
            // entry that starts with a newline still counts as found and sends an empty prompt.
            text = entry.substr(0, entry.find(L'\n'));
        }
        if (found) {
            if (QMainWindow* frame = MainWindow()) {
                // QMainWindow shows a status tip event in its status bar. sendEvent delivers it
                // before returning, so the event can live on the stack.
                QStatusTipEvent tip(QString::fromStdWString(text));
                QApplication::sendEvent(frame, &tip);
            }
        }
    }
    // The id is recorded even when it is 0 or has no text, in which case the status bar keeps what
    // it showed before.
    m_lastMessageId = id;
    m_trackingId = id;
    return previous;
}

void ZRN_ModelViewDialog::OnMenuSelect(int32_t id, uint32_t flags) {
    if (flags == ZRN_MENU_CLOSED) {
        m_trackingId = ZRN_ID_IDLE_PROMPT;
        OnSetMessageString(ZRN_ID_IDLE_PROMPT);
        return;
    }
    // TrackMenu reports separators and submenus with id 0. They end the tracking but leave the
    // prompt of the previous item in the status bar.
    if (id == 0 || (flags & 0x870) != 0) {
        m_trackingId = 0;
        return;
    }
    // Ids from 0xF000 up to 0xF1EF share one prompt per block of 16, counted from 0xEF00: 0xF010
    // to 0xF01F all become 0xEF01, and 0xF1EF becomes 0xEF1E. Other ids are their own prompt.
    m_trackingId = id >= 0xF000 && id < 0xF1F0 ? 0xEF00 + (id - 0xF000) / 16 : id;
    // Hovering over the same item again sends nothing. Closing the menu records the idle prompt as
    // the last id, so the next menu starts afresh.
    if (m_trackingId != m_lastMessageId) OnSetMessageString(m_trackingId);
}

void ZRN_ModelViewDialog::TrackMenu(QMenu* menu) {
    // The menu's own status tips would bypass the panel's texts.
    QObject::connect(menu, &QMenu::hovered, this, [this](QAction* action) {
        if (action->isSeparator() || action->menu())
            OnMenuSelect(0, 0x800);
        else
            OnMenuSelect(ZRN_CommandBinder::GetCommandId(action), 0);
    });
    // The panel is the context object of both connections, so they end with it even if the menu
    // lives longer.
    QObject::connect(menu, &QMenu::aboutToHide, this, [this] { OnMenuSelect(0, ZRN_MENU_CLOSED); });
}

void ZRN_ModelViewDialog::AddToolTip(QWidget* control) {
    if (!control) return;
    // The text is fetched once and stored in the control. A plain Qt control without a stored tip
    // passes the event up to the panel, whose event() asks for the text at each hover.
    control->setToolTip(QString::fromStdWString(ToolTipText(ZRN_Controls::GetId(control))));
}

void ZRN_ModelViewDialog::EnableControl(QWidget* control, bool enable) {
    if (!control) return;
    // The focus moves on while the control can still give it up, so keyboard input does not stay
    // with a disabled control.
    if (!enable && control->hasFocus()) focusNextChild();
    control->setEnabled(enable);
}

void ZRN_ModelViewDialog::EnableDlgItem(int32_t id, bool enable) {
    EnableControl(GetDlgItem(id), enable);
}

void ZRN_ModelViewDialog::ShowCameraCheck(int32_t id, int32_t value, ZRN_Status readState) {
    auto* box = GetDlgItemAs<QCheckBox>(id);
    if (!box) return;
    if (!ZRN_Camera::IsValueKnown(value, readState)) {
        // Qt turns tristate on when the partial state is set; the known state below and
        // TakeCheckClick have to turn it off again, or clicks would cycle through three states.
        box->setCheckState(Qt::PartiallyChecked);
        return;
    }
    // A value the camera reported stays until the read that was asked for has ended (a click
    // the camera has not yet taken shows meanwhile).
    if (readState == ZRN_STATUS_COM_READ_STATUS_NOT_READ || readState == ZRN_STATUS_COM_READ_STATUS_DELAYED) return;
    box->setTristate(false);
    box->setCheckState(value == 1 ? Qt::Checked : Qt::Unchecked);
}

bool ZRN_ModelViewDialog::TakeCheckClick(QCheckBox* box) {
    if (!box) return false;
    // A click on the unknown state makes the box checked; it cycles through no unknown again.
    if (box->checkState() == Qt::PartiallyChecked) box->setCheckState(Qt::Checked);
    box->setTristate(false);
    return box->isChecked();
}

void ZRN_ModelViewDialog::EnableChildWindows(bool enable) {
    for (QObject* child : children()) {
        // Only direct children are set, and Qt carries the disabled state down to their
        // descendants. Child windows, such as popups, are left alone.
        if (QWidget* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) widget->setEnabled(enable);
    }
}

void ZRN_ModelViewDialog::GotoControl(QWidget* control) {
    if (control) control->setFocus(Qt::OtherFocusReason);
}

// Moves a run of children in child order, both ends included; 0 leaves that end open. With
// children 10, 20, 30 and 40, first 20 and last 30 moves 20 and 30, while first 0 and last 20
// moves 10 and 20. A first id that is not found moves nothing, and a last id that comes before the
// first does not end the run.
void ZRN_ModelViewDialog::MoveRun(int32_t dx, int32_t dy, int32_t firstId, int32_t lastId, bool visibleOnly) {
    bool inRun = firstId == 0;
    bool found = firstId == 0;
    for (QObject* child : children()) {
        QWidget* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow()) continue;
        const int32_t id = ZRN_Controls::GetId(widget);
        if (!inRun && id == firstId) inRun = found = true;
        if (!inRun) continue;
        // A hidden control that MoveControls leaves in place can still begin or end the run,
        // because the id tests stand outside this condition.
        if (!visibleOnly || widget->isVisibleTo(this)) {
            widget->move(widget->pos() + QPoint(dx, dy));
            // The constraint gets the same offset as the widget, so that the layout data goes
            // along with the move.
            OffsetConstraint(id, dx, dy);
            widget->update();
        }
        if (lastId != 0 && id == lastId) break;
    }
    if (found) update();
}

void ZRN_ModelViewDialog::MoveControls(int32_t dx, int32_t dy, int32_t firstId, int32_t lastId) {
    MoveRun(dx, dy, firstId, lastId, true);
}

void ZRN_ModelViewDialog::MoveAllControls(int32_t dx, int32_t dy, int32_t firstId, int32_t lastId) {
    MoveRun(dx, dy, firstId, lastId, false);
}

void ZRN_ModelViewDialog::PlaceRightOf(int32_t id, int32_t anchorId, int32_t gap) {
    QWidget* control = GetDlgItem(id);
    QWidget* anchor = GetDlgItem(anchorId);
    if (!control || !anchor) return;
    const int32_t oldLeft = control->x();
    // QRect::right() is the last column inside the rectangle, hence the 1. An anchor at x 10 with
    // width 50 has right 59, and a gap of 4 puts the control at 64.
    const int32_t newLeft = anchor->geometry().right() + 1 + gap;
    control->move(newLeft, control->y());
    OffsetConstraint(id, newLeft - oldLeft, 0);
}

void ZRN_ModelViewDialog::AlignLeft(const std::vector<int32_t>& ids, int32_t anchorId) {
    QWidget* anchor = GetDlgItem(anchorId);
    for (int32_t id : ids) {
        QWidget* control = GetDlgItem(id);
        if (!control || !anchor) continue;
        // Taken before the move, which changes x(): an anchor at 12 and a control at 20 give a
        // shift of -8 for the constraint.
        const int32_t shift = anchor->x() - control->x();
        control->move(anchor->x(), control->y());
        control->update();
        OffsetConstraint(id, shift, 0);
    }
}

void ZRN_ModelViewDialog::FitControlToText(QWidget* control) {
    if (!control) return;
    // Mnemonic marks are stripped first because they are not drawn as characters and would make
    // the control too wide.
    const int32_t width = control->fontMetrics().horizontalAdvance(
        ZRN_Controls::StripMnemonics(QString::fromStdWString(ZRN_Controls::GetText(control))));
    control->resize(width, control->height());
    // This follows the resize so that the constraint is updated when the control already has its
    // new width.
    UpdateConstraintSize(ZRN_Controls::GetId(control), this);
}

void ZRN_ModelViewDialog::InvalidateChildren() {
    for (QObject* child : children()) {
        if (QWidget* widget = qobject_cast<QWidget*>(child); widget && widget->isVisible()) widget->update();
    }
    update();
}

void ZRN_ModelViewDialog::KeepDefaultButton() {
    QWidget* focus = QApplication::focusWidget();
    // A focused push button is the default while it has the focus.
    if (focus && qobject_cast<QPushButton*>(focus) && isAncestorOf(focus)) return;
    // Nothing is set while the recorded button is the default both by the dialog's id and by its
    // own flag. If either differs, the id recorded in OnInitDialog is put back.
    QPushButton* current = qobject_cast<QPushButton*>(GetDlgItem(GetDefaultButton()));
    if (current && current->isDefault() && GetDefaultButton() == m_defaultControlId) return;
    SetDefaultButton(m_defaultControlId);
}

bool ZRN_ModelViewDialog::PreTranslateMessage(QObject* receiver, QEvent* event) {
    // Menu keys go first: once forwarded, the event is consumed and neither the default button nor
    // the base dialog sees it.
    if (ZRN_MenuMnemonicForwarder::Instance().ForwardSysKey(event)) return true;
    const QEvent::Type type = event->type();
    // The default button is put right before the base class handles the event, so that a key such
    // as Enter meets the intended one.
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease ||
        (m_defaultControlId != 0 && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                                     type == QEvent::MouseButtonDblClick)))
        KeepDefaultButton();
    return ZRN_Dialog::PreTranslateMessage(receiver, event);
}

bool ZRN_ModelViewDialog::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The walk starts at the innermost child under the pointer and climbs towards the panel
        // until some level yields an id, so a part inside a compound control gets the tip of its
        // parent.
        QWidget* child = childAt(help->pos());
        int32_t id = 0;
        // A button of a toolbar of the panel answers with its command; a control with its id.
        for (QWidget* w = child; w && w != this && id == 0; w = w->parentWidget()) {
            if (QToolBar* bar = qobject_cast<QToolBar*>(w->parentWidget())) {
                if (QAction* action = bar->actionAt(bar->mapFrom(this, help->pos())))
                    id = ZRN_CommandBinder::GetCommandId(action);
            }
            // A toolbar's own id is the frame's toolbar toggle: its empty space has no tip.
            if (id == 0 && !qobject_cast<QToolBar*>(w)) id = ZRN_Controls::GetId(w);
        }
        const std::wstring text = ToolTipText(id);
        if (text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdWString(text), this);
        return true;
    }
    return ZRN_Dialog::event(event);
}

void ZRN_ModelViewDialog::resizeEvent(QResizeEvent* event) {
    ZRN_Dialog::resizeEvent(event);
    // Resizes during construction, before OnInitDialog has measured the panel, need no repaint of
    // the children.
    if (m_initialWidth != 0 || m_initialHeight != 0) InvalidateChildren();
}
