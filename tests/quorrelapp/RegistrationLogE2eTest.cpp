// The built program run with the registration switches, as a desktop's installer runs it: it
// writes or removes its files and ends, and its log tells of no failure; one that cannot write
// them fails and says why.
#include <gtest/gtest.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>
#include "QuorrelAppTestSupport.h"

namespace {

// The lines of the program's log whose category is "Error" or "Abort". A line reads: the
// milliseconds since the line before, the date, the time, the category, then the rest.
std::vector<std::string> FailureLines(const std::string& logFolder) {
    std::vector<std::string> lines;
    std::istringstream text(ProgramLogText(logFolder));
    for (std::string line; std::getline(text, line);) {
        std::istringstream words(line);
        std::string elapsed, date, time, category;
        words >> elapsed >> date >> time >> category;
        if (category == "Error" || category == "Abort") lines.push_back(line);
    }
    return lines;
}

// Each run on folders of its own under the test's, and on the test's own bus.
class RegistrationLogE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ZrnTestApp();
        ASSERT_TRUE(m_bus.Start());
    }
    // The program with the switch, its user folders under the folder given; its exit code.
    int RunProgram(const char* argument, const std::string& home, std::string& output) {
        return RunServing({QStringLiteral("env"), QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                           QStringLiteral("XDG_DATA_HOME=") + QString::fromStdString(home + "/data"),
                           QStringLiteral("XDG_CONFIG_HOME=") + QString::fromStdString(home + "/config"),
                           QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + QString::fromStdString(m_bus.Address()),
                           QStringLiteral("timeout"), QStringLiteral("120"), QStringLiteral(ZRN_QUORREL_PROGRAM),
                           QString::fromUtf8(argument)},
                          output, 150000);
    }
    static std::string Shown(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }

    TempFolder m_home;
    PrivateBus m_bus;
};

TEST_F(RegistrationLogE2e, RegisteringAndUnregisteringLogNoFailure) {
    for (const std::string registration : {"-Register", "-Regserver", "-Unregister", "-Unregserver"}) {
        SCOPED_TRACE(registration);
        const std::string home = m_home.Path() + "/" + registration.substr(1);
        const std::string service = home + "/data/dbus-1/services/ZOV.Quorrel.v27.service";
        const bool registers = registration.find("nreg") == std::string::npos;
        std::string output;
        // There is something to remove: the program registered first.
        if (!registers) {
            ASSERT_EQ(0, RunProgram("-Register", home, output)) << output;
        }
        ASSERT_EQ(0, RunProgram(registration.c_str(), home, output)) << output;
        // The run did what it was asked: a registration leaves the activation file, the other removes it.
        EXPECT_EQ(registers, std::filesystem::exists(service));
        const std::vector<std::string> failures = FailureLines(home + "/data/ZOV");
        EXPECT_TRUE(failures.empty()) << Shown(failures);
    }
}

// A registration that could not write its files ends with a failing exit code and says why on its
// error output, and its log names the file: the lines above are read where the program writes them.
TEST_F(RegistrationLogE2e, ARegistrationThatCannotWriteFailsAndLogsWhy) {
    const std::string home = m_home.Path() + "/blocked";
    std::filesystem::create_directories(home + "/data");
    TempFolder::WriteAll(ZRN_Utf8ToWide(home + "/data/dbus-1"), "not a folder");
    std::string output;
    EXPECT_EQ(1, RunProgram("-Register", home, output)) << output;
    EXPECT_NE(std::string::npos, output.find("quorrel: registration failed: "));
    EXPECT_NE(std::string::npos, output.find("dbus-1/services/ZOV.Quorrel.v27.service' (Not a directory)")) << output;
    const std::vector<std::string> failures = FailureLines(home + "/data/ZOV");
    EXPECT_NE(std::string::npos, Shown(failures).find("dbus-1/services/ZOV.Quorrel.v27.service")) << Shown(failures);

    // An unregistration that cannot remove a file (a folder with content under its name) names
    // the file and the system's reason.
    const std::string kept = m_home.Path() + "/kept";
    const std::string service = kept + "/data/dbus-1/services/ZOV.Quorrel.v27.service";
    std::filesystem::create_directories(service);
    TempFolder::WriteAll(ZRN_Utf8ToWide(service + "/inside"), "kept");
    EXPECT_EQ(1, RunProgram("-Unregister", kept, output)) << output;
    EXPECT_NE(std::string::npos, output.find("quorrel: unregistration failed: ")) << output;
    EXPECT_NE(std::string::npos, output.find("services/ZOV.Quorrel.v27.service' (Is a directory)")) << output;
    EXPECT_EQ("kept", TempFolder::ReadAll(ZRN_Utf8ToWide(service + "/inside")));
}

}  // namespace
