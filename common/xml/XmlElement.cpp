/*
 * Holds one XML node and answers questions about its name by local part and namespace URI. The
 * name has two forms: ASCII bytes in m_shortName, widened into m_name on first request, or wide
 * text alone. ResolveName caches the start of the local part and a pointer to the namespace URI;
 * the name comparisons use that cache while m_nameUri is set and otherwise search the scope again.
 * Changing the name or the scope drops the cache, so ResolveName has to run after both are set.
 * The scope is only pointed to, so its owner must keep it alive while names are resolved.
 */
#include "xml/XmlElement.h"
#include <cstring>
#include <type_traits>
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "xml/XmlNamespaceScope.h"

ZRN_SOURCE_FILE();

namespace {

// The URI of no namespace.
const std::wstring kEmpty;

// The prefix of a qualified name (before its first ":"), and whether it has one.
bool SplitPrefix(std::wstring_view qualifiedName, std::wstring_view& prefix) {
    // Only the first colon splits: "a:b:c" has the prefix "a", and ":a" has an empty prefix but
    // still counts as prefixed.
    size_t colon = qualifiedName.find(L':');
    if (colon == std::wstring_view::npos) return false;
    prefix = qualifiedName.substr(0, colon);
    return true;
}

// The text of size characters (bytes taken as they are) is exactly the NUL-terminated text, which
// holds no NUL of its own.
template <class Char>
bool TextIs(const Char* text, size_t size, const wchar_t* expected) {
    for (size_t i = 0; i < size; ++i) {
        // Going through the unsigned type stops sign extension: where char is signed, the byte
        // 0xE9 becomes 0x00E9 and not a large or negative value.
        const wchar_t c = static_cast<wchar_t>(static_cast<std::make_unsigned_t<Char>>(text[i]));
        // The end of the expected text is tested first, so a NUL inside the text cannot match the
        // terminator and the pointer never runs past it.
        if (*expected == L'\0' || *expected != c) return false;
        ++expected;
    }
    // "ab" against "abc" leaves the pointer at "c", so a mere beginning is not a match.
    return *expected == L'\0';
}

}  // namespace

