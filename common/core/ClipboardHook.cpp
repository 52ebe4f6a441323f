/*
 * Holds the process-wide hook pointer; the release store pairs with Get's acquire load, so a
 * thread that sees a hook also sees its setup.
 */
#include "core/ClipboardHook.h"
#include <atomic>

namespace {
std::atomic<ZRN_ClipboardHook*> g_hook{nullptr};
}

void ZRN_ClipboardHook::Install(ZRN_ClipboardHook* hook) { g_hook.store(hook, std::memory_order_release); }

ZRN_ClipboardHook* ZRN_ClipboardHook::Get() { return g_hook.load(std::memory_order_acquire); }
