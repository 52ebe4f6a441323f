/*
 * Sends a boot loader command to the camera as a file and logs the text that comes back. RunStep
 * repeats Step for as long as it sets more; a started child message ends the call, and the step
 * after it looks at the child's status. Steps 1 to 3 take the command and write it, steps 4 and 5
 * read the results, and the command "read" jumps from step 2 to step 4. Both children report
 * through OnChildProgress.
 */
#include "zov/MessageSequenceZovConsoleCommand.h"
#include <strings.h>
#include "comm/MessageFactory.h"
#include "core/Buffer.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "core/Variant.h"
#include "zov/MessageEnumZov.h"
#include "zov/MessageZov.h"

ZRN_SOURCE_FILE();

namespace {

constexpr const wchar_t* kStepText = L"Boot loader command";
constexpr uint32_t ID_BUFFER_WRITE = 168;
constexpr uint32_t ID_BUFFER_READ = 169;
constexpr uint32_t COMMAND_PEEK = 32;
constexpr int32_t PHASE_PREPARE = 2;
constexpr int32_t PHASE_DONE = 10;
constexpr uint32_t UTF8_REPLACE = 2;
const wchar_t* const kHyphens =
    L"-------------------------------------------------------------------------------";

}  // namespace

ZRN_MessageSequenceZovConsoleCommand::ZRN_MessageSequenceZovConsoleCommand()
    : m_writeCallback(&OnChildProgress), m_readCallback(&OnChildProgress) {}

// m_command is null once the write has taken the buffer, so this frees a command that was not
// handed over, such as "read".
ZRN_MessageSequenceZovConsoleCommand::~ZRN_MessageSequenceZovConsoleCommand() { delete m_command; }

ZRN_Status ZRN_MessageSequenceZovConsoleCommand::RunStep() {
    bool more = true;
    ZRN_Status st = ZRN_STATUS_OK;
    while (more) {
        BeginStep(kStepText);
        st = Step(more);
    }
    return st;
}

// A piece breaks just before a line feed, so the feed opens the next piece and no text is lost.
// With 4000 characters and feeds at 1520 and 3100, the pieces are 0 to 1519, 1520 to 3099 and 3100
// to 3999. A tail with no feed at or after its offset 1500 goes out whole, and an empty text logs
// just the two hyphen lines.
void ZRN_MessageSequenceZovConsoleCommand::LogResults(const std::wstring& text) {
    ZRN_LOG(ZRN_LOG_INFO, L"Boot loader command results");
    ZRN_LOG(ZRN_LOG_INFO, L"%S", kHyphens);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.size();
        if (text.size() - start > LOG_PIECE_CHARS) {
            const size_t feed = text.find(L'\n', start + LOG_PIECE_CHARS);
            if (feed != std::wstring::npos) end = feed;
        }
        ZRN_LOG(ZRN_LOG_INFO, L"\n%S\n", text.substr(start, end - start).c_str());
        start = end;
    }
    ZRN_LOG(ZRN_LOG_INFO, L"%S", kHyphens);
}

ZRN_Status ZRN_MessageSequenceZovConsoleCommand::Step(bool& more) {
    more = false;
    switch (m_step) {
        case 1: {
            SetPhase(PHASE_PREPARE);
            if (!GetCameraParameters()) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Boot loader command - The camera has no parameters");
                return Fail(ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER));
            }
            void* object = nullptr;
            if (!m_args.empty()) {
                m_args[0].GetObject(object);
                m_args[0].SetNull();
            }
            m_command = static_cast<ZRN_Buffer*>(object);
            if (!m_command) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Boot loader command - No command was given");
                return Fail(ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER));
            }
            break;
        }
        case 2: {
            char word[COMMAND_PEEK + 1] = {};  // read at most 32 bytes; the last stays 0
            uint32_t length = COMMAND_PEEK;
            // Rewound on both sides of the peek, so that the write child starts at the first byte
            // of the command.
            m_command->RewindRead();
            ZRN_Status st = m_command->Read(word, length);
            m_command->RewindRead();
            if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
            // The whole word must match, in any letter case: "READ" skips the write, while "read
            // 5" is sent as a command.
            if (strcasecmp(word, "read") == 0) {
                GoToStep(4);
                break;
            }
            ZRN_Message* child = nullptr;
            st = CreateMessage3(GetCamera(), ID_BUFFER_WRITE, ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_WRITE,
                                ZRN_ZMFTID_CONSOLE_COMMAND, 0, child);
            if (st == ZRN_STATUS_OK) st = child->AddArgObject(m_command);
            if (st != ZRN_STATUS_OK) {
                if (child) child->Release();
                return Fail(ZRN_FAIL(st));
            }
            m_command = nullptr;  // the write owns it now
            child->SetCallback(&m_writeCallback, reinterpret_cast<uintptr_t>(this), 0, 0, false);
            return StartChild(child);
        }
        case 3: {
            const ZRN_Status st = GetStatus();
            if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
            break;
        }
        case 4: {
            ZRN_Message* child = nullptr;
            const ZRN_Status st = CreateMessage2(GetCamera(), ID_BUFFER_READ, ZRN_ZMFTID_CONSOLE_COMMAND, 0, child);
            if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
            child->SetCallback(&m_readCallback, reinterpret_cast<uintptr_t>(this), 0, 0, false);
            return StartChild(child);
        }
        case 5: {
            ZRN_Status st = GetStatus();
            if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
            ZRN_Message* read = GetFirstChild();
            void* object = nullptr;
            // Without a child st is still ZRN_STATUS_OK, so the null pointer status is used; a
            // failing GetResultObject keeps its own status.
            if (!read || (st = read->GetResultObject(0, object)) != ZRN_STATUS_OK || !object)
                return Fail(ZRN_FAIL(st != ZRN_STATUS_OK ? st : ZRN_STATUS_UNEXPECTED_NULL_POINTER));
            auto* results = static_cast<ZRN_Buffer*>(object);
            std::wstring text;
            results->RewindRead();
            Utf8BufferToWide(*results, text, UTF8_REPLACE);
            // The result buffer belongs to this step, which frees it once the text is decoded.
            delete results;
            LogResults(text);
            break;
        }
        case 6:
            SetPhase(PHASE_DONE);
            return Succeed(kStepText);
        default:
            return UnknownStep();
    }
    more = true;
    return ZRN_STATUS_OK;
}

void ZRN_MessageSequenceZovConsoleCommand::OnChildProgress(uintptr_t cookie, ZRN_Status, int32_t, uint32_t, uint32_t) {
    auto* self = reinterpret_cast<ZRN_MessageSequenceZovConsoleCommand*>(cookie);
    // The child's own status, phase and percent are ignored: this passes on the sequence's state,
    // and just while it is below 100 percent.
    if (self->GetPercent() < 100) self->NotifyProgress(ZRN_STATUS_OK, false);
}
