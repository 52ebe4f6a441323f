/*
 * Owns the docking panes of a main window and keeps them in one ordered list. A pane's place in
 * the list fixes its control id, first id plus index, and also the order of saving and of the walk
 * from panel to panel. Init has to run on an empty manager before panels are created; AttachModel
 * may come before or after, since the model is remembered here for panes created later. Read
 * replaces the whole list, or leaves it empty when the layout cannot be read.
 */
#include "PanelManager.h"
#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>
#include "BasePane.h"
#include "Component.h"
#include "ComponentHost.h"
#include "core/Guid.h"
#include "core/LogSite.h"
#include "core/StringTable.h"
#include "core/TextHelpers.h"
#include "platform/ui/Controls.h"
#include "widgets/UIColors.h"
#include "xml/TokenPanelManager.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {
enum : int32_t { ID_PANELMANAGER = 0, ID_PANEL = 1 };

// isAncestorOf does not count the widget itself, so a focus on the pane's own widget is compared
// separately.
bool HasFocusInside(const QWidget* widget) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

// The name without the " (n)" of an earlier copy it ends with.
std::wstring CopyStem(const std::wstring& name) {
    const size_t open = name.rfind(L" (");
    // The shortest suffix, " (2)", is four characters long, so "Map ()" and "Map (a)" are returned
    // whole, while "Map (12)" becomes "Map".
    if (open == std::wstring::npos || name.size() < open + 4 || name.back() != L')') return name;
    for (size_t i = open + 2; i + 1 < name.size(); ++i) {
        if (!std::iswdigit(name[i])) return name;
    }
    return name.substr(0, open);
}

// "Panel &%d" filled with the number given, as a layout names a panel stored without a name.
std::wstring NumberedPanelName(size_t number) {
    std::wstring format;
    LoadStringResource(ZRN_IDS(209), format);
    wchar_t name[256];
    std::swprintf(name, 256, format.c_str(), static_cast<int>(number));
    return name;
}
}  // namespace

ZRN_PanelManager::~ZRN_PanelManager() {
    DeleteAllPanels();
}

ZRN_Status ZRN_PanelManager::NewUniqueId(std::wstring& id) {
    ZRN_Guid guid;
    const ZRN_Status st = guid.Generate();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const uint8_t* b = guid.GetBytes();
    wchar_t text[40];
    // The first three fields are read with the lowest byte first: bytes 01 02 03 04 print as
    // 04030201. The text is 38 characters long and fits the buffer with its end mark.
    std::swprintf(text, 40, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24)),
                  static_cast<unsigned>(b[4] | (b[5] << 8)), static_cast<unsigned>(b[6] | (b[7] << 8)), b[8], b[9],
                  b[10], b[11], b[12], b[13], b[14], b[15]);
    id = text;
    return ZRN_STATUS_OK;
}

// Compares addresses only and gives -1 for null or a pane this manager does not hold.
int32_t ZRN_PanelManager::IndexOf(const ZRN_BasePane* pane) const {
    for (size_t i = 0; i < m_panels.size(); ++i) {
        if (m_panels[i].pane == pane) return static_cast<int32_t>(i);
    }
    return -1;
}

