/*
 * Runs the main frame's commands by their numbers, as the menus would, and checks what they leave
 * behind in the settings, the panels, the files and the message boxes. Boxes and file dialogs do
 * not wait for a user: a test queues the answers in m_hooks before it runs a command and reads the
 * recorded boxes afterwards. The fixture's helpers open menus that are filled at run time and
 * connect a camera. The tests that send or erase files talk over UDP loopback to a separate far
 * camera process, and judge by what that process stored.
 */
#include <sys/stat.h>
#include <set>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include "core/Log.h"
#include "core/Status.h"
#include "comm/Address.h"
#include "comm/UrlDevice.h"
#include "comm/CameraCommParams.h"
#include "camera/MessageSequenceUnsupported.h"
#include "comm/TransportEthernet.h"
#include "DeveloperDialog.h"
#include "support/FarFileCamera.h"
#include "zov/MessageZov.h"
#include "frame/FrameTestSupport.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/MenuBuilder.h"
#include "platform/ui/Resources.h"
#include "properties/ConfigValidator.h"
#include "properties/DeviceProperties.h"
#include "core/ClipboardHook.h"
#include "platform/ui/ClipboardQt.h"

namespace {

// A recent-device entry as the model keeps it.
std::wstring DeviceUrl(const std::wstring& address, int32_t deviceId, const std::wstring& description) {
    // A negative deviceId makes an Ethernet entry, with "Ethernet" as its connection and no id in
    // the address. Otherwise the address text itself names the connection, as for "/dev/ttyS4"
    // with id 7. Protocol 3 and transport 0 are the same for both.
    ZRN_Address where;
    where.SetText(address);
    if (deviceId >= 0) where.SetDeviceId(deviceId);
    ZRN_UrlDevice url;
    EXPECT_EQ(url.SetParts(3, 0, deviceId >= 0 ? address : L"Ethernet", &where, 0, description, L"", 0),
              ZRN_STATUS_OK);
    return url.GetText();
}

// A message with its one "%s" filled.
std::wstring Filled(std::wstring format, const std::wstring& with) {
    // A format without "%s" comes back unchanged, and only the first "%s" is filled.
    const size_t at = format.find(L"%s");
    if (at != std::wstring::npos) format.replace(at, 2, with);
    return format;
}

}  // namespace

class FrameCommandsGui : public FrameFixture {
protected:
    // The pop-up that holds an item with the command id, as the menu bar was built.
    QMenu* MenuWith(int32_t id) {
        // The menu is reached through one of its items, so the id must be in the menu bar already,
        // before the pop-up is first opened. Null when the item is missing or its parent is not a
        // menu.
        QAction* action = ZRN_MenuBuilder::FindCommand(m_frame->menuBar(), id);
        return action ? qobject_cast<QMenu*>(action->parent()) : nullptr;
    }
    // Opens the pop-up as the user would (its items are built and updated) and answers its
    // run-time items.
    std::vector<QAction*> Open(QMenu* menu) {
        // EXPECT_NE only records the failure and goes on, so the return below is what keeps a null
        // menu from being used.
        EXPECT_NE(menu, nullptr);
        if (!menu) return {};
        // Emitting the signal does the building without showing a window. The run-time items are
        // made anew on opening, so use the list from the latest call and not an older one.
        Q_EMIT menu->aboutToShow();
        return ZRN_MainFrame::RunTimeItems(menu);
    }
    std::wstring LastBox() const { return m_hooks.boxes.empty() ? L"" : m_hooks.boxes.back().text; }
    // A connected camera of the maker's protocol on UDP loopback to the far camera, started here.
    ZRN_Camera* LinkedToAFarCamera(FarFileCamera& far) {
        // The message rows are registered before the camera connects, so that its messages can be
        // made. The far camera starts before the address is put together, because the port number
        // comes from it.
        ZRN_MessageZov::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        EXPECT_TRUE(far.Start({"--mode", "3", "--reboot-ms", "50"}));
        ZRN_Camera* camera = ConnectFully();
        ZRN_Address address;
        address.Parse(L"127.0.0.1:" + std::to_wstring(far.m_udpPort));
        // The transport is handed to the camera as a raw pointer and is not deleted here. It is
        // started only after the camera has it.
        auto* transport = new ZRN_TransportEthernet;
        camera->GetCommParams()->SetResponseTimeout(500);
        EXPECT_EQ(ZRN_STATUS_OK, camera->SetAddressAndTransport(transport, address));
        transport->Start();
        return camera;
    }
    // Reads the wording from the string resources, so the tests compare boxes by number and
    // survive a change of text.
    static std::wstring Text(int32_t id) {
        std::wstring text;
        LoadStringResource(id, text);
        return text;
    }
};

