#include "QuorrelView.h"
#include <QResizeEvent>
#include "Component.h"
#include "ComponentHost.h"
#include "core/LogSite.h"
#include "platform/ui/Controls.h"
#include "xml/TokenMainView.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {
enum : int32_t { ID_MAINVIEW = 0, ID_COMPONENTHOST = 1 };
}

ZRN_QuorrelView::ZRN_QuorrelView(QWidget* parent) : QWidget(parent), m_host(new ZRN_ComponentHost(this)) {
    m_host->SetUniqueId(ZRN_NAME);
    m_host->SetAlwaysShowCaptions(true);
    m_host->hide();
}

ZRN_QuorrelView::~ZRN_QuorrelView() = default;

const std::wstring& ZRN_QuorrelView::GetName() const {
    return m_host->GetUniqueId();
}

void ZRN_QuorrelView::AttachModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller) {
    m_host->AttachModel(model, controller);
}

ZRN_Status ZRN_QuorrelView::ReadXml(ZRN_XmlReader& reader) {
    ZRN_TokenMainView token;
    while (true) {
        ZRN_Status st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const int32_t kind = token.GetElement().GetKind();
        if (token.GetIdentifier() == ID_MAINVIEW) {
            if (kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_STATUS_OK;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        if (token.GetIdentifier() == ID_COMPONENTHOST && kind == ZRN_XmlElement::ZRN_KIND_START) {
            st = m_host->Read(reader);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            m_host->SetUniqueId(ZRN_NAME);
            continue;
        }
        if (kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        st = token.SkipElement(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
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

bool ZRN_QuorrelView::GetFocusedComponent(std::wstring& uniqueId, std::wstring& componentId) const {
    ZRN_Component* component = m_host->GetFocusedComponent();
    if (!component) return false;
    uniqueId = GetName();
    componentId = component->GetName();
    return true;
}

void ZRN_QuorrelView::ClearComponents() {
    m_host->hide();
    m_host->RemoveAllComponents();
}

void ZRN_QuorrelView::ShowComponentHost() {
    m_host->Relayout();
    m_host->setGeometry(rect());
    m_host->show();
    m_host->ShowComponents(true);
}

void ZRN_QuorrelView::HideComponents() {
    m_host->hide();
}

void ZRN_QuorrelView::FocusFirstComponent() {
    m_host->SetFocusToFirstComponent();
}

void ZRN_QuorrelView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_host->setGeometry(rect());
}
