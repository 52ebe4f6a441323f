// The developer dialog: the unlock word, the register fields and the set message they make, and
// the developer flags on OK and Cancel.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QLineEdit>
#include "quorrel/ModelTestSupport.h"
#include "DeveloperDialog.h"
#include "camera/CameraTestSupport.h"
#include "xml/SettingsQuorrel.h"

namespace {

using Dialog = ZRN_DeveloperDialog;

// The maker's set messages the recording codec saw (the camera sends reads of its own).
std::vector<cameratest::Sent> SetMessages() {
    // Sends() holds all messages the recorder saw, in sending order. Filtering on id 0x2004 keeps
    // that order, so SetMessages()[0] is the oldest set message since the last Reset or
    // ClearSends.
    std::vector<cameratest::Sent> sets;
    for (const cameratest::Sent& sent : cameratest::Recorder::Get().Sends()) {
        if (sent.id == 0x2004u) sets.push_back(sent);
    }
    return sets;
}

// The digits are hexadecimal with or without the 0x prefix, so "1f" gives 31. An empty field
// counts as 0, but a bare "0x" is refused. FFFFFFFF is the largest value that fits 32 bits;
// 100000000 needs a 33rd bit and is refused.
TEST(DeveloperDialog, RegisterFieldsReadAsHexadecimalOrAreRefused) {
    struct Case {
        const wchar_t* text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {L"0x1F", true, 0x1F}, {L"1f", true, 0x1F}, {L"", true, 0}, {L"12G", false, 0}, {L"0x", false, 0},
        {L"FFFFFFFF", true, 0xFFFFFFFFu}, {L"100000000", false, 0},
    };
    for (const Case& c : cases) {
        // 99 is none of the expected values, so the empty text passes only if ParseRegister really
        // writes 0. For refused texts the value is not looked at.
        uint32_t value = 99;
        EXPECT_EQ(c.ok, Dialog::ParseRegister(c.text, value)) << std::string(c.text, c.text + wcslen(c.text));
        if (c.ok) {
            EXPECT_EQ(c.value, value);
        }
    }
}

class DeveloperDialogGui : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // The unlocked state belongs to the class, not to one dialog, so without this reset an
        // earlier test could leave the commands open.
        Dialog::ResetUnlockForTest();
        cameratest::RegisterProtocols();
        // The maker's protocol reaches the recording codec in this program.
        ZRN_MessageFactory::Unregister(0);
        // One row covers the whole id range of protocol 0, so whatever id the camera uses ends in
        // the recorder. The old rows must go first, which is what Unregister does above.
        const ZRN_MessageFactoryRow row = ZRN_MessageFactory::Create(0, ZRN_MessageFactoryRow::ZRN_ANY_FIRST,
                                                                     ZRN_MessageFactoryRow::ZRN_ANY_LAST, &cameratest::RecordingMessage::Create);
        ZRN_MessageFactory::Register(&row, 1);
        cameratest::Recorder::Get().Reset();
    }
    void TearDown() override {
        ZRN_MessageFactory::Unregister(0);
        // The settings object is shared by the whole program, so a word left here would reach
        // later tests.
        ZRN_SettingsQuorrel::GetInstance().m_developerUnlockWord.Value().clear();
        ModelFixture::TearDown();
    }
    void Type(Dialog& dialog, int32_t id, const wchar_t* text) { dialog.SetDlgItemText(id, text); }
};

