/*
 * Translates between the live arrangement of the main window's toolbars, status bar and dock
 * panels and a flat list of bar records, in both directions. GetDockState groups the widgets of
 * each side into rows by their coordinates and writes site records first, then one record per bar.
 * SetDockState places widgets from the site records, then applies visibility and floating geometry
 * from the bar records, and sets docked sizes last. Both directions find widgets by control id and
 * share a dynamic property on each panel, which carries its size through periods when it is
 * hidden.
 */
#include <QDockWidget>
#include <QVariant>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <map>
#include "BasePane.h"
#include "MainFrame.h"
#include "platform/ui/Controls.h"
#include "xml/DockState.h"
#include "xml/UIState.h"

// The frame's docking layout as bar records. Each side of the window is one dock site whose list
// holds, in visual order, the toolbars of that side and then the docking panels, rows (top and
// bottom) or columns (left and right) separated by a row break. Each floating panel has a
// floating frame record of its own. Applying docks the panels row by row with addDockWidget and
// splitDockWidget and gives them their saved sizes with resizeDocks.

namespace {
// Ties a site's record id to the two Qt areas it covers, so that reading and applying a layout use
// the same mapping.
struct Side {
    uint32_t id;
    Qt::DockWidgetArea dockArea;
    Qt::ToolBarArea toolArea;
};
// The order here is also the order in which GetDockState writes the four site records.
const Side kSides[] = {
    {ZRN_MainFrame::ZRN_ID_DOCKBAR_LEFT, Qt::LeftDockWidgetArea, Qt::LeftToolBarArea},
    {ZRN_MainFrame::ZRN_ID_DOCKBAR_TOP, Qt::TopDockWidgetArea, Qt::TopToolBarArea},
    {ZRN_MainFrame::ZRN_ID_DOCKBAR_RIGHT, Qt::RightDockWidgetArea, Qt::RightToolBarArea},
    {ZRN_MainFrame::ZRN_ID_DOCKBAR_BOTTOM, Qt::BottomDockWidgetArea, Qt::BottomToolBarArea},
};

// Every other id counts as vertical, even one that belongs to no side.
bool IsHorizontal(uint32_t site) {
    return site == ZRN_MainFrame::ZRN_ID_DOCKBAR_TOP || site == ZRN_MainFrame::ZRN_ID_DOCKBAR_BOTTOM;
}

// Null means the id is not a window side; GetBarKind and SetDockState both rely on that to tell
// sites from other bars.
const Side* FindSide(uint32_t id) {
    for (const Side& side : kSides) {
        if (side.id == id) return &side;
    }
    return nullptr;
}

// Widgets of one side in rows: along a horizontal side a row shares its top edge, along a vertical
// one a column shares its left edge; rows and the widgets in them in visual order.
template <class W>
std::vector<std::vector<W*>> Rows(std::vector<W*> widgets, bool horizontal) {
    auto across = [horizontal](W* w) { return horizontal ? w->y() : w->x(); };
    auto along = [horizontal](W* w) { return horizontal ? w->x() : w->y(); };
    // Sorting by row coordinate first makes the members of a row neighbours, so the loop below
    // need only compare with the latest row. Widgets at the same position keep their incoming
    // order.
    std::stable_sort(widgets.begin(), widgets.end(), [&](W* a, W* b) {
        return across(a) != across(b) ? across(a) < across(b) : along(a) < along(b);
    });
    std::vector<std::vector<W*>> rows;
    for (W* w : widgets) {
        // Only an exactly equal coordinate joins a row. On a horizontal side, widgets at (0,0),
        // (200,0) and (0,30) give two rows: the first two together, then the third alone.
        if (rows.empty() || across(rows.back().front()) != across(w)) rows.emplace_back();
        rows.back().push_back(w);
    }
    return rows;
}

// The dynamic property holding a panel's saved size while it is hidden.
const char kKeptSize[] = "zrnKeptSize";

ZRN_ControlBarInfo::Point ToPoint(const QPoint& p) {
    return {p.x(), p.y()};
}
// Sizes travel in the same Point type as positions, with x as the width and y as the height.
ZRN_ControlBarInfo::Point ToSize(const QSize& s) {
    return {s.width(), s.height()};
}
}  // namespace

void ZRN_MainFrame::GetFrameSize(int32_t& width, int32_t& height) const {
    width = this->width();
    height = this->height();
}

QWidget* ZRN_MainFrame::FindBar(uint32_t id) const {
    if (id == ZRN_ID_TOOLBAR) return reinterpret_cast<QWidget*>(m_toolBar);
    if (id == ZRN_ID_TOURPRESETBAR) return reinterpret_cast<QWidget*>(m_tourPresetBar);
    // QMainWindow::statusBar() creates a status bar when there is none, so this branch does not
    // return null.
    if (id == ZRN_ID_STATUSBAR) return statusBar();
    for (QDockWidget* dock : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        if (static_cast<uint32_t>(ZRN_Controls::GetId(dock)) == id) return dock;
    }
    return nullptr;
}

