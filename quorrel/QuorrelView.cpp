#include "QuorrelView.h"
#include <QMainWindow>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>
#include <algorithm>
#include "Component.h"
#include "ComponentHost.h"
#include "PaneScrollArea.h"
#include "QuorrelModel.h"
#include "core/LogSite.h"
#include "core/SourceFile.h"
#include "platform/ui/Resources.h"
#include "widgets/MenuMnemonicForwarder.h"
#include "widgets/UIColors.h"
#include "xml/TokenMainView.h"
#include "xml/XmlElement.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {
// The elements of the view: "mainview" holding the host's "componenthost".
constexpr int32_t ID_MAINVIEW = 0;
constexpr int32_t ID_COMPONENTHOST = 1;
}  // namespace

ZRN_QuorrelView::ZRN_QuorrelView(QWidget* parent) : QWidget(parent) {
    // Only the picture's proportions are needed until it is drawn, at the size it then shows.
    if (const ZRN_Resources* resources = ZRN_Resources::Get()) {
        const QSize size = resources->GetBitmapSize(ZRN_BITMAP_PICTURE);
        m_pictureWidth = size.width();
        m_pictureHeight = size.height();
    }
    // Where the view is smaller than the least size of its panels, the host keeps that size and
    // the view scrolls, as a pane does.
    m_scroll = new ZRN_PaneScrollArea(this);
    m_host = new ZRN_ComponentHost();
    m_host->SetUniqueId(ZRN_UNIQUE_ID);
    m_host->setFocusPolicy(Qt::TabFocus);
    m_scroll->setWidget(m_host);
    ShowHost(false);
    QObject::connect(m_host, &ZRN_ComponentHost::componentAdded, this, [this] { LayoutComponentHost(); });
    QObject::connect(m_host, &ZRN_ComponentHost::componentRemoved, this, [this] { LayoutComponentHost(); });
    // Painted whole by paintEvent: no scroll bars, no background of the style.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ZRN_PreTranslateTarget::EnsureFilter();
}

ZRN_QuorrelView::~ZRN_QuorrelView() { AttachModel(nullptr, nullptr); }

void ZRN_QuorrelView::AttachModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller) {
    if (!model) {
        m_host->AttachModel(nullptr, nullptr);
        m_attachment.Attach(nullptr, 0);
        m_model = nullptr;
        return;
    }
    m_model = model;
    m_attachment.Attach(model, 0);
    m_host->AttachModel(model, controller);
    // Components keep their caption bars and margins even when the host shows only one.
    m_host->SetAlwaysShowCaptions(true);
    LayoutComponentHost();
}

int32_t ZRN_QuorrelView::OnAttachModel(ZRN_QuorrelModel* model) {
    if (model) model->GetSettingEventSource()->Add(&m_attachment);
    return 0;
}

int32_t ZRN_QuorrelView::OnDetachModel(ZRN_QuorrelModel* model) {
    if (model) model->GetSettingEventSource()->Remove(&m_attachment);
    return 0;
}

int32_t ZRN_QuorrelView::OnModelSetting(ZRN_QuorrelModel*) { return 0; }

void ZRN_QuorrelView::ShowHost(bool show) {
    // The area shows only with the host: without it the view paints the picture.
    m_host->setVisible(show);
    m_scroll->setVisible(show);
    updateGeometry();
}

QSize ZRN_QuorrelView::minimumSizeHint() const {
    if (m_host->isHidden()) return QWidget::minimumSizeHint();
    return m_scroll->GetScrollingSize() + QSize(0, 2 * ZRN_EDGE);
}

void ZRN_QuorrelView::ClearComponents() {
    ShowHost(false);
    m_host->RemoveAllComponents();
}

void ZRN_QuorrelView::ShowComponents() {
    ShowHost(true);
    m_host->ShowComponents(true);
}

void ZRN_QuorrelView::ResetComponents() {
    ShowHost(false);
    m_host->RemoveAllComponents();
    update();
}

void ZRN_QuorrelView::ShowDefaultComponents() {
    m_host->RemoveAllComponents();
    if (m_model && m_model->GetCurrentCamera()) ShowHost(true);
    if (!m_host->isHidden()) {
        m_host->AddComponent(L"Dialog_Status", 0, 0, 100, 100, 1);
        m_host->ShowComponents(true);
        LayoutComponentHost();
    }
    update();
}

