#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "core/Status.h"

// Replaces a file the user keeps with new content without ever leaving it empty or half
// written: the content goes to a temporary file in the same folder, is flushed to the disk, and
// is renamed over the file. Missing folders are created (mode 0700). A new file gets the mode
// given; a file that exists keeps its own unless keepExistingMode is false. A file that exists is
// replaced only when its owner could write it: a file made read-only, or one that is no plain file
// (a device, a pipe), is refused. A failure leaves the old file as it was, removes the temporary
// file, logs the system's reason in category 3, gives that reason's error number in systemError
// (when given) and returns ZRN_STATUS_FILE_OPEN_FAILED (no file could be made, or the old one may
// not be replaced) or ZRN_STATUS_OPERATION_FAILED. The temporary files that earlier saves of the
// same file left behind when they were killed before their rename ("NAME.XXXXXX", six letters or
// digits) are removed first: a save holds a lock on its own until the rename, and only those of
// this user that no running save holds go.
ZRN_Status OsWriteFileAtomic(const std::wstring& path, const void* data, size_t size, uint32_t newFileMode = 0600,
                             bool keepExistingMode = true, int* systemError = nullptr);
