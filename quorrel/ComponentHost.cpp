/*
 * Places named components in a grid of rows and columns, draws their caption bars, and lets the
 * user add, remove, contract and enlarge them. The host owns the components in m_components, which
 * UpdateGridExtent sorts by row, then column; tab order, focus search and command routing follow
 * that order. After the set changes, metrics, grid extent and tab order are renewed, and Relayout
 * then turns m_params and the client size into m_cells. Painting and hit testing work from
 * m_cells, which point at components. AddComponent and RemoveComponent do not lay out, so their
 * callers run Relayout once the grid is final.
 */
#include "ComponentHost.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cwctype>
#include <vector>
#include "Component.h"
#include "ComponentCreateInfo.h"
#include "ComponentHostLayout.h"
#include "ComponentLayoutAlgorithm.h"
#include "IWindowEnum.h"
#include "core/LogSite.h"
#include "core/StringTable.h"
#include "core/TextHelpers.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/MenuBuilder.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UIHooks.h"
#include "widgets/UIColors.h"

ZRN_SOURCE_FILE();

namespace {

constexpr int32_t kIdPastePanelLayout = 33149;
// "Show or hide this component", the status-bar prompt of the component items.
constexpr int32_t kPromptComponentCommand = 211;
constexpr int32_t kFocusCatcherId = 0xFFFF;

// Compares character by character with towlower, so the C locale in force decides which letters
// beyond ASCII match; strings of different length never match. FindComponent relies on it, so
// "Abc" finds "ABC".
bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

// The caption buttons' pictures, cut once from the strip of the installed resources and shared
// by every host (hosts are made on the GUI thread only): a layout builds a dozen hosts at once.
const QImage* CaptionButtonImages(const ZRN_Resources* resources) {
    static const ZRN_Resources* s_owner = nullptr;
    static QImage s_images[5];
    // The cache is keyed by the resources pointer: another resources object drops all five
    // pictures and cuts them anew. If the strip does not load, the pictures stay null and
    // PaintCell draws only the buttons' frames.
    if (resources != s_owner) {
        s_owner = resources;
        for (QImage& image : s_images) image = QImage();
        constexpr int32_t size = ZRN_ComponentHost::ZRN_BUTTON_SIZE;
        const QImage strip =
            resources->LoadBitmap(ZRN_ComponentHost::ZRN_BITMAP_CAPTION_BUTTONS, ZRN_Resources::DisplayScale());
        for (int i = 0; i < 5 && !strip.isNull(); ++i) s_images[i] = ZRN_Resources::CutStripImage(strip, i, QSize(size, size));
    }
    return s_images;
}

}  // namespace

ZRN_ComponentHost::ZRN_ComponentHost(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole client area itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events would come only while a button is held, and the hand cursor
    // over the captions would not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // The default GUI font: the pinned face at 8 points, 11 pixels at 96 dots per inch.
    m_captionFont = ZRN_DialogUnits::PinnedFont(ZRN_DialogUnits::ZRN_DEFAULT_POINTS);
    // In whole numbers 11 * 72 / 96 gives 8; UpdateFrameMetrics adds 12 to it, for a caption
    // height of 20.
    m_captionPoints = std::abs(m_captionFont.pixelSize() * 72 / 96);
    if (const ZRN_Resources* resources = ZRN_Resources::Get()) {
        const QImage* images = CaptionButtonImages(resources);
        for (int i = 0; i < 5; ++i) m_images[i] = images[i];
    }
    UpdateFrameMetrics();
    // The whole id range shares one handler, which uses the distance from ZRN_ID_COMPONENT_FIRST
    // as the index into the registry entries.
    AddCommandRange(ZRN_ID_COMPONENT_FIRST, ZRN_ID_COMPONENT_LAST, [this](int32_t id) { OnComponentCommand(id); });
    AddUpdateRange(ZRN_ID_COMPONENT_FIRST, ZRN_ID_COMPONENT_LAST, [this](ZRN_CmdUI& ui) { OnUpdateComponentCommand(ui); });
}

ZRN_ComponentHost::~ZRN_ComponentHost() {
    DropContextMenu();
    // The components go in the destructor's body, while the host is still a whole widget; the base
    // class deletes remaining child windows only afterwards.
    while (!m_components.empty()) {
        ZRN_Component* component = m_components.front();
        // Taken off the list before it is torn down, so that a call coming back into the host does
        // not find a half-destroyed component.
        m_components.pop_front();
        // Detached first, as on removal, so that each panel leaves the model its own way.
        component->AttachModel(nullptr, nullptr);
        component->Destroy();
        delete component;
    }
}

// A lone component gets neither margins nor a caption unless captions are forced on. With two
// components and caption points of 8, the margins are 4 and the caption height is 20. It has to
// run after the component count changes and before Relayout reads m_params.
void ZRN_ComponentHost::UpdateFrameMetrics() {
    const bool captions = m_components.size() > 1 || m_alwaysShowCaptions;
    m_params.marginX = captions ? 4 : 0;
    m_params.marginY = captions ? 4 : 0;
    m_params.gapX = 4;
    m_params.gapY = 4;
    m_params.captionHeight = captions ? m_captionPoints + 12 : 0;
    m_params.insetLeft = captions ? 6 : 3;
    m_params.insetTop = 4;
    m_params.insetRight = 4;
    m_params.insetBottom = 4;
    // The margins and the caption height enter minimumSizeHint, so the enclosing layout has to ask
    // for it again.
    updateGeometry();
}