void ZRN_QuorrelView::LayoutComponentHost() {
    if (!m_host) return;
    const int w = width(), h = height();
    // The component host does not say whether it frames a single component; this view always
    // asks it to (SetAlwaysShowCaptions), so the host is always inset by the edge.
    m_scroll->setGeometry(0, ZRN_EDGE, w, std::max(0, h - 2 * ZRN_EDGE));
    m_host->Relayout();
}

void ZRN_QuorrelView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutComponentHost();
}

QRect ZRN_QuorrelView::GetPictureRect(const QSize& client) const {
    if (m_pictureWidth <= 0 || m_pictureHeight <= 0) return QRect();
    const double ratio = static_cast<double>(m_pictureWidth) / m_pictureHeight;
    int w = static_cast<int>(client.width() * 0.9);
    int h = static_cast<int>(w / ratio);
    const int maxHeight = static_cast<int>(client.height() * 0.9);
    if (h > maxHeight) {
        h = maxHeight;
        w = static_cast<int>(h * ratio);
    }
    return QRect((client.width() - w) / 2, (client.height() - h) / 2, w, h);
}

void ZRN_QuorrelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor background = GetUIColors().GetQColor(1);
    const QRect client = rect();
    if (!m_host->isHidden()) {
        painter.fillRect(client, palette().window());
        // Etched lines along the top and the bottom.
        const QColor dark = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
        painter.setPen(dark);
        painter.drawLine(0, 0, client.right(), 0);
        painter.drawLine(0, client.bottom() - 1, client.right(), client.bottom() - 1);
        painter.setPen(light);
        painter.drawLine(0, 1, client.right(), 1);
        painter.drawLine(0, client.bottom(), client.right(), client.bottom());
        return;
    }
    const QRect picture = GetPictureRect(client.size());
    // The picture's own background is transparent: the view's colour shows through it.
    painter.fillRect(client, background);
    if (picture.isEmpty()) return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(picture.size()) * ratio).toSize();
    if (m_scaledPicture.size() != pixels || m_scaledPicture.devicePixelRatio() != ratio) {
        // Drawn afresh at the size it shows, in the screen's pixels: its edges stay smooth at any size.
        const ZRN_Resources* resources = ZRN_Resources::Get();
        m_scaledPicture = resources ? resources->RenderBitmap(ZRN_BITMAP_PICTURE, pixels) : QImage();
        if (m_scaledPicture.isNull()) return;
        m_scaledPicture.setDevicePixelRatio(ratio);
    }
    painter.drawImage(picture.topLeft(), m_scaledPicture);
}

bool ZRN_QuorrelView::GetFocusedComponent(std::wstring& uniqueId, std::wstring& componentId) const {
    const ZRN_Component* component = m_host->GetFocusedComponent();
    if (!component) return false;
    uniqueId = m_host->GetUniqueId();
    componentId = component->GetName();
    return true;
}

ZRN_Status ZRN_QuorrelView::ReadXml(ZRN_XmlReader& reader) {
    ZRN_TokenMainView token;
    while (true) {
        ZRN_Status st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const int32_t kind = token.GetElement().GetKind();
        if (token.GetIdentifier() == ID_MAINVIEW) {
            if (kind == ZRN_XmlElement::ZRN_KIND_END) break;
            // A "mainview" inside "mainview".
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        if (kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        if (kind != ZRN_XmlElement::ZRN_KIND_START) continue;
        if (token.GetIdentifier() == ID_COMPONENTHOST) {
            st = m_host->Read(reader);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            LayoutComponentHost();
            continue;
        }
        st = token.SkipElement(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelView::WriteXml(ZRN_XmlWriter& writer) {
    ZRN_TokenMainView token;
    ZRN_Status st = token.SetWriter(&writer);
    if (st == ZRN_STATUS_OK) st = token.SetIdentifier(ID_MAINVIEW).WriteStart(writer);
    if (st == ZRN_STATUS_OK) st = m_host->Write(writer);
    if (st == ZRN_STATUS_OK) st = token.WriteEnd(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

bool ZRN_QuorrelView::OnCmdMsg(int32_t id, ZRN_eCmdCode code, ZRN_CmdUI* ui) {
    if (id != ZRN_ID_APP_EXIT && !m_inCommand) {
        m_inCommand = true;
        const bool handled = m_host->OnCmdMsg(id, code, ui);
        m_inCommand = false;
        if (handled) return true;
    }
    return ZRN_CommandTarget::OnCmdMsg(id, code, ui);
}

bool ZRN_QuorrelView::PreTranslateMessage(QObject*, QEvent* event) {
    return ZRN_MenuMnemonicForwarder::Instance().ForwardSysKey(event);
}
