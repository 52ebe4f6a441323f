#pragma once
#include <cstdint>
#include <string>

class QAction;

// The state an update handler gives one command's menu item or toolbar button: enabled,
// checked (0 clear, 1 checked, 2 indeterminate), a radio mark, a text. Built over a QAction by
// the command binder; handlers only call the setters.
class ZRN_CmdUI {
public:
    explicit ZRN_CmdUI(int32_t id, QAction* action = nullptr) : m_id(id), m_action(action) {}
    virtual ~ZRN_CmdUI() = default;

    int32_t GetId() const { return m_id; }
    QAction* GetAction() const { return m_action; }

    virtual void Enable(bool on = true);
    virtual void SetCheck(int32_t check = 1);
    virtual void SetRadio(bool on = true);
    virtual void SetText(const std::wstring& text);

    // What the handlers set (for commands without an action, and for tests).
    bool IsEnableChanged() const { return m_enableChanged; }
    bool IsEnabled() const { return m_enabled; }
    int32_t GetCheck() const { return m_check; }
    bool IsRadio() const { return m_radio; }

private:
    int32_t m_id;
    QAction* m_action;
    bool m_enableChanged = false;
    bool m_enabled = true;
    int32_t m_check = -1;
    bool m_radio = false;
};
