#pragma once

class ZRN_UIHooks;

// Shows the wait cursor (through ZRN_UIHooks) for the life of the object.
class ZRN_WaitCursor {
public:
    ZRN_WaitCursor();
    ~ZRN_WaitCursor();
    ZRN_WaitCursor(const ZRN_WaitCursor&) = delete;
    ZRN_WaitCursor& operator=(const ZRN_WaitCursor&) = delete;

private:
    ZRN_UIHooks* m_hooks;
};