// The extent comes from the highest column and row in use: components in columns 0 and 2 and rows
// 0 and 1 give 3 columns and 2 rows. Empty rows before the last component count, those after it do
// not. It has to run again after a component's cell changes.
void ZRN_ComponentHost::UpdateGridExtent() {
    std::stable_sort(m_components.begin(), m_components.end(), [](ZRN_Component* a, ZRN_Component* b) {
        if (a->GetRow() != b->GetRow()) return a->GetRow() < b->GetRow();
        return a->GetColumn() < b->GetColumn();
    });
    int32_t columns = 0, rows = 0;
    for (ZRN_Component* component : m_components) {
        columns = std::max(columns, component->GetColumn() + 1);
        rows = std::max(rows, component->GetRow() + 1);
    }
    m_params.columns = columns;
    m_params.rows = rows;
    // The least size follows the grid.
    updateGeometry();
}

// Chains the first window of each component, so that the sorted list becomes the tab order. Each
// window is also stacked under the one before it, with the first on top. A component that yields
// no window ends the walk, and the ones after it keep their old places.
void ZRN_ComponentHost::UpdateTabOrder() {
    QWidget* previous = nullptr;
    for (ZRN_Component* component : m_components) {
        ZRN_IWindowEnum* windowEnum = nullptr;
        ZRN_Status st = component->GetWindowEnum(windowEnum);
        if (st != ZRN_STATUS_OK) {
            ZRN_FAIL(st);
            return;
        }
        QWidget* window = nullptr;
        st = windowEnum->GetNext(window);
        // The caller owns the enumerator, so it is freed here, ahead of both the failure return
        // and the normal path.
        delete windowEnum;
        if (st != ZRN_STATUS_OK || !window) {
            ZRN_FAIL(ZRN_STATUS_NO_MORE_ITEMS);
            return;
        }
        if (previous) {
            window->stackUnder(previous);
            QWidget::setTabOrder(previous, window);
        } else {
            window->raise();
        }
        previous = window;
    }
}

// An unknown name, a negative cell or an occupied cell is logged and skipped with ZRN_STATUS_OK,
// so the caller sees no failure; a cell beyond ZRN_MAX_GRID or a failing factory gives an error. A
// state other than the two known ones counts as expanded. The host owns the new component.
ZRN_Status ZRN_ComponentHost::AddComponent(const std::wstring& name, int32_t column, int32_t row, int32_t widthPct,
                                           int32_t heightPct, int32_t state) {
    if (state != ZRN_Component::ZRN_STATE_EXPANDED && state != ZRN_Component::ZRN_STATE_CONTRACTED)
        state = ZRN_Component::ZRN_STATE_EXPANDED;
    const ZRN_ComponentRegistryEntry* entry = FindRegistryEntry(name);
    if (!entry) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Component not found: '%s'", name.c_str());
        return ZRN_STATUS_OK;
    }
    if (column < 0 || row < 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Component invalid column or row: (%d, %d)", column, row);
        return ZRN_STATUS_OK;
    }
    // A cell that a layout file cannot hold would be saved into a file that no load takes.
    if (column >= ZRN_ComponentHostLayout::ZRN_MAX_GRID || row >= ZRN_ComponentHostLayout::ZRN_MAX_GRID) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Component - '%s' at (%d, %d) lies outside the %d x %d cells of a layout", name.c_str(),
                column, row, ZRN_ComponentHostLayout::ZRN_MAX_GRID, ZRN_ComponentHostLayout::ZRN_MAX_GRID);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    // Two components in one cell would be drawn over each other: the second is refused.
    if (FindComponentAt(column, row)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Component cell already occupied: '%s' at (%d, %d)", name.c_str(), column, row);
        return ZRN_STATUS_OK;
    }
    if (m_focusCatcher) m_focusCatcher->hide();
    ZRN_ComponentCreateInfo info;
    info.host = this;
    info.controlId = static_cast<int32_t>(m_components.size()) + 1;
    info.name = entry->name;
    info.captionStringId = entry->captionStringId;
    info.column = column;
    info.row = row;
    info.widthPct = widthPct;
    info.heightPct = heightPct;
    ZRN_Component* component = nullptr;
    ZRN_Status st = entry->factory(info, component);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    component->AttachModel(m_model, m_controller);
    m_components.push_back(component);
    component->SetState(state);
    if (state == ZRN_Component::ZRN_STATE_CONTRACTED) component->Show(false);
    // The order counts: the metrics need the new component count, and the tab order needs the list
    // as UpdateGridExtent has sorted it.
    UpdateFrameMetrics();
    UpdateGridExtent();
    UpdateTabOrder();
    emit componentAdded();
    return ZRN_STATUS_OK;
}

