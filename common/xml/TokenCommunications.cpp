/*
 * Supplies the table by which the inherited cursor reads and writes the communications element and
 * its settings, covering addressing, serial line, and the port, enabled flag and transport of the
 * protocols.
 */
#include "xml/TokenCommunications.h"

namespace {
// Each port row from 13 to 21 has its enabled row nine higher: portzov 13 pairs with
// portenabledzov 22, portpassthrough 21 with portenabledpassthrough 30. The transport rows cover
// five protocols only, so no fixed offset reaches them: portcohu 16 goes with 35, but portrtsp 20
// with 36.
const TokenTableEntry kCommunicationsTokens[] = {
    {L"communications", 0, nullptr},
    {L"ipconfigmode", 1, nullptr},
    {L"address", 2, nullptr},
    {L"port", 3, nullptr},
    {L"netmask", 4, nullptr},
    {L"gateway", 5, nullptr},
    {L"multidropid", 6, nullptr},
    {L"serialprotocol", 7, nullptr},
    {L"serialbaudrate", 8, nullptr},
    {L"serialmode", 9, nullptr},
    {L"serialrxterm", 10, nullptr},
    {L"serialtxterm", 11, nullptr},
    {L"serialexpectresponse", 12, nullptr},
    {L"portzov", 13, nullptr},
    {L"portntcip", 14, nullptr},
    {L"portpelcod", 15, nullptr},
    {L"portcohu", 16, nullptr},
    {L"portweb", 17, nullptr},
    {L"portonvif", 18, nullptr},
    {L"portwsdiscovery", 19, nullptr},
    {L"portrtsp", 20, nullptr},
    {L"portpassthrough", 21, nullptr},
    {L"portenabledzov", 22, nullptr},
    {L"portenabledntcip", 23, nullptr},
    {L"portenabledpelcod", 24, nullptr},
    {L"portenabledcohu", 25, nullptr},
    {L"portenabledweb", 26, nullptr},
    {L"portenabledonvif", 27, nullptr},
    {L"portenabledwsdiscovery", 28, nullptr},
    {L"portenabledrtsp", 29, nullptr},
    {L"portenabledpassthrough", 30, nullptr},
    {L"expectresponsepassthrough", 31, nullptr},
    {L"transportzov", 32, nullptr},
    {L"transportntcip", 33, nullptr},
    {L"transportpelcod", 34, nullptr},
    {L"transportcohu", 35, nullptr},
    {L"transportrtsp", 36, nullptr},
    {L"ethernetmtu", 37, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenCommunications::GetTokenTable() const {
    return kCommunicationsTokens;
}
