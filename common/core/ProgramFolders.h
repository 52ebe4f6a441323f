#pragma once
#include <string>
#include "core/Status.h"

// The folder of the running program file, with a trailing "/".
ZRN_Status OsGetProgramFolder(std::wstring& folder);
// The user's application-data folder of the system, "$XDG_DATA_HOME/ZOV/" (XDG_DATA_HOME unset,
// empty or relative: "$HOME/.local/share"), with a trailing "/". The folders that are missing are
// created with mode 0700. A failure logs "Failed to get application data path.  System error %S"
// in category 3 and gives ZRN_STATUS_OPERATION_FAILED.
ZRN_Status OsGetApplicationDataFolder(std::wstring& folder);
