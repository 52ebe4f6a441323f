// The main frame's menus that are filled each time they open: the panels of the View menu, the
// layouts of the Layout menu and the recent devices of the File menu. Panels and layouts are
// offered as items bound to the panel or layout they stand for, so every one of them is reachable
// however many there are; the recent devices keep their command ids for their accelerators.
#include <algorithm>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include "BasePane.h"
#include "LayoutList.h"
#include "LayoutManager.h"
#include "MainFrame.h"
#include "PanelManager.h"
#include "QuorrelModel.h"
#include "comm/Address.h"
#include "comm/UrlDevice.h"
#include "core/TextHelpers.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Resources.h"
#include "xml/SettingsQuorrel.h"

namespace {
const char* const kRunTimeItem = "zrnRunTimeItem";
// Kinds start at 1 because an action without the property reads as 0 in KindOf, which means it was
// not put in at run time.
enum ItemKind : int { kPanelItem = 1, kLayoutItem = 2, kRecentItem = 3 };
constexpr int32_t kPanelPlaceholder = 32968;
constexpr int32_t kLayoutPlaceholder = 32993;
constexpr int32_t kFirstRecent = 33313;
constexpr int32_t kLastRecent = 33322;
constexpr int32_t kTourBarToggle = 33187;
constexpr int32_t kRevertLayout = 33059;
// Must match the id range above: the tenth entry, index 9, gets 33313 + 9 = 33322, which is
// kLastRecent.
constexpr size_t kRecentShown = 10;

std::wstring LoadText(int32_t id) {
    std::wstring text;
    LoadStringResource(id, text);
    return text;
}

// Looks at the menu's own entries only; an action that opens a submenu is passed over, whatever id
// it carries.
bool HasCommand(const QMenu* menu, int32_t id) {
    for (const QAction* action : menu->actions())
        if (!action->menu() && ZRN_CommandBinder::GetCommandId(action) == id) return true;
    return false;
}

int KindOf(const QAction* action) { return action->property(kRunTimeItem).toInt(); }

// Takes out the items of the kind (and the resource's placeholder) and puts the new ones where
// they stood, or before the action given when there were none; answers the action that follows them.
QAction* ReplaceItems(QMenu* menu, int kind, int32_t firstId, int32_t lastId, QAction* fallbackBefore,
                      const std::vector<QAction*>& items) {
    // Ends as the first foreign action after the last old item, because each old item resets it.
    // With A, old, B, old, C it ends as C. It therefore never points at an action deleted below.
    // Null after a match means the old items stood last, and insertAction then appends.
    QAction* before = nullptr;
    bool found = false;
    std::vector<QAction*> old;
    for (QAction* action : menu->actions()) {
        const int32_t id = ZRN_CommandBinder::GetCommandId(action);
        const bool ours = KindOf(action) == kind || (!action->menu() && id >= firstId && id <= lastId);
        if (ours) {
            found = true;
            before = nullptr;
            old.push_back(action);
        } else if (found && !before) {
            before = action;
        }
    }
    if (!found) before = fallbackBefore;
    for (QAction* action : old) {
        menu->removeAction(action);
        // An action owned by something other than this menu is only taken out, since its owner
        // still holds it.
        if (action->parent() == menu) delete action;
    }
    for (QAction* action : items) {
        // The mark lets the next opening find these items once the placeholder's id is gone.
        // Inserting each before the same action keeps their order.
        action->setProperty(kRunTimeItem, kind);
        menu->insertAction(before, action);
    }
    return before;
}

// A single ampersand would be taken as a mnemonic mark and vanish from the text, so "R&D" becomes
// "R&&D".
QString MenuText(const std::wstring& text) {
    return ZRN_Controls::ToQString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
}  // namespace

// Returns items of all kinds in menu order; BuildLayoutItems filters out the ones it needs. A null
// menu gives an empty list.
std::vector<QAction*> ZRN_MainFrame::RunTimeItems(const QMenu* menu) {
    std::vector<QAction*> items;
    if (!menu) return items;
    for (QAction* action : menu->actions())
        if (KindOf(action) != 0) items.push_back(action);
    return items;
}

// A menu is recognised by a command it contains, not by its title or pointer, and one menu may
// match several tests. The tests run on each opening, so the commands looked for must survive the
// rebuilding.
void ZRN_MainFrame::OnMenuOpening(QMenu* menu) {
    if (!menu || !m_layoutManager) return;
    if (HasCommand(menu, kTourBarToggle)) BuildPanelItems(menu);
    if (HasCommand(menu, kRevertLayout)) BuildLayoutItems(menu);
    if (HasCommand(menu, kFirstRecent)) BuildRecentItems(menu);
}

void ZRN_MainFrame::BuildPanelItems(QMenu* menu) {
    std::vector<QAction*> items;
    ZRN_PanelManager* panels = m_layoutManager->GetPanelManager();
    const size_t count = panels ? panels->GetPanelCount() : 0;
    const std::wstring prompt = LoadText(208);
    for (size_t i = 0; i < count; ++i) {
        ZRN_BasePane* pane = panels->GetPanel(i).pane;
        const std::wstring title = pane->windowTitle().toStdWString();
        auto* action = new QAction(MenuText(title), menu);
        action->setCheckable(true);
        action->setChecked(pane->isVisible());
        std::wstring tip = prompt;
        // The first "%s" of the prompt becomes the panel's title; a prompt without one is used
        // unchanged.
        if (const size_t at = tip.find(L"%s"); at != std::wstring::npos) tip.replace(at, 2, title);
        action->setStatusTip(ZRN_Controls::ToQString(tip));
        // The action stays in the menu until the next rebuild and can outlive its panel. QPointer
        // turns null when the panel is deleted, so a late trigger does nothing.
        QPointer<ZRN_BasePane> target(pane);
        connect(action, &QAction::triggered, this, [this, target] {
            if (target) TogglePanel(target.data());
        });
        items.push_back(action);
    }
    // Besides informing the user, the disabled entry holds the place: with no marked item left,
    // the next rebuild would add the panels at the end of the menu.
    if (items.empty()) {
        auto* action = new QAction(QStringLiteral("No panels"), menu);
        action->setEnabled(false);
        items.push_back(action);
    }
    ReplaceItems(menu, kPanelItem, kPanelPlaceholder, kPanelPlaceholder, nullptr, items);
}

void ZRN_MainFrame::BuildLayoutItems(QMenu* menu) {
    // One listing of both folders serves the items and the state of "Revert to Default".
    const std::deque<ZRN_LayoutRecord>& layouts = m_layoutManager->GetLayouts();
    const std::wstring& current = ZRN_SettingsQuorrel::GetInstance().m_layoutFile.Value();
    // Only the file name is compared, ignoring case, so a layout can be reverted when a factory
    // record has the same file name as the current layout, whatever folder the current path names.
    const QString currentName = QString::fromStdWString(ZRN_LayoutList::FileNameOf(current));
    bool canRevert = false;
    std::vector<std::wstring> keys;
    keys.reserve(layouts.size());
    for (const ZRN_LayoutRecord& record : layouts) {
        // Path and name together, so that a changed name rebuilds the items even when the path
        // stays the same.
        keys.push_back(record.userPath + L'\n' + record.name);
        if (record.factory && !current.empty() &&
            QString::fromStdWString(ZRN_LayoutList::FileNameOf(record.userPath))
                    .compare(currentName, Qt::CaseInsensitive) == 0)
            canRevert = true;
    }
    m_revertFromListing = canRevert;
    const bool connected = IsConnected();

    std::vector<QAction*> existing = RunTimeItems(menu);
    existing.erase(std::remove_if(existing.begin(), existing.end(),
                                  [](const QAction* action) { return KindOf(action) != kLayoutItem; }),
                   existing.end());
    // The actions are kept while the listing is unchanged. The count catches items missing from
    // this menu. The placeholder test matters when there are no layouts: both key lists may then
    // be empty and both counts zero, yet the placeholder still has to go.
    if (keys != m_layoutItemPaths || existing.size() != layouts.size() || HasCommand(menu, kLayoutPlaceholder)) {
        std::vector<QAction*> items;
        items.reserve(layouts.size());
        const QString prompt = ZRN_Controls::ToQString(LoadText(210));
        for (const ZRN_LayoutRecord& record : layouts) {
            auto* action = new QAction(MenuText(record.name), menu);
            action->setCheckable(true);
            action->setStatusTip(prompt);
            // The full path is kept on the action for the check mark set at the end, which also
            // runs when the actions are reused.
            action->setData(ZRN_Controls::ToQString(record.userPath));
            connect(action, &QAction::triggered, this, [this, path = record.userPath] { SelectLayout(path); });
            items.push_back(action);
        }
        QAction* after = ReplaceItems(menu, kLayoutItem, kLayoutPlaceholder, kLayoutPlaceholder,
                                      menu->actions().isEmpty() ? nullptr : menu->actions().front(), items);
        // The separator below the layouts goes with them.
        if (after && after->isSeparator()) after->setVisible(!items.empty());
        m_layoutItemPaths = std::move(keys);
        // The new actions take the place of the old list, whose pointers ReplaceItems may have
        // deleted, so the loop below works on live actions either way.
        existing = std::move(items);
    }
    // Connection state and current layout can change without a new listing, so these are set on
    // every opening.
    for (QAction* action : existing) {
        action->setEnabled(connected);
        action->setChecked(action->data().toString().toStdWString() == current);
    }
}

std::wstring ZRN_MainFrame::RecentDeviceText(const std::wstring& url) {
    ZRN_UrlDevice device;
    int32_t protocol = 0, transport = 0;
    ZRN_Address address;
    std::wstring description;
    // The parts are asked for only after the text has been accepted; if either step fails, the
    // entry shows the raw url.
    if (device.SetText(url) != ZRN_STATUS_OK ||
        device.GetParts(&protocol, &transport, nullptr, &address, nullptr, &description, nullptr) != ZRN_STATUS_OK)
        return url;
    std::wstring where = address.GetText();
    // A serial address is followed by the device id, because several devices can share one serial
    // line.
    if (address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL) where += L"/" + std::to_wstring(address.GetDeviceId());
    std::wstring protocolText, transportText;
    MessageProtocolText(protocolText, protocol);
    EthernetTransportText(transportText, transport);
    // With address A, protocol P, transport T and no description the result is "A - <Unnamed
    // Device> - P/T".
    return where + L" - " + (description.empty() ? std::wstring(L"<Unnamed Device>") : description) + L" - " +
           protocolText + L"/" + transportText;
}

void ZRN_MainFrame::BuildRecentItems(QMenu* menu) {
    const std::deque<std::wstring>& recent = ZRN_SettingsQuorrel::GetInstance().m_recentDevice.Value();
    std::vector<QAction*> items;
    const QString prompt = ZRN_Controls::ToQString(LoadText(531));
    for (size_t i = 0; i < recent.size() && i < kRecentShown; ++i) {
        // One digit serves as both mnemonic and shortcut: index 0 gives 1, index 8 gives 9 and
        // index 9 gives 0.
        const int number = static_cast<int>((i + 1) % 10);
        // The first arg() fills both %1 places. The device text goes in last, so a percent
        // sequence inside it is not replaced. QMenu shows what follows the tab in the shortcut
        // column.
        const QString text = QStringLiteral("&%1 - %2\tCtrl+Alt+%1").arg(number).arg(MenuText(RecentDeviceText(recent[i])));
        auto* action = new QAction(text, menu);
        ZRN_CommandBinder::SetCommandId(action, kFirstRecent + static_cast<int32_t>(i));
        action->setStatusTip(prompt);
        items.push_back(action);
    }
    if (items.empty()) {
        auto* action = new QAction(QStringLiteral("No recent devices"), menu);
        // OnMenuOpening finds this menu by kFirstRecent, so the empty entry must carry it or the
        // list would not be rebuilt once a device is added.
        ZRN_CommandBinder::SetCommandId(action, kFirstRecent);
        items.push_back(action);
    }
    // The whole id range is cleared, whatever the number of new items, so entries from a longer
    // list do not remain.
    ReplaceItems(menu, kRecentItem, kFirstRecent, kLastRecent,
                 menu->actions().isEmpty() ? nullptr : menu->actions().front(), items);
}
