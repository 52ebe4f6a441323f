#pragma once
#include <cstdint>
#include "core/Buffer.h"

// A stream over an open file. Reading and writing share the file's one position, so SeekRead
// and SeekWrite are the same operation.
class ZRN_BufferDiskFile : public ZRN_Buffer {
public:
    enum : uint32_t {
        ZRN_ACCESS_READ = 1,
        ZRN_ACCESS_WRITE = 2,
    };
    enum : uint32_t {
        ZRN_DISPOSITION_OPEN_EXISTING = 0,
        ZRN_DISPOSITION_OPEN_ALWAYS = 1,
        ZRN_DISPOSITION_CREATE_NEW = 2,
        ZRN_DISPOSITION_CREATE_ALWAYS = 3,
    };

    ZRN_BufferDiskFile() = default;
    ~ZRN_BufferDiskFile() override;
    ZRN_BufferDiskFile(const ZRN_BufferDiskFile&) = delete;
    ZRN_BufferDiskFile& operator=(const ZRN_BufferDiskFile&) = delete;

    // Opens the file (access: bit value 1 read, 2 write; disposition 0 open existing, 1 open
    // always, 2 create new, 3 create always). A read-only open shares the file with other
    // readers; any open that writes shares it with nobody. Sharing is an advisory lock (flock):
    // it binds every opener that goes through this class, not other programs. A new file gets
    // the mode given (before the umask); files holding secrets pass 0600.
    ZRN_Status Open(const wchar_t* path, uint32_t access, uint32_t disposition, uint32_t createMode = 0666);
    ZRN_Status Close();
    bool IsOpen() const { return m_fd >= 0; }
    // The system error number of the last open that failed (0 while none did): what a box names
    // as the reason a file could not be opened.
    int GetOpenError() const { return m_openError; }
    // The whole of a file the user hands the program, into the buffer: a file larger than the
    // most its reader takes is ZRN_STATUS_FILE_INVALID_FORMAT (logged) and is not read at all.
    // A file that could not be opened or read gives the system's error number in systemError
    // (when given; 0 for every other outcome).
    static ZRN_Status ReadWhole(const wchar_t* path, uint32_t maximumSize, ZRN_Buffer& into, int* systemError = nullptr);

    ZRN_Status Read(void* data, uint32_t& length) override;
    // The system error number of the last read the system failed since the file was opened (0
    // while none did): it tells a file that cannot be read from one whose bytes do not parse.
    int GetReadError() const { return m_readError; }
    ZRN_Status GetReadableSize(uint32_t& size) override;
    ZRN_Status Write(const void* data, uint32_t& length) override;
    // The largest uint32: a file takes whatever is written.
    ZRN_Status GetWritableSize(uint32_t& size) override;
    // The low 32 bits of the new position come back in the offset.
    ZRN_Status SeekRead(int origin, int32_t& offset) override;
    ZRN_Status SeekWrite(int origin, int32_t& offset) override;

private:
    ZRN_Status Seek(int origin, int32_t& offset);
    ZRN_Status FailOpen(const wchar_t* path, int error);

    int m_fd = -1;
    int m_readError = 0;
    int m_openError = 0;
};
