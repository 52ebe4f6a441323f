#include "core/SourceFile.h"
#include <cwchar>
#include <string>

ZRN_SourceFile::ZRN_SourceFile(const wchar_t* path) : m_path(path) {
    // Computed once at construction, so two threads logging from one file never race.
    ShortenPath(path, m_shortPath, sizeof(m_shortPath) / sizeof(m_shortPath[0]));
    const wchar_t* name = std::wcsrchr(m_shortPath, L'\\');
    if (!name) name = std::wcsrchr(m_shortPath, L'/');
    m_fileName = name ? name + 1 : m_shortPath;
}

void ZRN_SourceFile::ShortenPath(const wchar_t* path, wchar_t* out, unsigned outSize) {
    std::wstring s = path ? path : L"";
    auto replaceAll = [&s](const std::wstring& from, const std::wstring& to) {
        size_t pos = 0;
        while ((pos = s.find(from, pos)) != std::wstring::npos) {
            s.replace(pos, from.size(), to);
            pos += to.size();
        }
    };
    replaceAll(L"itachi", L"");
    replaceAll(L"orvaneVideo", L"v.V.");
    if (outSize == 0) return;
    // A path too long for the buffer keeps its tail, so the file name survives.
    size_t n = s.size() < outSize - 1 ? s.size() : outSize - 1;
    s.copy(out, n, s.size() - n);
    out[n] = 0;
}