// Sides are tested first because they are areas of the window with no widget for FindBar to
// return.
ZRN_DockStateFrame::ZRN_eBarKind ZRN_MainFrame::GetBarKind(uint32_t id) const {
    if (FindSide(id)) return ZRN_BAR_DOCK;
    QWidget* bar = FindBar(id);
    if (!bar) return ZRN_BAR_NONE;
    return qobject_cast<QDockWidget*>(bar) ? ZRN_BAR_PANE : ZRN_BAR_OTHER;
}

// Although const, this writes the kept-size property of shown panels. Each floating panel's frame
// record directly follows the panel's own record.
void ZRN_MainFrame::GetDockState(ZRN_DockState& state) const {
    state.Clear();
    if (const QScreen* screen = this->screen()) {
        state.screenSize = ToSize(screen->geometry().size());
        const QRect area = screen->availableGeometry();
        // QRect::right() and bottom() are one less than left + width and top + height, so the
        // edges are computed here. An area at (0,0) of 1920 by 1040 gives 0, 0, 1920, 1040.
        state.clipRect = {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    }
    const QList<QDockWidget*> docks = findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly);
    const QList<QToolBar*> toolBars = findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
    for (const Side& side : kSides) {
        ZRN_ControlBarInfo site;
        site.id = side.id;
        site.dockBar = true;
        std::vector<QToolBar*> tools;
        for (QToolBar* bar : toolBars) {
            if (toolBarArea(bar) == side.toolArea) tools.push_back(bar);
        }
        std::vector<QDockWidget*> panes;
        for (QDockWidget* dock : docks) {
            if (!dock->isFloating() && dockWidgetArea(dock) == side.dockArea) panes.push_back(dock);
        }
        const bool horizontal = IsHorizontal(side.id);
        auto addRows = [&site](const auto& rows) {
            for (const auto& row : rows) {
                // The zero goes before every row except the site's first. As toolbars and panels
                // share this list, it also parts the last toolbar row from the first panel row:
                // toolbars 10, 11 in one row, then panel 20 above panels 21, 22, give 10, 11, 0,
                // 20, 0, 21, 22.
                if (!site.barIds.empty()) site.barIds.push_back(0);
                for (auto* w : row) site.barIds.push_back(static_cast<uint32_t>(ZRN_Controls::GetId(w)));
            }
        };
        addRows(Rows(tools, horizontal));
        addRows(Rows(panes, horizontal));
        state.bars.push_back(std::move(site));
    }
    for (QToolBar* bar : toolBars) {
        const int32_t id = ZRN_Controls::GetId(bar);
        if (id != ZRN_ID_TOOLBAR && id != ZRN_ID_TOURPRESETBAR) continue;
        ZRN_ControlBarInfo info;
        info.id = static_cast<uint32_t>(id);
        // isHidden() reports the bar's own state, whereas isVisible() would also be false while
        // the main window itself is not shown.
        info.visible = !bar->isHidden();
        info.docking = true;
        for (const Side& side : kSides) {
            if (toolBarArea(bar) == side.toolArea) info.mruDockId = side.id;
        }
        info.position = ToPoint(bar->pos());
        state.bars.push_back(info);
    }
    ZRN_ControlBarInfo status;
    status.id = ZRN_ID_STATUSBAR;
    status.visible = !statusBar()->isHidden();
    state.bars.push_back(status);
    for (QDockWidget* dock : docks) {
        const uint32_t id = static_cast<uint32_t>(ZRN_Controls::GetId(dock));
        ZRN_ControlBarInfo info;
        info.id = id;
        info.pane = true;
        info.visible = !dock->isHidden();
        info.floating = dock->isFloating();
        info.docking = !info.floating;
        for (const Side& side : kSides) {
            if (dockWidgetArea(dock) == side.dockArea) info.mruDockId = side.id;
        }
        // A hidden panel keeps the size it was last given or had.
        const QVariant kept = dock->property(kKeptSize);
        const QSize size = dock->isHidden() && kept.isValid() ? kept.toSize() : dock->size();
        // Refreshed at each capture while the panel is shown, so a panel captured at 300 wide and
        // hidden afterwards is still recorded as 300 wide.
        if (!dock->isHidden()) dock->setProperty(kKeptSize, size);
        info.position = ToPoint(dock->pos());
        // Just one of the three size fields is filled, chosen by where the panel is; SetDockState
        // reads the field that matches the site or the floating flag.
        if (info.floating) {
            info.sizeFloat = ToSize(size);
            info.mruFloatPos = ToPoint(dock->pos());
        } else if (IsHorizontal(info.mruDockId)) {
            info.sizeHorz = ToSize(size);
        } else {
            info.sizeVert = ToSize(size);
        }
        state.bars.push_back(info);
        if (info.floating) {
            ZRN_ControlBarInfo frame;
            frame.id = ZRN_UIState::ZRN_ID_DOCKBAR_FLOAT;
            frame.dockBar = true;
            frame.floating = true;
            frame.visible = info.visible;
            frame.barIds = {0, id, 0};
            state.bars.push_back(frame);
        }
    }
}

