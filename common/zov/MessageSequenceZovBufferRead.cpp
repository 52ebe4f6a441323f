/*
 * Pulls one file out of a camera with open, read and close requests, collects it in a RAM buffer
 * and hands it on by file type. RunStep repeats Step until a step has started a child request or
 * ended the sequence; the step after a request reads that child's answer. Steps 4 to 6 are the
 * read loop, with m_address and m_chunk carrying the position. Once the camera has given a handle,
 * an open error or a refused size still passes through the close, and m_openStatus holds the error
 * until then. Deliver runs last, on a file that was read to its end.
 */
#include "zov/MessageSequenceZovBufferRead.h"
#include <cstring>
#include <new>
#include <string>
#include "camera/Camera.h"
#include "camera/IDeviceOperationsLog.h"
#include "camera/IDeviceProperties.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "core/Variant.h"
#include "zov/DataEncodingBinaryDefault.h"
#include "zov/FlashImageFile.h"
#include "zov/MessageEnumZov.h"
#include "zov/MessageZov.h"
#include "zov/ZovFileRequest.h"

ZRN_SOURCE_FILE();

namespace {

constexpr const wchar_t* kStepText = L"Read file from Camera";
// The first characters of the system's XML header: a configuration read that starts with them is
// the XML file itself, anything else a flash image.
constexpr char kXmlHeaderStart[4] = {'<', '?', 'Z', 'O'};
// These are the phases reported through SetPhase, not step numbers: step 1 sets phase 3 and step 7
// sets phase 9.
constexpr int32_t PHASE_OPEN = 3;
constexpr int32_t PHASE_READ = 4;
constexpr int32_t PHASE_CLOSE = 9;
constexpr int32_t PHASE_DONE = 10;

}  // namespace

ZRN_MessageSequenceZovBufferRead::ZRN_MessageSequenceZovBufferRead() = default;

// Deliver clears m_buffer when it gives the buffer away, so this frees a buffer that is still the
// sequence's own, as after a failure or an operations log.
ZRN_MessageSequenceZovBufferRead::~ZRN_MessageSequenceZovBufferRead() { delete m_buffer; }

// A step that breaks out of the switch in Step leaves more true, and the next step runs in the
// same call. A step that starts a child, fails or succeeds leaves it false and returns its status.
ZRN_Status ZRN_MessageSequenceZovBufferRead::RunStep() {
    bool more = true;
    ZRN_Status st = ZRN_STATUS_OK;
    while (more) {
        BeginStep(kStepText);
        st = Step(more);
    }
    return st;
}

// Falls back to 1500 when there is no camera of this class or it has no properties. Less the 84
// bytes of overhead that is 1416, so the 1024-byte limit then sets the chunk size.
uint32_t ZRN_MessageSequenceZovBufferRead::GetMtu() {
    auto* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
    ZRN_IDeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    return properties ? properties->GetEthernetMtu() : 1500;
}

// Starts one file request as a child; the next step finds its answer with GetFirstChild. A read
// sends no file data, hence the null buffer.
ZRN_Status ZRN_MessageSequenceZovBufferRead::Send(uint32_t operation, std::initializer_list<uint32_t> fields) {
    ZRN_Message* child = nullptr;
    const ZRN_Status st = ZRN_ZovFileRequest::Create(GetCamera(), operation, fields, nullptr, child);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
    return StartChild(child);
}

