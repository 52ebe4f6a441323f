/*
 * Turns the Shift and Control keys held now into the class's bits, unless a query set by SetQuery
 * answers instead; without a Qt application no key counts as held.
 */
#include "KeyboardState.h"
#include <QGuiApplication>
#include <atomic>

namespace {
std::atomic<ZRN_KeyboardState::Query> g_query{nullptr};
}

uint32_t ZRN_KeyboardState::GetModifiers() {
    if (Query query = g_query.load()) return query();
    if (!qGuiApp) return 0;
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    uint32_t result = 0;
    if (held & Qt::ShiftModifier) result |= ZRN_SHIFT;
    if (held & Qt::ControlModifier) result |= ZRN_CONTROL;
    return result;
}

void ZRN_KeyboardState::SetQuery(Query query) { g_query = query; }