void ZRN_MainFrame::SetDockState(const ZRN_DockState& state) {
    // Bar records by id, so that the docking pass can look up sizes. The pointers refer into
    // state.bars, and a later record with the same id replaces an earlier one.
    std::map<uint32_t, const ZRN_ControlBarInfo*> records;
    for (const ZRN_ControlBarInfo& info : state.bars) {
        if (!info.dockBar) records[info.id] = &info;
    }
    // Panels resized after docking: per orientation, the docks and their sizes.
    QList<QDockWidget*> resizeDocksH, resizeDocksV;
    QList<int> sizesH, sizesV;
    for (const ZRN_ControlBarInfo& info : state.bars) {
        if (!info.dockBar) continue;
        // A floating frame only detaches its panel here; position and size come from the panel's
        // own record in the second pass.
        if (info.floating) {
            for (uint32_t id : info.barIds) {
                if (auto* dock = qobject_cast<QDockWidget*>(FindBar(id))) dock->setFloating(true);
            }
            continue;
        }
        const Side* side = FindSide(info.id);
        if (!side) continue;
        const bool horizontal = IsHorizontal(info.id);
        // Panels within a row follow one another in this orientation, and rows follow one another
        // in the other: along a top site, side by side within a row and stacked between rows.
        const Qt::Orientation along = horizontal ? Qt::Horizontal : Qt::Vertical;
        const Qt::Orientation across = horizontal ? Qt::Vertical : Qt::Horizontal;
        bool newToolRow = false, newPaneRow = true, anyTools = false;
        QDockWidget* previous = nullptr;
        for (uint32_t id : info.barIds) {
            if (id == 0) {
                // A break is asked for only once a toolbar has been placed, so a leading zero adds
                // no empty toolbar row.
                newToolRow = anyTools;
                newPaneRow = true;
                continue;
            }
            QWidget* bar = FindBar(id);
            if (auto* tool = qobject_cast<QToolBar*>(bar)) {
                if (newToolRow) addToolBarBreak(side->toolArea);
                addToolBar(side->toolArea, tool);
                newToolRow = false;
                anyTools = true;
                continue;
            }
            auto* dock = qobject_cast<QDockWidget*>(bar);
            if (!dock) continue;
            dock->setFloating(false);
            // The first panel and each new row are added to the area; the others split the space
            // of their predecessor. At the top, 20, 0, 21, 22 adds 20, adds 21 vertically after
            // it, then splits 21 horizontally for 22.
            if (newPaneRow || !previous)
                addDockWidget(side->dockArea, dock, previous ? across : along);
            else
                splitDockWidget(previous, dock, along);
            newPaneRow = false;
            previous = dock;
            auto it = records.find(id);
            if (it != records.end()) {
                const ZRN_ControlBarInfo::Point size = horizontal ? it->second->sizeHorz : it->second->sizeVert;
                // A panel without a record, or with a zero or negative size, is left at the size
                // the docking layout gives it.
                if (size.x > 0 && size.y > 0) {
                    dock->setProperty(kKeptSize, QSize(size.x, size.y));
                    // Each dock enters both lists because width and height are set by separate
                    // resizeDocks calls, which need as many sizes as docks.
                    resizeDocksH.push_back(dock);
                    sizesH.push_back(size.x);
                    resizeDocksV.push_back(dock);
                    sizesV.push_back(size.y);
                }
            }
        }
    }
    // Runs after all docking, so the floating state, geometry and visibility in the bar records
    // have the last word over the site lists.
    for (const ZRN_ControlBarInfo& info : state.bars) {
        if (info.dockBar) continue;
        QWidget* bar = FindBar(info.id);
        if (!bar) continue;
        if (auto* dock = qobject_cast<QDockWidget*>(bar)) {
            if (info.floating) {
                dock->setFloating(true);
                if (info.sizeFloat.x > 0 && info.sizeFloat.y > 0) {
                    dock->resize(info.sizeFloat.x, info.sizeFloat.y);
                    dock->setProperty(kKeptSize, QSize(info.sizeFloat.x, info.sizeFloat.y));
                }
                // INT32_MIN in x marks a floating position that was never set; the plain position
                // then stands in.
                const ZRN_ControlBarInfo::Point at = info.mruFloatPos.x == INT32_MIN ? info.position : info.mruFloatPos;
                dock->move(at.x, at.y);
            }
        }
        bar->setVisible(info.visible);
    }
    // Sizes come last and in one call per orientation, since docks sharing an area compete for its
    // space and later placement or hiding would shift them again.
    if (!resizeDocksH.isEmpty()) {
        resizeDocks(resizeDocksH, sizesH, Qt::Horizontal);
        resizeDocks(resizeDocksV, sizesV, Qt::Vertical);
    }
}
