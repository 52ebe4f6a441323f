// DeveloperTestThread: the temperature/pressure log tests, sent as raw Cohu commands.
#include <algorithm>
#include <cstdio>
#include <string>
#include "camera/Camera.h"
#include "camera/DeveloperTestThread.h"
#include "camera/TestMessageParent.h"
#include "comm/Message.h"
#include "comm/MessageFactory.h"
#include "core/FilePath.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "core/StringHelpers.h"
#include "core/TextUtf.h"
#include "core/Timestamp.h"
#include "platform/os/AtomicFile.h"

ZRN_SOURCE_FILE();

namespace {

// The Cohu codec's raw command: argument 0 the command text, result 0 the reply text.
constexpr ZRN_eMessageId kCohuRawCommand = 0x5004;
constexpr int32_t kCohuProtocol = 6;

const wchar_t* const kDashes = L"-------------------------------------------------------------------------------";
const wchar_t* const kEndOfLog = L"9999999999.9";
const wchar_t* const kEmptyLog = L"010101010111.1";
constexpr uint32_t kIdleWaitMs = 100000;
constexpr uint32_t kIdleSliceMs = 100;

}  // namespace

ZRN_Status DeveloperTestThread::SendCohuCommand(ZRN_TestMessageParent& parent, const std::wstring& command,
                                                uint32_t timeoutMs, ZRN_Message*& message) {
    message = nullptr;
    m_completion.Reset();
    ZRN_Message* m = nullptr;
    ZRN_Status st = CreateMessage(m_camera, kCohuRawCommand, m);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if ((st = m->AddArgWString(command)) != ZRN_STATUS_OK || (st = parent.AddChild(m)) != ZRN_STATUS_OK) {
        m->Release();
        return ZRN_FAIL(st);
    }
    m->Start(0);
    // A command that does not complete in time stays a child: the cleanup cancels it.
    if ((st = m_completion.Wait(timeoutMs)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    message = m;
    return ZRN_STATUS_OK;
}

// Tests 900 to 904: the device's temperature/pressure log and clock, on Cohu cameras only.
ZRN_Status DeveloperTestThread::TestTemperaturePressureLog() {
    ZRN_TestMessageParent parent(&m_completion);
    ZRN_Status st = ZRN_STATUS_OK;
    if (m_camera->GetProtocol() != kCohuProtocol) {
        ZRN_LOG(ZRN_LOG_ERROR, L"The camera temperature/pressure log can only be read using the cohu protocol");
        st = ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    } else {
        std::wstring command;
        uint32_t timeoutMs = 500;
        switch (m_testId % 100) {
            case 0:
                command = L"mL1";
                break;
            case 1:
                command = L"mRTS";
                break;
            case 2: {
                ZRN_Timestamp now;
                now.SetLocalNow();
                wchar_t text[32];
                std::swprintf(text, 32, L"mRTs%02d%02d%02d%02d%02d", now.m_hour, now.m_minute, now.m_day,
                              now.m_month, now.m_year);
                command = text;
                timeoutMs = 10000;
                break;
            }
            case 3:
                st = ReadTemperaturePressureLog(parent);
                break;
            default:
                break;
        }
        if (!command.empty() && !IsStopRequested()) {
            ZRN_Message* message = nullptr;
            st = SendCohuCommand(parent, command, timeoutMs, message);
            if (message) {
                parent.ChildDone(message);
                message->Release();
            }
        }
    }

    // Nothing may outlive the parent: cancel what is still out and wait for it to come back. A
    // reply that succeeded just as the wait gave up is still attached; it is let go here.
    parent.CancelChildren();
    for (uint32_t waited = 0; waited < kIdleWaitMs; waited += kIdleSliceMs) {
        if (parent.WaitIdle(kIdleSliceMs) == ZRN_STATUS_OK) break;
        if (m_completion.IsSet()) {
            m_completion.Reset();
            if (ZRN_Message* late = parent.GetFirstChild()) {
                parent.ChildDone(late);
                late->Release();
            }
        }
    }
    return st;
}

// Test 903: "mLSd" for the first entry and "mL3" for each later one until the end or empty
// marker. The entries go to the log and, as "<n>, <reply>" lines, to "TemperaturePressure.csv",
// which is replaced when the read ends without a failure, in one piece (written to a temporary file
// beside it, flushed and renamed into place): a failed read, or a disk that does not take the
// whole log, leaves the last log as it was.
ZRN_Status DeveloperTestThread::ReadTemperaturePressureLog(ZRN_TestMessageParent& parent) {
    ZRN_LOG(ZRN_LOG_INFO, L"Reading temperature/pressure log");
    ZRN_LOG(ZRN_LOG_INFO, kDashes);

    ZRN_FilePath path;
    ZRN_Status st = path.SetSpecialFolderPath(ZRN_FilePath::ZRN_FOLDER_APPLICATION_DATA, L"TemperaturePressure.csv");
    if (st == ZRN_STATUS_OK) st = path.CreateFolders();
    const bool saving = st == ZRN_STATUS_OK;
    if (!saving) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Failed to open temperature/pressure log file at '%S'; not saving data to disk",
                path.c_str());
    } else {
        ZRN_LOG(ZRN_LOG_INFO, L"Writing temperature/pressure log to file '%S'", path.c_str());
    }

    std::string lines;
    for (int32_t entry = 0; !IsStopRequested(); ++entry) {
        ZRN_Message* message = nullptr;
        st = SendCohuCommand(parent, entry == 0 ? L"mLSd" : L"mL3", 5000, message);
        if (st != ZRN_STATUS_OK) break;
        std::wstring reply;
        st = message->GetResultWString(0, reply);
        parent.ChildDone(message);
        message->Release();
        if (st != ZRN_STATUS_OK) {
            ZRN_FAIL(st);
            break;
        }
        if (reply == kEndOfLog) {
            ZRN_LOG(ZRN_LOG_INFO, L"End of temperature/pressure log");
            ZRN_LOG(ZRN_LOG_INFO, kDashes);
            break;
        }
        if (reply == kEmptyLog) {
            ZRN_LOG(ZRN_LOG_INFO, L"Temperature/pressure log is empty");
            ZRN_LOG(ZRN_LOG_INFO, kDashes);
            break;
        }
        ZRN_LOG(ZRN_LOG_INFO, L"Entry %d - %S", entry + 1, reply.c_str());
        if (saving) {
            std::string ascii;
            WStringToAscii(reply, ascii, ZRN_CONVERT_REPLACE_FAIL);
            char line[128];
            const int length = std::snprintf(line, sizeof(line), "%d, %s\n", entry + 1, ascii.c_str());
            lines.append(line, length < 0 ? 0u : std::min<size_t>(static_cast<size_t>(length), sizeof(line) - 1));
        }
    }

    if (saving && st == ZRN_STATUS_OK) {
        // The write logs the system's reason when the file cannot be replaced.
        if (OsWriteFileAtomic(path.GetPath(), lines.data(), lines.size(), 0644, true) != ZRN_STATUS_OK)
            ZRN_LOG(ZRN_LOG_ERROR, L"Failed to replace temperature/pressure log file '%S'; the last log is kept",
                    path.c_str());
    }
    return st;
}