ZRN_Status ZRN_MessageSequenceZovBufferRead::Step(bool& more) {
    more = false;
    switch (m_step) {
        case 1: {
            ZRN_Status st = GetArgUint(0, m_fileType);
            if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
            // Argument 1 is fetched for an operations log alone, so the other file types may leave
            // it out.
            if (m_fileType == ZRN_ZMFTID_OPERATIONS_LOG && GetArgUint(1, m_opLogType) != ZRN_STATUS_OK)
                return Fail(ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
            // A buffer left from an earlier pass goes first. If the new one cannot be had,
            // m_buffer is null and the destructor does not free the old one again.
            delete m_buffer;
            m_buffer = new (std::nothrow) ZRN_BufferRam;
            if (!m_buffer) return Fail(ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED));
            SetPhase(PHASE_OPEN);
            if (m_fileType == ZRN_ZMFTID_OPERATIONS_LOG)
                return Send(ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_READ, {m_fileType, m_opLogType});
            return Send(ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_READ, {m_fileType});
        }
        case 2: {
            // Two results are kept apart here: the status of the request itself, which ends the
            // sequence at once, and the open status the camera puts in result 3, which step 3
            // judges together with the handle.
            ZRN_Status st = GetStatus();
            if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
            ZRN_Message* answer = GetFirstChild();
            if ((st = ZRN_ZovFileRequest::ResultUint(answer, 0, m_handle)) != ZRN_STATUS_OK ||
                (st = ZRN_ZovFileRequest::ResultUint(answer, 1, m_startAddress)) != ZRN_STATUS_OK ||
                (st = ZRN_ZovFileRequest::ResultUint(answer, 2, m_size)) != ZRN_STATUS_OK ||
                (st = ZRN_ZovFileRequest::ResultUint(answer, 3, m_openStatus)) != ZRN_STATUS_OK)
                return Fail(ZRN_FAIL(st));
            break;
        }
        case 3:
            if (m_openStatus != 0) {
                // A handle that came with an error still has to be closed, so the sequence goes to
                // step 7 and step 8 fails with m_openStatus. Without a handle there is nothing to
                // close and it fails here.
                if (m_handle != 0) {
                    GoToStep(7);
                    break;
                }
                return Fail(ZRN_FAIL(static_cast<ZRN_Status>(m_openStatus)));
            }
            if (m_handle == 0) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Read file from Camera - The camera opened the file without a handle");
                return Fail(ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED));
            }
            // The end address must fit in 32 bits, or the sum in step 4 would wrap. A start of
            // 0xFFFFF000 with 0x2000 bytes ends at 0x100001000 and is refused; the 64-bit addition
            // is what makes that visible.
            if (m_size > MAX_FILE_SIZE || uint64_t(m_startAddress) + m_size > 0xFFFFFFFFull) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Read file from Camera - The camera grants %u bytes; at most %u are read", m_size,
                        MAX_FILE_SIZE);
                m_openStatus = ZRN_STATUS_OPERATION_FAILED;  // closed, then ends with it
                GoToStep(7);
                break;
            }
            m_address = m_startAddress;
            break;
        case 4: {
            // Bytes still to fetch, counted from the address reached. With 2500 bytes and an MTU
            // of 1500 the requests are 1024, 1024 and 452 bytes long; a chunk of 0 then ends the
            // loop.
            const uint32_t left = m_startAddress + m_size - m_address;
            m_chunk = ZRN_ZovFileRequest::ChunkSize(left, GetMtu());
            if (m_chunk == 0) {
                GoToStep(7);
                break;
            }
            // The product is taken in 64 bits because 64 MiB times 100 does not fit in 32. For
            // 2500 bytes the three requests show 0, 40 and 81 percent.
            SetPercent(static_cast<uint32_t>(uint64_t(m_address - m_startAddress) * 100 / m_size));
            SetPhase(PHASE_READ);
            return Send(ZRN_MessageZov::ZRN_ZOV_FILE_READ, {m_handle, m_address, m_chunk});
        }
        case 5: {
            const ZRN_Status st = TakeChunk();
            if (st != ZRN_STATUS_OK) return Fail(st);
            break;
        }
        case 6:
            // By now m_chunk is the length TakeChunk stored, not the length asked for. If 1024
            // bytes were asked and 600 came, the next request starts 600 further on and no byte is
            // skipped.
            m_address += m_chunk;
            GoToStep(4);
            break;
        case 7:
            SetPhase(PHASE_CLOSE);
            return Send(ZRN_MessageZov::ZRN_ZOV_FILE_CLOSE, {m_handle});
        case 8: {
            const ZRN_Status st = GetStatus();
            // A failed close is only logged, since the data has already been received. What ends
            // the sequence here is an error kept in m_openStatus from step 3.
            if (st != ZRN_STATUS_OK)
                ZRN_LOG(ZRN_LOG_INFO, L"Warning File close returned a status of: %S", GetStatusName(st));
            if (m_openStatus != 0) return Fail(ZRN_FAIL(static_cast<ZRN_Status>(m_openStatus)));
            break;
        }
        case 9: {
            const ZRN_Status st = Deliver();
            if (st != ZRN_STATUS_OK) return Fail(st);
            SetPhase(PHASE_DONE);
            return Succeed(kStepText);
        }
        default:
            return UnknownStep();
    }
    more = true;
    return ZRN_STATUS_OK;
}

