/*
 * Writes a buffer into a camera file, or erases one, through open, write, commit and close
 * requests, with optional camera mode changes before and after. RunStep repeats Step until a child
 * request is started or the sequence ends, and the following step judges that child. Steps 8 to 11
 * send the chunks and a timed keep-alive; steps 12 and 13 repeat the commit until the camera
 * reports it done. The link may be exchanged for a UDP test link at the start, so later endings
 * restore it, the failures through FailTransfer. An erase takes the same path with size 0 and no
 * chunks.
 */
#include "zov/MessageSequenceZovBufferWrite.h"
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "comm/MessageFactory.h"
#include "core/Buffer.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "core/Variant.h"
#include "zov/MessageZov.h"
#include "zov/ZovFileRequest.h"

ZRN_SOURCE_FILE();

namespace {

constexpr const wchar_t* kStepText = L"Write file to Camera";
constexpr uint32_t ID_MODEL_GET = 16;
constexpr uint32_t ID_MODE_SET = 0x2001;
constexpr uint32_t COMMIT_NO_ANSWER_WAIT_MS = 500;
// The elapsed time must exceed this value, so the commit is given up from 90 seconds without an
// answer.
constexpr uint32_t COMMIT_NO_ANSWER_LIMIT_MS = 89999;
constexpr uint32_t COMMIT_PROGRESS_WAIT_MS = 2000;
constexpr uint32_t COMMIT_BASE_LIMIT_MS = 120000;
constexpr uint32_t COMMIT_LIMIT_PER_PERCENT_MS = 6000;
constexpr uint32_t FALLBACK_DELAY_MS = 300000;
const wchar_t* const kHyphens = L"-------------------------------------------------------------------";

// Says which kind of commit wait m_waitTimer is measuring. CheckCommit restarts the timer when the
// kind changes, so time spent in one kind does not count against the other.
enum : int32_t { WAIT_NONE = 0, WAIT_NO_ANSWER = 1, WAIT_IN_PROGRESS = 2 };

}  // namespace

ZRN_MessageSequenceZovBufferWrite::ZRN_MessageSequenceZovBufferWrite() : m_childCallback(&OnChildProgress) {}

ZRN_MessageSequenceZovBufferWrite::~ZRN_MessageSequenceZovBufferWrite() {
    // Covers a sequence that is deleted before it has ended. After FailTransfer or step 18 this is
    // a repeated call, so Restore must accept being called twice, and also when the link was never
    // replaced.
    m_link.Restore();
    delete m_buffer;
}

ZRN_Status ZRN_MessageSequenceZovBufferWrite::RunStep() {
    bool more = true;
    ZRN_Status st = ZRN_STATUS_OK;
    while (more) {
        BeginStep(kStepText);
        st = Step(more);
    }
    return st;
}

// The way out for failures once the link may have been replaced. It restores the link first and,
// if an erase was under way, adds a detail text that tells the user what the camera is left with.
ZRN_Status ZRN_MessageSequenceZovBufferWrite::FailTransfer(ZRN_Status status) {
    m_link.Restore();
    if (m_eraseSent) {
        // What the camera is left with, in the words of the program's string table: the erased
        // file named by its type (application, kernel, configuration, or software).
        std::wstring text, target;
        LoadStringResource(5263, text);
        // The second string names the erased file and takes the place of the %s in the first. A
        // text without %s is used as it is, and an empty one sets no detail.
        LoadStringResource(m_fileType == 67 ? 5268 : m_fileType == 66 ? 5269 : m_fileType == 72 ? 5267 : 5266, target);
        const size_t at = text.find(L"%s");
        if (at != std::wstring::npos) text.replace(at, 2, target);
        if (!text.empty()) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Write file to Camera - The erase of file type %u stopped: %S", m_fileType,
                    text.c_str());
            SetFailureDetail(text);
        }
    }
    return Fail(status);
}

uint32_t ZRN_MessageSequenceZovBufferWrite::GetMtu() {
    auto* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
    ZRN_IDeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    return properties ? properties->GetEthernetMtu() : 1500;
}

