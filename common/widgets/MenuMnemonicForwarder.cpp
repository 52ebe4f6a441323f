/*
 * Collects the mnemonics of the owner's menu bar and turns a matching Alt key into the opening of
 * that menu. SetOwner has to come first, since ForwardSysKey refuses everything while there is no
 * owner or no mnemonic. A key passes in two stages: the shortcut check is only claimed, then the
 * key press queues the opening.
 */
#include "widgets/MenuMnemonicForwarder.h"
#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include "platform/ui/PrivateMessage.h"

namespace {

QMenuBar* MenuOf(QMainWindow* frame) { return frame ? qobject_cast<QMenuBar*>(frame->menuWidget()) : nullptr; }

// The character after the first '&' that is not the text's last; 0 when none.
char16_t MnemonicOf(const QString& text) {
    // "&File" gives 'F' and "E&xit" gives 'x', while "Save&" gives 0 because nothing follows the
    // sign.
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp < 0 || amp + 1 >= text.size()) return 0;
    return text[amp + 1].unicode();
}

}  // namespace

ZRN_MenuMnemonicForwarder& ZRN_MenuMnemonicForwarder::Instance() {
    static ZRN_MenuMnemonicForwarder forwarder;
    return forwarder;
}

void ZRN_MenuMnemonicForwarder::SetOwner(QMainWindow* frame) {
    m_owner = frame;
    QMenuBar* bar = MenuOf(frame);
    if (!bar) return;
    for (QAction* action : bar->actions()) {
        const char16_t c = MnemonicOf(action->text());
        if (c != 0) m_mnemonics.push_back(c);
    }
}

bool ZRN_MenuMnemonicForwarder::ForwardSysKey(QEvent* event) {
    if (!m_owner || m_mnemonics.empty() || !event) return false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    if (!(modifiers & Qt::AltModifier) || (modifiers & Qt::ControlModifier)) return false;
    const char16_t code = static_cast<char16_t>(key->key() & 0xFFFF);
    bool listed = false;
    for (char16_t c : m_mnemonics) listed = listed || c == code;
    if (!listed) return false;
    // Accepting the override makes Qt deliver the key as an ordinary key press instead of running
    // a shortcut, and that press comes back here to open the menu.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    QPointer<QMainWindow> owner = m_owner;
    // The guarded pointer is captured, so a frame destroyed before this runs gives a null menu
    // bar. The actions are searched again because the menu may have changed meanwhile.
    ZRN_PrivateMessage::RunLater(owner, [owner, code] {
        QMenuBar* bar = MenuOf(owner);
        if (!bar) return;
        for (QAction* action : bar->actions()) {
            const char16_t c = MnemonicOf(action->text());
            if (c != 0 && QChar(c).toUpper().unicode() == code && action->isEnabled() && action->isVisible()) {
                owner->activateWindow();
                bar->setActiveAction(action);
                return;
            }
        }
    });
    return true;
}
