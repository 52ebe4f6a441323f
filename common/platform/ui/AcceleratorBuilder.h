#pragma once
#include <QKeySequence>
#include <Qt>
#include "core/AcceleratorTable.h"
#include "core/Status.h"

class QWidget;
class ZRN_CommandTarget;

// Accelerator tables as shortcuts: each entry becomes an action of the owner widget with the
// entry's key, which sends the command to the target - only while the command's update leaves
// it enabled, as a disabled menu item's accelerator does nothing.
class ZRN_AcceleratorBuilder {
public:
    static ZRN_Status Install(const ZRN_AcceleratorTable& table, QWidget* owner, ZRN_CommandTarget* target,
                              Qt::ShortcutContext context = Qt::WindowShortcut, bool disableIfNoHandler = true);
    // The key of an entry; an empty sequence for a key without a counterpart.
    static QKeySequence ToKeySequence(const ZRN_AcceleratorEntry& entry);
};
