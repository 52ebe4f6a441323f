#include "platform/ui/CmdUI.h"
#include <QAction>
#include <QActionGroup>
#include <QWidget>
#include "platform/ui/Controls.h"

void ZRN_CmdUI::Enable(bool on) {
    m_enableChanged = true;
    m_enabled = on;
    if (m_action) m_action->setEnabled(on);
}

void ZRN_CmdUI::SetCheck(int32_t check) {
    m_check = check;
    m_radio = false;
    if (!m_action) return;
    if (QActionGroup* group = m_action->actionGroup()) group->removeAction(m_action);
    m_action->setCheckable(true);
    m_action->setChecked(check != 0);
}

void ZRN_CmdUI::SetRadio(bool on) {
    m_check = on ? 1 : 0;
    m_radio = true;
    if (!m_action) return;
    // A radio mark is drawn for actions of an exclusive group; one group per parent menu.
    if (!m_action->actionGroup()) {
        QObject* owner = m_action->parent();
        QActionGroup* group = owner ? owner->findChild<QActionGroup*>(QStringLiteral("zrnRadioMarks"),
                                                                      Qt::FindDirectChildrenOnly)
                                    : nullptr;
        if (!group && owner) {
            group = new QActionGroup(owner);
            group->setObjectName(QStringLiteral("zrnRadioMarks"));
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        }
        if (group) group->addAction(m_action);
    }
    m_action->setCheckable(true);
    m_action->setChecked(on);
}

void ZRN_CmdUI::SetText(const std::wstring& text) {
    if (m_action) m_action->setText(ZRN_Controls::ToQString(text));
}