// An empty list still gives one item, disabled, so the pop-up is never blank. Of twelve entries
// the first ten are offered; the tenth takes the digit 0, both as its mnemonic and in Ctrl+Alt+0.
TEST_F(FrameCommandsGui, RecentDevicesMenuOffersTheFirstTen) {
    struct Case {
        size_t entries;
        size_t items;
        const wchar_t* first;
        const wchar_t* last;
        bool enabled;
    };
    const Case cases[] = {
        {0, 1, L"No recent devices", L"No recent devices", false},
        {12, 10, L"&1 - 127.0.0.1:5000 - Dome 0 - Pelco D/UDP\tCtrl+Alt+1",
         L"&0 - 127.0.0.1:5009 - Dome 9 - Pelco D/UDP\tCtrl+Alt+0", true},
    };
    // 33313 is the id of the first item. The ids run on from it, so the tenth has 33322, and the
    // "No recent devices" item keeps 33313 itself.
    QMenu* menu = MenuWith(33313);
    for (const Case& c : cases) {
        auto& recent = ZRN_SettingsQuorrel::GetInstance().m_recentDevice.Value();
        recent.clear();
        for (size_t i = 0; i < c.entries; ++i)
            recent.push_back(DeviceUrl(L"127.0.0.1:" + std::to_wstring(5000 + i), -1, L"Dome " + std::to_wstring(i)));
        const std::vector<QAction*> items = Open(menu);
        ASSERT_EQ(items.size(), c.items) << c.entries;
        EXPECT_EQ(items.front()->text().toStdWString(), c.first);
        EXPECT_EQ(items.back()->text().toStdWString(), c.last);
        EXPECT_EQ(items.back()->isEnabled(), c.enabled);
        EXPECT_EQ(ZRN_CommandBinder::GetCommandId(items.back()), 33313 + static_cast<int32_t>(c.items) - 1);
    }
    // With a device id the text shows it after a slash, and an empty description gets a name of
    // its own.
    EXPECT_EQ(ZRN_MainFrame::RecentDeviceText(DeviceUrl(L"/dev/ttyS4", 7, L"")),
              L"/dev/ttyS4/7 - <Unnamed Device> - Pelco D/UDP");
}

TEST_F(FrameCommandsGui, AStaleRecentDeviceFailsWithBox532) {
    auto& recent = ZRN_SettingsQuorrel::GetInstance().m_recentDevice.Value();
    recent.assign({DeviceUrl(L"127.0.0.1:5000", -1, L"Dome")});
    const std::vector<QAction*> items = Open(MenuWith(33313));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items.front()->isEnabled());
    // The list is emptied after the menu was built, so the item still stands for index 0 while the
    // settings no longer have one.
    recent.clear();
    // The direct call just reports the status; the command with the same index turns it into the
    // box checked below.
    EXPECT_EQ(m_frame->ConnectRecentDevice(0), ZRN_STATUS_INTERNAL_ERROR);
    m_frame->ExecuteCommand(33313);
    // rfind with position 0 finds the text only at the very start, so the box must begin with
    // resource 532. The status name may come anywhere after it.
    EXPECT_EQ(LastBox().rfind(Text(532), 0), 0u) << LastBox();
    EXPECT_NE(LastBox().find(GetStatusName(ZRN_STATUS_INTERNAL_ERROR)), std::wstring::npos);
    EXPECT_EQ(m_model->GetCurrentCamera(), nullptr);
}

