// The TZif reader over arbitrary bytes, and the footer reader over the footer it finds (or over
// the bytes themselves, when they do not make a file).
#include <string>
#include "platform/os/TzFooter.h"
#include "platform/os/TzifFile.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(TzifFileFuzz) {
    ZRN_TzifFile file;
    if (file.Parse(data, size) == ZRN_STATUS_OK) {
        for (const auto& t : file.GetTransitions()) file.FindType(t.m_time);
        file.FindType(0);
        ZRN_TzFooter footer;
        footer.Parse(file.GetFooter());
    } else if (size < 512) {
        ZRN_TzFooter footer;
        footer.Parse(std::string(reinterpret_cast<const char*>(data), size));
    }
    return 0;
}
