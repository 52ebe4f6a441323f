// The Connection panel's number boxes, through the program's own start-up: a time-out the stored
// setting cannot hold, and a byte size no serial port takes, are refused with the range in the box,
// by Connect and by Find Devices alike; nothing goes out, and what was stored before stays, also at
// the next start. A byte size stored out of range is not taken as it is.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <string>
#include "QuorrelE2eSupport.h"
#include "core/TextUtf.h"
#include "pelcod/PelcoDFarCamera.h"
#include "platform/os/Profile.h"
#include "support/PeerProcess.h"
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
    // A setting of the profile as the next start reads it; -1 when it holds none.
    static int32_t Stored(const wchar_t* name) {
        ZRN_Profile file;
        EXPECT_EQ(ZRN_STATUS_OK, file.OpenFile(ProfilePath()));
        int32_t value = -1;
        file.GetInt(L"Settings", name, value, -1);
        return value;
    }
    // The setting kept from an earlier session.
    static void Keep(const wchar_t* name, int32_t value) {
        ZRN_Profile file;
        ASSERT_EQ(ZRN_STATUS_OK, file.OpenFile(ProfilePath()));
        ASSERT_EQ(ZRN_STATUS_OK, file.WriteInt(L"Settings", name, value));
        ASSERT_EQ(ZRN_STATUS_OK, file.Flush());
    }
    QLineEdit* Box(int32_t id) {
        auto* panel = FindPanel<Connection>();
        return panel ? panel->GetDlgItemAs<QLineEdit>(id) : nullptr;
    }
    // The one box that came up, after the panel refused what was typed.
    std::wstring RefusalBox() {
        EXPECT_TRUE(Until([&] { return !m_boxes->Texts().empty(); }, 5000)) << "no box";
        QTest::qWait(200);
        EXPECT_EQ(1u, m_boxes->Texts().size());
        return m_boxes->Texts().empty() ? std::wstring() : m_boxes->Texts().front();
    }
    // Presses Find Devices and gives the box that refused it; the search dialog, should it come
    // up, is sent away and counted as a failure.
    std::wstring FindDevicesRefusal() {
        bool searchDialog = false;
        QTimer sendAway;
        QObject::connect(&sendAway, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || qobject_cast<QMessageBox*>(dialog)) return;
            searchDialog = true;
            dialog->reject();
        });
        sendAway.start(30);
        auto* panel = FindPanel<Connection>();
        EXPECT_NE(nullptr, panel) << "the Connection panel went: the camera was connected";
        auto* find = panel ? qobject_cast<QAbstractButton*>(panel->GetDlgItem(Connection::ZRN_ID_FIND)) : nullptr;
        EXPECT_TRUE(find && find->isEnabled());
        if (!find) return std::wstring();
        m_boxes->Clear();
        QTest::mouseClick(find, Qt::LeftButton);
        const std::wstring text = RefusalBox();
        EXPECT_FALSE(searchDialog) << "the search dialog came up";
        return text;
    }
};

TEST_F(ConnectTimeoutE2e, ATimeOutTheSettingCannotHoldIsRefusedWithItsRange) {
    Keep(L"DefaultTimeout", kKeptTimeout);
    zovtest::FarZovCamera far;
    ASSERT_TRUE(far.Start(zovtest::GateCameraOptions()));
    StartProgram();
    // The panel goes when a camera opens (the connected layout has none).
    QPointer<QLineEdit> box = Box(Connection::ZRN_ID_TIMEOUT);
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
    EXPECT_EQ(kKeptTimeout, Stored(L"DefaultTimeout"));

    // Find Devices: refused before its dialog comes up.
    text = FindDevicesRefusal();
    EXPECT_TRUE(givesRange(text)) << ZRN_WideToUtf8(text);
    EXPECT_EQ(kKeptTimeout, Stored(L"DefaultTimeout"));

    // The next start shows the time-out kept.
    StopProgram();
    EXPECT_EQ(kKeptTimeout, Stored(L"DefaultTimeout"));
    StartProgram(L"");
    box = Box(Connection::ZRN_ID_TIMEOUT);
    ASSERT_FALSE(box.isNull()) << "no Connection panel shows at the next start";
    EXPECT_EQ(QString::number(kKeptTimeout), box->text());
}

