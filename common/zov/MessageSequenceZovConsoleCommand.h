#pragma once
#include <string>
#include "zov/MessageCallbackPfn.h"
#include "zov/MessageSequenceZov.h"

class ZRN_Buffer;

// Runs a boot-loader console command (message 0x2008). Argument 0: the command as a buffer
// object argument (the sequence takes it over). The command is written to the camera as a file
// of type 111 and the results are read back from the same file type and logged; a command that
// spells "read" only reads the results of the last one.
class ZRN_MessageSequenceZovConsoleCommand : public ZRN_MessageSequenceZov {
public:
    // Results are logged in pieces that end before the first line feed at or after this many
    // characters.
    static constexpr size_t LOG_PIECE_CHARS = 1500;

    ZRN_MessageSequenceZovConsoleCommand();
    ~ZRN_MessageSequenceZovConsoleCommand() override;

    ZRN_Status RunStep() override;

    // Logs the results text in pieces (category 0).
    static void LogResults(const std::wstring& text);

private:
    ZRN_Status Step(bool& more);
    static void OnChildProgress(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs,
                                uint32_t percent);

    ZRN_Buffer* m_command = nullptr;
    ZRN_MessageCallbackPfn m_writeCallback;
    ZRN_MessageCallbackPfn m_readCallback;
};