TEST_F(FrameCommandsGui, ARecentDeviceAsksBeforeDroppingAModifiedCamera) {
    ZRN_Camera* camera = ConnectFully();
    ASSERT_NE(camera->GetDeviceProperties(), nullptr);
    // The modified mark is what makes the frame ask. Without it the command would go on to connect
    // and the queued answer would stay unused.
    camera->GetDeviceProperties()->SetModified(true);
    ZRN_SettingsQuorrel::GetInstance().m_recentDevice.Value().assign({DeviceUrl(L"127.0.0.1:5000", -1, L"Dome")});
    m_hooks.boxAnswers.assign({ZRN_UIHooks::ZRN_IDNO});
    m_frame->ExecuteCommand(33313);
    ASSERT_EQ(m_hooks.boxes.size(), 1u);
    EXPECT_EQ(m_hooks.boxes.front().text, Text(325));
    // After No the very same camera object must still be current, not a new one for the same
    // device.
    EXPECT_EQ(m_model->GetCurrentCamera(), camera);
}

// A recent device leaves the Connection panel's settings as it connected: its transport, and the
// byte size of its serial line when a port takes it.
TEST_F(FrameCommandsGui, ARecentDeviceKeepsItsTransportAndAByteSizeAPortTakes) {
    struct Case {
        const char* name;
        std::wstring address;
        int32_t protocol, transport, byteSize;
        // 5 and 6 are put in before every case, so an unchanged value can be told from a stored
        // one. TCP is transport 1 in the address but 2 in the setting, and UDP is 0 in both. The
        // serial cases leave the transport at 5. Seven bits are stored, while nine are not and 6
        // stays, as it does for the Ethernet cases with size 0.
        int32_t storedTransport, storedByteSize;  // the settings afterwards (before: 5 and 6)
    };
    // Nothing here creates this path. The connection still has to report OK, because only the
    // stored settings are of interest.
    const std::wstring serial = m_home.WidePath() + L"/no-tty";
    const Case cases[] = {
        {"TCP", L"127.0.0.1:5000", 0, 1, 0, 2, 6},
        {"UDP", L"127.0.0.1:5000", 0, 0, 0, 0, 6},
        {"serial line of 7 bits", serial, 3, 2, 7, 5, 7},
        {"serial line of 9 bits", serial, 3, 2, 9, 5, 6},
    };
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    for (const Case& c : cases) {
        ZRN_Address address;
        ASSERT_EQ(ZRN_STATUS_OK, address.SetText(c.address));
        address.SetBaudRate(9600);
        address.SetByteSize(c.byteSize);
        // Only the serial cases carry a device id.
        if (c.transport == 2) address.SetDeviceId(1);
        ZRN_UrlDevice url;
        ASSERT_EQ(ZRN_STATUS_OK, url.SetParts(c.protocol, c.transport, c.transport == 2 ? c.address : L"Ethernet",
                                              &address, 0, L"Dome", L"", 0));
        settings.m_recentDevice.Value().assign({url.GetText()});
        // Set again in each round, or the value stored by the case before could pass for this
        // one's result.
        settings.m_transport.Value() = 5;
        settings.m_defaultByteSize.Value() = 6;
        EXPECT_EQ(ZRN_STATUS_OK, m_frame->ConnectRecentDevice(0)) << c.name;
        EXPECT_EQ(c.storedTransport, settings.m_transport.Value()) << c.name;
        EXPECT_EQ(c.storedByteSize, settings.m_defaultByteSize.Value()) << c.name;
        // A connection leaves work under way. It is stopped and its state cleared so that the next
        // case starts from rest.
        if (m_model->GetLearnParent().IsRunning()) m_model->StopLearn();
        m_model->AcknowledgeConnect();
        m_model->ClearConnecting();
    }
}

// A command turns off its whole group of categories and, when run again, turns the group back on.
// Categories outside the group must not move.
TEST_F(FrameCommandsGui, LogTogglesSetTheirLinkedCategories) {
    struct Case {
        int32_t command;
        std::vector<uint32_t> categories;
    };
    const Case cases[] = {
        {32813, {0}},
        {32812, {4}},
        {32828, {13, 16, 10, 11}},
        {32827, {14, 15, 9, 12}},
        {33154, {17}},
    };
    ZRN_Log* log = ZRN_Log::GetInstance();
    for (const Case& c : cases) {
        // 0x3FFFF has bits 0 to 17 set, one for each category. Command 32828 clears bits 10, 11,
        // 13 and 16, which leaves 0x2D3FF.
        log->SetCategoryMask(0x3FFFF);
        m_frame->ExecuteCommand(c.command);
        uint32_t expected = 0x3FFFF;
        for (uint32_t category : c.categories) expected &= ~(1u << category);
        uint32_t mask = 0;
        log->GetCategoryMask(mask);
        EXPECT_EQ(mask, expected) << c.command;
        m_frame->ExecuteCommand(c.command);
        log->GetCategoryMask(mask);
        EXPECT_EQ(mask, 0x3FFFFu) << c.command;
    }
    // The log is shared by the whole program, so the default mask is put back for later tests.
    log->SetCategoryMask(ZRN_Log::GetDefaultCategoryMask());
}

