// A camera of the maker's protocol just opened, nothing changed by the user: the commands that
// would drop unsaved changes (Disconnect, Read Configuration) ask no question about saving them,
// also after the Properties panel's dialogs were closed with OK and nothing changed; a preset name
// stored as it stands goes nowhere.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "PropertiesDialog.h"
#include "QuorrelE2eSupport.h"
#include "SetupDialog.h"
#include "core/TextHelpers.h"
#include "properties/DeviceProperties.h"
#include "zov/ZovTestSupport.h"

namespace {

// Which part of the camera's properties counts as modified, for the failure message.
std::string ModifiedParts(ZRN_Camera* camera) {
    auto* properties = camera ? dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties()) : nullptr;
    if (!properties) return "no properties";
    std::string parts;
    if (properties->IsModified(false)) parts += " record";
    if (properties->GetVideo() && properties->GetVideo()->IsModified(true)) parts += " video";
    if (properties->GetAccessControl() && properties->GetAccessControl()->IsModified(true)) parts += " users";
    if (properties->GetTimeZones() && properties->GetTimeZones()->IsModified(true)) parts += " time zones";
    return parts.empty() ? " none" : parts;
}

struct Command {
    const char* name;
    int32_t id;        // the frame's command
    int32_t question;  // the question it asks while the properties hold changes
};

class UnchangedPropertiesE2e : public QuorrelE2eFixture, public ::testing::WithParamInterface<Command> {};
class NothingChangedE2e : public QuorrelE2eFixture {};

TEST_P(UnchangedPropertiesE2e, TheCommandAsksNothingAfterTheOpen) {
    // A camera with the analog output and two encoders, the first one streaming.
    zovtest::FarZovCamera far;
    ASSERT_TRUE(far.Start(zovtest::GateCameraOptions(
        {"--item", "131=3", "--item", "133=1", "--item", "134=0", "--item", "135=0", "--item", "142=1"})));
    StartProgram();
    ConnectOnLoopback(1, far.Port(), L"ZOV/UDP");
    ASSERT_FALSE(HasFailure());
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    ASSERT_NE(nullptr, camera->GetDeviceProperties());
    EXPECT_FALSE(camera->GetDeviceProperties()->IsModified(true)) << "modified:" << ModifiedParts(camera);

    // A question would be answered No (its default), which leaves the camera connected.
    m_boxes->Clear();
    ASSERT_TRUE(Frame()->ExecuteCommand(GetParam().id));
    QTest::qWait(300);
    std::wstring question;
    LoadStringResource(GetParam().question, question);
    for (const std::wstring& text : m_boxes->Texts())
        EXPECT_NE(question, text) << "asked to save changes nobody made";
    if (GetParam().id == 32772) {
        EXPECT_TRUE(Until([&] { return StatusText() == L"Not Connected"; }, 10000));
    }
}

// The Position Setup panel's preset list and its Store Preset Name command.
constexpr int32_t kPresetList = 1093;
constexpr int32_t kStorePresetName = 33126;

// Presses OK in the next dialog that comes up modal (Cancel when OK is off, which fails the test).
class DialogOkPresser {
public:
    DialogOkPresser() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<ZRN_Dialog*>(QApplication::activeModalWidget());
            if (m_title.size() || !dialog || !dialog->isVisible()) return;
            m_title = dialog->windowTitle().toStdString();
            auto* ok = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(ZRN_Dialog::ZRN_IDOK));
            m_okEnabled = ok && ok->isEnabled();
            if (m_okEnabled)
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                dialog->reject();
        });
        m_timer.start(20);
    }
    const std::string& Title() const { return m_title; }
    bool OkEnabled() const { return m_okEnabled; }

private:
    QTimer m_timer;
    std::string m_title;
    bool m_okEnabled = false;
};

