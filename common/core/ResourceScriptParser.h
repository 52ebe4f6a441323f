#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "core/ResourceScript.h"

// Reads one resource text into a ZRN_ResourceScript (the format is described there). Every
// limit is checked as the text is read; the first fault stops the parse with its line, column
// and reason.
class ZRN_ResourceScriptParser {
public:
    ZRN_ResourceScriptParser(const char* text, size_t size, ZRN_ResourceScript& out);
    // False at the first fault (GetError tells which); the output is then incomplete.
    bool Run();
    const std::string& GetError() const { return m_error; }

private:
    enum ZRN_eToken : int32_t { TOKEN_END, TOKEN_NAME, TOKEN_NUMBER, TOKEN_STRING, TOKEN_COMMA, TOKEN_PIPE,
                                TOKEN_OPEN, TOKEN_CLOSE, TOKEN_MINUS };

    struct Token {
        ZRN_eToken kind = TOKEN_END;
        std::string text;     // a name, or a text's bytes after its escapes
        uint64_t number = 0;  // a number's value
        int32_t line = 1;
        int32_t column = 1;
    };

    // Lexer.
    bool Advance();
    bool SkipBlanksAndComments();
    bool ReadString(Token& token);
    bool ReadNumber(Token& token);

    // Grammar.
    bool ParseResource();
    bool ParseStringTable();
    bool ParseDialog(int32_t id);
    bool ParseControl(ZRN_DialogTemplate& dialog);
    bool ParseMenu(int32_t id);
    bool ParseMenuItems(std::vector<ZRN_MenuItemTemplate>& items, int32_t depth);
    bool ParseMenuOptions(uint32_t& flags);
    bool ParseToolBar(int32_t id);
    bool ParseAccelerators(int32_t id);
    bool ParseImage(int32_t id, ZRN_ResourceScript::ZRN_eImageKind kind, const char* what);

    bool ExpectOpen();
    bool IsClose() const;
    bool IsName(const char* keyword) const;
    bool Expect(ZRN_eToken kind, const char* what);
    bool ExpectComma();
    bool ParseInteger(int64_t& value, const char* what);
    bool ParseRanged(int32_t& value, int64_t low, int64_t high, const char* what);
    bool ParseStyle(uint32_t& value);
    bool ParseText(std::wstring& text, const char* what);
    bool ParseFileName(std::string& path);
    bool Fail(const std::string& reason);
    bool FailAt(const Token& token, const std::string& reason);

    const char* m_text;
    size_t m_size;
    size_t m_pos = 0;
    int32_t m_line = 1;
    size_t m_lineStart = 0;
    Token m_token;
    ZRN_ResourceScript& m_out;
    std::string m_error;
};
