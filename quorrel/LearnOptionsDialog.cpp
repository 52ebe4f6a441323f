// The Find Devices dialog.
#include "LearnOptionsDialog.h"
#include <QAbstractButton>
#include <QListWidget>
#include <deque>
#include "QuorrelModel.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/UIHooks.h"

namespace {

// The row enters the list as soon as it is constructed, so the setters that follow raise
// itemChanged on the list. Callers therefore fill a list before connecting to that signal, or
// block the list's signals meanwhile.
void AddItem(QListWidget* list, const ZRN_LearnOptions::Item& item) {
    auto* row = new QListWidgetItem(QString::fromStdWString(item.text), list);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(item.checked ? Qt::Checked : Qt::Unchecked);
    row->setData(Qt::UserRole, item.value);
}

}  // namespace

ZRN_LearnOptionsDialog::ZRN_LearnOptionsDialog(ZRN_QuorrelModel* model, QWidget* parent)
    : ZRN_Dialog(ZRN_TEMPLATE, parent), m_model(model) { SetHelpPage(L"find_devices.htm"); }

QListWidget* ZRN_LearnOptionsDialog::List(int32_t id) const { return GetDlgItemAs<QListWidget>(id); }

bool ZRN_LearnOptionsDialog::OnInitDialog() {
    QListWidget* links = List(ZRN_ID_LINKS);
    QListWidget* protocols = List(ZRN_ID_PROTOCOLS);
    if (links) {
        for (const auto& item : m_options.links) AddItem(links, item);
        QObject::connect(links, &QListWidget::itemChanged, this, [this] { UpdateOptionsEnable(); });
    }
    if (protocols) {
        for (const auto& item : m_options.protocols) AddItem(protocols, item);
        QObject::connect(protocols, &QListWidget::itemChanged, this, [this] { UpdateOptionsEnable(); });
    }
    if (auto* b = GetDlgItemAs<QAbstractButton>(ZRN_ID_BROADCAST)) b->setChecked(m_options.broadcast);
    if (auto* b = GetDlgItemAs<QAbstractButton>(ZRN_ID_RECOVER)) b->setChecked(m_options.recover);
    AddCommand(ZRN_ID_REFRESH, [this] { Refresh(); });
    UpdateOptionsEnable();
    return true;
}

// Rows and items are matched by index alone, so each list must be filled in the order of its
// vector. The loop stops at the shorter of the two, and a missing list leaves its items' marks as
// they were.
void ZRN_LearnOptionsDialog::StoreChecks() {
    const std::pair<QListWidget*, std::vector<ZRN_LearnOptions::Item>*> lists[] = {
        {List(ZRN_ID_LINKS), &m_options.links}, {List(ZRN_ID_PROTOCOLS), &m_options.protocols}};
    for (const auto& [list, items] : lists) {
        if (!list) continue;
        for (int i = 0; i < list->count() && i < static_cast<int>(items->size()); ++i)
            (*items)[static_cast<size_t>(i)].checked = list->item(i)->checkState() == Qt::Checked;
    }
}

// Both option boxes need the Ethernet link and the protocol numbered 0 checked together. Disabling
// a box doesn't clear its tick.
void ZRN_LearnOptionsDialog::UpdateOptionsEnable() {
    StoreChecks();
    bool ethernet = false, zov = false;
    for (const auto& item : m_options.links) ethernet |= item.checked && item.value == ZRN_LearnOptions::ZRN_LINK_ETHERNET;
    for (const auto& item : m_options.protocols) zov |= item.checked && item.value == 0;
    for (int32_t id : {ZRN_ID_BROADCAST, ZRN_ID_RECOVER}) {
        if (QWidget* box = GetDlgItem(id)) box->setEnabled(ethernet && zov);
    }
}

void ZRN_LearnOptionsDialog::Refresh() {
    StoreChecks();
    // The old items are kept aside so that a link found again under the same name and value gets
    // its tick back. A new link starts unchecked, and one that has gone loses its mark.
    const std::vector<ZRN_LearnOptions::Item> old = m_options.links;
    m_options.links.clear();
    QListWidget* links = List(ZRN_ID_LINKS);
    // Without the blocker, every row added below would run UpdateOptionsEnable, and so
    // StoreChecks, over a half-filled list.
    const QSignalBlocker block(links);
    if (links) links->clear();
    std::deque<std::wstring> names;
    if (m_model) {
        m_model->RefreshLinks();
        m_model->GetLinks(names);
    }
    for (const std::wstring& name : names) {
        ZRN_LearnOptions::Item item{name, ZRN_LearnOptions::LinkValue(name), false};
        for (const auto& before : old) {
            if (before.value == item.value && before.text == item.text) item.checked = before.checked;
        }
        m_options.links.push_back(item);
        if (links) AddItem(links, item);
    }
}

// The tests run in order and the first match wins. With Ethernet and one serial-only protocol
// checked, the result is 346, although the test for 349 would match too. Adding a protocol of the
// either kind passes that test, and the result becomes 349. A protocol of no known kind counts as
// unchecked.
int32_t ZRN_LearnOptionsDialog::Validate(const ZRN_LearnOptions& options) {
    int ethernetLinks = 0, serialLinks = 0, ethernetOnly = 0, serialOnly = 0, either = 0;
    for (const auto& item : options.links) {
        if (!item.checked) continue;
        if (item.value == ZRN_LearnOptions::ZRN_LINK_ETHERNET) ++ethernetLinks;
        else if (item.value == ZRN_LearnOptions::ZRN_LINK_SERIAL) ++serialLinks;
    }
    for (const auto& item : options.protocols) {
        if (!item.checked) continue;
        switch (ZRN_LearnOptions::KindOfProtocol(item.value)) {
        case ZRN_LearnOptions::ZRN_KIND_ETHERNET: ++ethernetOnly; break;
        case ZRN_LearnOptions::ZRN_KIND_SERIAL: ++serialOnly; break;
        case ZRN_LearnOptions::ZRN_KIND_EITHER: ++either; break;
        default: break;
        }
    }
    if (ethernetLinks == 0 && ethernetOnly > 0) return 347;
    // No link is checked here and ethernetOnly is 0, so the answer depends on the remaining
    // protocols: 345 means that no usable protocol was checked either.
    if (ethernetLinks == 0 && serialLinks == 0) return either > 0 ? 347 : serialOnly > 0 ? 349 : 345;
    if (ethernetLinks > 0 && ethernetOnly == 0 && either == 0) return 346;
    if (serialLinks > 0 && serialOnly == 0 && either == 0) return 348;
    if (serialLinks == 0 && serialOnly > 0) return 349;
    return 0;
}

// A refusal leaves the dialog open. Link and protocol marks reach m_options whenever a box
// changes, but the two option flags are copied only once the choices are accepted.
void ZRN_LearnOptionsDialog::OnOK() {
    StoreChecks();
    if (const int32_t refusal = Validate(m_options)) {
        ZRN_AppMessageBox(refusal, ZRN_UIHooks::ZRN_MB_OK);
        return;
    }
    if (auto* b = GetDlgItemAs<QAbstractButton>(ZRN_ID_BROADCAST)) m_options.broadcast = b->isChecked();
    if (auto* b = GetDlgItemAs<QAbstractButton>(ZRN_ID_RECOVER)) m_options.recover = b->isChecked();
    EndDialog(ZRN_IDOK);
}