INSTANTIATE_TEST_SUITE_P(Commands, UnchangedPropertiesE2e,
                         ::testing::Values(Command{"Disconnect", 32772, 325}, Command{"ReadConfiguration", 33294, 432}),
                         [](const ::testing::TestParamInfo<Command>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The set requests (kind 2) of the far camera's journal from the line given on, without their
// frames (or with them).
std::vector<std::string> SetRequests(const zovtest::FarZovCamera& far, size_t from, bool withFrames = false) {
    std::vector<std::string> sets;
    const std::vector<std::string> journal = far.Journal();
    for (size_t i = from; i < journal.size(); ++i) {
        std::istringstream fields(journal[i]);
        std::string sequence, kind;
        if (fields >> sequence >> kind && kind == "2")
            sets.push_back(withFrames ? journal[i] : journal[i].substr(0, journal[i].find('|')));
    }
    return sets;
}

// What a user saves without changing it changes nothing: the Properties panel's dialogs closed with
// OK and its time zone picked again leave the configuration unchanged, so Disconnect asks nothing, and the Position Setup panel's
// Store Preset Name on a name nobody typed sends nothing to the camera (its journal).
TEST_F(NothingChangedE2e, OkOrStoreWithNothingChangedChangesNothing) {
    // A camera of the maker's line with its serial port, its services and access control with a user.
    zovtest::FarZovCamera far;
    ASSERT_TRUE(far.Start(zovtest::GateCameraOptions(
        {"--item", "96=3", "--item", "97=9600", "--item", "111=1", "--item", "112=1", "--item", "113=1", "--item",
         "311=5", "--item", "98=53935", "--item", "239=1", "--item", "99=55000", "--item", "240=1", "--item",
         "266=s:10.0.0.1, 10.0.0.2", "--item", "262=s:gate-4", "--item", "231=1", "--item", "232=s:Gate", "--item",
         "233=s:00-11-22-33-44-55", "--item", "234=1", "--item", "235=s:alice", "--item",
         "236=s:http-md5:0123456789abcdef0123456789abcdef", "--item", "92=s:", "--item", "65628=s:Gate", "--item",
         "270=s:EST5EDT,M3.2.0,M11.1.0;Eastern", "--item", "271=1"})));
    StartProgram();
    ConnectOnLoopback(1, far.Port(), L"ZOV/UDP");
    ASSERT_FALSE(HasFailure());
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    ASSERT_FALSE(camera->GetDeviceProperties()->IsModified(true)) << "modified after the open:" << ModifiedParts(camera);
    ShowPanel(ZRN_PropertiesDialog::ZRN_IDS_CAPTION);
    auto* panel = FindPanel<ZRN_PropertiesDialog>();
    ASSERT_NE(nullptr, panel);
    for (int32_t button : {ZRN_PropertiesDialog::ZRN_ID_ADVANCED, ZRN_PropertiesDialog::ZRN_ID_ETHERNET,
                           ZRN_PropertiesDialog::ZRN_ID_SERIAL, ZRN_PropertiesDialog::ZRN_ID_ACCESS_CONTROL}) {
        SCOPED_TRACE(button);
        auto* open = qobject_cast<QAbstractButton*>(panel->GetDlgItem(button));
        ASSERT_NE(nullptr, open);
        ASSERT_TRUE(open->isEnabled());
        DialogOkPresser presser;
        QTest::mouseClick(open, Qt::LeftButton);
        ASSERT_TRUE(Until([&] { return !presser.Title().empty() && !QApplication::activeModalWidget(); }, 10000));
        EXPECT_TRUE(presser.OkEnabled()) << presser.Title();
        EXPECT_FALSE(camera->GetDeviceProperties()->IsModified(true))
            << presser.Title() << " marked the properties modified:" << ModifiedParts(camera);
    }
    // The time zone shown, picked again in its list.
    auto* zones = panel->GetDlgItemAs<QComboBox>(ZRN_PropertiesDialog::ZRN_ID_TIME_ZONE);
    ASSERT_NE(nullptr, zones);
    ASSERT_GE(zones->currentIndex(), 0);
    const int zone = zones->currentIndex();
    zones->setCurrentIndex(zone);
    emit zones->activated(zone);
    EXPECT_FALSE(camera->GetDeviceProperties()->IsModified(true))
        << "the time zone picked again marked the properties modified:" << ModifiedParts(camera);

    // The first preset, never named, shows as "Preset 1"; the second carries the camera's name.
    ShowPanel(212);
    auto* setup = FindPanel<ZRN_SetupDialog>();
    ASSERT_NE(nullptr, setup);
    auto* presets = setup->GetDlgItemAs<QComboBox>(kPresetList);
    ASSERT_NE(nullptr, presets);
    ASSERT_TRUE(Until([&] { return presets->count() > 1 && presets->itemText(1) == QStringLiteral("Gate"); }, 10000));
    const size_t mark = far.Journal().size();
    for (int index : {0, 1}) {
        presets->setCurrentIndex(index);
        emit presets->activated(index);
        ASSERT_TRUE(setup->ExecuteCommand(kStorePresetName));
    }
    // A name typed goes out, after the two that were not.
    presets->setEditText(QStringLiteral("Gate 2"));
    ASSERT_TRUE(setup->ExecuteCommand(kStorePresetName));
    // The camera takes its requests in order: once the typed name's set is there, any set that
    // went out before it is there too.
    ASSERT_TRUE(Until([&] {
        for (const std::string& line : SetRequests(far, mark, true))
            if (line.find("476174652032") != std::string::npos) return true;  // "Gate 2"
        return false;
    }, 10000));
    const std::vector<std::string> sets = SetRequests(far, mark);
    ASSERT_EQ(1u, sets.size()) << ::testing::PrintToString(sets);
    EXPECT_NE(std::string::npos, sets[0].find(" " + std::to_string(92 + 65536))) << sets[0];

    m_boxes->Clear();
    ASSERT_TRUE(Frame()->ExecuteCommand(32772));
    EXPECT_TRUE(Until([&] { return StatusText() == L"Not Connected"; }, 10000));
    std::wstring question;
    LoadStringResource(325, question);
    for (const std::wstring& text : m_boxes->Texts()) EXPECT_NE(question, text) << "asked to save changes nobody made";
}

}  // namespace
