/*
 * Turns a face name into a font file path and face index by asking fontconfig. Find converts the
 * name to UTF-8 and picks how strict to be; Match builds the query, runs it and copies the answer
 * out. The Arial substitute must be found under its own name or the search fails, while other
 * names accept the nearest font.
 */
#include "platform/gfx/FontFiles.h"
#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <mutex>
#include "core/TextUtf.h"

namespace {

// Held for the whole of Match, so that one thread at a time runs a query here.
std::mutex g_fontconfigMutex;

// fontconfig's best match of a family; when exact is set, only a font of that very family counts.
bool Match(const std::string& family, bool exact, std::string& path, int& index) {
    std::lock_guard<std::mutex> guard(g_fontconfigMutex);
    if (!FcInit()) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    // Without a family the query leaves the choice to fontconfig's defaults.
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to come before the match, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool found = false;
    FcChar8* file = nullptr;
    FcChar8* matchedFamily = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        // FcFontMatch returns the closest font even when the family is not installed, so an exact
        // request must compare the name it got.
        const bool familyOk =
            !exact || (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch && matchedFamily &&
                       strcasecmp(reinterpret_cast<const char*>(matchedFamily), family.c_str()) == 0);
        if (familyOk) {
            // The string belongs to match, so it is copied before the pattern is destroyed.
            path = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            found = true;
        }
    }
    FcPatternDestroy(match);
    return found;
}

}  // namespace

bool ZRN_FontFiles::Find(const std::wstring& face, std::string& path, int& index) {
    const std::string name = ZRN_WideToUtf8(face);
    if (strcasecmp(name.c_str(), "Arial") == 0) return Match("Liberation Sans", true, path, index);
    return Match(name, false, path, index);
}
