/*
 * Checks the text that NtcipPrintableText streams for plain, control and high bytes.
 */
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include "ntcip/NtcipPrintableText.h"

namespace {

TEST(NtcipPrintableText, PrintableBytesStayOthersBecomeHex) {
    // The length 5 keeps the leading zero byte, at which a bare literal would end.
    const struct {
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"", L""},
        {"abc ~", L"abc ~"},
        {std::string("\x00\x1F\x7F\x80\xFF", 5), L"<00><1F><7F><80><FF>"},
        {std::string("A\nB<", 4), L"A<0A>B<"},
    };
    for (const auto& c : cases) {
        std::wostringstream out;
        NtcipPrintableText(out, c.bytes);
        EXPECT_EQ(c.text, out.str());
    }
}

}  // namespace
