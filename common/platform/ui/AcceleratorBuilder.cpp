#include "platform/ui/AcceleratorBuilder.h"
#include <QAction>
#include <QWidget>
#include "core/LogSite.h"
#include "core/ResourceStyles.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/CommandTarget.h"

ZRN_SOURCE_FILE();

using namespace ZRN_ResourceStyles;

namespace {

// The Qt key of a virtual-key code, with the keypad modifier where it belongs.
QKeyCombination VirtualKey(int32_t vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return QKeyCombination(static_cast<Qt::Key>(vk));
    if (vk >= 0x70 && vk <= 0x87) return QKeyCombination(static_cast<Qt::Key>(Qt::Key_F1 + (vk - 0x70)));
    if (vk >= 0x60 && vk <= 0x69)
        return QKeyCombination(Qt::KeypadModifier, static_cast<Qt::Key>(Qt::Key_0 + (vk - 0x60)));
    switch (vk) {
        case 0x08: return QKeyCombination(Qt::Key_Backspace);
        case 0x09: return QKeyCombination(Qt::Key_Tab);
        case 0x0D: return QKeyCombination(Qt::Key_Return);
        case 0x1B: return QKeyCombination(Qt::Key_Escape);
        case 0x20: return QKeyCombination(Qt::Key_Space);
        case 0x21: return QKeyCombination(Qt::Key_PageUp);
        case 0x22: return QKeyCombination(Qt::Key_PageDown);
        case 0x23: return QKeyCombination(Qt::Key_End);
        case 0x24: return QKeyCombination(Qt::Key_Home);
        case 0x25: return QKeyCombination(Qt::Key_Left);
        case 0x26: return QKeyCombination(Qt::Key_Up);
        case 0x27: return QKeyCombination(Qt::Key_Right);
        case 0x28: return QKeyCombination(Qt::Key_Down);
        case 0x2D: return QKeyCombination(Qt::Key_Insert);
        case 0x2E: return QKeyCombination(Qt::Key_Delete);
        case 0x5D: return QKeyCombination(Qt::Key_Menu);
        case 0x6A: return QKeyCombination(Qt::KeypadModifier, Qt::Key_Asterisk);
        case 0x6B: return QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus);
        case 0x6D: return QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus);
        case 0x6E: return QKeyCombination(Qt::KeypadModifier, Qt::Key_Period);
        case 0x6F: return QKeyCombination(Qt::KeypadModifier, Qt::Key_Slash);
        default: return QKeyCombination(Qt::Key_unknown);
    }
}

}  // namespace

QKeySequence ZRN_AcceleratorBuilder::ToKeySequence(const ZRN_AcceleratorEntry& entry) {
    Qt::KeyboardModifiers modifiers;
    QKeyCombination key(Qt::Key_unknown);
    if (entry.m_flags & FVIRTKEY) {
        key = VirtualKey(entry.m_key);
        modifiers = key.keyboardModifiers();
        if (entry.m_flags & FCONTROL) modifiers |= Qt::ControlModifier;
        if (entry.m_flags & FSHIFT) modifiers |= Qt::ShiftModifier;
        if (entry.m_flags & FALT) modifiers |= Qt::AltModifier;
    } else if (entry.m_key >= 1 && entry.m_key <= 26) {
        // A control character: Ctrl and its letter.
        key = QKeyCombination(static_cast<Qt::Key>('A' + entry.m_key - 1));
        modifiers = Qt::ControlModifier;
    } else if (entry.m_key >= 'a' && entry.m_key <= 'z') {
        key = QKeyCombination(static_cast<Qt::Key>(entry.m_key - 'a' + 'A'));
    } else if (entry.m_key >= 'A' && entry.m_key <= 'Z') {
        key = QKeyCombination(static_cast<Qt::Key>(entry.m_key));
        modifiers = Qt::ShiftModifier;
    } else if (entry.m_key > 0x20 && entry.m_key < 0x7F) {
        key = QKeyCombination(static_cast<Qt::Key>(entry.m_key));
    }
    if (key.key() == Qt::Key_unknown) return QKeySequence();
    return QKeySequence(QKeyCombination(modifiers, key.key()));
}

ZRN_Status ZRN_AcceleratorBuilder::Install(const ZRN_AcceleratorTable& table, QWidget* owner, ZRN_CommandTarget* target,
                                           Qt::ShortcutContext context, bool disableIfNoHandler) {
    if (!owner || !target) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    for (const ZRN_AcceleratorEntry& entry : table.m_entries) {
        const QKeySequence keys = ToKeySequence(entry);
        if (keys.isEmpty()) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Accelerators %d - Key 0x%X of command %d has no counterpart", table.m_id,
                    static_cast<unsigned>(entry.m_key), entry.m_command);
            continue;
        }
        auto* action = new QAction(owner);
        ZRN_CommandBinder::SetCommandId(action, entry.m_command);
        action->setShortcut(keys);
        action->setShortcutContext(context);
        const int32_t command = entry.m_command;
        QObject::connect(action, &QAction::triggered, owner, [target, command, disableIfNoHandler] {
            target->ExecuteIfEnabled(command, disableIfNoHandler);
        });
        owner->addAction(action);
    }
    return ZRN_STATUS_OK;
}
