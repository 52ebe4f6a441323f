/*
 * Writes a fixed list of remarks about the camera tests to the log and returns ZRN_STATUS_OK in
 * every case. The rows of kNotes pair a log category with a text, and TestNotes walks them from
 * first to last, so the order in the table is the order in the log. The category is chosen per
 * row, which lets one remark stand out as an error within a block of plain information. Each text
 * is handed to the log as its format, without arguments, and the row count is fixed by an
 * assertion at compile time.
 */
#include "camera/DeveloperTestThread.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

// One log entry. A note longer than a line is spread over several rows, so rows that belong
// together must stay neighbours.
struct NoteLine {
    // Passed unchanged as the category of the log call, so it must be one of the ZRN_LOG values.
    uint32_t category;
    const wchar_t* text;  // a log format: a doubled percent sign prints one
};

// Short names for the two categories in use, which keep the rows of the table on one line; the
// unnamed namespace confines them to these notes.
constexpr uint32_t I = ZRN_LOG_INFO;
constexpr uint32_t E = ZRN_LOG_ERROR;

// Rows such as "===== TEST 200 =====" act as headings: what follows belongs to that test until the
// next heading, so a new remark has to be inserted inside its block.
const NoteLine kNotes[] = {
    {I, L"===================================================="},
    {I, L"======= Developer Issues ==========================="},
    {I, L"===================================================="},
    {I, L"===== Connnect Error for Cohu protocol====="},
    {I, L"On connect the tours are read.  "},
    {I, L"   The Tour presets read works fine."},
    {I, L"   The Tour dwells read return the presets rather then the dwells."},
    {I, L"   Going to a preset does not stop a tour like it should."},
    {I, L"   The goto Zoom value does note work.  Try using the Zoom Slider."},
    {I, L"   What is the equation to conver from Zoom to magnification using Cohu protocol?"},
    {I, L"   Zoom only return descreet value rather than a smooth scale."},
    {I, L"===== TEST 100 ====="},
    {I, L"This test sets 8 privacy zones.  The zones are all evenly spaced and the same size."},
    {I, L"The zones do not work"},
    {I, L"Note: If you create a single zone it works"},
    {E, L"Note: If you delete a zone while the video is blanked you can not get the video back."},
    {I, L"Note: Create a privacy zone about 90 degrees wide.  Going through it works."},
    {I, L"      Try moving in and out of it with little moves on the joystick."},
    {E, L"      The zome stops working."},
    {I, L"===== TEST 200 ====="},
    {I, L"This test sets up 16 touching sectors with IDs."},
    {E, L"It does not work"},
    {I, L"===== TEST 210 ====="},
    {I, L"This test sets up 16 sectors with 50%% gaps."},
    {E, L"It does not work"},
    {I, L"===== TEST 220 ====="},
    {I, L"This test sets up 16 sectors with with 50%% overlap."},
    {E, L"It does not work"},
    {I, L"===== TEST 300 ====="},
    {I, L"This test sets several presets then cycles through then till you hit abort."},
    {I, L"This test works fine."},
    {I, L"===== TEST 409 ====="},
    {I, L"This test sets nine presets on a grid for use with the tour test."},
    {I, L"===== TEST 464 ====="},
    {I, L"This test sets 64 presets on a grid."},
    {I, L"I have used it to set preset names to show the issue with test 600."},
    {I, L"I have always aborted this test before it finishes.  Otherwise it will mask the issue shown by test 600"},
    {I, L"===== TEST 500 ====="},
    {I, L"This test programs Tour 1, Tour 2 and Tour 3 using preset 1 through 9"},
    {I, L"It is recomended that you run test 409 to set the 9 presets first"},
    {I, L"After programing Tour 1 it runs Tour 1"},
    {E, L"The Stop Tour 2 command used to program Tour 2 stops Tour 1 also"},
    {I, L"===== TEST 501 ====="},
    {I, L"This test programs Tour 1, Tour 2 and Tour 3 using preset 1 through 9"},
    {I, L"It is recomended that you run test 409 to set the 9 presets first"},
    {I, L"After programing Tour 2 it runs Tour 2"},
    {E, L"The Stop Tour 3 command used to program Tour 3 stops Tour 2 also"},
    {I, L"===== TEST 502 ====="},
    {I, L"This test programs Tour 1, Tour 2 and Tour 3 using  preset 1 through 9"},
    {I, L"It is recomended that you run test 409 to set the 9 presets first"},
    {I, L"After programing Tour 3 it runs Tour 3"},
    {I, L"===== TEST 600 ====="},
    {I, L"The corvane does not respond to GetPresetName unless the Name has previous been set"},
    {I, L"This test trys to read all 64 names"},
    {I, L"===== TEST 780 - 786 ====="},
    {I, L"This test sets the exposure mode to one of Auto, Manual, Shutter, Iris, Brightness, Spot AE and Program AE+ (DSS)"},
    {I, L"This test trys to read all 64 names"},
    {I, L"===== TEST 900 ====="},
    {I, L"This test enables the temperature/pressure log on the analog Corvane"},
    {I, L"===== TEST 901 ====="},
    {I, L"This test reads the RTC from the analog Corvane and displays it in the quorrel log"},
    {I, L"===== TEST 902 ====="},
    {I, L"This test syncs the RTC of the analog Corvane with the local PC time"},
    {I, L"===== TEST 903 ====="},
    {I, L"This test reads the temperature/pressure log from the analog Corvane and displays it in the quorrel log"},
};
// Adding or removing a row stops the build until this number is changed with it.
static_assert(sizeof(kNotes) / sizeof(kNotes[0]) == 65);

}  // namespace

// Test 10: the developer's notes on what the tests show. Touches no camera.
ZRN_Status DeveloperTestThread::TestNotes() {
    // The text is the format itself and no arguments follow: "50%% gaps" is logged as "50% gaps",
    // while a single percent sign would make the log look for an argument that was not passed.
    for (const NoteLine& line : kNotes) ZRN_LOG(line.category, line.text);
    return ZRN_STATUS_OK;
}