// Starts one file request as a child, with m_buffer as its data source; for an erase that is null.
// With tries at 0 the request keeps its own limit.
ZRN_Status ZRN_MessageSequenceZovBufferWrite::Send(uint32_t operation, std::initializer_list<uint32_t> fields,
                                                   uint32_t tries) {
    ZRN_Message* child = nullptr;
    const ZRN_Status st = ZRN_ZovFileRequest::Create(GetCamera(), operation, fields, m_buffer, child);
    if (st != ZRN_STATUS_OK) return FailTransfer(ZRN_FAIL(st));
    if (tries) child->SetMaxTries(static_cast<int32_t>(tries));
    return StartChild(child);
}

// Reads the operation, file type, flags and buffer. The buffer is taken over before the operation
// is checked, so when a bad combination is refused the destructor still frees it. A write must
// have a buffer and an erase must not.
ZRN_Status ZRN_MessageSequenceZovBufferWrite::ReadArguments() {
    ZRN_Status st = GetArgUint(0, m_operation);
    if (st == ZRN_STATUS_OK) st = GetArgUint(1, m_fileType);
    if (st == ZRN_STATUS_OK) st = GetArgUint(2, m_flags);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    void* object = nullptr;
    if (m_args.size() > 3) {
        m_args[3].GetObject(object);
        m_args[3].SetNull();  // the sequence owns the buffer from here on
    }
    m_buffer = static_cast<ZRN_Buffer*>(object);
    if (m_operation != ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_WRITE && m_operation != ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_ERASE) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Write file to Camera - Operation %u is neither a write nor an erase", m_operation);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (m_operation == ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_WRITE && !m_buffer) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Write file to Camera - A write needs a buffer");
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    if (m_operation == ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_ERASE && m_buffer) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Write file to Camera - An erase takes no buffer");
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceZovBufferWrite::Step(bool& more) {
    more = false;
    switch (m_step) {
        case 1: {
            ZRN_Status st = ReadArguments();
            // Plain Fail is enough here: the link has not been touched and no erase has been sent.
            if (st != ZRN_STATUS_OK) return Fail(st);
            if (!ZRN_ZovUdpTestLink::IsNeeded(GetCamera())) break;
            ZRN_LOG(ZRN_LOG_INFO, L"File download requires UDP communication.  Testing UDP communication now...");
            // The link is replaced before the model request is created, so that this request tests
            // the new link. Failures from here on must go through FailTransfer to get the old link
            // back.
            if ((st = m_link.Replace(GetCamera())) != ZRN_STATUS_OK) return FailTransfer(ZRN_FAIL(st));
            m_udpTest = true;
            SetPhase(PHASE_UDP_TEST);
            ZRN_Message* child = nullptr;
            if ((st = CreateMessage(GetCamera(), ID_MODEL_GET, child)) != ZRN_STATUS_OK) return FailTransfer(ZRN_FAIL(st));
            return StartChild(child);
        }
        case 2:
            // Without a UDP test step 1 started no child, so m_udpTest is checked before the
            // status is looked at.
            if (m_udpTest && GetStatus() != ZRN_STATUS_OK) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Write file to Camera - The camera does not answer over UDP");
                return FailTransfer(ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED));
            }
            break;
        case 3: {
            // Without the flag there is no mode change to wait for, so step 4 is passed over. Its
            // two duties, the 2 percent and the start of the keep-alive timer, are done here
            // instead.
            if (!(m_flags & FLAG_MODE1_BEFORE)) {
                SetPercent(GetPercent() + 2);
                m_keepAlive.Start();
                GoToStep(5);
                break;
            }
            ZRN_Message* child = nullptr;
            const ZRN_Status st = CreateMessage2(GetCamera(), ID_MODE_SET, 1, 1, child);
            if (st != ZRN_STATUS_OK) return FailTransfer(ZRN_FAIL(st));
            SetPhase(PHASE_MODE_SET);
            return StartChild(child);
        }
        case 4: {
            const ZRN_Status st = GetStatus();
            if (st != ZRN_STATUS_OK) return FailTransfer(ZRN_FAIL(st));
            SetPercent(GetPercent() + 2);
            m_keepAlive.Start();
            break;
        }
        case 5: {
            // An erase has no buffer and asks for size 0; step 7 expects the same size back from
            // the camera.
            uint32_t size = 0;
            if (m_buffer) {
                const ZRN_Status st = m_buffer->GetReadableSize(size);
                if (st != ZRN_STATUS_OK) return FailTransfer(ZRN_FAIL(st));
            }
            SetPhase(PHASE_OPEN);
            // Set before the request goes out, so that from here on FailTransfer adds the erase
            // text to a failure.
            m_eraseSent = m_operation == ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_ERASE;
            return Send(m_operation, {m_fileType, 0, size});
        }
        case 6: {
            ZRN_Status st = GetStatus();
            if (st != ZRN_STATUS_OK) return FailTransfer(ZRN_FAIL(st));
            ZRN_Message* answer = GetFirstChild();
            if ((st = ZRN_ZovFileRequest::ResultUint(answer, 0, m_handle)) != ZRN_STATUS_OK ||
                (st = ZRN_ZovFileRequest::ResultUint(answer, 1, m_startAddress)) != ZRN_STATUS_OK ||
                (st = ZRN_ZovFileRequest::ResultUint(answer, 2, m_grantedSize)) != ZRN_STATUS_OK ||
                (st = ZRN_ZovFileRequest::ResultUint(answer, 3, m_openStatus)) != ZRN_STATUS_OK)
                return FailTransfer(ZRN_FAIL(st));
            // With the 2 percent from step 3 or 4 this makes 5, the base that step 8 counts from.
            SetPercent(GetPercent() + 3);
            break;
        }
        case 7: {
            if (m_openStatus != 0) {
                // An open error that came with a handle goes to the close in step 14, and step 15
                // then fails with it. The write loop and the commit are left out.
                if (m_handle != 0) {
                    GoToStep(14);
                    break;
                }
                return FailTransfer(ZRN_FAIL(static_cast<ZRN_Status>(m_openStatus)));
            }
            uint32_t size = 0;
            if (m_buffer) m_buffer->GetReadableSize(size);
            // The granted size must equal the buffer's size exactly, because step 8 takes the
            // length to send from the grant. A grant of 4096 for a buffer of 5000 bytes would
            // leave the file incomplete.
            if (m_handle == 0 || size != m_grantedSize) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Write file to Camera - The camera opened handle %u for %u bytes of %u", m_handle,
                        m_grantedSize, size);
                return FailTransfer(ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED));
            }
            m_address = m_startAddress;
            break;
        }
        case 8: {
            const uint32_t left = m_startAddress + m_grantedSize - m_address;
            m_chunk = ZRN_ZovFileRequest::ChunkSize(left, GetMtu());
            // Nothing is left to send, so the commit follows. An erase comes here on its first
            // pass, as its granted size is 0; the division below is therefore reached only with a
            // size above 0.
            if (m_chunk == 0) {
                GoToStep(12);
                break;
            }
            // The shares of the progress bar add up: 5 + 40 + 35 for the commit + 4 for the close
            // is 84, where OnChildProgress goes on during the change to mode 3. Without that
            // change 5 + 56 + 35 + 4 is 100. With 250000 of 1000000 bytes sent, a share of 56
            // shows 5 + 14 = 19 percent.
            const uint32_t share = (m_flags & FLAG_MODE3_AFTER) ? 40 : 56;
            SetPercent(5 + static_cast<uint32_t>(uint64_t(share) * (m_address - m_startAddress) / m_grantedSize));
            SetPhase(PHASE_WRITE);
            return Send(ZRN_MessageZov::ZRN_ZOV_FILE_WRITE, {m_handle, m_address, m_chunk}, WRITE_TRIES);
        }
        case 9: {
            const ZRN_Status st = GetStatus();
            if (st != ZRN_STATUS_OK) return FailTransfer(ZRN_FAIL(st));
            break;
        }
        case 10: {
            // The address moves on before the keep-alive is considered, because step 11 returns to
            // step 8 and does not pass here again.
            m_address += m_chunk;
            if (m_keepAlive.ElapsedMilliseconds32() <= KEEP_ALIVE_MS) {
                GoToStep(8);
                break;
            }
            // Pushes the camera's own fallback reboot into mode 3 five minutes ahead again.
            ZRN_Message* child = nullptr;
            ZRN_Status st = CreateMessage(GetCamera(), ZRN_MessageZov::ZRN_MESSID_ZOV_SET, child);
            if (st != ZRN_STATUS_OK) return FailTransfer(ZRN_FAIL(st));
            const uint32_t items[] = {2, 3, 10, FALLBACK_DELAY_MS, 9, 1};
            for (uint32_t v : items) child->AddArgUint(v);
            return StartChild(child);
        }
        case 11:  // the keep-alive's answer is not looked at
            // The interval counts anew from the end of the keep-alive request, not from its start.
            m_keepAlive.Start();
            GoToStep(8);
            break;
        case 12:
            // The commit request is also the progress query: step 13 comes back here while the
            // camera is busy or silent.
            SetPhase(PHASE_COMMIT);
            return Send(ZRN_MessageZov::ZRN_ZOV_FILE_COMMIT, {m_handle});
        case 13:
            return CheckCommit(more);
        case 14:
            SetPhase(PHASE_CLOSE);
            return Send(ZRN_MessageZov::ZRN_ZOV_FILE_CLOSE, {m_handle});
        case 15: {
            const ZRN_Status st = GetStatus();
            // A failed close is only logged. The commit result is then judged before the open
            // status; if the open failed, no commit was sent and m_commitResult plays no part.
            if (st != ZRN_STATUS_OK)
                ZRN_LOG(ZRN_LOG_INFO, L"Warning File close returned a status of: %S", GetStatusName(st));
            SetPercent(GetPercent() + 4);
            if (m_commitResult != 0) return EndWithCommitResult();
            if (m_openStatus != 0) return FailTransfer(ZRN_FAIL(static_cast<ZRN_Status>(m_openStatus)));
            break;
        }
        case 16: {
            uint32_t mode = 0;
            // Mode 3 wins when both flags are set. With neither, the sequence goes straight to its
            // end and starts no child.
            if (m_flags & FLAG_MODE3_AFTER) mode = 3;
            else if (m_flags & FLAG_MODE1_AFTER) mode = 1;
            if (mode == 0) {
                GoToStep(18);
                break;
            }
            ZRN_Message* child = nullptr;
            const ZRN_Status st =
                CreateMessage2(GetCamera(), ID_MODE_SET, mode, (m_flags & FLAG_FORCE_AFTER) ? 1 : 0, child);
            if (st != ZRN_STATUS_OK) return FailTransfer(ZRN_FAIL(st));
            // The mode change reports its progress to OnChildProgress, which gets this object back
            // from the cookie; the sequence must therefore exist as long as the child can call.
            child->SetCallback(&m_childCallback, reinterpret_cast<uintptr_t>(this), 0, 0, false);
            SetPhase(PHASE_MODE_SET);
            return StartChild(child);
        }
        case 17: {
            const ZRN_Status st = GetStatus();
            if (st != ZRN_STATUS_OK) return FailTransfer(ZRN_FAIL(st));
            break;
        }
        case 18:
            // The camera's own link is back before success is reported.
            m_link.Restore();
            SetPhase(PHASE_DONE);
            return Succeed(kStepText);
        default:
            m_link.Restore();
            return UnknownStep();
    }
    more = true;
    return ZRN_STATUS_OK;
}

