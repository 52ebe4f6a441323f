/*
 * Supplies a table with one name, href, which has id 0 and is bound to the XOP namespace.
 */
#include "xml/TokenXmlBinaryInclude.h"
#include "xml/NamespaceUris.h"

namespace {
const TokenTableEntry kXmlBinaryIncludeTokens[] = {
    {L"href", 0, &ZRN_NAMESPACE_XOP},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenXmlBinaryInclude::GetTokenTable() const {
    return kXmlBinaryIncludeTokens;
}
