// Runs one registered fuzz target over every file of a folder (or over single files), the way the
// fuzzer replays its corpus: usage  <program> <target> <folder-or-file>...
// Exits 0 when every input ran; a crash or a sanitizer report ends the program on its own.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/FuzzTarget.h"

namespace zrn_fuzz {
namespace {
std::map<std::string, TargetFunction>& Targets() {
    static std::map<std::string, TargetFunction> targets;
    return targets;
}
}  // namespace

Registration::Registration(const char* name, TargetFunction function) { Targets()[name] = function; }
}  // namespace zrn_fuzz

namespace {
bool RunFile(zrn_fuzz::TargetFunction target, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy of exactly the input's size, so the sanitizers see any read past its end.
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    uint8_t* p = data.empty() ? nullptr : data.data();
    target(p, data.size());
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <target> <folder-or-file>...\n", argv[0]);
        for (const auto& [name, function] : zrn_fuzz::Targets()) std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    auto it = zrn_fuzz::Targets().find(argv[1]);
    if (it == zrn_fuzz::Targets().end()) {
        std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
        return 2;
    }
    size_t runs = 0;
    for (int i = 2; i < argc; ++i) {
        std::error_code ec;
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg, ec)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(arg, ec))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                if (!RunFile(it->second, file)) return 1;
                ++runs;
            }
        } else {
            if (!RunFile(it->second, arg)) return 1;
            ++runs;
        }
    }
    if (runs == 0) {
        std::fprintf(stderr, "%s: the corpus is empty\n", argv[1]);
        return 1;
    }
    std::printf("%s: %zu inputs ran\n", argv[1], runs);
    return 0;
}
