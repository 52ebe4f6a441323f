/*
 * Keeps two lists of id ranges, one of command handlers and one of update handlers, and searches
 * the one that the code calls for. A single id is stored as a range of one. Running, probing and
 * updating all enter through the virtual OnCmdMsg, so an override changes what each of them
 * reaches.
 */
#include "platform/ui/CommandTarget.h"
#include "platform/ui/CmdUI.h"

void ZRN_CommandTarget::AddCommand(int32_t id, std::function<void()> handler) {
    m_commands.push_back({id, id, [h = std::move(handler)](int32_t) { h(); }});
}

void ZRN_CommandTarget::AddCommandRange(int32_t first, int32_t last, std::function<void(int32_t)> handler) {
    m_commands.push_back({first, last, std::move(handler)});
}

void ZRN_CommandTarget::AddUpdate(int32_t id, std::function<void(ZRN_CmdUI&)> handler) {
    m_updates.push_back({id, id, std::move(handler)});
}

void ZRN_CommandTarget::AddUpdateRange(int32_t first, int32_t last, std::function<void(ZRN_CmdUI&)> handler) {
    m_updates.push_back({first, last, std::move(handler)});
}

bool ZRN_CommandTarget::DispatchOwn(int32_t id, ZRN_eCmdCode code, ZRN_CmdUI* ui) {
    if (code == ZRN_CMD_UPDATE) {
        if (!ui) return false;
        for (const UpdateEntry& e : m_updates) {
            if (id < e.first || id > e.last) continue;
            // A copy: the handler may register further handlers.
            auto handler = e.handler;
            handler(*ui);
            return true;
        }
        return false;
    }
    for (const CommandEntry& e : m_commands) {
        if (id < e.first || id > e.last) continue;
        if (code == ZRN_CMD_PROBE) return true;
        // Copied here too: a handler that registers a command may make m_commands reallocate and
        // destroy the entry being run. Returning right after the call keeps the loop from using
        // stale iterators.
        auto handler = e.handler;
        handler(id);
        return true;
    }
    return false;
}

bool ZRN_CommandTarget::OnCmdMsg(int32_t id, ZRN_eCmdCode code, ZRN_CmdUI* ui) { return DispatchOwn(id, code, ui); }

void ZRN_CommandTarget::UpdateCommandUI(ZRN_CmdUI& ui, bool disableIfNoHandler) {
    if (OnCmdMsg(ui.GetId(), ZRN_CMD_UPDATE, &ui)) return;
    // The probe goes through OnCmdMsg again, so a handler that only an override can reach also
    // enables the item.
    if (disableIfNoHandler && !ui.IsEnableChanged()) ui.Enable(OnCmdMsg(ui.GetId(), ZRN_CMD_PROBE, nullptr));
}

bool ZRN_CommandTarget::ExecuteIfEnabled(int32_t id, bool disableIfNoHandler) {
    ZRN_CmdUI ui(id);
    UpdateCommandUI(ui, disableIfNoHandler);
    if (ui.IsEnableChanged() && !ui.IsEnabled()) return false;
    return ExecuteCommand(id);
}
