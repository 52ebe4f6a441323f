/*
 * Pairs the wait-cursor begin and end calls on one hooks object, fetched once at construction.
 */
#include "platform/ui/WaitCursor.h"
#include "platform/ui/UIHooks.h"

ZRN_WaitCursor::ZRN_WaitCursor() : m_hooks(ZRN_UIHooks::Get()) { m_hooks->BeginWaitCursor(); }

ZRN_WaitCursor::~ZRN_WaitCursor() { m_hooks->EndWaitCursor(); }