// Decides after each commit request whether to ask again, fail or go on to the close. The second
// result is progress and outcome in one: 40 means wait and ask again, 100 to 999 means done, and a
// value above 999 is a status that is kept for step 15, so that the handle is closed first.
ZRN_Status ZRN_MessageSequenceZovBufferWrite::CheckCommit(bool& more) {
    ZRN_Status st = GetStatus();
    if (st == ZRN_STATUS_TIME_OUT) {
        SetPercent(GetPercent() + 3);
        ReleaseChildren();
        if ((st = Wait(COMMIT_NO_ANSWER_WAIT_MS)) != ZRN_STATUS_OK) return FailTransfer(ZRN_FAIL(st));
        // The first timeout in a row starts the timer and later ones compare against it. An answer
        // with progress in between changes the kind, so the next silence gets the full time again.
        if (m_waitKind != WAIT_NO_ANSWER) {
            m_waitKind = WAIT_NO_ANSWER;
            m_waitTimer.Start();
        } else if (m_waitTimer.ElapsedMilliseconds32() > COMMIT_NO_ANSWER_LIMIT_MS) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Write file to Camera - The camera does not answer the commit");
            return FailTransfer(ZRN_FAIL(ZRN_STATUS_TIME_OUT));
        }
        GoToStep(12);
        more = true;
        return ZRN_STATUS_OK;
    }
    if (st != ZRN_STATUS_OK) return FailTransfer(ZRN_FAIL(st));
    ZRN_Message* answer = GetFirstChild();
    uint32_t handle = 0, percent = 0;
    if ((st = ZRN_ZovFileRequest::ResultUint(answer, 0, handle)) != ZRN_STATUS_OK ||
        (st = ZRN_ZovFileRequest::ResultUint(answer, 1, percent)) != ZRN_STATUS_OK)
        return FailTransfer(ZRN_FAIL(st));
    if (handle != m_handle) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Write file to Camera - The commit answers for handle %u instead of %u", handle, m_handle);
        return FailTransfer(ZRN_FAIL(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE));
    }
    if (percent < 100) {
        ReleaseChildren();  // the commit's answer has been read: it goes before the wait
        // Only a rise counts, which also keeps the unsigned subtraction from wrapping when the
        // camera reports less than before. A rise from 20 to 40 adds 20 * 35 / 100 = 7 percent;
        // the division rounds down, so a rise of 2 adds nothing.
        if (percent > m_lastCommitPercent) {
            const uint32_t growth = (percent - m_lastCommitPercent) * 35 / 100;
            if (growth != 0) SetPercent(GetPercent() + growth);
        }
        m_lastCommitPercent = percent;
        if ((st = Wait(COMMIT_PROGRESS_WAIT_MS)) != ZRN_STATUS_OK) return FailTransfer(ZRN_FAIL(st));
        // The timer runs on from the first progress answer and a rise does not restart it; the
        // limit grows with the percent instead. At 0 percent it is 120000 ms, at 50 percent 50 *
        // 6000 + 120000 = 420000 ms, or seven minutes.
        if (m_waitKind != WAIT_IN_PROGRESS) {
            m_waitKind = WAIT_IN_PROGRESS;
            m_waitTimer.Start();
        } else if (m_waitTimer.ElapsedMilliseconds32() >= percent * COMMIT_LIMIT_PER_PERCENT_MS + COMMIT_BASE_LIMIT_MS) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Write file to Camera - The commit stays at %u percent", percent);
            return FailTransfer(ZRN_FAIL(ZRN_STATUS_TIME_OUT));
        }
        GoToStep(12);
        more = true;
        return ZRN_STATUS_OK;
    }
    if (percent > 999) m_commitResult = percent;
    more = true;
    return ZRN_STATUS_OK;
}