ZRN_Status ZRN_PanelManager::Init(QMainWindow* frame, int32_t firstId, int32_t lastId) {
    // Existing panels carry ids counted from the old first id and sit in the old frame, so neither
    // may change under them.
    if (!m_panels.empty()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (lastId < firstId) {
        m_frame = nullptr;
        m_firstId = m_lastId = m_capacity = 0;
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    m_frame = frame;
    m_firstId = firstId;
    m_lastId = lastId;
    m_capacity = lastId - firstId;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_PanelManager::CreatePanel(ZRN_BasePane*& pane, bool attach, int32_t dockBarId, bool visible) {
    // With ids 100 to 110 the capacity is 10, and a call is refused once nine panels exist.
    if (static_cast<int32_t>(m_panels.size()) + 1 >= m_capacity) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (!m_frame) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    ZRN_BasePane* created = new ZRN_BasePane(m_frame);
    ZRN_Controls::SetId(created, m_firstId + static_cast<int32_t>(m_panels.size()));
    QPalette palette = created->palette();
    palette.setColor(QPalette::Window, GetUIColors().GetQColor(2));
    created->setPalette(palette);
    created->SizeToComponent();
    switch (dockBarId) {
    case 0:
        break;
    case ZRN_DOCKBAR_FLOAT: {
        // Docked first, which ties the pane to the frame, and floated afterwards; the move centres
        // a pane of the default size on the frame.
        m_frame->addDockWidget(Qt::TopDockWidgetArea, created);
        created->setFloating(true);
        const QRect frame = m_frame->frameGeometry();
        created->move(frame.center() - QPoint(ZRN_BasePane::ZRN_DEFAULT_SIZE / 2, ZRN_BasePane::ZRN_DEFAULT_SIZE / 2));
        break;
    }
    case ZRN_DOCKBAR_LEFT: m_frame->addDockWidget(Qt::LeftDockWidgetArea, created); break;
    case ZRN_DOCKBAR_RIGHT: m_frame->addDockWidget(Qt::RightDockWidgetArea, created); break;
    case ZRN_DOCKBAR_BOTTOM: m_frame->addDockWidget(Qt::BottomDockWidgetArea, created); break;
    default: m_frame->addDockWidget(Qt::TopDockWidgetArea, created); break;
    }
    created->setVisible(visible);
    std::wstring id;
    ZRN_Status st = NewUniqueId(id);
    if (st != ZRN_STATUS_OK) {
        // The pane is not in the list yet, so it has to be taken down here; the caller's pointer
        // stays as it was.
        m_frame->removeDockWidget(created);
        delete created;
        return ZRN_FAIL(st);
    }
    created->GetHost()->SetUniqueId(id);
    if (attach) created->AttachModel(m_model, m_controller);
    m_panels.push_back(Entry{created, false});
    pane = created;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_PanelManager::AttachModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller) {
    m_model = model;
    m_controller = controller;
    for (Entry& entry : m_panels) entry.pane->AttachModel(model, controller);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_PanelManager::DeleteAllPanels() {
    // All panes let go of the model before the first is deleted, and each leaves the list before
    // its deletion, so the list never holds a dead pointer.
    for (Entry& entry : m_panels) entry.pane->AttachModel(nullptr, nullptr);
    while (!m_panels.empty()) {
        ZRN_BasePane* pane = m_panels.front().pane;
        m_panels.pop_front();
        pane->hide();
        if (m_frame) m_frame->removeDockWidget(pane);
        delete pane;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_PanelManager::DeletePanel(ZRN_BasePane*& pane) {
    const int32_t index = IndexOf(pane);
    if (index < 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    pane->hide();
    // Later panes move down one place, and their ids with them: after the panel with id 101 goes,
    // 102 becomes 101. Without this the next CreatePanel would give out an id already in use.
    for (size_t i = static_cast<size_t>(index) + 1; i < m_panels.size(); ++i)
        ZRN_Controls::SetId(m_panels[i].pane, ZRN_Controls::GetId(m_panels[i].pane) - 1);
    m_panels.erase(m_panels.begin() + index);
    pane->AttachModel(nullptr, nullptr);
    if (m_frame) m_frame->removeDockWidget(pane);
    delete pane;
    pane = nullptr;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_PanelManager::GetActivePanel(ZRN_BasePane*& pane) const {
    for (const Entry& entry : m_panels) {
        if (HasFocusInside(entry.pane)) {
            pane = entry.pane;
            return ZRN_STATUS_OK;
        }
    }
    pane = nullptr;
    return ZRN_STATUS_OPERATION_FAILED;
}

// Walks from the given pane in list order, skipping panes that are not visible. With wrap it comes
// back to the start when no other is visible, so the pane stays the same; without wrap the end of
// the list is a failure and the pane is left unchanged.
ZRN_Status ZRN_PanelManager::GetNeighbourPanel(ZRN_BasePane*& pane, bool wrap, bool forward) const {
    if (!pane) return ZRN_STATUS_OK;
    const ZRN_BasePane* start = pane;
    const ZRN_BasePane* current = pane;
    // Every entry is visited at most once before the walk comes back to the start.
    for (size_t steps = 0; steps <= m_panels.size(); ++steps) {
        const int32_t index = IndexOf(current);
        if (index < 0) {
            ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            return wrap ? ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER) : ZRN_STATUS_INVALID_PARAMETER;
        }
        int32_t next = index + (forward ? 1 : -1);
        if (next < 0 || next >= static_cast<int32_t>(m_panels.size())) {
            if (!wrap) return ZRN_STATUS_OPERATION_FAILED;
            next = forward ? 0 : static_cast<int32_t>(m_panels.size()) - 1;
        }
        current = m_panels[static_cast<size_t>(next)].pane;
        if (current->isVisible() || current == start) {
            pane = const_cast<ZRN_BasePane*>(current);
            return ZRN_STATUS_OK;
        }
    }
    return ZRN_STATUS_OPERATION_FAILED;
}

ZRN_Status ZRN_PanelManager::ActivateNextPanel(bool wrap, bool forward) {
    if (m_panels.empty()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    ZRN_BasePane* pane = nullptr;
    // With the focus outside all panels the walk enters at the end it would come from: the first
    // panel going forward, the last going back.
    if (GetActivePanel(pane) != ZRN_STATUS_OK) {
        (forward ? m_panels.front() : m_panels.back()).pane->SetFocusToFirstComponent();
        return ZRN_STATUS_OK;
    }
    const ZRN_Status st = GetNeighbourPanel(pane, wrap, forward);
    if (st != ZRN_STATUS_OK) return wrap ? ZRN_FAIL(st) : st;
    pane->SetFocusToFirstComponent();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_PanelManager::FocusFirstVisiblePanel() {
    if (m_panels.empty()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    for (Entry& entry : m_panels) {
        // isHidden asks whether the pane itself was hidden, so a pane counts even while the frame
        // is not shown yet.
        if (!entry.pane->isHidden()) {
            entry.pane->SetFocusToFirstComponent();
            return ZRN_STATUS_OK;
        }
    }
    m_panels.front().pane->SetFocusToFirstComponent();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_PanelManager::ActivateComponent(const std::wstring& uniqueId, const std::wstring& componentName) {
    if (m_panels.empty()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    for (Entry& entry : m_panels) {
        // A hidden pane with the right id is passed over, so asking for a component in it ends in
        // NOT_FOUND.
        if (entry.pane->GetHost()->GetUniqueId() != uniqueId || entry.pane->isHidden()) continue;
        if (!entry.pane->GetHost()->HasComponent(componentName)) return ZRN_FAIL(ZRN_STATUS_NOT_FOUND);
        entry.pane->GetHost()->ActivateComponent(componentName);
        return ZRN_STATUS_OK;
    }
    return ZRN_FAIL(ZRN_STATUS_NOT_FOUND);
}

ZRN_Status ZRN_PanelManager::SetFixed(ZRN_BasePane* pane, bool fixed) {
    const int32_t index = IndexOf(pane);
    if (index < 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // The flag is kept twice: Write reads the entry's and leaves fixed panes out of the saved
    // layout, while the host gets its own.
    m_panels[static_cast<size_t>(index)].fixed = fixed;
    pane->GetHost()->SetFixed(fixed);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_PanelManager::NameAsCopy(ZRN_BasePane* pane) {
    if (IndexOf(pane) < 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (pane->GetName().empty()) {
        // The pane is in the list already, so the count serves as its number: the third panel
        // created becomes number 3.
        pane->SetName(NumberedPanelName(m_panels.size()));
        return ZRN_STATUS_OK;
    }
    const auto taken = [&](const std::wstring& name) {
        return std::any_of(m_panels.begin(), m_panels.end(),
                           [&](const Entry& entry) { return entry.pane != pane && entry.pane->GetName() == name; });
    };
    if (!taken(pane->GetName())) return ZRN_STATUS_OK;
    // Numbers are added to the stem, so suffixes do not pile up: a second "Map (2)" beside "Map"
    // becomes "Map (3)" and not "Map (2) (2)".
    const std::wstring stem = CopyStem(pane->GetName());
    // Fewer panels than numbers tried: one of them is free.
    for (size_t n = 2; n <= m_panels.size() + 1; ++n) {
        const std::wstring name = stem + L" (" + std::to_wstring(n) + L")";
        if (taken(name)) continue;
        pane->SetName(name);
        return ZRN_STATUS_OK;
    }
    return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
}

ZRN_Status ZRN_PanelManager::PlaceApart(ZRN_BasePane* pane) {
    if (IndexOf(pane) < 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // The frame arranges docked panes, so only a floating one is moved.
    if (!pane->isFloating()) return ZRN_STATUS_OK;
    // About the height of a title bar, so that the title of a pane beneath stays in view.
    const int step = pane->fontMetrics().height() +
                     2 * pane->style()->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, pane) +
                     2 * pane->style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, pane);
    const QScreen* screen = m_frame && m_frame->screen() ? m_frame->screen() : pane->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const auto keepOnScreen = [&](QPoint at) {
        if (!area.isValid()) return at;
        // Keeps the whole pane on the screen: with an area 1920 wide from 0 and a pane of 400, x
        // ends between 0 and 1520. For a pane wider than the area the max makes both bounds the
        // left edge, since std::clamp needs an ordered range.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.left() + area.width() - pane->width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.top() + area.height() - pane->height())));
        return at;
    };
    // A place is taken when another visible floating pane starts less than a step away in both
    // directions; a full step in either one is enough.
    const auto occupied = [&](const QPoint& at) {
        return std::any_of(m_panels.begin(), m_panels.end(), [&](const Entry& entry) {
            const ZRN_BasePane* other = entry.pane;
            return other != pane && other->isFloating() && other->isVisible() &&
                   std::abs(other->pos().x() - at.x()) < step && std::abs(other->pos().y() - at.y()) < step;
        });
    };
    QPoint at = keepOnScreen(pane->pos());
    // Each shown panel takes one place at most: past that many steps one is free.
    for (size_t tries = 0; tries <= m_panels.size() && occupied(at); ++tries) {
        QPoint next = at + QPoint(step, step);
        // Past the screen's bottom or right edge the row of places starts again at its top left.
        if (keepOnScreen(next) != next) next = keepOnScreen(area.isValid() ? area.topLeft() : QPoint());
        at = next;
    }
    pane->move(at);
    return ZRN_STATUS_OK;
}

bool ZRN_PanelManager::GetFocusedComponent(std::wstring& uniqueId, std::wstring& componentId) const {
    ZRN_BasePane* pane = nullptr;
    if (GetActivePanel(pane) != ZRN_STATUS_OK) return false;
    ZRN_Component* component = pane->GetHost()->GetFocusedComponent();
    if (!component) return false;
    uniqueId = pane->GetHost()->GetUniqueId();
    componentId = component->GetName();
    return true;
}

ZRN_Status ZRN_PanelManager::Write(ZRN_XmlWriter& writer) {
    ZRN_TokenPanelManager token;
    ZRN_Status st = token.SetWriter(&writer);
    if (st == ZRN_STATUS_OK) st = token.SetIdentifier(ID_PANELMANAGER).WriteStart(writer);
    for (Entry& entry : m_panels) {
        if (st != ZRN_STATUS_OK) break;
        if (!entry.fixed) st = entry.pane->Write(writer);
    }
    if (st == ZRN_STATUS_OK) st = token.WriteEnd(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_PanelManager::Read(ZRN_XmlReader& reader) {
    DeleteAllPanels();
    ZRN_TokenPanelManager token;
    ZRN_Status st = ZRN_STATUS_OK;
    while (st == ZRN_STATUS_OK) {
        st = token.Read(reader);
        if (st != ZRN_STATUS_OK) break;
        const int32_t kind = token.GetElement().GetKind();
        // The reader must stand just past the manager's start element: another such start in here
        // is an invalid format, and its end finishes the loop with OK.
        if (token.GetIdentifier() == ID_PANELMANAGER) {
            if (kind == ZRN_XmlElement::ZRN_KIND_END) break;
            st = ZRN_STATUS_FILE_INVALID_FORMAT;
            break;
        }
        if (token.GetIdentifier() == ID_PANEL && kind == ZRN_XmlElement::ZRN_KIND_START) {
            ZRN_BasePane* pane = nullptr;
            // Created hidden and without a model; the model follows after the loop, when the whole
            // layout has been read.
            st = CreatePanel(pane, false, ZRN_DOCKBAR_TOP, false);
            if (st == ZRN_STATUS_OK) st = pane->Read(reader);
            if (st != ZRN_STATUS_OK) break;
            pane->GetHost()->Relayout();
            pane->GetHost()->ShowComponents(true);
            if (pane->windowTitle().isEmpty()) pane->SetName(NumberedPanelName(m_panels.size()));
            continue;
        }
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            st = ZRN_STATUS_FILE_INVALID_FORMAT;
            break;
        }
        // An unknown element is passed over and does not make the layout fail.
        st = token.SkipElement(reader);
    }
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        // One bad panel discards the whole layout, panels already read included; the panels from
        // before the call are gone as well.
        DeleteAllPanels();
        return st;
    }
    for (Entry& entry : m_panels) entry.pane->AttachModel(m_model, m_controller);
    return ZRN_STATUS_OK;
}
