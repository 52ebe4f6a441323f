#pragma once
#include <string>

// Finds the font file of a face name. The sans-serif face of the Windows scenes ("Arial") is the
// metric-compatible Liberation Sans, always that file, so that text looks the same on every
// machine; any other face is what fontconfig matches for it. Regular weight, upright.
class ZRN_FontFiles {
public:
    // True with the file's path and the face's index inside it.
    static bool Find(const std::wstring& face, std::string& path, int& index);
};