// Logs the outcome the camera gave instead of a percentage and ends with that value as the status.
// The sequence fails in all three cases, even where the log says that the commit itself succeeded
// with low redundancy.
ZRN_Status ZRN_MessageSequenceZovBufferWrite::EndWithCommitResult() {
    const auto result = static_cast<ZRN_Status>(m_commitResult);
    ZRN_LOG(ZRN_LOG_ERROR, L"%S", kHyphens);
    if (result == ZRN_STATUS_FILE_COMMIT_FAILURE_FILE_INVALID) {
        ZRN_LOG(ZRN_LOG_ERROR, L"FATAL ERROR: Flash commit failed; the downloaded file was invalid");
    } else if (result == ZRN_STATUS_FILE_COMMIT_FAILURE_REDUNDANCY_LOW) {
        ZRN_LOG(ZRN_LOG_ERROR, L"WARNING: Flash commit succeeded, however, the commit redundancy was below threshold");
    } else {
        ZRN_LOG(ZRN_LOG_ERROR,
                L"FATAL ERROR: Flash commit failed.  Please copy this information and contact customer service.");
        ZRN_LOG(ZRN_LOG_ERROR, L"   %S (%d)", GetStatusName(result), static_cast<int32_t>(result));
    }
    ZRN_LOG(ZRN_LOG_ERROR, L"%S", kHyphens);
    return FailTransfer(result);
}

void ZRN_MessageSequenceZovBufferWrite::OnChildProgress(uintptr_t cookie, ZRN_Status, int32_t, uint32_t,
                                                        uint32_t percent) {
    auto* self = reinterpret_cast<ZRN_MessageSequenceZovBufferWrite*>(cookie);
    // Maps the child's 0 to 100 percent onto the last part of the bar: 0 gives 84, 50 gives 92, 99
    // gives 99. A child at 100 gives 100 and is not passed on, since step 17 has yet to check its
    // status.
    const uint32_t mapped = percent * 16 / 100 + 84;
    ZRN_LOG(ZRN_LOG_DEV, L"Buffer write child percent: %d%%", static_cast<int32_t>(percent));
    if (mapped < 100) {
        self->SetPercent(mapped);
        self->NotifyProgress(ZRN_STATUS_OK, false);
    }
}