TEST_F(FrameCommandsGui, ConfigurationFilesRoundTripAndOverlaysLeaveTheName) {
    ZRN_Camera* camera = ConnectFully();
    const std::wstring folder = m_home.WidePath();
    const std::wstring full = folder + L"/camera.zovcfg";
    const std::wstring overlay = folder + L"/text.zovoverlay";
    struct Case {
        int32_t command;
        std::wstring path;
        std::wstring nameAfter;
    };
    // 32965 saves and 32966 opens, so each save must come before the open that reads its file. The
    // overlay cases come last, because they have to find the name of the full file already set and
    // leave it alone.
    const Case cases[] = {
        {32965, full, full},
        {32966, full, full},
        {32965, overlay, full},
        {32966, overlay, full},
    };
    for (const Case& c : cases) {
        m_hooks.boxes.clear();
        // Yes is queued for any question the command may ask, such as one about replacing a file.
        m_hooks.boxAnswers.assign({ZRN_UIHooks::ZRN_IDYES});
        m_hooks.fileAnswers.assign({c.path});
        m_frame->ExecuteCommand(c.command);
        ASSERT_FALSE(m_hooks.fileRequests.empty());
        // The dialog proposes .zovcfg for overlays too; the overlay is known by the extension in
        // the path that comes back.
        EXPECT_EQ(m_hooks.fileRequests.back().request.m_defaultExtension, L".zovcfg");
        EXPECT_EQ(m_hooks.fileRequests.back().save, c.command == 32965);
        // Other boxes may appear, but none that contains the texts 195 or 196.
        for (const auto& box : m_hooks.boxes) {
            EXPECT_EQ(box.text.find(Text(195)), std::wstring::npos) << QString::fromStdWString(box.text).toStdString();
            EXPECT_EQ(box.text.find(Text(196)), std::wstring::npos) << QString::fromStdWString(box.text).toStdString();
        }
        // The model can answer null, which counts as an empty name here.
        const wchar_t* name = m_model->GetConfigFileName(camera);
        EXPECT_EQ(name ? std::wstring(name) : L"", c.nameAfter) << c.command << " " << QString::fromStdWString(c.path).toStdString();
    }
    struct stat info {};
    ASSERT_EQ(stat(QString::fromStdWString(full).toLocal8Bit().constData(), &info), 0);
    // Only the owner may read and write the saved file, whatever the umask of the process would
    // have allowed.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A separate program judges whether the file is well-formed XML, so a mistake shared by the
    // program's own writer and reader would still show. The wait also fails when xmllint is not
    // installed.
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QString::fromStdWString(full)});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

