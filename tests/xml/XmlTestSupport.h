#pragma once
#include <string>
#include "core/BufferRam.h"
#include "xml/XmlElement.h"

// A memory buffer holding the bytes, read position at the start.
inline void FillBuffer(ZRN_BufferRam& buffer, const std::string& bytes) {
    uint32_t length = static_cast<uint32_t>(bytes.size());
    if (length > 0) buffer.Write(bytes.data(), length);
}

// Every readable byte of a memory buffer, without moving its read position.
inline std::string BufferBytes(ZRN_BufferRam& buffer) {
    uint32_t size = 0;
    buffer.GetReadableSize(size);
    uint32_t position = 0;
    buffer.TellRead(position);
    const uint8_t* data = buffer.GetData();
    return data ? std::string(reinterpret_cast<const char*>(data) + position, size) : std::string();
}

inline std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(static_cast<uint32_t>(c) < 128 ? static_cast<char>(c) : '?');
    return out;
}

// One node as a short text: S (start), E (end), M (empty-element), C (comment), the name, the
// attributes in braces and "=" the value.
inline std::wstring DescribeNode(const ZRN_XmlElement& e) {
    static const wchar_t kKinds[] = L"SEMC";
    std::wstring text;
    int32_t kind = e.GetKind();
    text.push_back(kind >= 0 && kind <= 3 ? kKinds[kind] : L'?');
    text += L":" + e.GetName();
    if (!e.GetAttributes().empty()) {
        text += L"{";
        bool first = true;
        for (const auto& a : e.GetAttributes()) {
            if (!first) text += L",";
            first = false;
            text += a.first + L"=" + a.second;
        }
        text += L"}";
    }
    if (!e.GetValue().empty()) text += L"=" + e.GetValue();
    return text;
}
