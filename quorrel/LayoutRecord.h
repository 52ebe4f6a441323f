#pragma once
#include <string>

// One named layout: the user's file and the file it can be restored from.
struct ZRN_LayoutRecord {
    std::wstring name;
    std::wstring userPath;
    std::wstring factoryPath;
    // The layout exists in the program's own layout folder as well.
    bool factory = false;
};