// The byte size of a serial link, against a Pelco-D camera on a pty pair: the box is open once a
// baud rate is chosen on a serial link.
class ConnectByteSizeE2e : public ConnectTimeoutE2e {
protected:
    void SetUp() override {
        ConnectTimeoutE2e::SetUp();
        ASSERT_TRUE(m_pair.Start());
        ASSERT_TRUE(m_far.StartSerial(m_pair.B()));
    }
    // The panel set to the camera's link at 9600 baud, the byte size typed over what the box held.
    void TypeByteSize(const QString& bits) {
        auto* panel = FindPanel<Connection>();
        ASSERT_NE(nullptr, panel) << "no Connection panel shows";
        ASSERT_TRUE(Until([&] { return panel->GetDlgItem(ZRN_Dialog::ZRN_IDOK)->isEnabled(); }, 5000));
        panel->GetDlgItemAs<QComboBox>(Connection::ZRN_ID_LINK)->setEditText(QString::fromStdWString(m_pair.WideA()));
        auto* bauds = panel->GetDlgItemAs<QComboBox>(Connection::ZRN_ID_BAUD);
        const int index = bauds->findData(9600);
        ASSERT_GE(index, 0);
        bauds->setCurrentIndex(index);
        emit bauds->activated(index);
        QLineEdit* box = Box(Connection::ZRN_ID_BYTE_SIZE);
        ASSERT_TRUE(box && box->isEnabled()) << "the byte size box is closed on a serial link at 9600 baud";
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, bits);
        ASSERT_EQ(bits, box->text());
    }
    void ConnectToTheCamera() { ConnectOnPanel(3, m_pair.WideA(), L"1"); }
    std::wstring TitleBracket() const { return m_pair.WideA() + L" Pelco D/Serial"; }

    SocatPtyPair m_pair;
    pelcodtest::FarCamera m_far;
};

TEST_F(ConnectByteSizeE2e, AByteSizeNoSerialPortTakesIsRefusedWithTheRange) {
    constexpr int32_t kKeptByteSize = 7;
    Keep(L"DefaultByteSize", kKeptByteSize);
    StartProgram();
    ASSERT_NE(nullptr, Box(Connection::ZRN_ID_BYTE_SIZE)) << "no Connection panel shows";
    EXPECT_EQ(QString::number(kKeptByteSize), Box(Connection::ZRN_ID_BYTE_SIZE)->text());
    const auto givesRange = [](const std::wstring& shown) { return shown.find(L"between 5 and 8") != std::wstring::npos; };

    // Past 32 bits, past the signed range, one past each end, none at all.
    for (const char* typed : {"99999999999", "2147483648", "9", "4", "0", ""}) {
        SCOPED_TRACE(typed);
        TypeByteSize(QString::fromLatin1(typed));
        m_boxes->Clear();
        ConnectToTheCamera();
        const std::wstring text = RefusalBox();
        EXPECT_TRUE(givesRange(text)) << ZRN_WideToUtf8(text);
        EXPECT_FALSE(Model()->IsConnecting()) << "a connection was started";
        EXPECT_EQ(0u, LogCount(L"Connecting to Camera")) << "the link was opened";
        EXPECT_TRUE(Until([&] {
            QLineEdit* box = Box(Connection::ZRN_ID_BYTE_SIZE);
            return box && box->window()->focusWidget() == box;
        }, 5000)) << "the focus is not in the byte size box";
        EXPECT_EQ(kKeptByteSize, ZRN_SettingsQuorrel::GetInstance().m_defaultByteSize.Value());
        EXPECT_EQ(kKeptByteSize, Stored(L"DefaultByteSize"));
    }
    EXPECT_EQ(L"Not Connected", StatusText());

    TypeByteSize(QStringLiteral("9"));
    const std::wstring text = FindDevicesRefusal();
    EXPECT_TRUE(givesRange(text)) << ZRN_WideToUtf8(text);
    EXPECT_EQ(0u, LogCount(L"Connecting to Camera")) << "the link was opened";
    EXPECT_TRUE(m_far.Requests().empty()) << m_far.Requests().size() << " frames reached the far camera";

    // A byte size the port takes connects, and is kept.
    TypeByteSize(QStringLiteral("8"));
    m_boxes->Clear();
    ConnectToTheCamera();
    ExpectOpen(TitleBracket());
    EXPECT_TRUE(m_boxes->Texts().empty());
    EXPECT_LT(0u, LogCount(L"Connecting to Camera")) << "the log does not tell when the link opens";
    EXPECT_EQ(8, Stored(L"DefaultByteSize"));
}

// A byte size stored wrapped (as a build that cut the typed number to 32 bits wrote it) shows and
// goes out as the setting's default, and the camera connects.
TEST_F(ConnectByteSizeE2e, AByteSizeStoredOutOfRangeIsNotTakenAsItIs) {
    Keep(L"DefaultByteSize", 1215752191);
    Keep(L"DefaultBaudRate", 9600);
    StartProgram();
    QLineEdit* box = Box(Connection::ZRN_ID_BYTE_SIZE);
    ASSERT_NE(nullptr, box) << "no Connection panel shows";
    EXPECT_EQ(QStringLiteral("8"), box->text());
    m_boxes->Clear();
    ConnectToTheCamera();
    ExpectOpen(TitleBracket());
    EXPECT_TRUE(m_boxes->Texts().empty()) << ZRN_WideToUtf8(m_boxes->Texts().front());
    EXPECT_EQ(8, Stored(L"DefaultByteSize"));
}

}  // namespace
