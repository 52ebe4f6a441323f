#pragma once
#include <string>
#include "core/Status.h"

// The controller's registration with the desktop, in the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share): the session bus's activation file of the automation service
// (dbus-1/services/ZOV.Quorrel.v27.service, which starts the program with "-Embedding") and the
// desktop entry (applications/<application id>.desktop). Both name the program by its absolute,
// canonical path.
class ZRN_QuorrelRegistration {
public:
    // The application identifier: "ZOV.Corvane.Quorrel." and the version's numbers and suffix.
    static std::wstring GetApplicationId();
    static std::wstring GetServiceFilePath();
    static std::wstring GetDesktopFilePath();
    // Writes both files (atomically) for the program file given.
    static ZRN_Status Register(const std::wstring& programPath);
    // Removes both; files that are not there count as removed.
    static ZRN_Status Unregister();

private:
    static std::wstring GetDataHome();
};
