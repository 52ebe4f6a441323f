// Every string id that the code of a program asks for must be in that program's string table.
// The code names its literal string ids ZRN_IDS(n), or passes them as the first argument of a
// lookup (LoadStringResource, ShowStatusErrorBox, ZRN_AppMessageBox); the check reads the
// sources for both forms and lists each id that the program's resource text lacks.
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "core/ResourceScript.h"

namespace {

struct ProgramTable {
    const char* resourceText;                 // below the source tree
    std::vector<const char*> sourceFolders;   // whose code asks this program's table
};

// The controller's table serves the shared code (the text functions are the controller's);
// the display program's serves its own folder.
const ProgramTable kPrograms[] = {
    {"quorrel/Quorrel.rc", {"common", "quorrel"}},
    {"display/Vistane.rc", {"display"}},
};

const char* const kLookups[] = {"ZRN_IDS(", "LoadStringResource(", "ShowStatusErrorBox(", "ZRN_AppMessageBox("};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The number at the start of the text (decimal or 0x hexadecimal) followed by ')' or ','.
bool LiteralId(const std::string& text, size_t at, long& id) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    size_t end = at;
    int base = 10;
    if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
        base = 16;
        end += 2;
    }
    const size_t digits = end;
    while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end])) &&
           (base == 16 || std::isdigit(static_cast<unsigned char>(text[end]))))
        ++end;
    if (end == digits) return false;
    size_t after = end;
    while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
    if (after >= text.size() || (text[after] != ')' && text[after] != ',')) return false;
    id = std::stol(text.substr(digits, end - digits), nullptr, base);
    return true;
}

// Each literal id asked for in a text, with its offset.
std::vector<std::pair<long, size_t>> ScanText(const std::string& text) {
    std::vector<std::pair<long, size_t>> found;
    for (const char* lookup : kLookups) {
        const std::string call(lookup);
        for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
            // Whole names only, outside line comments (which may show an example).
            if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) continue;
            const size_t lineStart = text.rfind('\n', at);
            const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
            if (text.find("//", from) < at) continue;
            long id = 0;
            if (LiteralId(text, at + call.size(), id)) found.emplace_back(id, at);
        }
    }
    return found;
}

// Each literal id asked for, with the first place that asks for it.
std::map<long, std::string> AskedIds(const std::filesystem::path& root, const std::vector<const char*>& folders) {
    std::map<long, std::string> asked;
    for (const char* folder : folders) {
        const std::filesystem::path base = root / folder;
        if (!std::filesystem::exists(base)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            const std::string text = ReadFile(entry.path());
            for (const auto& [id, at] : ScanText(text)) {
                const auto line = std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 1;
                asked.emplace(id, std::filesystem::relative(entry.path(), root).string() + ":" + std::to_string(line));
            }
        }
    }
    return asked;
}

}  // namespace

TEST(StringIdCheck, EveryIdTheCodeAsksForIsInItsProgramsTable) {
    const std::filesystem::path root(ZRN_SOURCE_DIR);
    size_t checked = 0;
    for (const ProgramTable& program : kPrograms) {
        const std::filesystem::path resources = root / program.resourceText;
        const std::map<long, std::string> asked = AskedIds(root, program.sourceFolders);
        if (!std::filesystem::exists(resources)) {
            EXPECT_TRUE(asked.empty()) << program.resourceText << " is missing, and code asks for "
                                       << asked.size() << " of its strings";
            continue;
        }
        const std::string text = ReadFile(resources);
        ZRN_ResourceScript script;
        std::string error;
        ASSERT_EQ(script.Parse(text.data(), text.size(), &error), ZRN_STATUS_OK)
            << program.resourceText << ": " << error;
        std::string missing;
        for (const auto& entry : asked) {
            ++checked;
            if (!script.GetStrings().Contains(static_cast<int32_t>(entry.first)))
                missing += "\n  " + std::to_string(entry.first) + " (" + entry.second + ")";
        }
        EXPECT_TRUE(missing.empty()) << program.resourceText << " lacks strings the code asks for:" << missing;
    }
    // The text functions alone ask for more than a hundred.
    EXPECT_GT(checked, 100u);
}

TEST(StringIdCheck, FindsBothFormsAndOnlyLiterals) {
    const std::string text =
        "ShowStatusErrorBox(ZRN_IDS(233), st); LoadStringResource( 0xE000 , t); ShowStatusErrorBox(id, st);\n"
        "MyLoadStringResource(77, t); ZRN_AppMessageBox(42, 0); x = ZRN_IDS(12);\n"
        "// an example: ShowStatusErrorBox(ZRN_IDS(99), status)\n";
    std::vector<long> found;
    for (const auto& hit : ScanText(text)) found.push_back(hit.first);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<long>{12, 42, 233, 0xE000}));
}
