// The program's log as a technician meets it while connected: while the log is suspended (a
// camera is connected and the diagnostic log is off), a box that would send the user to the log
// says how to have it record instead.
#include <gtest/gtest.h>
#include <string>
#include "QuorrelE2eSupport.h"
#include "support/FarFileCamera.h"

namespace {

class SuspendedLogBoxE2e : public QuorrelE2eFixture {
protected:
    // The text of the box that came up naming the status, or "".
    std::wstring BoxNaming(const std::wstring& status) const {
        for (const std::wstring& text : m_boxes->Texts())
            if (text.find(status) != std::wstring::npos) return text;
        return L"";
    }
};

// A camera of the maker's line that holds no configuration file (it answers the read with a file
// of no bytes): Read Configuration fails as an operation that did not succeed. With the log
// suspended its box says how to have the log record why; with the diagnostic log on, the box sends
// the user to the log, which tells why.
TEST_F(SuspendedLogBoxE2e, ABoxSendsTheUserToTheLogOnlyWhileTheLogRecords) {
    FarFileCamera far;
    ASSERT_TRUE(far.Start({"--null-default", "--item", "16=s:Gate camera"}));
    StartProgram();
    // The open reads the camera's whole configuration: on a busy machine that takes a while.
    const std::wstring address = L"127.0.0.1:" + std::to_wstring(far.m_udpPort);
    ConnectOnPanel(1, L"Ethernet", address);
    ExpectOpen(address + L" ZOV/UDP", 120000);
    ASSERT_FALSE(HasFailure());
    const std::wstring why = L"Error reading flash image file";
    const std::wstring failed = L"ZRN_STATUS_OPERATION_FAILED";
    const struct {
        const char* name;
        bool diagnosticLog;
        const wchar_t* shown;     // the box says it
        const wchar_t* notShown;  // and not this
        bool recorded;            // the log tells why
    } cases[] = {
        {"log suspended", false, L"the log is not recording why now; choose Log > Enable Diagnostic Log",
         L"the device log tells why", false},
        {"diagnostic log on", true, L"the device log tells why, so read it", L"Enable Diagnostic Log", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.diagnosticLog) {
            ASSERT_TRUE(Frame()->ExecuteCommand(33188));  // Log > Enable Diagnostic Log
        }
        m_boxes->Clear();
        const size_t before = LogCount(why);
        ASSERT_TRUE(Frame()->ExecuteCommand(33294));  // File > Read Configuration
        ASSERT_TRUE(Until([&] { return !BoxNaming(failed).empty(); }, 20000)) << "no box tells of the failure";
        const std::wstring box = BoxNaming(failed);
        EXPECT_NE(std::wstring::npos, box.find(c.shown)) << QString::fromStdWString(box).toStdString();
        EXPECT_EQ(std::wstring::npos, box.find(c.notShown)) << QString::fromStdWString(box).toStdString();
        EXPECT_EQ(c.recorded, LogCount(why) > before);
    }
}

}  // namespace
