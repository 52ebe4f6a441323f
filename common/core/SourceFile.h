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

// Declares the file's ZRN_SourceFile; put once at the top of every .cpp that logs.
#define ZRN_SOURCE_FILE() static ZRN_SourceFile g_zrnSourceFile(ZRN_WIDEN(__FILE__))
