/*
 * Checks the hooks through which the program shows message boxes, wait cursors, help and links,
 * and the conversion of file filters to Qt's form. A recorder stands in for the user in the first
 * test, keeping each box and giving prepared answers; the help test uses the default hooks and
 * reads the log instead.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "UiTestSupport.h"
#include "core/Status.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/UIHooks.h"
#include "platform/ui/WaitCursor.h"
#include "support/LogCapture.h"
#include "support/UIHooksRecorder.h"

TEST(UIHooks, StatusErrorBoxShowsTheTextAndTheStatusNameOnlyForAFailure) {
    UiTestResources res;
    UIHooksRecorder hooks;
    ShowStatusErrorBox(233, ZRN_STATUS_OK);
    EXPECT_TRUE(hooks.boxes.empty());
    ShowStatusErrorBox(233, ZRN_STATUS_TIME_OUT);
    ShowStatusErrorBox(L"Plain text", ZRN_STATUS_OPERATION_FAILED);
    ShowStatusErrorText(L"Own text", 0);
    // Of the four calls only the two with a failure status add a box; ZRN_STATUS_OK and 0 show
    // nothing.
    ASSERT_EQ(hooks.boxes.size(), 2u);
    EXPECT_EQ(hooks.boxes[0].text,
              L"An error occurred while attempting to display the log window:\n\nZRN_STATUS_TIME_OUT");
    EXPECT_EQ(hooks.boxes[0].caption, L"UI Test");
    EXPECT_EQ(hooks.boxes[0].type, static_cast<uint32_t>(ZRN_UIHooks::ZRN_MB_OK));
    EXPECT_EQ(hooks.boxes[1].text, L"Plain text:\n\nZRN_STATUS_OPERATION_FAILED");

    // The answer has to be queued before the call, since the recorder returns it in place of a
    // user's choice.
    hooks.boxAnswers = {ZRN_UIHooks::ZRN_IDNO};
    EXPECT_EQ(ZRN_AppMessageBox(32781, ZRN_UIHooks::ZRN_MB_YESNO | ZRN_UIHooks::ZRN_MB_ICONWARNING |
                                           ZRN_UIHooks::ZRN_MB_DEFBUTTON2),
              ZRN_UIHooks::ZRN_IDNO);
    EXPECT_EQ(hooks.boxes.back().text, L"Clear the contents of the log\nClear Log");
    {
        // The inner scope ends the wait cursor through its destructor, bringing the depth back to
        // 0, while the count of begins stays at 1.
        ZRN_WaitCursor wait;
        EXPECT_EQ(hooks.waitCursorDepth, 1);
    }
    EXPECT_EQ(hooks.waitCursorDepth, 0);
    EXPECT_EQ(hooks.waitCursorBegins, 1);
}

TEST(UIHooks, DefaultHelpGoesToTheProgramsViewer) {
    ZrnTestApp();
    LogCapture log;
    EXPECT_FALSE(ZRN_UIHooks::Get()->ShowHelp(L"index.htm"));
    EXPECT_EQ(log.Count(L"Help - No help viewer for page 'index.htm'"), 1u);
    std::vector<std::wstring> pages;
    ZRN_UIHooks::SetHelpHandler([&pages](const std::wstring& page) {
        pages.push_back(page);
        return true;
    });
    EXPECT_TRUE(ZRN_UIHooks::Get()->ShowHelp(L"dialog_lens.htm"));
    // The handler is static and refers to the local vector, so it is removed before that vector
    // goes out of scope.
    ZRN_UIHooks::SetHelpHandler(nullptr);
    EXPECT_EQ(pages, (std::vector<std::wstring>{L"dialog_lens.htm"}));
    // The host contains a space and %zz is no percent escape, so the address is rejected and the
    // failure logged.
    EXPECT_FALSE(ZRN_UIHooks::Get()->OpenUrl(L"http://exa mple/%zz"));
    EXPECT_EQ(log.Count(L"Failed to open URL"), 1u);
}

TEST(UIHooks, FileFiltersInQtForm) {
    const struct {
        const wchar_t* filter;
        const wchar_t* qt;
    } cases[] = {
        {L"Device Configuration (*.zovcfg)|*.zovcfg|All Files (*.*)|*.*||",
         L"Device Configuration (*.zovcfg);;All Files (*)"},
        {L"Quorrel Layout (*.xml)|*.xml|All Files (*.*)|*.*||", L"Quorrel Layout (*.xml);;All Files (*)"},
        {L"Pictures|*.bmp;*.png||", L"Pictures (*.bmp *.png)"},
        {L"", L""},
        {L"Odd|", L""},
    };
    // Labels and patterns alternate between bars. A label that already shows its pattern is kept,
    // while "Pictures" gains "(*.bmp *.png)", with spaces for semicolons. "*.*" becomes "*",
    // because in Qt the former would miss names without a dot. A label without a pattern, as in
    // "Odd|", yields nothing.
    for (const auto& c : cases) EXPECT_EQ(ZRN_UIHooks::ToQtFilter(c.filter), c.qt) << c.filter;
}