// Deletes the component, so the caller's pointer is dead afterwards. One that this host does not
// hold is left alone.
void ZRN_ComponentHost::RemoveComponent(ZRN_Component* component) {
    auto it = std::find(m_components.begin(), m_components.end(), component);
    if (it == m_components.end()) return;
    m_components.erase(it);
    // The cells point at their components. A paint or mouse event that comes before the next
    // Relayout would otherwise use a deleted one; with no cells it draws and hits nothing.
    m_cells.clear();
    component->Show(false);
    component->AttachModel(nullptr, nullptr);
    component->Destroy();
    delete component;
    UpdateFrameMetrics();
    UpdateGridExtent();
    UpdateTabOrder();
    // With one component left the captions disappear unless they are forced on, and a contracted
    // component would have no bar to click open. Its window is therefore shown whatever its state.
    if (m_components.size() == 1) m_components.front()->Show(true);
    emit componentRemoved();
    // The removed component may have held the focus, so it is given a new place inside the host.
    SetFocusToFirstComponent();
}

void ZRN_ComponentHost::RemoveComponentByName(const std::wstring& name) {
    if (ZRN_Component* component = FindComponent(name)) RemoveComponent(component);
}

ZRN_Status ZRN_ComponentHost::RemoveAllComponents() {
    m_cells.clear();
    // Each component leaves the list before it is torn down. The signal follows the deletion, so a
    // handler sees only the components still waiting their turn.
    while (!m_components.empty()) {
        ZRN_Component* component = m_components.front();
        m_components.pop_front();
        component->Show(false);
        component->AttachModel(nullptr, nullptr);
        component->Destroy();
        delete component;
        emit componentRemoved();
    }
    return ZRN_STATUS_OK;
}

// When the same name sits in two cells, the upper one is found, or the left one within a row,
// since the list is in grid order.
ZRN_Component* ZRN_ComponentHost::FindComponent(const std::wstring& name) const {
    for (ZRN_Component* component : m_components) {
        if (EqualsNoCase(component->GetName(), name)) return component;
    }
    return nullptr;
}

ZRN_Component* ZRN_ComponentHost::FindComponentAt(int32_t column, int32_t row) const {
    for (ZRN_Component* component : m_components) {
        if (component->GetColumn() == column && component->GetRow() == row) return component;
    }
    return nullptr;
}

// A name that is not placed does nothing. The layout runs again only when a contracted component
// was expanded, since showing one that is already expanded changes no state.
void ZRN_ComponentHost::ActivateComponent(const std::wstring& name) {
    ZRN_Component* component = FindComponent(name);
    if (!component) return;
    const bool changed = component->GetState() != ZRN_Component::ZRN_STATE_EXPANDED;
    if (changed) component->SetState(ZRN_Component::ZRN_STATE_EXPANDED);
    component->Show(true);
    component->SetFocus();
    if (changed) {
        Relayout();
        update();
    }
}

ZRN_Component* ZRN_ComponentHost::GetFocusedComponent() const {
    for (ZRN_Component* component : m_components) {
        if (component->HasFocus()) return component;
    }
    return nullptr;
}

// Hiding reaches every component, but showing leaves the contracted ones hidden. The states
// themselves stay as they are.
void ZRN_ComponentHost::ShowComponents(bool show) {
    for (ZRN_Component* component : m_components) {
        if (!show || component->GetState() == ZRN_Component::ZRN_STATE_EXPANDED) component->Show(show);
    }
}

void ZRN_ComponentHost::NotifyVisibility(bool shown) {
    for (ZRN_Component* component : m_components) component->OnVisibilityChanged(shown);
}

// Hands the components, the metrics and the current client size to the algorithm, which fills
// m_cells. UpdateFrameMetrics and UpdateGridExtent must have run before it if the set or a cell
// has changed.
void ZRN_ComponentHost::Relayout() {
    m_params.clientWidth = width();
    m_params.clientHeight = height();
    ZRN_ComponentLayoutAlgorithm algorithm;
    algorithm.Layout(m_components, m_params, &m_cells);
}

void ZRN_ComponentHost::SetPreferredSize(const QSize& size) {
    // updateGeometry makes the enclosing layout run again, so an unchanged size stops here.
    if (size == m_preferredSize) return;
    m_preferredSize = size;
    updateGeometry();
}

QSize ZRN_ComponentHost::sizeHint() const { return m_preferredSize.isValid() ? m_preferredSize : QWidget::sizeHint(); }

