#pragma once

// One static instance per source file: the file's short path and its base name.
class ZRN_SourceFile {
public:
    explicit ZRN_SourceFile(const wchar_t* path);
    ZRN_SourceFile(const ZRN_SourceFile&) = delete;
    ZRN_SourceFile& operator=(const ZRN_SourceFile&) = delete;

    const wchar_t* GetPath() const { return m_shortPath; }
    const wchar_t* GetFileName() const { return m_fileName; }

    // Applies the shortening rules to a path; exposed for tests.
    static void ShortenPath(const wchar_t* path, wchar_t* out, unsigned outSize);

private:
    const wchar_t* m_path;
    wchar_t m_shortPath[256];
    const wchar_t* m_fileName;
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
#define ZRN_SOURCE_FILE() static ZRN_SourceFile ZRN_THIS_SOURCE_FILE(ZRN_WIDEN(__FILE__))
