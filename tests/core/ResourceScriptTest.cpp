/*
 * Parses resource texts held in memory with ZRN_ResourceScript and compares what its getters
 * return with hand-written expectations. One long valid text covers strings, a dialog, a menu, a
 * toolbar, accelerators and images. The same text is loaded again before each faulty one, so that
 * a failed parse is seen to empty a script that was full. The faulty texts sit in a table beside a
 * part of the message they must give. The limits on size and count use generated texts that lie on
 * a bound or one past it.
 */
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include "core/ResourceScript.h"
#include "core/ResourceStyles.h"
#include "support/LogCapture.h"

using namespace ZRN_ResourceStyles;
using namespace std::literals;

namespace {

const char kScript[] =
    "\xEF\xBB\xBF// A resource text with one of everything.\n"
    "STRINGTABLE\n"
    "BEGIN\n"
    "    128 \"Dialog one\"\n"
    "    32781, \"Clear the contents of the log\\nClear Log\"\n"
    "    0xE000 \"Say \"\"hi\"\"\\t\\\\ \\\"\xC3\xA9\\\"\"\n"
    "END\n"
    "STRINGTABLE { 129 \"second block\" }\n"
    "/* ids are kept apart per type */\n"
    "128 DIALOGEX 0, 0, 200, 100\n"
    "STYLE DS_SETFONT | WS_CHILD | WS_CLIPCHILDREN\n"
    "EXSTYLE WS_EX_CONTROLPARENT\n"
    "CAPTION \"Panel\"\n"
    "FONT 8, \"MS Shell Dlg\", 400, 0, 0x1\n"
    "BEGIN\n"
    "    LTEXT \"&Name:\", IDC_STATIC, 7, 7, 40, 8\n"
    "    EDITTEXT 1001, 50, 5, 100, 14, ES_AUTOHSCROLL | ES_NUMBER\n"
    "    COMBOBOX 1002, 50, 22, 100, 60, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP\n"
    "    AUTOCHECKBOX \"&Wiper\", 1003, 7, 40, 60, 10, NOT WS_TABSTOP\n"
    "    DEFPUSHBUTTON \"OK\", IDOK, 90, 80, 50, 14, NOT WS_VISIBLE\n"
    "    CONTROL \"\", 1004, \"SysListView32\", LVS_REPORT | WS_BORDER, 7, 55, -0, 20, WS_EX_CLIENTEDGE\n"
    "    ICON \"251\", 1005, -4, 60\n"
    "    CONTROL 134, 1029, \"Static\", SS_BITMAP | SS_CENTERIMAGE | SS_NOTIFY | WS_TABSTOP, 150, 40, 17, 15\n"
    "    COMBOBOX 1006, 0, 0, 10, 10\n"
    "    COMBOBOX 1007, 0, 0, 10, 10, CBS_DROPDOWN\n"
    "END\n"
    "128 MENU\n"
    "BEGIN\n"
    "    POPUP \"&File\"\n"
    "    BEGIN\n"
    "        MENUITEM \"&Connect\\tCtrl+O\", 32771\n"
    "        MENUITEM SEPARATOR\n"
    "        MENUITEM \"Disco&ver\", 32773, GRAYED CHECKED\n"
    "        POPUP \"__DNT__PANEL\", INACTIVE { MENUITEM \"x\", 1 }\n"
    "    END\n"
    "END\n"
    "128 TOOLBAR 16, 15\n"
    "BEGIN\n"
    "    BUTTON 57600\n"
    "    SEPARATOR\n"
    "    BUTTON 57664\n"
    "END\n"
    "128 ACCELERATORS\n"
    "BEGIN\n"
    "    \"O\", 32771, VIRTKEY, CONTROL\n"
    "    VK_F5, 32807, VIRTKEY\n"
    "    \"1\", 33313, VIRTKEY, CONTROL, ALT, NOINVERT\n"
    "    \"^C\", 57634\n"
    "    \"a\", 57635, ASCII\n"
    "END\n"
    "128 BITMAP \"bitmaps/toolbar.bmp\"\n"
    "251 ICON \"icons/state.png\"\n"
    "324 RCDATA \"raw/error.png\"\n";

// Pairs a faulty text with a fragment of the message it must produce. The text is a string_view
// with a literal of known length because one case holds a zero byte, where a plain character
// pointer would end too early.
struct ErrorCase {
    std::string_view text;
    const char* reason;
};

// A reason is searched for inside the whole message, so the place is spelled out only where it
// matters. In the first case the opening quote is the 21st character, and the error points there,
// not at the line break that cuts the text off. In the second the column is 25, the repeated id
// and not its text.
const ErrorCase kErrors[] = {
    {"STRINGTABLE BEGIN 1 \"open\nEND"sv, "line 1, column 21: text without its closing quote"},
    {"STRINGTABLE BEGIN 1 \"a\" 1 \"b\" END"sv, "line 1, column 25: string 1 is defined twice"},
    {"STRINGTABLE BEGIN 65536 \"a\" END"sv, "string id out of range (0 to 65535)"},
    {"STRINGTABLE BEGIN 1 \"\\q\" END"sv, "unknown escape \\q"},
    {"STRINGTABLE BEGIN 1 \"\xC3\" END"sv, "text is not valid UTF-8"},
    {"STRINGTABLE BEGIN 1 \"a\""sv, "END expected"},
    {"STRINGTABLE BEGIN 1 \"a\" END $"sv, "unexpected character '$'"},
    {"LANGUAGE 9, 1"sv, "resource id or STRINGTABLE expected"},
    {"5 STRINGS"sv, "unknown resource type 'STRINGS'"},
    {"5 DIALOGEX 0, 0, 10, 10 BEGIN EDITTEXT -2, 0, 0, 1, 1 END"sv, "control id out of range (-1 to 65535)"},
    {"5 DIALOGEX 0, 0, 10, 10 BEGIN EDITTEXT 1, 40000, 0, 1, 1 END"sv, "x out of range (-32768 to 32767)"},
    {"5 DIALOGEX 0, 0, 10, 10 BEGIN EDITTEXT 1, 0, 0, 1, 1, ES_NOPE END"sv, "unknown style 'ES_NOPE'"},
    {"5 DIALOGEX 0, 0, 10, 10 BEGIN SPINNER 1, 0, 0, 1, 1 END"sv, "unknown control statement 'SPINNER'"},
    {"5 DIALOGEX 0, 0, 10, 10 BEGIN END 5 DIALOG 0, 0, 1, 1 BEGIN END"sv, "dialog 5 is defined twice"},
    {"5 DIALOGEX 0, 0, 10, 10 BEGIN CONTROL \"\", 1, \"\", 0, 0, 0, 1, 1 END"sv, "empty class name"},
    {"5 MENU BEGIN POPUP \"a\" BEGIN POPUP \"b\" BEGIN POPUP \"c\" BEGIN POPUP \"d\" BEGIN POPUP \"e\" BEGIN "
     "POPUP \"f\" BEGIN POPUP \"g\" BEGIN POPUP \"h\" BEGIN END END END END END END END END END"sv,
     "pop-ups nested more than 8 deep"},
    {"5 MENU BEGIN MENUITEM \"a\", 1, SHINY END"sv, "menu option expected"},
    {"5 TOOLBAR 16, 15 BEGIN BUTTON 0 END"sv, "command id out of range (1 to 65535)"},
    {"5 ACCELERATORS BEGIN VK_F5, 1 END"sv, "a VK_ key needs VIRTKEY"},
    {"5 ACCELERATORS BEGIN \"^C\", 1, VIRTKEY END"sv, "a ^ key cannot be VIRTKEY"},
    {"5 ACCELERATORS BEGIN \"c\", 1, CONTROL END"sv, "CONTROL, SHIFT and ALT need VIRTKEY"},
    {"5 ACCELERATORS BEGIN \"ab\", 1 END"sv, "accelerator key must be one character"},
    {"5 BITMAP \"/x/a.bmp\""sv, "file name must be a path relative to the resource text"},
    {"5 BITMAP \"a/../../b.bmp\""sv, "file name with an empty, '.' or '..' part"},
    {"5 BITMAP \"a.bmp\" 5 BITMAP \"b.bmp\""sv, "bitmap 5 is defined twice"},
    {"99999999999 MENU"sv, "number out of range"},
    {"5x MENU"sv, "letters after a number"},
    {"/* never closed"sv, "line 1, column 1: comment without its end"},
    {"STRINGTABLE BEGIN 1 \"a\0b\" END"sv, "zero byte in a text"},
};

}  // namespace

