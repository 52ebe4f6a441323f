#pragma once
#include <cstdint>

// The modifier keys held now, as the keyboard reports them; tests replace the query.
class ZRN_KeyboardState {
public:
    enum : uint32_t { ZRN_SHIFT = 0x1, ZRN_CONTROL = 0x2 };
    using Query = uint32_t (*)();

    static uint32_t GetModifiers();
    static bool IsControlDown() { return (GetModifiers() & ZRN_CONTROL) != 0; }
    static bool IsShiftDown() { return (GetModifiers() & ZRN_SHIFT) != 0; }
    // Null restores the keyboard's own answer.
    static void SetQuery(Query query);
};
