// A connection that fails says why, through the program's own start-up: the Connection panel
// refuses a protocol that its link cannot carry (naming both, not the computer's memory), and a
// camera whose answer cannot be used is blamed for it, not what the user typed.
#include <gtest/gtest.h>
#include <string>
#include "QuorrelE2eSupport.h"
#include "support/PeerProcess.h"
#include "zov/ZovTestSupport.h"

namespace {

std::string Narrow(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

class ConnectCauseE2e : public QuorrelE2eFixture {
protected:
    // The one box that the attempt ended with.
    std::wstring TheBox(int ms) {
        EXPECT_TRUE(Until([&] { return !m_boxes->Texts().empty(); }, ms)) << "no box";
        EXPECT_TRUE(Until([&] { return !Model()->IsConnecting(); }, ms)) << "the attempt goes on";
        QTest::qWait(200);
        EXPECT_EQ(1u, m_boxes->Texts().size());
        return m_boxes->Texts().empty() ? std::wstring() : m_boxes->Texts().front();
    }
};

TEST_F(ConnectCauseE2e, TheMakersProtocolOnASerialLinkIsRefusedNamingProtocolAndLink) {
    SocatPtyPair pair;
    ASSERT_TRUE(pair.Start());
    StartProgram();
    m_boxes->Clear();
    ConnectOnPanel(1, pair.WideA(), L"7");  // "ZOV"
    const std::wstring box = TheBox(15000);
    EXPECT_EQ(std::wstring::npos, box.find(L"MALLOC")) << Narrow(box);
    EXPECT_EQ(std::wstring::npos, box.find(L"memory")) << Narrow(box);
    EXPECT_NE(std::wstring::npos, box.find(L"ZOV")) << Narrow(box);
    EXPECT_NE(std::wstring::npos, box.find(pair.WideA())) << Narrow(box);
    EXPECT_NE(std::wstring::npos, box.find(L"cannot be used")) << Narrow(box);
    EXPECT_EQ(L"Not Connected", StatusText());
    // The refusal came before any learn: no camera was asked.
    EXPECT_EQ(0u, LogCount(L"Learn step"));
}

TEST_F(ConnectCauseE2e, ACameraThatAnswersItsNameWithANumberIsBlamedNotTheUser) {
    // With no items given, the far camera answers every item it does not keep, its device name,
    // network address and software version among them, with the number 0.
    zovtest::FarZovCamera far;
    ASSERT_TRUE(far.Start());
    StartProgram();
    m_boxes->Clear();
    ConnectOnPanel(1, L"Ethernet", L"127.0.0.1:" + std::to_wstring(far.Port()));
    const std::wstring box = TheBox(30000);
    EXPECT_EQ(std::wstring::npos, box.find(L"INVALID_PARAMETER")) << Narrow(box);
    EXPECT_EQ(std::wstring::npos, box.find(L"what you typed")) << Narrow(box);
    EXPECT_NE(std::wstring::npos, box.find(L"ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE")) << Narrow(box);
    EXPECT_NE(std::wstring::npos, box.find(L"The camera answered")) << Narrow(box);
    EXPECT_EQ(L"Not Connected", StatusText());
    EXPECT_FALSE(far.Journal().empty()) << "the camera was never asked";
}

}  // namespace
