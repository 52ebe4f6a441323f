/*
 * Turns resource text into dialogs, menus, toolbars, accelerator tables, strings and image paths
 * with a recursive-descent parser. Run loads the first token, then ParseResource picks a method by
 * keyword for each resource. The lexer keeps one current token: a parsing method starts on its own
 * first token and, on success, leaves the token after its last one current. A false answer travels
 * up to Run, and the first error recorded is kept. Dialogs, menus, toolbars and accelerator tables
 * are built in local objects and stored after their closing END, while strings are stored one by
 * one.
 */
#include "core/ResourceScriptParser.h"
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>
#include "core/ResourceStyles.h"
#include "core/StringConvert.h"

namespace {

// Applied twice: ReadString caps the decoded bytes at four times this number while it collects
// them, and ParseText checks the converted wide text against the number itself.
constexpr size_t kMaxTextCharacters = 4096;
constexpr size_t kMaxNameLength = 64;
constexpr size_t kMaxControls = 1024;
// Counts one list at a time: the items of one menu level, the buttons of one toolbar or the
// entries of one accelerator table.
constexpr size_t kMaxEntries = 1024;
constexpr int32_t kMaxMenuDepth = 8;
// Positions use the whole range, while widths and heights start at 0.
constexpr int64_t kMinCoordinate = -32768;
constexpr int64_t kMaxCoordinate = 32767;

// Compares the lengths first, so a longer word that merely begins with a keyword does not match.
// The casts to unsigned char are needed because toupper is undefined for negative values other
// than EOF, which bytes above 0x7F become where char is signed.
bool EqualsNoCase(std::string_view a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A digit may continue a name but not start one: AUTO3STATE is one name, while 3STATE is read as a
// number and refused for the letters after it.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A short statement of a dialog: its class, the styles it sets of its own, and whether it
// begins with a text.
struct ControlStatement {
    const char* keyword;
    const wchar_t* className;
    uint32_t style;
    // When set, a text or a number and then a comma come before the control id.
    bool hasText;
    // The defaults hold only when the statement gives no style of its own.
    bool replaceable;
};

using namespace ZRN_ResourceStyles;

// CONTROL and ICON are not listed because their operands follow a different pattern; ParseControl
// handles them before it searches this table. It also joins WS_CHILD and WS_VISIBLE to the styles
// given here.
const ControlStatement kControlStatements[] = {
    {"LTEXT", L"Static", SS_LEFT | WS_GROUP, true, false},
    {"RTEXT", L"Static", SS_RIGHT | WS_GROUP, true, false},
    {"CTEXT", L"Static", SS_CENTER | WS_GROUP, true, false},
    {"PUSHBUTTON", L"Button", BS_PUSHBUTTON | WS_TABSTOP, true, false},
    {"DEFPUSHBUTTON", L"Button", BS_DEFPUSHBUTTON | WS_TABSTOP, true, false},
    {"CHECKBOX", L"Button", BS_CHECKBOX | WS_TABSTOP, true, false},
    {"AUTOCHECKBOX", L"Button", BS_AUTOCHECKBOX | WS_TABSTOP, true, false},
    {"STATE3", L"Button", BS_3STATE | WS_TABSTOP, true, false},
    {"AUTO3STATE", L"Button", BS_AUTO3STATE | WS_TABSTOP, true, false},
    {"RADIOBUTTON", L"Button", BS_RADIOBUTTON, true, false},
    {"AUTORADIOBUTTON", L"Button", BS_AUTORADIOBUTTON, true, false},
    {"GROUPBOX", L"Button", BS_GROUPBOX, true, false},
    {"EDITTEXT", L"Edit", WS_BORDER | WS_TABSTOP, false, false},
    {"COMBOBOX", L"ComboBox", CBS_SIMPLE | WS_TABSTOP, false, true},
    {"LISTBOX", L"ListBox", 0x1u /* LBS_NOTIFY */ | WS_BORDER, false, true},
    {"SCROLLBAR", L"ScrollBar", 0, false, false},
};

}  // namespace

// The text is not copied, so it must stay valid for as long as the parser runs.
ZRN_ResourceScriptParser::ZRN_ResourceScriptParser(const char* text, size_t size, ZRN_ResourceScript& out)
    : m_text(text), m_size(size), m_out(out) {}

// A text with nothing but blanks and comments succeeds, since its first token is already the end.
// When a byte-order mark is skipped, the line start moves along with the position, so the first
// character after the mark is still column 1.
bool ZRN_ResourceScriptParser::Run() {
    // A byte-order mark may open the text.
    if (m_size >= 3 && std::memcmp(m_text, "\xEF\xBB\xBF", 3) == 0) m_pos = m_lineStart = 3;
    if (!Advance()) return false;
    while (m_token.kind != TOKEN_END)
        if (!ParseResource()) return false;
    return true;
}

// ---- lexer ----

bool ZRN_ResourceScriptParser::Fail(const std::string& reason) { return FailAt(m_token, reason); }

// Returns false so that a caller can report and leave in one statement. A later call does not
// replace a reason already stored, so the message nearest to the cause survives. Columns count
// bytes from 1, so a two-byte UTF-8 character moves the column by two.
bool ZRN_ResourceScriptParser::FailAt(const Token& token, const std::string& reason) {
    if (m_error.empty())
        m_error = "line " + std::to_string(token.line) + ", column " + std::to_string(token.column) + ": " + reason;
    return false;
}

// Moves to the next byte that can start a token, keeping the line number and line start in step
// with each newline passed. It returns false only for a block comment that is not closed; a line
// comment may simply run to the end of the text.
bool ZRN_ResourceScriptParser::SkipBlanksAndComments() {
    while (m_pos < m_size) {
        const char c = m_text[m_pos];
        if (c == '\n') {
            ++m_pos;
            ++m_line;
            m_lineStart = m_pos;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++m_pos;
        } else if (c == '/' && m_pos + 1 < m_size && m_text[m_pos + 1] == '/') {
            while (m_pos < m_size && m_text[m_pos] != '\n') ++m_pos;
        } else if (c == '/' && m_pos + 1 < m_size && m_text[m_pos + 1] == '*') {
            // The opening position is saved because an unclosed comment is noticed only at the end
            // of the text. Fail would not do here, as m_token still describes the previous token.
            Token start;
            start.line = m_line;
            start.column = static_cast<int32_t>(m_pos - m_lineStart + 1);
            // Both opening characters are passed first, so a slash right after the opening star
            // does not close the comment at once.
            m_pos += 2;
            for (;;) {
                if (m_pos + 1 >= m_size) return FailAt(start, "comment without its end");
                if (m_text[m_pos] == '*' && m_text[m_pos + 1] == '/') {
                    m_pos += 2;
                    break;
                }
                if (m_text[m_pos] == '\n') {
                    ++m_line;
                    m_lineStart = m_pos + 1;
                }
                ++m_pos;
            }
        } else {
            return true;
        }
    }
    return true;
}

// Overwrites the current token in place, so a caller that still needs the old text or position
// must copy it first. At the end of the text it gives TOKEN_END however often it is called. Line
// and column are set before the token is read, so errors from ReadNumber and ReadString point at
// the start of the token.
bool ZRN_ResourceScriptParser::Advance() {
    if (!SkipBlanksAndComments()) return false;
    Token& t = m_token;
    t.text.clear();
    t.number = 0;
    t.line = m_line;
    t.column = static_cast<int32_t>(m_pos - m_lineStart + 1);
    if (m_pos >= m_size) {
        t.kind = TOKEN_END;
        return true;
    }
    const char c = m_text[m_pos];
    if (IsNameStart(c)) {
        size_t start = m_pos;
        while (m_pos < m_size && IsNameChar(m_text[m_pos])) ++m_pos;
        if (m_pos - start > kMaxNameLength) return Fail("name longer than 64 characters");
        t.kind = TOKEN_NAME;
        t.text.assign(m_text + start, m_pos - start);
        return true;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) return ReadNumber(t);
    if (c == '"') return ReadString(t);
    // Single-character tokens are consumed here; the branches above move the position themselves.
    ++m_pos;
    switch (c) {
        case ',': t.kind = TOKEN_COMMA; return true;
        case '|': t.kind = TOKEN_PIPE; return true;
        case '{': t.kind = TOKEN_OPEN; return true;
        case '}': t.kind = TOKEN_CLOSE; return true;
        case '-': t.kind = TOKEN_MINUS; return true;
        default: break;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    char shown[32];
    // Bytes outside 0x21 to 0x7E are shown in hexadecimal, which keeps control bytes and broken
    // UTF-8 out of the message.
    if (u >= 0x21 && u < 0x7F) std::snprintf(shown, sizeof(shown), "unexpected character '%c'", c);
    else std::snprintf(shown, sizeof(shown), "unexpected byte 0x%02X", u);
    return Fail(shown);
}

// Reads an unsigned value of at most 32 bits. A leading zero does not mean octal: 010 is ten. A
// minus sign is a token of its own, which ParseInteger applies.
bool ZRN_ResourceScriptParser::ReadNumber(Token& t) {
    t.kind = TOKEN_NUMBER;
    uint64_t value = 0;
    bool hex = false;
    if (m_text[m_pos] == '0' && m_pos + 1 < m_size && (m_text[m_pos + 1] == 'x' || m_text[m_pos + 1] == 'X')) {
        hex = true;
        m_pos += 2;
    }
    size_t digits = 0;
    while (m_pos < m_size) {
        const char c = m_text[m_pos];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Tested after each digit, so the 64-bit value cannot wrap: 0xFFFFFFFF times 16 plus 15
        // still fits in 36 bits. 4294967295 passes and 4294967296 fails.
        if (value > 0xFFFFFFFFull) return Fail("number out of range");
        ++digits;
        ++m_pos;
    }
    // Only a bare 0x arrives here without digits, because a decimal number is entered on a digit.
    if (digits == 0) return Fail("hexadecimal number without digits");
    // Refuses 12abc or 0x1G as a whole instead of splitting it into a number and a name.
    if (m_pos < m_size && IsNameChar(m_text[m_pos])) return Fail("letters after a number");
    t.number = value;
    return true;
}

// Collects the decoded bytes in the token without checking that they form valid UTF-8, which
// ParseText does later. A raw line break is an error, so a forgotten quote is reported for its own
// line instead of swallowing the lines that follow.
bool ZRN_ResourceScriptParser::ReadString(Token& t) {
    t.kind = TOKEN_STRING;
    ++m_pos;  // the opening quote
    for (;;) {
        if (m_pos >= m_size || m_text[m_pos] == '\n' || m_text[m_pos] == '\r')
            return Fail("text without its closing quote");
        const char c = m_text[m_pos++];
        if (c == '"') {
            if (m_pos < m_size && m_text[m_pos] == '"') {  // "" stands for one quote
                t.text += '"';
                ++m_pos;
                continue;
            }
            break;
        }
        if (c == '\\') {
            if (m_pos >= m_size) return Fail("text without its closing quote");
            const char e = m_text[m_pos++];
            switch (e) {
                case 'n': t.text += '\n'; break;
                case 't': t.text += '\t'; break;
                case 'r': t.text += '\r'; break;
                case '\\': t.text += '\\'; break;
                case '"': t.text += '"'; break;
                default:
                    return Fail(std::string("unknown escape \\") +
                                (std::isprint(static_cast<unsigned char>(e)) ? e : '?'));
            }
        } else {
            // ParseText passes the text on as a zero-terminated string, so a zero byte inside it
            // would cut off the rest unnoticed.
            if (c == '\0') return Fail("zero byte in a text");
            t.text += c;
        }
        // A UTF-8 character takes at most 4 bytes.
        if (t.text.size() > kMaxTextCharacters * 4) return Fail("text longer than 4096 characters");
    }
    return true;
}

// ---- grammar helpers ----

bool ZRN_ResourceScriptParser::IsName(const char* keyword) const {
    return m_token.kind == TOKEN_NAME && EqualsNoCase(m_token.text, keyword);
}

// The closing mark need not match the opening one: IsClose accepts both END and a brace, whichever
// way the block began.
bool ZRN_ResourceScriptParser::ExpectOpen() {
    if (m_token.kind == TOKEN_OPEN || IsName("BEGIN")) return Advance();
    return Fail("BEGIN expected");
}

bool ZRN_ResourceScriptParser::IsClose() const { return m_token.kind == TOKEN_CLOSE || IsName("END"); }

bool ZRN_ResourceScriptParser::Expect(ZRN_eToken kind, const char* what) {
    if (m_token.kind != kind) return Fail(std::string(what) + " expected");
    return Advance();
}

bool ZRN_ResourceScriptParser::ExpectComma() { return Expect(TOKEN_COMMA, "','"); }

// Takes a number with an optional minus, or a predefined name such as IDOK, but no minus before a
// name. The lexer limits numbers to 0xFFFFFFFF, so negating one in 64 bits cannot overflow. On
// failure the value is left as it was.
bool ZRN_ResourceScriptParser::ParseInteger(int64_t& value, const char* what) {
    bool negative = false;
    if (m_token.kind == TOKEN_MINUS) {
        negative = true;
        if (!Advance()) return false;
    }
    if (m_token.kind == TOKEN_NUMBER) {
        value = static_cast<int64_t>(m_token.number);
        if (negative) value = -value;
        return Advance();
    }
    if (m_token.kind == TOKEN_NAME && !negative) {
        int32_t id = 0;
        if (ZRN_ResourceStyles::FindPredefinedId(m_token.text, id)) {
            value = id;
            return Advance();
        }
    }
    return Fail(std::string(what) + " expected");
}

bool ZRN_ResourceScriptParser::ParseRanged(int32_t& value, int64_t low, int64_t high, const char* what) {
    // ParseInteger moves on to the next token, so the position is kept here for the range error.
    // For a negative number it is the position of the minus sign.
    const Token at = m_token;
    int64_t v = 0;
    if (!ParseInteger(v, what)) return false;
    if (v < low || v > high)
        return FailAt(
            at, std::string(what) + " out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")");
    // The cast loses nothing as long as both limits fit in 32 bits, which a new caller has to
    // respect.
    value = static_cast<int32_t>(v);
    return true;
}

// Changes the bits that value already holds, so callers put their defaults in first. Operands
// apply from left to right, and NOT covers just the one after it: starting from 0, 5 | NOT 1 gives
// 5 and then 4, while NOT 1 | 5 ends at 5.
bool ZRN_ResourceScriptParser::ParseStyle(uint32_t& value) {
    for (;;) {
        bool remove = false;
        if (IsName("NOT")) {
            remove = true;
            if (!Advance()) return false;
        }
        uint32_t bits = 0;
        if (m_token.kind == TOKEN_NUMBER) {
            bits = static_cast<uint32_t>(m_token.number);
        } else if (m_token.kind == TOKEN_NAME) {
            if (!ZRN_ResourceStyles::FindStyle(m_token.text, bits)) return Fail("unknown style '" + m_token.text + "'");
        } else {
            return Fail("style expected");
        }
        if (!Advance()) return false;
        value = remove ? (value & ~bits) : (value | bits);
        if (m_token.kind != TOKEN_PIPE) return true;
        if (!Advance()) return false;
    }
}

// The length is tested again after the conversion because ReadString counts bytes: 5000 ASCII
// letters pass its limit of 16384 bytes and are refused here.
bool ZRN_ResourceScriptParser::ParseText(std::wstring& text, const char* what) {
    if (m_token.kind != TOKEN_STRING) return Fail(std::string(what) + " expected");
    if (Utf8ToWide(m_token.text.c_str(), text, ZRN_CONVERT_REPLACE_FAIL) != ZRN_STATUS_OK)
        return Fail("text is not valid UTF-8");
    if (text.size() > kMaxTextCharacters) return Fail("text longer than 4096 characters");
    return Advance();
}

// Accepts a relative path with forward slashes, such as img/open.bmp. Backslashes and colons are
// refused outright, which also rules out drive letters. The file itself is not opened, so a
// missing one goes unnoticed here.
bool ZRN_ResourceScriptParser::ParseFileName(std::string& path) {
    if (m_token.kind != TOKEN_STRING) return Fail("file name expected");
    const std::string& p = m_token.text;
    if (p.empty() || p.size() > 255) return Fail("file name empty or longer than 255 bytes");
    if (p[0] == '/' || p.find('\\') != std::string::npos || p.find(':') != std::string::npos)
        return Fail("file name must be a path relative to the resource text");
    size_t start = 0;
    // The condition includes the size itself so that the empty part after a trailing slash is
    // seen. For a/ the second pass starts at 2, which equals the size, and finds an empty part.
    // For a alone, start becomes 2, past the size of 1, and the loop ends.
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        std::string_view part(p.data() + start, end - start);
        if (part.empty() || part == "." || part == "..") return Fail("file name with an empty, '.' or '..' part");
        start = end + 1;
    }
    for (char c : p)
        if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a file name");
    path = p;
    return Advance();
}

// ---- resources ----

bool ZRN_ResourceScriptParser::ParseResource() {
    if (IsName("STRINGTABLE")) {
        if (!Advance()) return false;
        return ParseStringTable();
    }
    // The kind is tested first because ParseRanged would also take a minus sign or a name such as
    // IDOK as the start of an id.
    if (m_token.kind != TOKEN_NUMBER) return Fail("resource id or STRINGTABLE expected");
    int32_t id = 0;
    if (!ParseRanged(id, 0, 0xFFFF, "resource id")) return false;
    if (m_token.kind != TOKEN_NAME) return Fail("resource type expected");
    // Advance steps over the type keyword, so the method called begins at the first token after
    // it.
    if (IsName("DIALOGEX") || IsName("DIALOG")) return Advance() && ParseDialog(id);
    if (IsName("MENU")) return Advance() && ParseMenu(id);
    if (IsName("TOOLBAR")) return Advance() && ParseToolBar(id);
    if (IsName("ACCELERATORS")) return Advance() && ParseAccelerators(id);
    if (IsName("BITMAP")) return Advance() && ParseImage(id, ZRN_ResourceScript::ZRN_IMAGE_BITMAP, "bitmap");
    if (IsName("ICON")) return Advance() && ParseImage(id, ZRN_ResourceScript::ZRN_IMAGE_ICON, "icon");
    if (IsName("RCDATA")) return Advance() && ParseImage(id, ZRN_ResourceScript::ZRN_IMAGE_RAW, "raw data");
    return Fail("unknown resource type '" + m_token.text + "'");
}

bool ZRN_ResourceScriptParser::ParseStringTable() {
    if (!ExpectOpen()) return false;
    while (!IsClose()) {
        if (m_token.kind == TOKEN_END) return Fail("END expected");
        // Kept so that a duplicate is reported at its id rather than at the token after its text.
        const Token at = m_token;
        int32_t id = 0;
        if (!ParseRanged(id, 0, 0xFFFF, "string id")) return false;
        // The comma between the id and the text may be left out.
        if (m_token.kind == TOKEN_COMMA && !Advance()) return false;
        std::wstring text;
        if (!ParseText(text, "text")) return false;
        // The STRINGTABLE blocks share one table, so this also catches an id repeated in a later
        // block.
        if (m_out.m_strings.Contains(id)) return FailAt(at, "string " + std::to_string(id) + " is defined twice");
        m_out.m_strings.Set(id, text);
    }
    return Advance();
}

bool ZRN_ResourceScriptParser::ParseDialog(int32_t id) {
    // Tested before the body is read, since emplace would silently keep the first dialog and drop
    // the second.
    if (m_out.m_dialogs.count(id)) return Fail("dialog " + std::to_string(id) + " is defined twice");
    ZRN_DialogTemplate dialog;
    dialog.m_id = id;
    if (!ParseRanged(dialog.m_x, kMinCoordinate, kMaxCoordinate, "x") || !ExpectComma() ||
        !ParseRanged(dialog.m_y, kMinCoordinate, kMaxCoordinate, "y") || !ExpectComma() ||
        !ParseRanged(dialog.m_cx, 0, kMaxCoordinate, "width") || !ExpectComma() ||
        !ParseRanged(dialog.m_cy, 0, kMaxCoordinate, "height"))
        return false;
    // Stands when the dialog has no STYLE statement.
    dialog.m_style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    bool styled = false;
    // These statements are optional and may come in any order. A second STYLE adds to the first
    // one, because the default is cleared only once.
    for (;;) {
        if (IsName("STYLE")) {
            if (!Advance()) return false;
            // An explicit STYLE replaces the default.
            if (!styled) dialog.m_style = 0;
            styled = true;
            if (!ParseStyle(dialog.m_style)) return false;
        } else if (IsName("EXSTYLE")) {
            if (!Advance() || !ParseStyle(dialog.m_exStyle)) return false;
        } else if (IsName("CAPTION")) {
            if (!Advance() || !ParseText(dialog.m_caption, "caption")) return false;
        } else if (IsName("FONT")) {
            if (!Advance() || !ParseRanged(dialog.m_fontPoints, 1, 72, "font size") || !ExpectComma() ||
                !ParseText(dialog.m_fontFace, "font name"))
                return false;
            // Weight, italic flag and character set are read and not used: one pinned font draws all.
            for (int extra = 0; extra < 3 && m_token.kind == TOKEN_COMMA; ++extra) {
                int32_t ignored = 0;
                if (!Advance() || !ParseRanged(ignored, 0, 1000, "font option")) return false;
            }
        } else {
            break;
        }
    }
    // An unknown statement ends the loop above and is refused here, and so is the comma before a
    // fourth font option.
    if (!ExpectOpen()) return false;
    while (!IsClose()) {
        // Without this test an unclosed dialog would fail in ParseControl with a message about a
        // control statement instead of the missing END.
        if (m_token.kind == TOKEN_END) return Fail("END expected");
        if (dialog.m_controls.size() >= kMaxControls) return Fail("more than 1024 controls in a dialog");
        if (!ParseControl(dialog)) return false;
    }
    if (!Advance()) return false;
    m_out.m_dialogs.emplace(id, std::move(dialog));
    return true;
}

// Reads one statement and appends its control to the dialog. CONTROL names its class and style
// itself, ICON may leave out its size, and the other keywords take class and default styles from
// kControlStatements. The lambdas read the operand groups that these forms share and, like the
// methods, return false once an error is recorded.
bool ZRN_ResourceScriptParser::ParseControl(ZRN_DialogTemplate& dialog) {
    if (m_token.kind != TOKEN_NAME) return Fail("control statement expected");
    ZRN_DialogControl control;
    control.m_line = m_token.line;
    const uint32_t base = WS_CHILD | WS_VISIBLE;
    // A number becomes its decimal digits, so 0x80 and "128" both store the text 128.
    auto parseTextOrNumber = [this, &control]() -> bool {
        if (m_token.kind == TOKEN_NUMBER) {
            control.m_text = std::to_wstring(m_token.number);
            return Advance();
        }
        return ParseText(control.m_text, "text");
    };
    auto parseRect = [this, &control]() -> bool {
        return ParseRanged(control.m_x, kMinCoordinate, kMaxCoordinate, "x") && ExpectComma() &&
               ParseRanged(control.m_y, kMinCoordinate, kMaxCoordinate, "y") && ExpectComma() &&
               ParseRanged(control.m_cx, 0, kMaxCoordinate, "width") && ExpectComma() &&
               ParseRanged(control.m_cy, 0, kMaxCoordinate, "height");
    };
    // The two styles are told apart by position alone: the first comma brings the style and the
    // second the extended style, which therefore cannot be given without a style before it.
    auto parseStyles = [this, &control]() -> bool {
        if (m_token.kind != TOKEN_COMMA) return true;
        if (!Advance() || !ParseStyle(control.m_style)) return false;
        if (m_token.kind != TOKEN_COMMA) return true;
        return Advance() && ParseStyle(control.m_exStyle);
    };
    auto parseId = [this, &control]() -> bool { return ParseRanged(control.m_id, -1, 0xFFFF, "control id"); };

    if (IsName("CONTROL")) {
        if (!Advance() || !parseTextOrNumber() || !ExpectComma() || !parseId() || !ExpectComma()) return false;
        if (!ParseText(control.m_class, "class name") || !ExpectComma()) return false;
        if (control.m_class.empty()) return Fail("empty class name");
        // The base bits go in before the written styles are read, so NOT WS_VISIBLE can take the
        // visible bit out again.
        control.m_style = base;
        if (!ParseStyle(control.m_style) || !ExpectComma() || !parseRect()) return false;
        if (m_token.kind == TOKEN_COMMA && (!Advance() || !ParseStyle(control.m_exStyle))) return false;
    } else if (IsName("ICON")) {
        control.m_class = L"Static";
        control.m_style = base | SS_ICON;
        if (!Advance() || !parseTextOrNumber() || !ExpectComma() || !parseId() || !ExpectComma() ||
            !ParseRanged(control.m_x, kMinCoordinate, kMaxCoordinate, "x") || !ExpectComma() ||
            !ParseRanged(control.m_y, kMinCoordinate, kMaxCoordinate, "y"))
            return false;
        // The size is given in full or not at all, and styles can follow only after a size.
        if (m_token.kind == TOKEN_COMMA) {
            if (!Advance() || !ParseRanged(control.m_cx, 0, kMaxCoordinate, "width") || !ExpectComma() ||
                !ParseRanged(control.m_cy, 0, kMaxCoordinate, "height") || !parseStyles())
                return false;
        }
    } else {
        const ControlStatement* statement = nullptr;
        // Each keyword occurs once in the table, so going on after a match cannot change the
        // result.
        for (const ControlStatement& s : kControlStatements)
            if (IsName(s.keyword)) statement = &s;
        if (!statement) return Fail("unknown control statement '" + m_token.text + "'");
        control.m_class = statement->className;
        control.m_style = base | statement->style;
        if (!Advance()) return false;
        if (statement->hasText && (!parseTextOrNumber() || !ExpectComma())) return false;
        if (!parseId() || !ExpectComma() || !parseRect()) return false;
        // Has to be decided while the comma is still the current token, because parseStyles
        // consumes it. LISTBOX 5, 0, 0, 40, 30 keeps its default border; with WS_TABSTOP added at
        // the end, the control has just the base bits and WS_TABSTOP.
        if (statement->replaceable && m_token.kind == TOKEN_COMMA) control.m_style = base;
        if (!parseStyles()) return false;
    }
    dialog.m_controls.push_back(std::move(control));
    return true;
}

// Adds options to flags until a token is not one of them. Since commas are optional, GRAYED
// CHECKED and GRAYED, CHECKED give the same bits.
bool ZRN_ResourceScriptParser::ParseMenuOptions(uint32_t& flags) {
    for (;;) {
        const bool comma = m_token.kind == TOKEN_COMMA;
        if (comma && !Advance()) return false;
        uint32_t bit = 0;
        if (IsName("GRAYED")) bit = MF_GRAYED;
        else if (IsName("INACTIVE")) bit = MF_INACTIVE;
        else if (IsName("CHECKED")) bit = MF_CHECKED;
        else if (IsName("MENUBREAK")) bit = MF_MENUBREAK;
        else if (IsName("MENUBARBREAK")) bit = MF_MENUBARBREAK;
        else if (IsName("HELP")) bit = MF_HELP;
        // A bit of 0 means that the current token is not an option. That is the normal end of the
        // list, but an error straight after a comma.
        if (bit == 0) return comma ? Fail("menu option expected") : true;
        flags |= bit;
        if (!Advance()) return false;
    }
}

// Reads one block of items and calls itself for each pop-up, with depth one higher. The depth test
// comes before the block is opened, so nested pop-ups in the text cannot drive the recursion
// without limit.
bool ZRN_ResourceScriptParser::ParseMenuItems(std::vector<ZRN_MenuItemTemplate>& items, int32_t depth) {
    if (depth > kMaxMenuDepth) return Fail("pop-ups nested more than 8 deep");
    if (!ExpectOpen()) return false;
    while (!IsClose()) {
        if (m_token.kind == TOKEN_END) return Fail("END expected");
        if (items.size() >= kMaxEntries) return Fail("more than 1024 items in a menu");
        ZRN_MenuItemTemplate item;
        if (IsName("MENUITEM")) {
            if (!Advance()) return false;
            if (IsName("SEPARATOR")) {
                item.m_kind = ZRN_MenuItemTemplate::ZRN_ITEM_SEPARATOR;
                if (!Advance()) return false;
            } else {
                if (!ParseText(item.m_text, "menu text") || !ExpectComma() ||
                    !ParseRanged(item.m_id, 0, 0xFFFF, "command id") || !ParseMenuOptions(item.m_flags))
                    return false;
            }
        } else if (IsName("POPUP")) {
            item.m_kind = ZRN_MenuItemTemplate::ZRN_ITEM_POPUP;
            // The pop-up's own block is read into the item before the item is moved into its
            // parent's list, so the tree is complete from the inside out.
            if (!Advance() || !ParseText(item.m_text, "pop-up text") || !ParseMenuOptions(item.m_flags) ||
                !ParseMenuItems(item.m_items, depth + 1))
                return false;
        } else {
            return Fail("MENUITEM, POPUP or END expected");
        }
        items.push_back(std::move(item));
    }
    return Advance();
}

bool ZRN_ResourceScriptParser::ParseMenu(int32_t id) {
    if (m_out.m_menus.count(id)) return Fail("menu " + std::to_string(id) + " is defined twice");
    ZRN_MenuTemplate menu;
    menu.m_id = id;
    if (!ParseMenuItems(menu.m_items, 1)) return false;
    m_out.m_menus.emplace(id, std::move(menu));
    return true;
}

bool ZRN_ResourceScriptParser::ParseToolBar(int32_t id) {
    if (m_out.m_toolBars.count(id)) return Fail("toolbar " + std::to_string(id) + " is defined twice");
    ZRN_ToolBarTemplate bar;
    bar.m_id = id;
    if (!ParseRanged(bar.m_buttonWidth, 1, 256, "button width") || !ExpectComma() ||
        !ParseRanged(bar.m_buttonHeight, 1, 256, "button height") || !ExpectOpen())
        return false;
    while (!IsClose()) {
        if (m_token.kind == TOKEN_END) return Fail("END expected");
        if (bar.m_buttons.size() >= kMaxEntries) return Fail("more than 1024 toolbar buttons");
        if (IsName("SEPARATOR")) {
            // A 0 stands for a separator in the button list. It cannot be mistaken for a button,
            // because command ids start at 1 below.
            bar.m_buttons.push_back(0);
            if (!Advance()) return false;
        } else if (IsName("BUTTON")) {
            int32_t command = 0;
            if (!Advance() || !ParseRanged(command, 1, 0xFFFF, "command id")) return false;
            bar.m_buttons.push_back(command);
        } else {
            return Fail("BUTTON, SEPARATOR or END expected");
        }
    }
    if (!Advance()) return false;
    m_out.m_toolBars.emplace(id, std::move(bar));
    return true;
}

bool ZRN_ResourceScriptParser::ParseAccelerators(int32_t id) {
    if (m_out.m_accelerators.count(id)) return Fail("accelerator table " + std::to_string(id) + " is defined twice");
    ZRN_AcceleratorTable table;
    table.m_id = id;
    if (!ExpectOpen()) return false;
    while (!IsClose()) {
        if (m_token.kind == TOKEN_END) return Fail("END expected");
        if (table.m_entries.size() >= kMaxEntries) return Fail("more than 1024 accelerators");
        // Copied because the rules about the key are tested after the options, when the current
        // token has moved on.
        const Token keyToken = m_token;
        ZRN_AcceleratorEntry entry;
        // Remembers how the key was written, since that decides which options are allowed with it.
        enum { KEY_TEXT, KEY_CONTROL_TEXT, KEY_VK, KEY_NUMBER } keyKind;
        if (m_token.kind == TOKEN_STRING) {
            const std::string& k = m_token.text;
            if (k.size() == 1 && static_cast<unsigned char>(k[0]) >= 0x20 && static_cast<unsigned char>(k[0]) < 0x7F) {
                keyKind = KEY_TEXT;
                entry.m_key = static_cast<unsigned char>(k[0]);
            } else if (k.size() == 2 && k[0] == '^' && std::isalpha(static_cast<unsigned char>(k[1]))) {
                keyKind = KEY_CONTROL_TEXT;
                // Gives the control code of the letter: for ^C or ^c, 0x43 - 0x40 = 3.
                entry.m_key = std::toupper(static_cast<unsigned char>(k[1])) - 0x40;
            } else {
                return Fail("accelerator key must be one character or ^ and a letter");
            }
            if (!Advance()) return false;
        } else if (m_token.kind == TOKEN_NAME) {
            if (!ZRN_ResourceStyles::FindVirtualKey(m_token.text, entry.m_key))
                return Fail("unknown key '" + m_token.text + "'");
            keyKind = KEY_VK;
            if (!Advance()) return false;
        } else {
            // Tokens that cannot be a key, such as a comma, also come this way and are refused by
            // ParseRanged.
            keyKind = KEY_NUMBER;
            if (!ParseRanged(entry.m_key, 1, 0xFFFF, "key")) return false;
        }
        if (!ExpectComma() || !ParseRanged(entry.m_command, 1, 0xFFFF, "command id")) return false;
        bool ascii = false;
        // The options may come in any order, so their combinations are judged only after the loop.
        // ASCII sets no flag; it is noted just to detect a clash with VIRTKEY.
        while (m_token.kind == TOKEN_COMMA) {
            if (!Advance()) return false;
            if (IsName("VIRTKEY")) entry.m_flags |= FVIRTKEY;
            else if (IsName("ASCII")) ascii = true;
            else if (IsName("CONTROL")) entry.m_flags |= FCONTROL;
            else if (IsName("SHIFT")) entry.m_flags |= FSHIFT;
            else if (IsName("ALT")) entry.m_flags |= FALT;
            else if (IsName("NOINVERT")) entry.m_flags |= FNOINVERT;
            else return Fail("accelerator option expected");
            if (!Advance()) return false;
        }
        // Without VIRTKEY the key is a character code, and the CONTROL, SHIFT and ALT flags are
        // then refused. NOINVERT is allowed either way. A key given as a number passes with or
        // without VIRTKEY and is stored unchanged.
        const bool virtKey = (entry.m_flags & FVIRTKEY) != 0;
        if (virtKey && ascii) return FailAt(keyToken, "accelerator both VIRTKEY and ASCII");
        if (keyKind == KEY_VK && !virtKey) return FailAt(keyToken, "a VK_ key needs VIRTKEY");
        if (keyKind == KEY_CONTROL_TEXT && virtKey) return FailAt(keyToken, "a ^ key cannot be VIRTKEY");
        if (!virtKey && (entry.m_flags & (FCONTROL | FSHIFT | FALT)))
            return FailAt(keyToken, "CONTROL, SHIFT and ALT need VIRTKEY");
        if (keyKind == KEY_TEXT && virtKey) {
            // The virtual-key codes of letters and digits equal their uppercase ASCII codes, so
            // "o" is stored as 0x4F. Other characters have no such match: a full stop is 0x2E,
            // which as a virtual key is VK_DELETE.
            const int c = std::toupper(entry.m_key);
            if (!std::isalnum(c)) return FailAt(keyToken, "a VIRTKEY text must be a letter or a digit");
            entry.m_key = c;
        }
        table.m_entries.push_back(entry);
    }
    if (!Advance()) return false;
    m_out.m_accelerators.emplace(id, std::move(table));
    return true;
}

// The kind selects the map, so a bitmap and an icon may share an id while two bitmaps may not. The
// last argument is only the word used in the duplicate message.
bool ZRN_ResourceScriptParser::ParseImage(int32_t id, ZRN_ResourceScript::ZRN_eImageKind kind, const char* what) {
    auto& images = m_out.m_images[kind];
    if (images.count(id)) return Fail(std::string(what) + " " + std::to_string(id) + " is defined twice");
    std::string path;
    if (!ParseFileName(path)) return false;
    images.emplace(id, std::move(path));
    return true;
}
