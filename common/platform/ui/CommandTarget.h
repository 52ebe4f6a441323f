#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class ZRN_CmdUI;

// Something that handles commands by numeric id: menu items, toolbar buttons, accelerators and
// the buttons of a dialog all send their id here. Handlers are registered per id or per range;
// OnCmdMsg is the one routing point, which a window overrides to offer a command to other
// targets before (or after) its own handlers.
class ZRN_CommandTarget {
public:
    enum ZRN_eCmdCode : int32_t {
        ZRN_CMD_EXECUTE = 0,  // run the command
        ZRN_CMD_PROBE = 1,    // only tell whether a handler would run it
        ZRN_CMD_UPDATE = 2,   // run the command's update handler on the CmdUI given
    };

    virtual ~ZRN_CommandTarget() = default;

    void AddCommand(int32_t id, std::function<void()> handler);
    void AddCommandRange(int32_t first, int32_t last, std::function<void(int32_t id)> handler);
    void AddUpdate(int32_t id, std::function<void(ZRN_CmdUI&)> handler);
    void AddUpdateRange(int32_t first, int32_t last, std::function<void(ZRN_CmdUI&)> handler);

    // True when a handler took the command (for ZRN_CMD_PROBE: would take it). The base looks at
    // this target's own handlers only; the first registered handler that covers the id wins.
    virtual bool OnCmdMsg(int32_t id, ZRN_eCmdCode code, ZRN_CmdUI* ui);

    bool ExecuteCommand(int32_t id) { return OnCmdMsg(id, ZRN_CMD_EXECUTE, nullptr); }
    bool HasCommandHandler(int32_t id) { return OnCmdMsg(id, ZRN_CMD_PROBE, nullptr); }
    // Asks the update handler for the item's state. Without one, and with the flag, the item is
    // enabled exactly when some handler would run the command.
    void UpdateCommandUI(ZRN_CmdUI& ui, bool disableIfNoHandler);
    // Runs the command when its update leaves it enabled (what a disabled menu item's shortcut
    // must not do); true when it ran.
    bool ExecuteIfEnabled(int32_t id, bool disableIfNoHandler);

protected:
    bool DispatchOwn(int32_t id, ZRN_eCmdCode code, ZRN_CmdUI* ui);

private:
    struct CommandEntry {
        int32_t first, last;
        std::function<void(int32_t)> handler;
    };
    struct UpdateEntry {
        int32_t first, last;
        std::function<void(ZRN_CmdUI&)> handler;
    };
    std::vector<CommandEntry> m_commands;
    std::vector<UpdateEntry> m_updates;
};
