#pragma once
#include <atomic>
#include <cstdint>

// One static instance per source file: the file's short path and its base name. The instance is
// made when the program is loaded, without running anything (a file's instance costs nothing at
// the start); the short path is made the first time it is asked for, once, whichever thread asks.
class ZRN_SourceFile {
public:
    explicit constexpr ZRN_SourceFile(const wchar_t* path) : m_path(path) {}
    ZRN_SourceFile(const ZRN_SourceFile&) = delete;
    ZRN_SourceFile& operator=(const ZRN_SourceFile&) = delete;

    const wchar_t* GetPath() const {
        if (m_state.load(std::memory_order_acquire) != STATE_READY) MakeShortPath();
        return m_shortPath;
    }
    const wchar_t* GetFileName() const { return GetPath() + m_nameOffset; }

    // Applies the shortening rules to a path; exposed for tests.
    static void ShortenPath(const wchar_t* path, wchar_t* out, unsigned outSize);

private:
    enum : uint32_t { STATE_EMPTY = 0, STATE_MAKING = 1, STATE_READY = 2 };
    static constexpr unsigned SHORT_PATH_SIZE = 256;

    // Fills the short path and the name's place in it; a thread that comes while another fills
    // them waits until they are there.
    void MakeShortPath() const;

    const wchar_t* m_path;
    mutable std::atomic<uint32_t> m_state{STATE_EMPTY};
    mutable uint32_t m_nameOffset = 0;
    mutable wchar_t m_shortPath[SHORT_PATH_SIZE] = {};
};

#define ZRN_WIDEN2(x) L##x
#define ZRN_WIDEN(x) ZRN_WIDEN2(x)

#define ZRN_CONCAT2(a, b) a##b
#define ZRN_CONCAT(a, b) ZRN_CONCAT2(a, b)

// The file's ZRN_SourceFile. Where the files of a library compile in batches (ZRN_UNITY), the
// build defines ZRN_UNITY_ID anew in front of every file of a batch: each file keeps its own.
#ifdef ZRN_UNITY_ID
#define ZRN_THIS_SOURCE_FILE ZRN_CONCAT(g_zrnSourceFile_, ZRN_UNITY_ID)
#else
#define ZRN_THIS_SOURCE_FILE g_zrnSourceFile
#endif

// Declares the file's ZRN_SourceFile; put once at the top of every .cpp that logs.
#define ZRN_SOURCE_FILE() static constinit ZRN_SourceFile ZRN_THIS_SOURCE_FILE(ZRN_WIDEN(__FILE__))
