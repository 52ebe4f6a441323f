/*
 * Wraps one component host in a scroll area inside a dock widget and hands the pane's work on to
 * it: model attachment, naming, pasting, loading, saving, commands and context menus. The host
 * holds the name, so SetName, PasteFromClipboard and Read copy its window title to the pane
 * afterwards. The pane itself keeps a size, which goes to the host as a preferred size for docking
 * and to its own frame for floating, and a flag that keeps command routing from going in circles.
 */
#include "BasePane.h"
#include <QContextMenuEvent>
#include <QStyle>
#include "Component.h"
#include "ComponentHost.h"
#include "PaneScrollArea.h"
#include "core/LogSite.h"
#include "xml/TokenPanel.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {
enum : int32_t { ID_PANEL = 0, ID_COMPONENTHOST = 1 };
}  // namespace

ZRN_BasePane::ZRN_BasePane(QWidget* parent)
    : QDockWidget(parent), m_host(new ZRN_ComponentHost(this)), m_scroll(new ZRN_PaneScrollArea(this)) {
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    m_host->setFocusPolicy(Qt::NoFocus);
    // Where the frame cannot give the pane the least size of its panels, the host scrolls.
    m_scroll->setWidget(m_host);
    setWidget(m_scroll);
    m_host->show();
    // Docked, a new pane starts from the default size too: the dock area takes it from the host.
    m_host->SetPreferredSize(m_paneSize);
    resize(m_paneSize);
}

ZRN_BasePane::~ZRN_BasePane() = default;

// Both pointers are kept without ownership; the pane does not delete them.
void ZRN_BasePane::AttachModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller) {
    m_model = model;
    m_controller = controller;
    m_host->AttachModel(model, controller);
}

void ZRN_BasePane::SizeToComponent() {
    // Besides limiting the fit to a single component, this check guarantees that front() below has
    // an element to return.
    if (m_host->GetComponents().size() != 1) return;
    const QSize size = m_host->GetComponents().front()->GetSize();
    const ZRN_ComponentLayoutParams& p = m_host->GetLayoutParams();
    // The pane's edges on both sides, and its title bar in place of the gripper.
    const int32_t edge = 2 * style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, this);
    const int32_t title = fontMetrics().height() + 2 * style()->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, this);
    // With a component 300 wide, insets of 1 on each side and a marginX of 2, the host is 300 + 1
    // + 1 + 4 = 306 wide; a frame width of 2 then makes the pane 310. The caption and the title
    // bar add to the height only.
    const QSize host(size.width() + p.insetLeft + p.insetRight + 2 * p.marginX,
                     size.height() + p.insetTop + p.insetBottom + p.captionHeight + 2 * p.marginY);
    m_paneSize = QSize(host.width() + edge, host.height() + edge + title);
    // Docked, the dock area sizes the pane from its host's hint, not from resize.
    m_host->SetPreferredSize(host);
    resize(m_paneSize);
}

void ZRN_BasePane::SetFocusToFirstComponent() {
    m_host->SetFocusToFirstComponent();
}

void ZRN_BasePane::SetName(const std::wstring& name) {
    m_host->SetName(name);
    setWindowTitle(m_host->windowTitle());
}

const std::wstring& ZRN_BasePane::GetName() const {
    return m_host->GetName();
}

ZRN_Status ZRN_BasePane::PasteFromClipboard() {
    const ZRN_Status st = m_host->PasteFromClipboard();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    setWindowTitle(m_host->windowTitle());
    return ZRN_STATUS_OK;
}

// Loops over the tags inside the panel until its own end tag. Unknown elements are skipped whole,
// so an end tag other than the panel's means broken nesting, as does a second panel start.
ZRN_Status ZRN_BasePane::Read(ZRN_XmlReader& reader) {
    ZRN_TokenPanel token;
    while (true) {
        ZRN_Status st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const int32_t kind = token.GetElement().GetKind();
        if (token.GetIdentifier() == ID_PANEL) {
            if (kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_STATUS_OK;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        if (token.GetIdentifier() == ID_COMPONENTHOST && kind == ZRN_XmlElement::ZRN_KIND_START) {
            // The host consumes its own element, so the loop goes on with the tag after it.
            st = m_host->Read(reader);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            setWindowTitle(m_host->windowTitle());
            continue;
        }
        if (kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        st = token.SkipElement(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
}

// Each step runs only if the one before succeeded, and the first failure is what the caller gets.
// By then part of the element may already have been written.
ZRN_Status ZRN_BasePane::Write(ZRN_XmlWriter& writer) {
    ZRN_TokenPanel token;
    ZRN_Status st = token.SetWriter(&writer);
    if (st == ZRN_STATUS_OK) st = token.SetIdentifier(ID_PANEL).WriteStart(writer);
    if (st == ZRN_STATUS_OK) st = m_host->Write(writer);
    if (st == ZRN_STATUS_OK) st = token.WriteEnd(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Offers a command to the host first and to the base class if the host leaves it unhandled. The
// exit command skips the host.
bool ZRN_BasePane::OnCmdMsg(int32_t id, ZRN_eCmdCode code, ZRN_CmdUI* ui) {
    if (!m_routing && id != ZRN_ID_APP_EXIT) {
        // If the host's routing leads back to this pane, the flag sends the nested call straight
        // to the base class instead of into the host again, which would recurse without end.
        m_routing = true;
        const bool handled = m_host->OnCmdMsg(id, code, ui);
        m_routing = false;
        if (handled) return true;
    }
    return ZRN_CommandTarget::OnCmdMsg(id, code, ui);
}

void ZRN_BasePane::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    m_host->NotifyVisibility(true);
}

void ZRN_BasePane::hideEvent(QHideEvent* event) {
    QDockWidget::hideEvent(event);
    m_host->NotifyVisibility(false);
}

void ZRN_BasePane::contextMenuEvent(QContextMenuEvent* event) {
    // A keyboard request has no useful mouse position, so (-1, -1) tells the host that no point
    // was given.
    m_host->ShowContextMenu(event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->globalPos());
    event->accept();
}