// Adds up the widest need of each column and the tallest of each row, plus margins and gaps. Take
// two components side by side with least sizes 100 x 50 and 200 x 80 and a caption height of 20.
// The columns need 110 and 210 and the row 80 + 8 + 20 = 108, so the hint is 320 + 12 = 332 wide
// and 108 + 8 = 116 high.
QSize ZRN_ComponentHost::minimumSizeHint() const {
    if (m_components.empty() || m_params.columns <= 0 || m_params.rows <= 0) return QWidget::minimumSizeHint();
    const ZRN_ComponentLayoutParams& p = m_params;
    std::vector<int32_t> widths(static_cast<size_t>(p.columns), 0), heights(static_cast<size_t>(p.rows), 0);
    const bool single = m_components.size() == 1;
    for (ZRN_Component* component : m_components) {
        const int32_t c = component->GetColumn(), r = component->GetRow();
        // The vectors have the size of the last UpdateGridExtent; a component moved since then
        // could index past their end.
        if (c < 0 || r < 0 || c >= p.columns || r >= p.rows) continue;
        QSize least = component->GetMinSize(ZRN_Component::ZRN_NO_LIMIT, ZRN_Component::ZRN_NO_LIMIT);
        // A contracted component needs only its insets and caption, 10 wide and 28 high with a
        // caption height of 20. A lone component keeps its full least size even when contracted.
        if (component->GetState() == ZRN_Component::ZRN_STATE_CONTRACTED && !single) least = QSize(0, 0);
        widths[size_t(c)] = std::max(widths[size_t(c)], least.width() + p.insetLeft + p.insetRight);
        heights[size_t(r)] = std::max(heights[size_t(r)], least.height() + p.insetTop + p.insetBottom + p.captionHeight);
    }
    int32_t width = 2 * p.marginX + (p.columns - 1) * p.gapX, height = 2 * p.marginY + (p.rows - 1) * p.gapY;
    for (int32_t w : widths) width += w;
    for (int32_t h : heights) height += h;
    return QSize(width, height);
}

void ZRN_ComponentHost::SetAlwaysShowCaptions(bool on) {
    m_alwaysShowCaptions = on;
    Relayout();
}

void ZRN_ComponentHost::SetName(const std::wstring& name) {
    m_name = name;
    // Only the window title loses the mnemonic marks; m_name keeps the text as given.
    setWindowTitle(ZRN_Controls::StripMnemonics(QString::fromStdWString(name)));
}

// The pair is kept so that AddComponent can attach later components to the same model. Those
// already placed are attached at once, or detached when both are null.
void ZRN_ComponentHost::AttachModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller) {
    m_model = model;
    m_controller = controller;
    for (ZRN_Component* component : m_components) component->AttachModel(model, controller);
}

// The last resort of SetFocusToFirstComponent. The child is made on the first call and then kept,
// to be shown and hidden as needed.
void ZRN_ComponentHost::FocusCatcher() {
    if (!m_focusCatcher) {
        QWidget* catcher = new QWidget(this);
        ZRN_Controls::SetId(catcher, kFocusCatcherId);
        catcher->setGeometry(0, 0, 16, 16);
        catcher->setFocusPolicy(Qt::StrongFocus);
        // It draws nothing and lets the mouse through to the host.
        catcher->setAttribute(Qt::WA_TransparentForMouseEvents);
        catcher->setAttribute(Qt::WA_NoSystemBackground);
        m_focusCatcher = catcher;
    }
    // Only a widget that shows can hold the keyboard focus: a hidden catcher would leave the focus
    // (and with it the commands of this host's menu) in whatever panel had it before.
    m_focusCatcher->show();
    m_focusCatcher->setFocus(Qt::OtherFocusReason);
}

// Asks the components in grid order, then one plain child widget of the host, and falls back to
// the catcher.
void ZRN_ComponentHost::SetFocusToFirstComponent() {
    for (ZRN_Component* component : m_components) {
        if (component->SetFocus() == ZRN_STATUS_OK) return;
    }
    for (QObject* child : children()) {
        QWidget* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget == m_focusCatcher || widget->isWindow()) continue;
        // A dialog hands the focus on to its first tab stop.
        if (QWidget* first = widget->nextInFocusChain(); qobject_cast<QDialog*>(widget) && first &&
                                                         widget->isAncestorOf(first))
            widget = first;
        if (widget->isEnabled() && widget->isVisible() && widget->focusPolicy() != Qt::NoFocus) {
            widget->setFocus(Qt::OtherFocusReason);
            if (m_focusCatcher) m_focusCatcher->hide();
            return;
        }
        // Only the first child that is neither the catcher nor a window gets a try; if it cannot
        // take the focus, the ones after it are not asked.
        break;
    }
    // The keyboard focus never leaves the host.
    FocusCatcher();
}

// The components see a command first, in grid order, and the first to handle it ends the search;
// the host's own handlers come last. m_routing stops recursion: a component that passes the
// command back to its host reaches those handlers instead of starting the loop again.
// ZRN_ID_APP_EXIT skips the components.
bool ZRN_ComponentHost::OnCmdMsg(int32_t id, ZRN_eCmdCode code, ZRN_CmdUI* ui) {
    if (!m_routing && id != ZRN_ID_APP_EXIT) {
        m_routing = true;
        bool handled = false;
        for (ZRN_Component* component : m_components) {
            if (component->OnCmdMsg(id, code, ui)) {
                handled = true;
                break;
            }
        }
        m_routing = false;
        if (handled) return true;
    }
    return ZRN_CommandTarget::OnCmdMsg(id, code, ui);
}

// --- Rows, columns and the component commands ---

void ZRN_ComponentHost::InsertRow(int32_t row) {
    // Moves the components at or below the row down by one: inserting at 1 turns rows 0, 1 and 2
    // into 0, 2 and 3. Inserting after the last row moves nothing and leaves the extent as it is,
    // since only cells in use count.
    for (ZRN_Component* component : m_components) {
        if (component->GetRow() >= row) component->SetRow(component->GetRow() + 1);
    }
    UpdateGridExtent();
}

