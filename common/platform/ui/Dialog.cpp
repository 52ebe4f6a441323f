/*
 * Turns a dialog template into a live window and sends its buttons through the command handlers.
 * Create finds the template, has the builder make the controls, files them by id, connects the
 * buttons and calls OnInitDialog last. A resource set or control creator has to be given before
 * Create to have an effect. Escape and closing arrive in reject, go on to OnCancel, and end in
 * EndDialog unless a subclass decides otherwise.
 */
#include "platform/ui/Dialog.h"
#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include "core/LogSite.h"
#include "core/ResourceStyles.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UIHooks.h"

ZRN_SOURCE_FILE();

ZRN_Dialog::ZRN_Dialog(int32_t templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId) {
    ZRN_PreTranslateTarget::EnsureFilter();
    AddCommand(ZRN_IDOK, [this] { OnOK(); });
    AddCommand(ZRN_IDCANCEL, [this] { OnCancel(); });
}

void ZRN_Dialog::SetControlCreator(int32_t id, ZRN_DialogBuilder::Creator creator) {
    m_creators[id] = std::move(creator);
}

ZRN_Status ZRN_Dialog::Create(QWidget* parent) {
    if (m_created) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    const ZRN_Resources* resources = m_resources ? m_resources : ZRN_Resources::Get();
    const ZRN_DialogTemplate* dialog = resources ? resources->FindDialog(m_templateId) : nullptr;
    if (!dialog) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Dialog - No dialog template %d", m_templateId);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    using namespace ZRN_ResourceStyles;
    // The window flags go in together with the parent, since they decide whether the result is
    // embedded in it or a window of its own.
    if (parent) setParent(parent, (dialog->m_style & WS_CHILD) ? Qt::Widget : Qt::Dialog);
    else if (dialog->m_style & WS_CHILD) setWindowFlags(Qt::Widget);

    ZRN_DialogBuilder builder(resources);
    for (const auto& entry : m_creators) builder.SetCreator(entry.first, entry.second);
    std::vector<QWidget*> controls;
    ZRN_Status st = builder.Build(*dialog, this, &controls);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    for (QWidget* w : controls) {
        const int32_t id = ZRN_Controls::GetId(w);
        m_items.emplace(id, w);  // the first control of an id stays
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // The id is captured rather than looked up, so a second button with the same id still
            // runs the command, although m_items holds only the first.
            connect(button, &QAbstractButton::clicked, this, [this, id] { ExecuteCommand(id); });
        }
    }
    // Has to follow the build, which resizes the window to the template; the size at this moment
    // is the one that gets fixed.
    if (isWindow() && !(dialog->m_style & WS_THICKFRAME)) setFixedSize(size());
    // Set before OnInitDialog, so that code called from there already sees the dialog as created.
    m_created = true;
    OnInitDialog();
    return ZRN_STATUS_OK;
}

int ZRN_Dialog::DoModal() {
    if (!m_created && Create(parentWidget()) != ZRN_STATUS_OK) return -1;
    return exec();
}

void ZRN_Dialog::EndDialog(int result) { done(result); }

// The base class is not called: an OnCancel that does not end the dialog keeps it open.
void ZRN_Dialog::reject() { OnCancel(); }

void ZRN_Dialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && !m_helpPage.empty()) {
        ZRN_UIHooks::Get()->ShowHelp(m_helpPage);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QWidget* ZRN_Dialog::GetDlgItem(int32_t id) const {
    auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second;
}

std::wstring ZRN_Dialog::GetDlgItemText(int32_t id) const { return ZRN_Controls::GetText(GetDlgItem(id)); }

void ZRN_Dialog::SetDlgItemText(int32_t id, const std::wstring& text) {
    if (QWidget* w = GetDlgItem(id)) ZRN_Controls::SetText(w, text);
}

void ZRN_Dialog::SetDefaultButton(int32_t id) {
    // Clears the flag on the other push buttons in the same pass; an id that no button has clears
    // it on all of them.
    for (const auto& entry : m_items)
        if (auto* push = qobject_cast<QPushButton*>(entry.second)) push->setDefault(entry.first == id);
}

int32_t ZRN_Dialog::GetDefaultButton() const {
    for (const auto& entry : m_items)
        if (auto* push = qobject_cast<QPushButton*>(entry.second); push && push->isDefault()) return entry.first;
    return 0;
}

bool ZRN_Dialog::PreTranslateMessage(QObject*, QEvent*) { return false; }
