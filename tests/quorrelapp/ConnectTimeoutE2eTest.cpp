// The Connection panel's time-out, through the program's own start-up: a number the stored
// setting cannot hold is refused with the range in the box, by Connect and by Find Devices alike;
// nothing goes out, and the time-out stored before stays, also at the next start.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <string>
#include "QuorrelE2eSupport.h"
#include "core/TextUtf.h"
#include "platform/os/Profile.h"
#include "xml/SettingsQuorrel.h"
#include "zov/ZovTestSupport.h"

namespace {

using Connection = ZRN_ConnectionDialog;

constexpr int32_t kKeptTimeout = 1500;

class ConnectTimeoutE2e : public QuorrelE2eFixture {
protected:
    static std::wstring ProfilePath() {
        std::wstring path;
        EXPECT_EQ(ZRN_STATUS_OK, ZRN_Profile::GetProfilePath(L"ZOV", L"ZOV Quorrel 2.7", path));
        return path;
    }
    // The time-out the profile holds, as the next start reads it; -1 when it holds none.
    static int32_t StoredTimeout() {
        ZRN_Profile file;
        EXPECT_EQ(ZRN_STATUS_OK, file.OpenFile(ProfilePath()));
        int32_t value = -1;
        file.GetInt(L"Settings", L"DefaultTimeout", value, -1);
        return value;
    }
    QLineEdit* TimeoutBox() {
        auto* panel = FindPanel<Connection>();
        return panel ? panel->GetDlgItemAs<QLineEdit>(Connection::ZRN_ID_TIMEOUT) : nullptr;
    }
    // The one box that came up, after the panel refused what was typed.
    std::wstring RefusalBox() {
        EXPECT_TRUE(Until([&] { return !m_boxes->Texts().empty(); }, 5000)) << "no box";
        QTest::qWait(200);
        EXPECT_EQ(1u, m_boxes->Texts().size());
        return m_boxes->Texts().empty() ? std::wstring() : m_boxes->Texts().front();
    }
};

TEST_F(ConnectTimeoutE2e, ATimeOutTheSettingCannotHoldIsRefusedWithItsRange) {
    {
        // The time-out the user kept from an earlier session.
        ZRN_Profile file;
        ASSERT_EQ(ZRN_STATUS_OK, file.OpenFile(ProfilePath()));
        ASSERT_EQ(ZRN_STATUS_OK, file.WriteInt(L"Settings", L"DefaultTimeout", kKeptTimeout));
        ASSERT_EQ(ZRN_STATUS_OK, file.Flush());
    }
    zovtest::FarZovCamera far;
    ASSERT_TRUE(far.Start(zovtest::GateCameraOptions()));
    StartProgram();
    // The panel goes when a camera opens (the connected layout has none).
    QPointer<QLineEdit> box = TimeoutBox();
    ASSERT_FALSE(box.isNull()) << "no Connection panel shows";
    EXPECT_EQ(QString::number(kKeptTimeout), box->text());

    // The range of the setting, a signed 32-bit number of milliseconds, as the box gives it.
    const std::wstring range = L"between 0 and 2147483647";
    const auto givesRange = [&range](const std::wstring& shown) { return shown.find(range) != std::wstring::npos; };
    const QString tooBig = QStringLiteral("99999999999");

    // Connect.
    box->clear();
    QTest::keyClicks(box, tooBig);
    ASSERT_EQ(tooBig, box->text());
    m_boxes->Clear();
    ConnectOnPanel(1, L"Ethernet", L"127.0.0.1:" + std::to_wstring(far.Port()));
    std::wstring text = RefusalBox();
    EXPECT_TRUE(givesRange(text)) << ZRN_WideToUtf8(text);
    EXPECT_FALSE(Model()->IsConnecting()) << "a connection was started";
    EXPECT_TRUE(Until([&] { return box && box->window()->focusWidget() == box.data(); }, 5000))
        << "the focus is not in the time-out box";
    // Whatever would have gone out has had time to arrive.
    QTest::qWait(1000);
    EXPECT_TRUE(far.Journal().empty()) << far.Journal().size() << " requests reached the far camera";
    EXPECT_EQ(L"Not Connected", StatusText());
    EXPECT_EQ(kKeptTimeout, ZRN_SettingsQuorrel::GetInstance().m_defaultTimeout.Value());
    EXPECT_EQ(kKeptTimeout, StoredTimeout());

    // Find Devices: refused before its dialog comes up (one that did is sent away).
    bool searchDialog = false;
    QTimer sendAway;
    QObject::connect(&sendAway, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || qobject_cast<QMessageBox*>(dialog)) return;
        searchDialog = true;
        dialog->reject();
    });
    sendAway.start(30);
    ASSERT_NE(nullptr, FindPanel<Connection>()) << "the Connection panel went: the camera was connected";
    auto* find = qobject_cast<QAbstractButton*>(FindPanel<Connection>()->GetDlgItem(Connection::ZRN_ID_FIND));
    ASSERT_NE(nullptr, find);
    ASSERT_TRUE(find->isEnabled());
    m_boxes->Clear();
    QTest::mouseClick(find, Qt::LeftButton);
    text = RefusalBox();
    EXPECT_TRUE(givesRange(text)) << ZRN_WideToUtf8(text);
    EXPECT_FALSE(searchDialog) << "the search dialog came up";
    sendAway.stop();
    EXPECT_EQ(kKeptTimeout, StoredTimeout());

    // The next start shows the time-out kept.
    StopProgram();
    EXPECT_EQ(kKeptTimeout, StoredTimeout());
    StartProgram(L"");
    box = TimeoutBox();
    ASSERT_FALSE(box.isNull()) << "no Connection panel shows at the next start";
    EXPECT_EQ(QString::number(kKeptTimeout), box->text());
}

}  // namespace