// Against the far camera of tests/peers/zov_file_camera.py, which keeps what it is sent.
TEST_F(FrameCommandsGui, SendConfigurationShowsOnlyTheErrorsWhileThereAreAnyThenAsksAboutWarnings) {
    FarFileCamera far;
    ZRN_Camera* camera = LinkedToAFarCamera(far);
    auto* properties = dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties());
    ASSERT_NE(nullptr, properties);
    properties->SetEthernetMtu(1500);
    properties->SetIpConfigMode(ZRN_DeviceProperties::ZRN_IP_CONFIG_DHCP);  // a warning
    // Sets the two versions the validator looks at. The test changes its outcome through them
    // alone and leaves the properties as they are.
    auto versions = [&](const wchar_t* bootLoader, const wchar_t* main) {
        ZRN_Version v;
        v.Parse(bootLoader, ZRN_Version::ZRN_FORM_FULL);
        camera->SetVersion(ZRN_Camera::ZRN_VERSION_INDEX_BOOT_LOADER, v);
        v.Parse(main, ZRN_Version::ZRN_FORM_FULL);
        camera->SetVersion(ZRN_Camera::ZRN_VERSION_INDEX_MAIN, v);
    };
    versions(L"", L"");  // no boot-loader version: the device is too old, an error
    // The test runs the same validator as the command to learn the expected texts. The " - " given
    // here has to match the one the frame uses, because the boxes are compared as a whole.
    ZRN_ConfigValidator validator;
    validator.Validate(*camera, 0);
    ASSERT_TRUE(validator.HasErrors() && validator.HasWarnings());
    std::wstring errors, warnings;
    validator.GetErrorText(errors, L" - ");
    validator.GetWarningText(warnings, L" - ");

    // Yes is queued on purpose: even with that answer, errors must end the command before any
    // transfer begins.
    m_hooks.boxAnswers.assign({ZRN_UIHooks::ZRN_IDYES});
    m_frame->ExecuteCommand(33184);
    ASSERT_EQ(1u, m_hooks.boxes.size());
    EXPECT_EQ(Filled(Text(198), errors), m_hooks.boxes[0].text);
    EXPECT_EQ(std::wstring::npos, m_hooks.boxes[0].text.find(warnings));
    EXPECT_FALSE(m_controller.HasFileTransfer(camera, false));

    // These versions remove the error and keep the DHCP warning, so the warning text taken earlier
    // still fits the question.
    versions(L"2.0.0.r 2012/01/01 00:00:00", L"99.0.0.r 2030/01/01 00:00:00");
    ZRN_ConfigValidator warningsOnly;
    warningsOnly.Validate(*camera, 0);
    ASSERT_FALSE(warningsOnly.HasErrors());
    const std::wstring question = Filled(Text(421), warnings);
    m_hooks.boxes.clear();
    // Without errors the box becomes a real question, and No must leave nothing in transfer.
    m_hooks.boxAnswers.assign({ZRN_UIHooks::ZRN_IDNO});
    m_frame->ExecuteCommand(33184);
    ASSERT_EQ(1u, m_hooks.boxes.size());
    EXPECT_EQ(question, m_hooks.boxes[0].text);
    EXPECT_FALSE(m_controller.HasFileTransfer(camera, false));

    m_hooks.boxes.clear();
    m_hooks.boxAnswers.assign({ZRN_UIHooks::ZRN_IDYES});
    m_frame->ExecuteCommand(33184);
    ASSERT_FALSE(m_hooks.boxes.empty());
    EXPECT_EQ(question, m_hooks.boxes[0].text);
    // In the far camera's journal, lines about files begin with "F ". None may stem from the round
    // with errors or from the one answered No.
    for (const std::string& line : far.Journal()) EXPECT_NE(0u, line.rfind("F ", 0)) << "nothing sent before: " << line;
    std::string sent;
    // The transfer runs on after the command has returned, so its end is waited for on the
    // device's side and not read from the frame.
    ASSERT_TRUE(WaitFor([&] { return far.Stored("72.bin", sent); }, 60000));  // the configuration file, committed on the device
    EXPECT_NE(std::string::npos, sent.find("<?ZOV internal XML format")) << sent.substr(0, 80);
}