// The order of the steps matters: the two that must fail come first, because an unlock outlasts
// the dialog that made it. An empty setting matches nothing, not even an empty entry, and the
// comparison ignores case.
TEST_F(DeveloperDialogGui, UnlockWordOpensCommandsAndRegisterWrites) {
    cameratest::TestCamera camera(0);
    struct Step {
        const wchar_t* word;  // the setting
        const wchar_t* typed;
        bool unlocks;
    } steps[] = {{L"", L"", false}, {L"", L"anything", false}, {L"Letmein", L"LETMEIN", true}};
    for (const Step& s : steps) {
        ZRN_SettingsQuorrel::GetInstance().m_developerUnlockWord.Value() = s.word;
        Dialog dialog(&camera);
        ASSERT_EQ(ZRN_STATUS_OK, dialog.Create());
        Type(dialog, Dialog::ZRN_ID_COMMAND, s.typed);
        dialog.ExecuteCommand(Dialog::ZRN_ID_SEND_COMMAND);
        EXPECT_EQ(s.unlocks, Dialog::IsCommandUnlocked());
        // The right word is taken out of the field; a wrong one stays as typed.
        EXPECT_EQ(s.unlocks ? std::wstring() : std::wstring(s.typed), dialog.GetDlgItemText(Dialog::ZRN_ID_COMMAND));
        // In the third step this press does send, and its message is the one waited for after the
        // loop.
        dialog.ExecuteCommand(Dialog::ZRN_ID_SEND_REGISTERS);
        if (!s.unlocks) {
            EXPECT_TRUE(SetMessages().empty()) << "register writes stay locked until unlocked";
        }
    }
    // Unlocked, empty fields send zeros.
    ASSERT_TRUE(cameratest::WaitUntil([] { return SetMessages().size() == 1; }));
    // The arguments are pairs of a number and its value, in the fixed order 253, 254, 251, 252.
    EXPECT_EQ((std::vector<uint32_t>{253, 0, 254, 0, 251, 0, 252, 0}), SetMessages()[0].args);
    // Without this the zeros message would still be counted when the refused field is checked to
    // send nothing.
    cameratest::Recorder::Get().ClearSends();
    Dialog dialog(&camera);
    ASSERT_EQ(ZRN_STATUS_OK, dialog.Create());
    Type(dialog, Dialog::ZRN_ID_RZA, L"12G");
    dialog.ExecuteCommand(Dialog::ZRN_ID_SEND_REGISTERS);
    // The boxes are not cleared in this test, so a count of one also shows that the wrong words
    // above brought up no box.
    ASSERT_EQ(1u, m_hooks.boxes.size());
    EXPECT_TRUE(SetMessages().empty()) << "a refused field sends nothing";
    Type(dialog, Dialog::ZRN_ID_RZA, L"0x1F");
    Type(dialog, Dialog::ZRN_ID_RZB, L"1f");
    Type(dialog, Dialog::ZRN_ID_MSTPR0, L"");
    Type(dialog, Dialog::ZRN_ID_MSTPR1, L"ABC");
    dialog.ExecuteCommand(Dialog::ZRN_ID_SEND_REGISTERS);
    ASSERT_TRUE(cameratest::WaitUntil([] { return !SetMessages().empty(); }));
    const cameratest::Sent sent = SetMessages()[0];
    EXPECT_EQ(0x2004u, sent.id);
    EXPECT_EQ((std::vector<uint32_t>{253, 0x1F, 254, 0x1F, 251, 0, 252, 0xABC}), sent.args);
}

TEST_F(DeveloperDialogGui, OpensOnlyInDeveloperMode) {
    ZRN_SettingsQuorrel::GetInstance().m_developerMode.Value() = 0;
    // The callback takes the place of running the dialog. With the mode off it is not reached and
    // the answer is -1; with the mode on its own result, 1, comes back.
    EXPECT_EQ(-1, Dialog::RunIfAllowed(nullptr, nullptr, [](Dialog&) { return 1; }));
    ZRN_SettingsQuorrel::GetInstance().m_developerMode.Value() = 1;
    EXPECT_EQ(1, Dialog::RunIfAllowed(nullptr, nullptr, [](Dialog&) { return 1; }));
    ZRN_SettingsQuorrel::GetInstance().m_developerMode.Value() = 0;
}

TEST_F(DeveloperDialogGui, CancelLeavesTheFlagsAndOkStoresThem) {
    ZRN_Camera::SetDeveloperFlag(1 | 2 | 4, false);
    // Cancel goes first, while flag 2 is still off. After OK the flag stays set for the class, and
    // a later Cancel could not be told from a store.
    for (int answer : {ZRN_Dialog::ZRN_IDCANCEL, ZRN_Dialog::ZRN_IDOK}) {
        Dialog dialog(nullptr);
        ASSERT_EQ(ZRN_STATUS_OK, dialog.Create());
        EXPECT_FALSE(dialog.GetDlgItem(Dialog::ZRN_ID_SEND_REGISTERS)->isEnabled()) << "no camera";
        dialog.GetDlgItemAs<QAbstractButton>(Dialog::ZRN_ID_FLAG_2)->setChecked(true);
        if (answer == ZRN_Dialog::ZRN_IDOK) dialog.OnOK();
        else dialog.OnCancel();
        EXPECT_EQ(answer == ZRN_Dialog::ZRN_IDOK, ZRN_Camera::IsDeveloperFlagSet(2));
        // Flag 1 was left unticked, so OK must store only what is ticked.
        EXPECT_FALSE(ZRN_Camera::IsDeveloperFlagSet(1));
    }
    ZRN_Camera::SetDeveloperFlag(2, false);
}

}  // namespace