// Checks the answer to one read request, appends its bytes to m_buffer and leaves their number in
// m_chunk for step 6. The answer may be released only at the end, after its results have been
// taken out.
ZRN_Status ZRN_MessageSequenceZovBufferRead::TakeChunk() {
    ZRN_Status st = GetStatus();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_Message* answer = GetFirstChild();
    uint32_t handle = 0, address = 0, size = 0;
    if ((st = ZRN_ZovFileRequest::ResultUint(answer, 0, handle)) != ZRN_STATUS_OK ||
        (st = ZRN_ZovFileRequest::ResultUint(answer, 1, address)) != ZRN_STATUS_OK ||
        (st = ZRN_ZovFileRequest::ResultUint(answer, 2, size)) != ZRN_STATUS_OK)
        return ZRN_FAIL(st);
    std::string data;
    if ((st = answer->GetResultString(3, data)) != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    if (handle != m_handle) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Read file from Camera - The read answers for handle %u instead of %u", handle, m_handle);
        return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    }
    // The length field must agree with the bytes that came. An empty answer is refused because the
    // address would stand still and the loop would never end; one longer than asked is refused
    // because it could run past the end of the file.
    if (data.size() != size || size == 0 || size > m_chunk) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Read file from Camera - A read of %u bytes was answered with %u", m_chunk,
                static_cast<uint32_t>(data.size()));
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    uint32_t length = size;
    if ((st = m_buffer->Write(data.data(), length)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_chunk = length;
    // The answer goes at once; a long file keeps no more than one chunk in memory twice.
    if (ZRN_Message* done = RemoveChild(answer)) done->Release();
    return ZRN_STATUS_OK;
}

// Gives the complete file to its taker. Where the buffer itself is handed over, m_buffer is set to
// null only after the handover, so a failure before that leaves it to the destructor.
ZRN_Status ZRN_MessageSequenceZovBufferRead::Deliver() {
    ZRN_Status st = ZRN_STATUS_OK;
    auto* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
    switch (m_fileType) {
        case ZRN_ZMFTID_CONFIGURATION: {
            char head[4] = {};
            uint32_t length = sizeof(head);
            // Looks at the first four bytes and rewinds, so that the image reader starts at the
            // beginning again. A file shorter than four bytes fails the length test and is treated
            // as a flash image.
            m_buffer->RewindRead();
            m_buffer->Read(head, length);
            m_buffer->RewindRead();
            if (length != sizeof(head) || std::memcmp(head, kXmlHeaderStart, sizeof(head)) != 0) {
                ZRN_FlashImageFile image;
                ZRN_DataEncodingBinaryDefault encoding;
                if ((st = image.Read(*m_buffer, encoding)) != ZRN_STATUS_OK) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"ZovMsg - Error reading flash image file: %S", GetStatusName(st));
                    return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
                }
                ZRN_Buffer* file = nullptr;
                st = image.GetFile(ZRN_ZMFTID_CONFIGURATION, file);
                if (st != ZRN_STATUS_OK || !file) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"ZovMsg - Failed to find config payload in flash image file: %S",
                            GetStatusName(st != ZRN_STATUS_OK ? st : ZRN_STATUS_NOT_FOUND));
                    return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
                }
                // The configuration is copied into a buffer of its own because image is a local
                // object that ends with this block, while the camera is given the buffer further
                // down. The old m_buffer is deleted only after the copy has succeeded.
                auto* configuration = new (std::nothrow) ZRN_BufferRam;
                if (!configuration) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
                if ((st = configuration->CopyFrom(*file)) != ZRN_STATUS_OK) {
                    delete configuration;
                    return ZRN_FAIL(st);
                }
                delete m_buffer;
                m_buffer = configuration;
            }
            m_buffer->RewindRead();
            if (!camera) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Read file from Camera - No camera takes the configuration");
                return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
            }
            // From here the buffer is the camera's; clearing m_buffer keeps the destructor from
            // deleting it.
            camera->SetReadConfigurationBuffer(m_buffer);
            m_buffer = nullptr;
            return ZRN_STATUS_OK;
        }
        case ZRN_ZMFTID_OPERATIONS_LOG: {
            ZRN_IDeviceOperationsLog* log = camera ? camera->GetOperationsLog() : nullptr;
            if (!log) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Read file from Camera - The camera keeps no device operations log");
                return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
            }
            m_buffer->RewindRead();
            // The log loads from the buffer, which stays with the sequence and is freed by the
            // destructor.
            if ((st = log->Load(*m_buffer)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            return ZRN_STATUS_OK;
        }
        case ZRN_ZMFTID_CONSOLE_COMMAND: {
            m_buffer->RewindRead();
            ZRN_Variant result;
            // The cast stores a ZRN_Buffer pointer, the type the taker must read the object back
            // as. If AddResult fails, m_buffer is still set and the sequence frees it.
            result.SetObject(static_cast<ZRN_Buffer*>(m_buffer));
            if ((st = AddResult(result)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            m_buffer = nullptr;  // the caller's now
            return ZRN_STATUS_OK;
        }
        default:
            // For any other type the bytes are not handed out: the buffer stays with the sequence,
            // and the single result is 0.
            ZRN_LOG(ZRN_LOG_ERROR, L"Unknown file type in ZOV file read");
            return AddResultUint(0);
    }
}