void ZRN_ComponentHost::DeleteRow(int32_t row) {
    if (m_params.rows == 0) return;
    // RemoveComponent erases from m_components, which would invalidate the iterators of a loop
    // over the list itself, so the loop runs over a copy.
    for (ZRN_Component* component : std::deque<ZRN_Component*>(m_components)) {
        if (component->GetRow() == row) RemoveComponent(component);
    }
    // The rows below close the gap: once row 1 is gone, row 2 becomes 1 and row 0 stays.
    for (ZRN_Component* component : m_components) {
        if (component->GetRow() > row) component->SetRow(component->GetRow() - 1);
    }
    UpdateGridExtent();
}

// Does for columns what DeleteRow does for rows, and loops over a copy for the same reason.
void ZRN_ComponentHost::DeleteColumn(int32_t column) {
    if (m_params.columns == 0) return;
    for (ZRN_Component* component : std::deque<ZRN_Component*>(m_components)) {
        if (component->GetColumn() == column) RemoveComponent(component);
    }
    for (ZRN_Component* component : m_components) {
        if (component->GetColumn() > column) component->SetColumn(component->GetColumn() - 1);
    }
    UpdateGridExtent();
}

// Toggles the component at the id's place in the registry: one that is placed goes, together with
// a row or column it leaves empty, and one that is missing gets a new row at the bottom.
void ZRN_ComponentHost::OnComponentCommand(int32_t id) {
    const std::vector<const ZRN_ComponentRegistryEntry*> entries = GetRegistryEntries();
    const int32_t n = id - ZRN_ID_COMPONENT_FIRST;
    if (n < 0 || n >= static_cast<int32_t>(entries.size())) return;
    const std::wstring& name = entries[static_cast<size_t>(n)]->name;
    if (ZRN_Component* component = FindComponent(name)) {
        // The cell is read now because RemoveComponent deletes the component.
        const int32_t column = component->GetColumn();
        const int32_t row = component->GetRow();
        RemoveComponent(component);
        if (!m_components.empty()) {
            bool rowUsed = false, columnUsed = false;
            for (ZRN_Component* other : m_components) {
                rowUsed = rowUsed || other->GetRow() == row;
                columnUsed = columnUsed || other->GetColumn() == column;
            }
            // The row holds no component any more, so DeleteRow only moves the rows below it up.
            // That changes no column, so columnUsed still holds for the next step.
            if (!rowUsed) DeleteRow(row);
            if (!columnUsed) DeleteColumn(column);
        }
    } else {
        // The row count is also the index of the row after the last: with rows 0 and 1 in use the
        // new component goes to row 2. If AddComponent refuses the cell, ActivateComponent finds
        // no such name and does nothing.
        const int32_t rows = m_params.rows;
        InsertRow(rows);
        AddComponent(name, 0, rows, 100, 100, ZRN_Component::ZRN_STATE_EXPANDED);
        ActivateComponent(name);
    }
    UpdateTabOrder();
    // The cells are worked out here, once the rows and columns are final.
    Relayout();
    update();
}

// Checks the item when its component is placed and greys it in a fixed host. The index into the
// registry entries must be formed as in OnComponentCommand and ShowContextMenu, or the check marks
// would sit on the wrong items.
void ZRN_ComponentHost::OnUpdateComponentCommand(ZRN_CmdUI& ui) {
    const std::vector<const ZRN_ComponentRegistryEntry*> entries = GetRegistryEntries();
    const int32_t n = ui.GetId() - ZRN_ID_COMPONENT_FIRST;
    if (n < 0 || n >= static_cast<int32_t>(entries.size())) return;
    ui.SetCheck(HasComponent(entries[static_cast<size_t>(n)]->name) ? 1 : 0);
    ui.Enable(!m_fixed);
}

// --- Context menu and help ---