// The developer dialog offers the frame's erase commands; the frame asks, then erases the file on
// the far camera of tests/peers/zov_file_camera.py.
TEST_F(FrameCommandsGui, EraseFromTheDeveloperDialogAsksThenErasesOnTheDevice) {
    FarFileCamera far;
    ZRN_Camera* camera = LinkedToAFarCamera(far);
    // The frame is passed in as well, because it is the frame that asks the question and carries
    // out the erase.
    ZRN_DeveloperDialog dialog(camera, m_frame.get());
    ASSERT_EQ(ZRN_STATUS_OK, dialog.Create());
    const std::wstring question =
        L"This will erase the application software on the device, which means it will not support video or PTZ "
        L"until the application software is re-installed.  Are you sure you want to do this?";

    m_hooks.boxAnswers.assign({ZRN_UIHooks::ZRN_IDNO});
    dialog.ExecuteCommand(ZRN_DeveloperDialog::ZRN_ID_ERASE_APP);
    // Lets pending work finish before the boxes are counted, here and after the second try.
    Settle();
    ASSERT_EQ(1u, m_hooks.boxes.size());
    EXPECT_EQ(question, m_hooks.boxes[0].text);
    // After No there must be no transfer, so the erase seen later can only come from the second
    // try.
    EXPECT_FALSE(m_controller.HasFileTransfer(camera, false));

    m_hooks.boxes.clear();
    m_hooks.boxAnswers.assign({ZRN_UIHooks::ZRN_IDYES});
    dialog.ExecuteCommand(ZRN_DeveloperDialog::ZRN_ID_ERASE_APP);
    Settle();
    ASSERT_FALSE(m_hooks.boxes.empty());
    EXPECT_EQ(question, m_hooks.boxes[0].text);
    std::string erased;
    EXPECT_TRUE(WaitFor([&] { return far.Stored("67.erased", erased); }, 60000));  // the application file, and only it
    // Looked at only after 67 is known to be erased, when a wrong erase of 66 would have had its
    // chance to show.
    EXPECT_FALSE(far.Stored("66.erased", erased));
    bool opened = false;
    // The comma belongs to the prefix, so a longer number such as 670 does not match. Once a line
    // has matched, opened stays true.
    for (const std::string& line : far.Journal()) opened = opened || line.rfind("F 8 67,", 0) == 0;
    EXPECT_TRUE(opened);
}

TEST_F(FrameCommandsGui, ResetUserInterfaceAnsweredNoChangesNothing) {
    ConnectFully();
    const std::vector<std::wstring> before = PanelComponents();
    // Two empty lists would compare equal at the end and prove nothing.
    ASSERT_FALSE(before.empty());
    m_hooks.boxAnswers.assign({ZRN_UIHooks::ZRN_IDNO});
    m_frame->ExecuteCommand(33150);
    ASSERT_EQ(m_hooks.boxes.size(), 1u);
    // ZRN_MB_DEFBUTTON2 puts the default on the second button, No, so a careless Enter does not
    // reset the layout.
    EXPECT_EQ(m_hooks.boxes.back().type, ZRN_UIHooks::ZRN_MB_YESNO | ZRN_UIHooks::ZRN_MB_ICONWARNING |
                                             ZRN_UIHooks::ZRN_MB_DEFBUTTON2);
    EXPECT_EQ(PanelComponents(), before);
}

TEST_F(FrameCommandsGui, AFullPanelManagerShows243AndAsksForNoName) {
    ConnectFully();
    int prompts = 0;
    // Takes the place of the name dialog. Returning true accepts the name, and the counter shows
    // whether the user would have been asked at all.
    m_frame->SetTextPrompt([&prompts](int32_t, int32_t, std::wstring& text) {
        ++prompts;
        text = L"Extra";
        return true;
    });
    // The assertion also ends the loop when a panel cannot be made, so it cannot run forever.
    while (!m_frame->IsPanelManagerFull()) {
        ZRN_BasePane* pane = nullptr;
        ASSERT_EQ(Layouts()->CreatePanel(pane, ZRN_PanelManager::ZRN_DOCKBAR_FLOAT, false), ZRN_STATUS_OK);
    }
    const size_t full = Panels()->GetPanelCount();
    EXPECT_EQ(full, 31u);
    // Both a new panel (33141) and a pasted one (33151) must be refused. The check for room comes
    // before the name prompt, which is why prompts still has to be 0 after both.
    for (const int32_t command : {33141, 33151}) {
        m_hooks.boxes.clear();
        m_frame->ExecuteCommand(command);
        ASSERT_EQ(m_hooks.boxes.size(), 1u) << command;
        EXPECT_EQ(m_hooks.boxes.back().text, Text(243));
        EXPECT_EQ(Panels()->GetPanelCount(), full);
    }
    EXPECT_EQ(prompts, 0);
    // With room again the name asked for becomes the new panel's title.
    ZRN_BasePane* last = Panels()->GetPanel(full - 1).pane;
    // Removing the last panel leaves 30. The next one brings the count back to 31 and takes the
    // same last index, full - 1.
    ASSERT_EQ(Layouts()->DeletePanel(last), ZRN_STATUS_OK);
    m_frame->ExecuteCommand(33141);
    EXPECT_EQ(prompts, 1);
    ASSERT_EQ(Panels()->GetPanelCount(), full);
    EXPECT_EQ(Panels()->GetPanel(full - 1).pane->GetName(), L"Extra");
}

