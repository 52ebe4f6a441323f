/*
 * Turns a unique directory into wide-string file paths that tests hand to the static helpers,
 * which write and read whole files as unconverted bytes.
 */
#pragma once
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "core/TextUtf.h"

// A private folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zrn-test-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so pattern then holds the real name; on failure
        // m_path stays empty.
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::wstring WidePath() const { return ZRN_Utf8ToWide(m_path); }
    std::wstring File(const char* name) const { return ZRN_Utf8ToWide(m_path + "/" + name); }

    static std::string ReadAll(const std::wstring& path) {
        // A file that cannot be opened reads as "", just like an empty one.
        std::ifstream in(ZRN_WideToUtf8(path), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteAll(const std::wstring& path, const std::string& text) {
        std::ofstream out(ZRN_WideToUtf8(path), std::ios::binary | std::ios::trunc);
        out << text;
    }

private:
    std::string m_path;
};