TEST(ResourceScript, ReadsEveryResourceType) {
    ZRN_ResourceScript script;
    std::string error;
    // The size leaves out the zero that ends the literal, as a zero byte is not part of the
    // resource text.
    ASSERT_EQ(script.Parse(kScript, sizeof(kScript) - 1, &error), ZRN_STATUS_OK) << error;

    const ZRN_StringTable& strings = script.GetStrings();
    EXPECT_EQ(strings.GetCount(), 4u);
    EXPECT_EQ(*strings.Find(32781), L"Clear the contents of the log\nClear Log");
    EXPECT_EQ(*strings.Find(0xE000), L"Say \"hi\"\t\\ \"\u00E9\"");
    EXPECT_EQ(*strings.Find(129), L"second block");

    const ZRN_DialogTemplate* dialog = script.FindDialog(128);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_cx, 200);
    // 0x40 is the value of DS_SETFONT. The style holds exactly the flags the text names, with no
    // WS_VISIBLE added as there is for controls.
    EXPECT_EQ(dialog->m_style, 0x40u | WS_CHILD | WS_CLIPCHILDREN);
    EXPECT_EQ(dialog->m_exStyle, WS_EX_CONTROLPARENT);
    EXPECT_EQ(dialog->m_caption, L"Panel");
    EXPECT_EQ(dialog->m_fontPoints, 8);
    EXPECT_EQ(dialog->m_fontFace, L"MS Shell Dlg");
    ASSERT_EQ(dialog->m_controls.size(), 10u);
    // Expected controls in the order of the text. Each starts from WS_CHILD and WS_VISIBLE plus
    // the defaults of its statement, and NOT takes a default away: the check box loses WS_TABSTOP,
    // the OK button WS_VISIBLE. The edit field keeps its border and tab stop beside the styles
    // given. A combo box differs: without a style it is CBS_SIMPLE with a tab stop, but 1007 names
    // CBS_DROPDOWN and so has no tab stop.
    const struct {
        const wchar_t* cls;
        int32_t id;
        uint32_t style;
    } controls[] = {
        {L"Static", -1, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT},
        {L"Edit", 1001, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER},
        {L"ComboBox", 1002, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL},
        {L"Button", 1003, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX},
        {L"Button", 1, WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {L"SysListView32", 1004, WS_CHILD | WS_VISIBLE | 0x1u | WS_BORDER},
        {L"Static", 1005, WS_CHILD | WS_VISIBLE | SS_ICON},
        {L"Static", 1029, 0x5001030Eu},
        {L"ComboBox", 1006, WS_CHILD | WS_VISIBLE | CBS_SIMPLE | WS_TABSTOP},
        {L"ComboBox", 1007, WS_CHILD | WS_VISIBLE | CBS_DROPDOWN},
    };
    // The index is printed on failure because the three checks look alike for all ten controls.
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(dialog->m_controls[i].m_class, controls[i].cls) << i;
        EXPECT_EQ(dialog->m_controls[i].m_id, controls[i].id) << i;
        EXPECT_EQ(dialog->m_controls[i].m_style, controls[i].style) << i;
    }
    EXPECT_EQ(dialog->m_controls[0].m_text, L"&Name:");
    EXPECT_EQ(dialog->m_controls[5].m_exStyle, WS_EX_CLIENTEDGE);
    // The title of an ICON or CONTROL may be a quoted text or a bare number; both are kept as
    // text, "251" here and "134" for the bitmap control.
    EXPECT_EQ(dialog->m_controls[6].m_text, L"251");
    EXPECT_EQ(dialog->m_controls[6].m_x, -4);
    EXPECT_EQ(dialog->m_controls[7].m_text, L"134");
    // Counted from 1 at the start of kScript, so a line added above that control changes this
    // number.
    EXPECT_EQ(dialog->m_controls[7].m_line, 23);

    const ZRN_MenuTemplate* menu = script.FindMenu(128);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->m_items.size(), 1u);
    const ZRN_MenuItemTemplate& file = menu->m_items[0];
    EXPECT_EQ(file.m_kind, ZRN_MenuItemTemplate::ZRN_ITEM_POPUP);
    ASSERT_EQ(file.m_items.size(), 4u);
    EXPECT_EQ(file.m_items[0].m_text, L"&Connect\tCtrl+O");
    EXPECT_EQ(file.m_items[0].m_id, 32771);
    EXPECT_EQ(file.m_items[1].m_kind, ZRN_MenuItemTemplate::ZRN_ITEM_SEPARATOR);
    // The two options stand in the text without a comma between them and are still combined.
    EXPECT_EQ(file.m_items[2].m_flags, MF_GRAYED | MF_CHECKED);
    EXPECT_EQ(file.m_items[3].m_text, L"__DNT__PANEL");
    EXPECT_EQ(file.m_items[3].m_flags, MF_INACTIVE);

    const ZRN_ToolBarTemplate* bar = script.FindToolBar(128);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->m_buttonWidth, 16);
    // A separator is stored as 0 among the command ids. That stays unambiguous because BUTTON 0 is
    // refused, as kErrors shows.
    EXPECT_EQ(bar->m_buttons, (std::vector<int32_t>{57600, 0, 57664}));

    const ZRN_AcceleratorTable* keys = script.FindAccelerators(128);
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->m_entries.size(), 5u);
    EXPECT_EQ(keys->m_entries[0].m_key, 'O');
    EXPECT_EQ(keys->m_entries[0].m_flags, FVIRTKEY | FCONTROL);
    // 0x74 is the virtual key code of F5, found from the name VK_F5.
    EXPECT_EQ(keys->m_entries[1].m_key, 0x74);
    EXPECT_EQ(keys->m_entries[2].m_flags, FVIRTKEY | FCONTROL | FALT | FNOINVERT);
    // "^C" is stored as the control character itself: 'C' is 0x43, less 0x40 gives 3.
    EXPECT_EQ(keys->m_entries[3].m_key, 3);
    EXPECT_EQ(keys->m_entries[4].m_key, 'a');

    EXPECT_EQ(*script.FindImage(ZRN_ResourceScript::ZRN_IMAGE_BITMAP, 128), "bitmaps/toolbar.bmp");
    EXPECT_EQ(*script.FindImage(ZRN_ResourceScript::ZRN_IMAGE_ICON, 251), "icons/state.png");
    EXPECT_EQ(*script.FindImage(ZRN_ResourceScript::ZRN_IMAGE_RAW, 324), "raw/error.png");
    // Id 251 exists as an icon only, so asking for a bitmap with it must find nothing.
    EXPECT_EQ(script.FindImage(ZRN_ResourceScript::ZRN_IMAGE_BITMAP, 251), nullptr);
}