void ZRN_ComponentHost::ShowContextMenu(const QPoint& screenPoint) {
    QWidget* focus = QApplication::focusWidget();
    // A focus already inside the host stays with its panel; otherwise it is brought in before the
    // menu opens, because the menu's commands follow the focus.
    if (!focus || !isAncestorOf(focus)) SetFocusToFirstComponent();
    // The point (-1, -1) stands for a menu asked for by keyboard, which opens near the host's top
    // left corner.
    const QPoint at = screenPoint == QPoint(-1, -1) ? mapToGlobal(QPoint(5, 5)) : screenPoint;
    const ZRN_Resources* resources = ZRN_Resources::Get();
    const ZRN_MenuTemplate* menuTemplate = resources ? resources->FindMenu(ZRN_MENU_PANEL) : nullptr;
    if (!menuTemplate) {
        ZRN_FAIL(ZRN_STATUS_NOT_FOUND);
        return;
    }
    DropContextMenu();
    QMenu* holder = new QMenu(this);
    ZRN_MenuBuilder::BuildMenu(*menuTemplate, holder);
    QMenu* popup = ZRN_MenuBuilder::GetSubMenu(holder, 0);
    if (!popup) {
        delete holder;
        ZRN_FAIL(ZRN_STATUS_NOT_FOUND);
        return;
    }
    // The submenu leaves the holder before the holder is deleted, so that it does not go with it.
    // Its window flags are passed along because setParent without them would make the popup an
    // embedded child.
    popup->setParent(this, popup->windowFlags());
    delete holder;
    const std::vector<const ZRN_ComponentRegistryEntry*> entries = GetRegistryEntries();
    std::wstring prompt;
    LoadStringResource(kPromptComponentCommand, prompt);
    // The loop stops at the last id of the range, since an item with a higher id would not reach
    // OnComponentCommand.
    for (size_t n = 0; n < entries.size() && ZRN_ID_COMPONENT_FIRST + static_cast<int32_t>(n) <= ZRN_ID_COMPONENT_LAST; ++n) {
        std::wstring caption;
        LoadStringResource(entries[n]->captionStringId, caption);
        // After n insertions position n holds the first item of the template, so the component
        // items line up on top in registry order and the template's items follow. With no item at
        // that position, null makes insertAction append.
        QAction* before = n < static_cast<size_t>(popup->actions().size()) ? popup->actions()[static_cast<int>(n)] : nullptr;
        QAction* action = new QAction(QString::fromStdWString(caption), popup);
        action->setStatusTip(QString::fromStdWString(prompt));
        ZRN_CommandBinder::SetCommandId(action, ZRN_ID_COMPONENT_FIRST + static_cast<int32_t>(n));
        popup->insertAction(before, action);
    }
    if (QAction* paste = ZRN_MenuBuilder::FindCommand(popup, kIdPastePanelLayout)) {
        popup->removeAction(paste);
        delete paste;
    }
    // The chosen command goes through the main window's routing when it routes commands: the
    // main window above the host, also from a pane that floats in a window of its own (its
    // parent is still the main window).
    ZRN_CommandTarget* target = nullptr;
    for (QWidget* w = parentWidget(); w && !target; w = w->parentWidget()) {
        if (qobject_cast<QMainWindow*>(w)) target = dynamic_cast<ZRN_CommandTarget*>(w);
    }
    // Without a main window that routes commands, the host takes the menu's commands itself.
    if (!target) target = this;
    ZRN_CommandBinder* binder = new ZRN_CommandBinder(target, popup);
    binder->BindMenu(popup);
    // popup() returns while the menu is still open, so the menu has to delete itself on closing.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    m_menu = popup;
    popup->popup(at);
}

void ZRN_ComponentHost::DropContextMenu() {
    QMenu* menu = m_menu.data();
    // The member is cleared first, so that a nested call finds no menu to drop a second time.
    m_menu.clear();
    if (!menu) return;
    if (menu->isVisible()) {
        delete menu;
        return;
    }
    // A menu that has closed may be the one whose command is deleting this host right now (Delete
    // Panel, a layout switch), and its own code goes on once the command returns: it leaves the
    // host and goes from the event loop, as it does once closed.
    menu->setParent(nullptr, menu->windowFlags());
    menu->deleteLater();
}

// Opens the page named after the focused component, in lower case with ".htm" added: "Abc" gives
// "abc.htm". Letters outside A to Z stay as they are. The result is false when no component has
// the focus, otherwise what ShowHelp answers.
bool ZRN_ComponentHost::ShowContextHelp() {
    QWidget* focus = QApplication::focusWidget();
    ZRN_LOG(ZRN_LOG_DEV, L"Component - Help context window ID: %d", focus ? ZRN_Controls::GetId(focus) : 0);
    ZRN_Component* component = GetFocusedComponent();
    if (!component) return false;
    std::wstring page = component->GetName();
    // Lower case per character, as the classic locale has it.
    for (wchar_t& c : page) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    page += L".htm";
    return ZRN_UIHooks::Get()->ShowHelp(page);
}

void ZRN_ComponentHost::contextMenuEvent(QContextMenuEvent* event) {
    ShowContextMenu(event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->globalPos());
    event->accept();
}