std::wstring_view XmlLocalPartView(std::wstring_view qualifiedName) {
    size_t colon = qualifiedName.find(L':');
    return colon == std::wstring_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

void XmlLocalPart(const std::wstring& qualifiedName, std::wstring& localPart) {
    std::wstring_view local = XmlLocalPartView(qualifiedName);
    localPart.assign(local.data(), local.size());
}

ZRN_XmlElement::ZRN_XmlElement() = default;
ZRN_XmlElement::~ZRN_XmlElement() = default;

void ZRN_XmlElement::Clear() {
    DropShortName();
    m_name.clear();
    m_value.clear();
    m_attributes.clear();
    m_kind = ZRN_KIND_NONE;
    m_scope = nullptr;
}

void ZRN_XmlElement::Set(const wchar_t* name, const wchar_t* value) {
    DropShortName();
    if (name) {
        m_name = name;
    } else {
        m_name.clear();
    }
    SetValue(value);
    m_attributes.clear();
    // The scope goes with the old name, so a caller that wants prefixes resolved has to set it
    // again after Set.
    m_scope = nullptr;
}

void ZRN_XmlElement::Set(const std::wstring& name, const std::wstring& value) {
    DropShortName();
    m_name = name;
    m_value = value;
    m_attributes.clear();
    m_scope = nullptr;
}

void ZRN_XmlElement::SetShortName(const char* bytes, size_t length) {
    // Length 0 cannot take the short form, because m_shortLength 0 means that no short name is
    // held. A 47-byte name still fits the array, a 48-byte one does not.
    if (length == 0 || length > MAX_SHORT_NAME) {
        // Not a short name: widened at once.
        GetNameBuffer().resize(length);
        for (size_t i = 0; i < length; ++i) m_name[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
        return;
    }
    std::memcpy(m_shortName, bytes, length);
    m_shortLength = static_cast<uint8_t>(length);
    // m_name keeps its previous text until WidenShortName runs, so code here must use GetName or
    // check m_shortLength before it reads m_name.
    m_widenPending = true;
    m_nameUri = nullptr;
}

void ZRN_XmlElement::WidenShortName() const {
    m_name.resize(m_shortLength);
    for (size_t i = 0; i < m_shortLength; ++i) m_name[i] = static_cast<wchar_t>(static_cast<unsigned char>(m_shortName[i]));
    // m_shortLength stays set, so the comparisons on bytes go on working after the wide text
    // exists.
    m_widenPending = false;
}

bool ZRN_XmlElement::IsName(const wchar_t* name) const {
    if (!name) return false;
    if (m_shortLength == 0) return m_name == name;
    // Comparing the bytes directly answers without widening the name.
    return TextIs(m_shortName, m_shortLength, name);
}

void ZRN_XmlElement::SetAscii(const wchar_t* name, const char* value) {
    Set(name, nullptr);
    if (value) AsciiToWide(value, m_value, ZRN_CONVERT_REPLACE);
}

void ZRN_XmlElement::SetValue(const wchar_t* value) {
    if (value) {
        m_value = value;
    } else {
        m_value.clear();
    }
}

void ZRN_XmlElement::GetValueAscii(std::string& value) const {
    WideToAscii(m_value.c_str(), value, ZRN_CONVERT_REPLACE);
}

ZRN_Status ZRN_XmlElement::AddAttribute(const std::wstring& name, const std::wstring& value) {
    for (const Attribute& attribute : m_attributes) {
        // Names are compared as written: "a:x" and "b:x" are both accepted, even when the two
        // prefixes stand for one URI.
        if (attribute.first == name) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    m_attributes.emplace_back(name, value);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlElement::SetAttribute(const std::wstring& name, const std::wstring& value) {
    for (Attribute& attribute : m_attributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return ZRN_STATUS_OK;
        }
    }
    m_attributes.emplace_back(name, value);
    return ZRN_STATUS_OK;
}

const std::wstring* ZRN_XmlElement::FindAttribute(const wchar_t* name) const {
    if (!name) return nullptr;
    for (const Attribute& attribute : m_attributes) {
        if (attribute.first == name) return &attribute.second;
    }
    return nullptr;
}

const std::wstring* ZRN_XmlElement::FindAttribute(const wchar_t* localName, const std::wstring* namespaceUri) const {
    if (!localName) return nullptr;
    for (const Attribute& attribute : m_attributes) {
        // In an element of namespace N, both "p:id" with p bound to N and a plain "id" match (id,
        // N); the one stored first wins.
        if (CompareQualifiedName(attribute.first, localName, namespaceUri, false, true) == 0) {
            return &attribute.second;
        }
    }
    return nullptr;
}

ZRN_Status ZRN_XmlElement::ResolveNamespaceUri(const std::wstring& qualifiedName, std::wstring& uri) const {
    if (!m_scope) {
        uri.clear();
        return ZRN_STATUS_OK;
    }
    std::wstring_view prefix;
    if (!SplitPrefix(qualifiedName, prefix)) return m_scope->GetDefaultNamespace(uri);
    const std::wstring* found = m_scope->FindUri(prefix);
    if (!found) return ZRN_FAIL(ZRN_STATUS_NO_MORE_ITEMS);
    uri = *found;
    return ZRN_STATUS_OK;
}

void ZRN_XmlElement::GetLocalName(std::wstring& localName) const {
    XmlLocalPart(GetName(), localName);
}

void ZRN_XmlElement::GetValueLocalName(std::wstring& localName) const {
    XmlLocalPart(m_value, localName);
}

int ZRN_XmlElement::CompareQualifiedName(std::wstring_view qualifiedName, std::wstring_view localName,
                                         const std::wstring* namespaceUri, bool applyDefault,
                                         bool attributeRule) const {
    std::wstring_view prefix;
    bool hasPrefix = SplitPrefix(qualifiedName, prefix);
    std::wstring_view local = hasPrefix ? qualifiedName.substr(prefix.size() + 1) : qualifiedName;
    // The local part comes first because it needs no search in the scope.
    if (local != localName) return 1;
    // For a null URI an unprefixed name matches at once, even with applyDefault set and a default
    // namespace in force.
    if (!namespaceUri && !hasPrefix) return 0;

    const std::wstring& uri = FindNamespaceUri(qualifiedName, applyDefault);
    // For a null URI, only a prefixed name gets here, and it matches when its prefix is unbound or
    // stands for an empty URI. Comparing addresses first saves the text comparison when both are
    // the same string.
    if (namespaceUri ? (&uri == namespaceUri || uri == *namespaceUri) : uri.empty()) return 0;

    if (attributeRule && !hasPrefix && namespaceUri) {
        // An unprefixed attribute belongs to the namespace of the element that carries it.
        const std::wstring& own = GetNameNamespace();
        if (&own == namespaceUri || own == *namespaceUri) return 0;
    }
    return 1;
}

bool ZRN_XmlElement::IsNamed(const wchar_t* localName, const std::wstring* namespaceUri) const {
    if (!localName || !IsLocalName(localName)) return false;
    return IsNameInNamespace(namespaceUri);
}

bool ZRN_XmlElement::IsLocalName(const wchar_t* localName) const {
    // m_localStart is valid only while m_nameUri is set; without it the colon has to be searched
    // for again.
    if (!m_nameUri) return GetLocalNameView() == localName;
    if (m_shortLength > 0) return TextIs(m_shortName + m_localStart, m_shortLength - m_localStart, localName);
    return TextIs(m_name.data() + m_localStart, m_name.size() - m_localStart, localName);
}

bool ZRN_XmlElement::IsNameInNamespace(const std::wstring* namespaceUri) const {
    // The cached start is one past the colon, so it is above 0 for a prefixed name; even ":a"
    // gives 1.
    const bool hasPrefix = m_nameUri ? m_localStart > 0 : GetName().find(L':') != std::wstring::npos;
    if (!namespaceUri && !hasPrefix) return true;
    const std::wstring& uri = GetNameNamespace();
    return namespaceUri ? (&uri == namespaceUri || uri == *namespaceUri) : uri.empty();
}

std::wstring_view ZRN_XmlElement::GetLocalNameView() const {
    if (m_nameUri) return std::wstring_view(GetName()).substr(m_localStart);
    return XmlLocalPartView(GetName());
}

const std::wstring& ZRN_XmlElement::GetNameNamespace() const {
    return m_nameUri ? *m_nameUri : FindNamespaceUri(GetName(), true);
}

template <class Char>
void ZRN_XmlElement::ResolveNameOf(const Char* name, size_t size) {
    // For "soap:Body" the colon is at 4 and the local part starts at 5; "Body" has no colon and
    // starts at 0.
    size_t colon = 0;
    while (colon < size && name[colon] != ':') ++colon;
    const std::wstring* found = nullptr;
    if (colon < size) {
        m_localStart = static_cast<uint32_t>(colon + 1);
        if (m_scope) found = m_scope->FindUri(std::basic_string_view<Char>(name, colon));
    } else {
        m_localStart = 0;
        if (m_scope) found = m_scope->FindDefaultNamespace();
    }
    // A name in no namespace caches the address of kEmpty, because null means not resolved. The
    // URI is not copied, so the string that the scope returned must stay in place as long as the
    // cache is used.
    m_nameUri = found ? found : &kEmpty;
}

void ZRN_XmlElement::ResolveName() {
    // The bytes go first, since m_name may still hold an older name.
    if (m_shortLength > 0) {
        ResolveNameOf(m_shortName, m_shortLength);
    } else {
        ResolveNameOf(m_name.data(), m_name.size());
    }
}

bool ZRN_XmlElement::IsValueNamed(const wchar_t* localName, const std::wstring* namespaceUri) const {
    if (!localName) return false;
    // Without the default namespace, an unprefixed value "T" matches only a null or empty URI,
    // whatever default is in force.
    return CompareQualifiedName(m_value, localName, namespaceUri, false, false) == 0;
}

bool ZRN_XmlElement::IsSameName(const ZRN_XmlElement& other) const {
    // Both conditions are needed on both sides: m_localStart counts only after ResolveName, and
    // the bytes only while m_shortLength is above 0.
    if (m_nameUri && other.m_nameUri && m_shortLength > 0 && other.m_shortLength > 0) {
        // Both names as the reader read them.
        if (std::string_view(m_shortName + m_localStart, m_shortLength - m_localStart) !=
            std::string_view(other.m_shortName + other.m_localStart, other.m_shortLength - other.m_localStart)) {
            return false;
        }
    } else if (GetLocalNameView() != other.GetLocalNameView()) {
        return false;
    }
    const std::wstring& uri = GetNameNamespace();
    const std::wstring& otherUri = other.GetNameNamespace();
    // Unbound prefixes resolve to the empty URI, so without scopes "a:x" and "b:x" count as the
    // same name.
    return &uri == &otherUri || uri == otherUri;
}

const std::wstring& ZRN_XmlElement::FindNamespaceUri(std::wstring_view qualifiedName, bool applyDefault) const {
    // The result is a reference, so "none" must be an object that outlives the call.
    if (!m_scope) return kEmpty;
    std::wstring_view prefix;
    const std::wstring* found = nullptr;
    if (SplitPrefix(qualifiedName, prefix)) {
        found = m_scope->FindUri(prefix);
    } else if (applyDefault) {
        found = m_scope->FindDefaultNamespace();
    }
    return found ? *found : kEmpty;
}