TEST(ResourceScript, FaultsNameTheirPlaceAndLeaveNothing) {
    LogCapture log;
    for (const ErrorCase& c : kErrors) {
        ZRN_ResourceScript script;
        // Fills the script first; without this the checks for no strings and no dialog below would
        // pass even if a failed parse left old content behind.
        ASSERT_EQ(script.Parse(kScript, sizeof(kScript) - 1), ZRN_STATUS_OK);
        std::string error;
        const std::string text(c.text);
        // Drops whatever the good parse logged, so the count below belongs to the faulty text
        // alone.
        log.Clear();
        EXPECT_EQ(script.Parse(text.data(), text.size(), &error), ZRN_STATUS_FILE_INVALID_FORMAT) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
        EXPECT_EQ(script.GetStrings().GetCount(), 0u) << c.text;
        EXPECT_EQ(script.FindDialog(128), nullptr) << c.text;
        // One fault gives one log line: parsing stops at the first error and does not report
        // others that follow from it.
        EXPECT_EQ(log.Count(L"Resource text - line "), 1u) << c.text;
    }
}

TEST(ResourceScript, LimitsOfSizeAndCount) {
    LogCapture log;
    ZRN_ResourceScript script;
    std::string error;
    // Blanks alone hold no syntax fault, so the refusal comes from the size, and with a different
    // status than a fault in the text gets.
    const std::string huge(ZRN_ResourceScript::ZRN_MAX_TEXT_SIZE + 1, ' ');
    EXPECT_EQ(script.Parse(huge.data(), huge.size(), &error), ZRN_STATUS_INVALID_PARAMETER);

    // 4096 characters are the longest text accepted; the next case adds one more and must fail.
    std::string longText = "STRINGTABLE BEGIN 1 \"" + std::string(4096, 'a') + "\" END";
    EXPECT_EQ(script.Parse(longText.data(), longText.size()), ZRN_STATUS_OK);
    longText = "STRINGTABLE BEGIN 1 \"" + std::string(4097, 'a') + "\" END";
    EXPECT_EQ(script.Parse(longText.data(), longText.size(), &error), ZRN_STATUS_FILE_INVALID_FORMAT);
    EXPECT_NE(error.find("text longer than 4096 characters"), std::string::npos);

    std::string many = "5 DIALOGEX 0, 0, 10, 10 BEGIN\n";
    for (int i = 0; i < 1025; ++i) many += "EDITTEXT 1, 0, 0, 1, 1\n";
    many += "END";
    EXPECT_EQ(script.Parse(many.data(), many.size(), &error), ZRN_STATUS_FILE_INVALID_FORMAT);
    EXPECT_NE(error.find("line 1026, column 1: more than 1024 controls in a dialog"), std::string::npos) << error;

    // An empty text is valid even with a null pointer, and the failed parse just before does not
    // stop the same script from being used again.
    EXPECT_EQ(script.Parse(nullptr, 0), ZRN_STATUS_OK);
}