TEST_F(FrameCommandsGui, EveryOneOfSeventyLayoutsIsReachable) {
    ConnectFully();
    std::wstring exported = m_home.WidePath() + L"/exported.xml";
    ASSERT_EQ(Layouts()->ExportLayout(exported), ZRN_STATUS_OK);
    // QFile::copy does not create the folder, and it fails if the target is there already.
    std::filesystem::create_directories(QString::fromStdWString(m_userFolder).toStdString());
    for (int i = 0; i < 70; ++i) {
        // The number is padded with a zero to two digits, as in "Layout 05", so the names sort as
        // text in the same order as their numbers.
        const QString path = QString::fromStdWString(m_userFolder) + QStringLiteral("/Layout %1.xml").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFile::copy(QString::fromStdWString(exported), path));
    }
    QMenu* menu = MenuWith(33059);
    std::vector<QAction*> items = Open(menu);
    ASSERT_EQ(items.size(), 70u);
    // A set drops duplicates, so 70 names in it mean that no layout is listed twice. Being sorted,
    // it also gives the first and last names directly.
    std::set<QString> names;
    for (QAction* item : items) {
        EXPECT_TRUE(item->isEnabled());
        names.insert(item->text());
    }
    EXPECT_EQ(names.size(), 70u);
    EXPECT_EQ(*names.begin(), QStringLiteral("Layout 00"));
    EXPECT_EQ(*names.rbegin(), QStringLiteral("Layout 69"));
    // Takes one layout from the start of the menu, one far down and the very last, so that a limit
    // on the number of working items would show.
    for (const size_t index : {size_t{0}, size_t{65}, size_t{69}}) {
        m_hooks.boxes.clear();
        // The name is copied before the trigger, because items is filled anew below and the old
        // action may be gone by then.
        const QString name = items[index]->text();
        items[index]->trigger();
        EXPECT_TRUE(m_hooks.boxes.empty());
        const std::wstring& current = ZRN_SettingsQuorrel::GetInstance().m_layoutFile.Value();
        EXPECT_EQ(ZRN_LayoutList::FileNameOf(current), (name + QStringLiteral(".xml")).toStdWString());
        items = Open(menu);
        ASSERT_EQ(items.size(), 70u);
        // The names are unique, so this means exactly one tick, and it must have moved on from the
        // layout chosen before.
        for (QAction* item : items) EXPECT_EQ(item->isChecked(), item->text() == name) << item->text().toStdString();
    }
    // The View menu names every panel, also past the ids the panel toggles have.
    const std::vector<QAction*> panels = Open(MenuWith(33187));
    // With no panels at all the menu still has one item, hence the lower limit of 1.
    EXPECT_EQ(panels.size(), std::max<size_t>(Panels()->GetPanelCount(), 1));
}

class FramePasteClipboardGui : public FrameCommandsGui {};

// A clipboard that holds another program's text makes no panel, and a box says that it holds no
// panel layout.
TEST_F(FramePasteClipboardGui, AClipboardWithoutAPanelLeavesNoPanelAndSaysSo) {
    // The toolkit's clipboard, as the programs install it.
    ZRN_ClipboardQt clipboard;
    ZRN_ClipboardHook::Install(&clipboard);
    // Declared after the clipboard and therefore destroyed before it, so the hook never points to
    // a dead object. It also runs when an assertion leaves the test early.
    struct Uninstall {
        ~Uninstall() { ZRN_ClipboardHook::Install(nullptr); }
    } uninstall;
    ConnectFully();
    // Plain text on the clipboard, put there after the hook is installed, so the command reads it
    // through the same path as a copied panel.
    QApplication::clipboard()->setText(QStringLiteral("no panel here"));
    const size_t before = Panels()->GetPanelCount();
    m_frame->ExecuteCommand(33151);
    // Waits for late work as well, so a panel that appeared only afterwards would still be
    // counted.
    Settle();
    EXPECT_EQ(Panels()->GetPanelCount(), before);
    ASSERT_EQ(m_hooks.boxes.size(), 1u);
    EXPECT_EQ(m_hooks.boxes.front().text, Text(600));
}
