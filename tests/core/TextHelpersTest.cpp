/*
 * Checks the functions that turn codes into display texts, using the string table parsed from the
 * controller's real resource file. ControllerStrings installs that table for the length of a test
 * and takes it out again, since the lookups reach it through shared state and not through a
 * parameter. Fixed cases cover single rows and fallbacks, a sweep counts the rows of all tables,
 * and the last test runs lookups on several threads at once.
 */
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "core/ResourceScript.h"
#include "core/StringTable.h"
#include "core/TextHelpers.h"

namespace {

// The controller's own string table, installed for the test.
class ControllerStrings {
public:
    // Reads the file as raw bytes, parses it and installs the strings. The check is an EXPECT
    // because the fatal ASSERT form contains a return that a constructor does not allow.
    ControllerStrings() {
        std::ifstream in(std::string(ZRN_SOURCE_DIR) + "/quorrel/Quorrel.rc", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string bytes = text.str();
        std::string error;
        status = script.Parse(bytes.data(), bytes.size(), &error);
        EXPECT_EQ(status, ZRN_STATUS_OK) << error;
        // Hands over the address of a table that lives inside script, so this object must outlive
        // every lookup.
        ZRN_StringTable::Install(&script.GetStrings());
    }
    // The body runs before the members are destroyed, so the table is uninstalled while script
    // still exists. This also lets MissingStringsGiveEmptyTexts start with no table.
    ~ControllerStrings() { ZRN_StringTable::Install(nullptr); }
    ZRN_ResourceScript script;
    ZRN_Status status;
};

using TextFunction = void (*)(std::wstring&, int32_t);

// One call and its exact result; the name serves only to tell the cases apart in a failure
// message.
struct TableCase {
    const char* name;
    TextFunction function;
    int32_t value;
    const wchar_t* expected;
};

// Many cases stand on the edge of a table: video format 18 is a row, 19 is not. Ranges may have
// gaps, as white balance 3 is unknown while 15 has a text. A plain "Unknown" is a row of its own,
// for value -1 in some tables, whereas the fallback adds the kind and the number. INT32_MIN checks
// that the most negative value is still printed in full.
const TableCase kTableCases[] = {
    {"address validation 1", AddressValidationErrorText, 1,
     L"The IP Address is assigned to the address used for broadcasting on the sub net.  Change either the IP "
     L"Address or the Network Mask."},
    {"address validation 0", AddressValidationErrorText, 0, L"Unknown address validation error: 0"},
    {"configuration error 12", ConfigurationErrorText, 12,
     L"The MTU value is invalid.  Valid values are between 262 and 1500, inclusive."},
    {"configuration error 18", ConfigurationErrorText, 18, L"Unknown configuration error: 18"},
    {"configuration warning 0", ConfigurationWarningText, 0,
     L"The maximum total video output frame rate is 30 frames per second.  Exceeding this limit may degrade "
     L"video output performance."},
    {"configuration warning -1", ConfigurationWarningText, -1, L"Unknown configuration warning: -1"},
    {"message protocol 14", MessageProtocolText, 14, L"Javelin"},
    {"message protocol 13", MessageProtocolText, 13, L"Pass-Through (Raw)"},
    {"message protocol 15", MessageProtocolText, 15, L"Unknown message protocol: 15"},
    {"transport 2", EthernetTransportText, 2, L"Serial"},
    {"transport 3", EthernetTransportText, 3, L"Unknown ethernet transport: 3"},
    {"camera model 15", CameraModelText, 15, L"DARC IVSR"},
    {"camera model 42", CameraModelText, 42, L"Unknown camera model: 42"},
    {"file state 10", FileStateText, 10, L"File Transfer Complete"},
    {"file state 0", FileStateText, 0, L"Unknown file state: 0"},
    {"file state 11", FileStateText, 11, L"Unknown file state: 11"},
    {"device mode -1", DeviceModeText, -1, L"Unknown"},
    {"device mode 2", DeviceModeText, 2, L"Diagnostics"},
    {"device mode -2", DeviceModeText, -2, L"Unknown device mode: -2"},
    {"white balance 1", WhiteBalanceText, 1, L"Manual"},
    {"white balance 3", WhiteBalanceText, 3, L"Unknown white balance: 3"},
    {"white balance 15", WhiteBalanceText, 15, L"Auto (Tracing White Mode)"},
    {"exposure mode -1", ExposureModeText, -1, L"Unknown"},
    {"exposure mode 6", ExposureModeText, 6, L"Day/Night Priority + Auto Slow Shutter"},
    {"exposure mode 9", ExposureModeText, 9, L"Unknown exposure mode: 9"},
    {"video format -1", VideoFormatText, -1, L"Unknown"},
    {"video format 18", VideoFormatText, 18, L"1080i/60 (30 PsF)"},
    {"video format 19", VideoFormatText, 19, L"Unknown video format: 19"},
    {"slow shutter 2", SlowShutterText, 2, L"1/60"},
    {"slow shutter 8", SlowShutterText, 8, L"Unknown slow shutter: 8"},
    {"EIS mode 2", EisModeText, 2, L"5Hz"},
    {"EIS mode -2147483648", EisModeText, INT32_MIN, L"Unknown EIS mode: -2147483648"},
};

}  // namespace

TEST(TextHelpers, TablesGiveTheirRowsAndFallbacks) {
    ControllerStrings strings;
    for (const TableCase& c : kTableCases) {
        // Starting from old content shows that the function replaces the text and does not append
        // to it.
        std::wstring text = L"left over";
        c.function(text, c.value);
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST(TextHelpers, EveryRowOfEveryTableHasItsText) {
    ControllerStrings strings;
    const std::pair<const char*, TextFunction> functions[] = {
        {"address validation", AddressValidationErrorText}, {"configuration error", ConfigurationErrorText},
        {"configuration warning", ConfigurationWarningText}, {"message protocol", MessageProtocolText},
        {"transport", EthernetTransportText},                {"camera model", CameraModelText},
        {"file state", FileStateText},                       {"device mode", DeviceModeText},
        {"white balance", WhiteBalanceText},                 {"exposure mode", ExposureModeText},
        {"video format", VideoFormatText},                   {"slow shutter", SlowShutterText},
        {"EIS mode", EisModeText},
    };
    int listed = 0;
    for (const auto& f : functions) {
        // The range must cover every value that has a row, as a row outside it would be missing
        // from the count of 126.
        for (int32_t value = -3; value <= 25; ++value) {
            std::wstring text;
            f.second(text, value);
            EXPECT_FALSE(text.empty()) << f.first << " " << value;
            // A fallback starts with "Unknown " and goes on, so the exact word "Unknown" counts as
            // a row. An empty text would be counted too, which is why the check above has to catch
            // it.
            if (text.rfind(L"Unknown ", 0) != 0 || text == L"Unknown") ++listed;
        }
    }
    // Every row of the thirteen tables (126 of them) found its string.
    EXPECT_EQ(listed, 126);
}

TEST(TextHelpers, EnumValueTextFollowsTheStringType) {
    ControllerStrings strings;
    // The type picks the table: 0 gives status names, 4 protocols, 5 transports, 8 device modes,
    // 11 video formats, 13 EIS modes. A known type with an unknown value gets the fallback of its
    // table, as with 8 and -2. An unknown type gets a text naming both numbers, and 12 is one even
    // though it lies between two known types.
    const struct {
        int32_t type, value;
        const wchar_t* expected;
    } cases[] = {
        {0, 203, L"ZRN_STATUS_TIME_OUT"},
        {4, 3, L"Pelco D"},
        {5, 2, L"Serial"},
        {8, -2, L"Unknown device mode: -2"},
        {11, 18, L"1080i/60 (30 PsF)"},
        {12, 3, L"Unknown string type: 12; value: 3"},
        {13, 1, L"10Hz"},
        {14, 0, L"Unknown string type: 14; value: 0"},
        {-1, -5, L"Unknown string type: -1; value: -5"},
    };
    for (const auto& c : cases) {
        std::wstring text = L"left over";
        EnumValueText(text, c.type, c.value);
        EXPECT_EQ(text, c.expected) << c.type << "/" << c.value;
    }
}

TEST(TextHelpers, MissingStringsGiveEmptyTexts) {
    std::wstring text = L"left over";
    // Has to run before ControllerStrings is created, as it checks a lookup with no table at all.
    LoadStringResource(132, text);
    EXPECT_EQ(text, L"") << "no table installed";
    ControllerStrings strings;
    // Only 133 has a string. The last two ids do not fit in 16 bits, and a failed lookup must
    // clear the old text.
    for (int32_t id : {133, 65535, 70000, -1}) {
        text = L"left over";
        LoadStringResource(id, text);
        EXPECT_EQ(text.empty(), id != 133) << id;
    }
    // A null name counts as empty, which leaves the blank before the colon.
    UnknownValueText(nullptr, 7, text);
    EXPECT_EQ(text, L"Unknown : 7");
}

TEST(TextHelpers, SystemErrorTextsAreTheFirstLineOrTheUnknownCode) {
    std::wstring text;
    WindowsErrorText(text, ENOENT);
    const std::string expected = std::strerror(ENOENT);
    // Widening byte by byte is enough here because the message is plain ASCII.
    EXPECT_EQ(text, std::wstring(expected.begin(), expected.end()));
    EXPECT_EQ(text.find_first_of(L"\r\n"), std::wstring::npos);
    WindowsErrorText(text, 123456);
    // Unknown codes are shown as eight hexadecimal digits: 123456 is 0x1E240, padded with zeros in
    // front, and -1 appears as its unsigned 32-bit pattern.
    EXPECT_EQ(text, L"Unknown error code (0001E240)");
    WindowsErrorText(text, -1);
    EXPECT_EQ(text, L"Unknown error code (FFFFFFFF)");
    // No call may come between this line and the next, since it could change errno.
    errno = EACCES;
    GetLastErrorText(text);
    EXPECT_EQ(text, L"Permission denied");
}

TEST(ThreadsTextHelpers, LookupsRunOnManyThreads) {
    ControllerStrings strings;
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so no lock is needed, and the results are read
    // after the joins.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            std::wstring text;
            for (int i = 0; i < 2000; ++i) {
                EnumValueText(text, 4, 3);
                if (text != L"Pelco D") ++wrong[t];
                // Mixes system error lookups into the table lookups; only the latter are compared.
                WindowsErrorText(text, ENOENT);
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int w : wrong) EXPECT_EQ(w, 0);
}