void ZRN_ComponentHost::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        // Without a component in focus the key goes on to the main frame, which opens the index.
        if (GetFocusedComponent()) {
            ShowContextHelp();
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- Mouse ---

int32_t ZRN_ComponentHost::HitTest(const QPoint& point, ZRN_ComponentLayoutCell* hitCell) const {
    // hitCell is written only on a hit, so callers pass in an empty cell and can test its
    // component afterwards.
    const int32_t x = point.x(), y = point.y();
    for (const ZRN_ComponentLayoutCell& cell : m_cells) {
        if (!cell.component) continue;
        const int32_t right = cell.x + cell.width;
        const int32_t bottom = cell.y + cell.height;
        // The cell is widened by the insets, and its right and bottom ends are exclusive: a cell
        // at x = 10, 100 wide, with insets 6 and 4 takes x from 4 to 113. Where widened cells
        // overlap, the earlier one in m_cells wins.
        if (!(cell.x - m_params.insetLeft <= x && x < right + m_params.insetRight && cell.y - m_params.insetTop <= y &&
              y < bottom + m_params.insetBottom))
            continue;
        if (hitCell) *hitCell = cell;
        const int32_t captionBottom = cell.y + m_params.captionHeight;
        // The maximize button lies inside the caption, so it is tested first. The expand button
        // has no zone of its own: a click there counts as a caption click, which toggles the
        // state. Without captions captionBottom equals cell.y, and neither zone can be hit.
        if (right - ZRN_MAXIMIZE_OFFSET <= x && x < right - (ZRN_MAXIMIZE_OFFSET - ZRN_BUTTON_SIZE) && cell.y <= y &&
            y < captionBottom)
            return ZRN_HIT_MAXIMIZE;
        if (cell.x <= x && x < right && cell.y <= y && y < captionBottom) return ZRN_HIT_CAPTION;
        return ZRN_HIT_CELL;
    }
    return ZRN_HIT_NONE;
}

void ZRN_ComponentHost::mouseMoveEvent(QMouseEvent* event) {
    const int32_t hit = HitTest(event->position().toPoint());
    if (hit == ZRN_HIT_CAPTION || hit == ZRN_HIT_MAXIMIZE)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void ZRN_ComponentHost::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !isAncestorOf(focus)) SetFocusToFirstComponent();
    } else if (event->button() == Qt::LeftButton) {
        // A press on the host's own caption bars and gaps gives the focus to the first component.
        // One that a panel's control passed on (the pad, which took the focus and holds the press
        // as a move) leaves the focus inside the host where it is: taking it away would end what
        // the press started. It only brings the focus in from outside the host.
        QWidget* focus = QApplication::focusWidget();
        if (!childAt(event->position().toPoint()) || !focus || !isAncestorOf(focus)) SetFocusToFirstComponent();
        // The place, zone and cell of the press are kept because mouseReleaseEvent decides by
        // press and release together.
        m_pressPoint = event->position().toPoint();
        m_pressCell = ZRN_ComponentLayoutCell{};
        m_pressHit = HitTest(m_pressPoint, &m_pressCell);
    }
    QWidget::mousePressEvent(event);
}

// On contracting, the focus is offered to the component below, or else to the one on the right, as
// the hidden window cannot keep it. With neither neighbour the focus is not moved here.
void ZRN_ComponentHost::OnCaptionClick(ZRN_Component* component) {
    if (component->GetState() == ZRN_Component::ZRN_STATE_CONTRACTED) {
        component->SetState(ZRN_Component::ZRN_STATE_EXPANDED);
        component->Show(true);
    } else {
        component->SetState(ZRN_Component::ZRN_STATE_CONTRACTED);
        component->Show(false);
        ZRN_Component* next = FindComponentAt(component->GetColumn(), component->GetRow() + 1);
        if (!next) next = FindComponentAt(component->GetColumn() + 1, component->GetRow());
        if (next) next->SetFocus();
    }
    Relayout();
    update();
}

// Makes room for the component under the release point rather than contracting everything: the
// other expanded ones are contracted one by one, in grid order, only while it is below its least
// size in either direction.
void ZRN_ComponentHost::OnMaximize(const QPoint& release) {
    ZRN_ComponentLayoutCell cell;
    if (HitTest(release, &cell) == ZRN_HIT_NONE || !cell.component) return;
    ZRN_Component* target = cell.component;
    if (target->GetState() != ZRN_Component::ZRN_STATE_EXPANDED) {
        target->SetState(ZRN_Component::ZRN_STATE_EXPANDED);
        target->Show(true);
        target->SetFocus();
        Relayout();
    }
    for (ZRN_Component* other : std::deque<ZRN_Component*>(m_components)) {
        if (other == target || other->GetState() != ZRN_Component::ZRN_STATE_EXPANDED) continue;
        // Measured afresh on each pass, because Relayout may have changed it. If a target 120 wide
        // needs 200 and the first contraction brings it to 220, with enough height, the remaining
        // components stay expanded.
        const QSize size = target->GetSize();
        const QSize min = target->GetMinSize(ZRN_Component::ZRN_NO_LIMIT, ZRN_Component::ZRN_NO_LIMIT);
        if (size.width() < min.width() || size.height() < min.height()) {
            other->SetState(ZRN_Component::ZRN_STATE_CONTRACTED);
            other->Show(false);
            Relayout();
        }
    }
    update();
}

void ZRN_ComponentHost::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint release = event->position().toPoint();
        ZRN_ComponentLayoutCell cell;
        const int32_t hit = HitTest(release, &cell);
        // A caption click counts only when press and release fall on the caption of the same
        // component; sliding to another cell or onto the maximize button cancels it.
        if (m_pressHit == ZRN_HIT_CAPTION) {
            if (hit == ZRN_HIT_CAPTION && cell.component && cell.component == m_pressCell.component)
                OnCaptionClick(cell.component);
        } else if (m_pressHit == ZRN_HIT_MAXIMIZE) {
            OnMaximize(release);
        }
        // Reset on every left release, so that a release without a press of its own starts
        // nothing.
        m_pressHit = ZRN_HIT_NONE;
        m_pressCell = ZRN_ComponentLayoutCell{};
    }
    QWidget::mouseReleaseEvent(event);
}

void ZRN_ComponentHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
    update();
}

// --- Painting ---

