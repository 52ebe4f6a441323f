#pragma once
#include <QPointer>
#include <cstdint>
#include <vector>

class QEvent;
class QMainWindow;

// Lets Alt and a mnemonic letter of the main menu open that menu while the keyboard focus is in
// a panel or another window that would keep the key. The frame registers itself; windows ask
// the forwarder first about their keyboard events (ZRN_PreTranslateTarget).
class ZRN_MenuMnemonicForwarder {
public:
    static ZRN_MenuMnemonicForwarder& Instance();

    // Records the owner and appends the mnemonic of each of its top-level menu items (the
    // character after the first '&' that is not the text's last); earlier ones stay.
    void SetOwner(QMainWindow* frame);
    // For Alt (without Ctrl) and a key whose code is a listed character (so only upper-case
    // letters and digits match): the shortcut check is claimed, and the key press opens the
    // owner's menu of that mnemonic after the present event; true in both cases, and the caller
    // drops the event. False for everything else, and before an owner with a menu is set.
    bool ForwardSysKey(QEvent* event);

    const std::vector<char16_t>& GetMnemonics() const { return m_mnemonics; }
    QMainWindow* GetOwner() const { return m_owner.data(); }

private:
    QPointer<QMainWindow> m_owner;
    std::vector<char16_t> m_mnemonics;
};