namespace {

// A line as the system draws it: the end point is not drawn. Horizontal or vertical only.
void Line(QPainter& painter, const QColor& color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The start point is drawn and the end point is not, in either direction: from 10 to 14 fills
    // 10 to 13, from 14 to 10 fills 11 to 14. A slanted or empty line draws nothing.
    if (y1 == y2 && x1 != x2)
        painter.fillRect(QRect(std::min(x1, x2 + 1), y1, std::abs(x2 - x1), 1), color);
    else if (x1 == x2 && y1 != y2)
        painter.fillRect(QRect(x1, std::min(y1, y2 + 1), 1, std::abs(y2 - y1)), color);
}

// Right and bottom are exclusive, so those sides are drawn at r - 1 and b - 1: a frame from 10 to
// 30 covers the pixels 10 to 29.
void Frame(QPainter& painter, const QColor& color, int32_t l, int32_t t, int32_t r, int32_t b) {
    Line(painter, color, l, t, r, t);
    Line(painter, color, l, b - 1, r, b - 1);
    Line(painter, color, l, t, l, b);
    Line(painter, color, r - 1, t, r - 1, b);
}

}  // namespace

void ZRN_ComponentHost::PaintCell(QPainter& painter, const ZRN_ComponentLayoutCell& cell) {
    const ZRN_UIColors& colors = GetUIColors();
    const QColor background = colors.GetQColor(2);
    const QColor highlight = colors.GetQColor(3);
    const int32_t l = cell.x, t = cell.y, r = cell.x + cell.width, b = cell.y + cell.height;
    // In a cell lower than the caption, the bar ends at the cell's own bottom edge.
    const int32_t captionBottom = std::min(t + m_params.captionHeight, b);
    painter.save();
    // The clip keeps the text and buttons of a narrow cell from running into its neighbours.
    painter.setClipRect(QRect(l, t, cell.width, cell.height));
    painter.fillRect(QRect(l, t, r - l, captionBottom - t), colors.GetQColor(4));
    Frame(painter, highlight, l, t, r, b);
    // Strokes of three pixels just inside the frame thicken its upper corners. They reach down to
    // t + 3, so a bar of 3 pixels or less gets none.
    if (captionBottom - t > 3) {
        Line(painter, highlight, l + 1, t + 1, l + 1, t + 4);
        Line(painter, highlight, l + 1, t + 1, l + 4, t + 1);
        Line(painter, highlight, r - 2, t + 1, r - 2, t + 4);
        Line(painter, highlight, r - 4, t + 1, r - 1, t + 1);
    }
    if (m_params.captionHeight > 0) {
        // Rounds the upper corners by covering them with the background: four pixels along each
        // edge and two in the second line. This must come after the frame and the strokes, which
        // would otherwise paint the corners back in.
        Line(painter, background, l, t, l + 4, t);
        Line(painter, background, l, t, l, t + 4);
        Line(painter, background, l, t + 1, l + 2, t + 1);
        Line(painter, background, r - 1, t, r - 5, t);
        Line(painter, background, r - 1, t, r - 1, t + 4);
        Line(painter, background, r - 1, t + 1, r - 3, t + 1);
        painter.setFont(m_captionFont);
        painter.setPen(colors.GetQColor(5));
        const QRect textRect(l + 5, t, r - (l + 5), captionBottom - t);
        const QString caption = QString::fromStdWString(cell.component->GetCaption());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(caption, Qt::ElideRight, textRect.width()));
        // The buttons are centred in the bar's height and drawn after the text, so they lie on top
        // of the end of a long caption. HitTest uses the same ZRN_MAXIMIZE_OFFSET, so picture and
        // click zone move together.
        const int32_t y = t + (captionBottom - t - ZRN_BUTTON_SIZE) / 2;
        const bool expanded = cell.component->GetState() == ZRN_Component::ZRN_STATE_EXPANDED;
        const struct {
            int32_t x;
            int image;
        } buttons[] = {{r - ZRN_EXPAND_OFFSET, expanded ? 1 : 0}, {r - ZRN_MAXIMIZE_OFFSET, 4}};
        for (const auto& button : buttons) {
            if (!m_images[button.image].isNull()) painter.drawImage(button.x, y, m_images[button.image]);
            Frame(painter, highlight, button.x, y, button.x + ZRN_BUTTON_SIZE, y + ZRN_BUTTON_SIZE);
        }
    }
    painter.restore();
}

void ZRN_ComponentHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ZRN_UIColors& colors = GetUIColors();
    painter.fillRect(rect(), colors.GetQColor(2));
    if (m_components.empty()) {
        std::wstring text;
        LoadStringResource(ZRN_IDS(326), text);
        painter.setFont(m_captionFont);
        painter.setPen(colors.GetQColor(5));
        const int flags = Qt::TextWordWrap | Qt::AlignHCenter;
        // The wrapped text is measured first and its box then moved to the centre, because the
        // flags centre the lines only horizontally.
        QRect bounds = painter.boundingRect(rect(), flags, QString::fromStdWString(text));
        bounds.moveCenter(rect().center());
        painter.drawText(bounds, flags, QString::fromStdWString(text));
        return;
    }
    for (const ZRN_ComponentLayoutCell& cell : m_cells) {
        // PaintCell uses the component without a check, so a cell without one must be skipped
        // here, as are cells without area.
        if (cell.component && cell.width != 0 && cell.height != 0) PaintCell(painter, cell);
    }
}
