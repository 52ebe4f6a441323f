// The factory rows of the serial boot of a camera's processor (protocol 8), the remote unit's
// install (protocol 9) and the variant camera's install (protocol 10, and its id on Pelco-D and
// Cohu links, whose own rows leave that id out).
#include "comm/MessageFactory.h"
#include "zov/MessageSequenceTiSerialBoot.h"
#include "zov/MessageSequenceZovBrennModelGet.h"
#include "zov/MessageSequenceZovBrennSerialInstall.h"
#include "zov/MessageSequenceZovRavikSerialInstall.h"
#include "zov/MessageTi.h"
#include "zov/MessageZov.h"
#include "zov/MessageZovBrenn.h"

namespace {

enum : ZRN_eMessageId {
    ID_MODEL_GET = 16,
    ID_DEFAULTS_GET = 17,
    ID_TI_SERIAL_BOOT = 0x7001,
    ID_RAVIK_INSTALL = 0x8001,
    ID_BRENN_INSTALL = 0x8002,
};
enum : int32_t {
    PROTOCOL_PELCOD = 3,
    PROTOCOL_COHU = 6,
};

}  // namespace

ZRN_Status ZRN_MessageZov::RegisterSerialInstallFactoryRows() {
    using F = ZRN_MessageFactory;
    using R = ZRN_MessageFactoryRow;
    const int32_t ti = ZRN_MessageTi::ZRN_PROTOCOL_TI_SERIAL_BOOT;
    const int32_t ravik = ZRN_MessageZovBrenn::ZRN_PROTOCOL_RAVIK;
    const int32_t brenn = ZRN_MessageZovBrenn::ZRN_PROTOCOL_BRENN_SERIAL_INSTALL;
    const ZRN_eMessageId blockFirst = ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_BLOCK;
    const ZRN_eMessageId blockLast = ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_TEXT;
    auto bootSequence = &ZRN_MessageSequenceTiSerialBoot::Create;
    auto install = &ZRN_MessageSequenceZovBrennSerialInstall::Create;
    auto framer = &ZRN_MessageZovBrenn::Create;
    // The boot loader and the remote unit carry no camera operation beyond their own rows, and no
    // unsupported-operation sequence stands in for them: those ids are not supported.
    const ZRN_MessageFactoryRow rows[] = {
        F::Create(ti, ID_MODEL_GET, ID_MODEL_GET, bootSequence),
        F::Create(ti, ID_TI_SERIAL_BOOT, ID_TI_SERIAL_BOOT, bootSequence),
        F::Create(ti, ZRN_MessageTi::ZRN_MESSID_TI_EXCHANGE, ZRN_MessageTi::ZRN_MESSID_TI_EXCHANGE,
                  &ZRN_MessageTi::Create),
        F::Fail(ti, R::ZRN_ANY_FIRST, R::ZRN_ANY_LAST, ZRN_STATUS_NOT_IMPLEMENTED),

        F::Fail(ravik, ID_MODEL_GET, ID_DEFAULTS_GET, ZRN_STATUS_NOT_IMPLEMENTED),
        F::Create(ravik, ID_RAVIK_INSTALL, ID_RAVIK_INSTALL, &ZRN_MessageSequenceZovRavikSerialInstall::Create),
        F::Create(ravik, blockFirst, blockLast, framer),
        F::Unsupported(ravik, R::ZRN_ANY_FIRST, R::ZRN_ANY_LAST),

        F::Create(brenn, ID_MODEL_GET, ID_MODEL_GET, &ZRN_MessageSequenceZovBrennModelGet::Create),
        F::Create(brenn, ID_BRENN_INSTALL, ID_BRENN_INSTALL, install),
        F::Create(brenn, blockFirst, blockLast, framer),
        F::Unsupported(brenn, R::ZRN_ANY_FIRST, R::ZRN_ANY_LAST),

        F::Create(PROTOCOL_PELCOD, ID_BRENN_INSTALL, ID_BRENN_INSTALL, install),
        F::Create(PROTOCOL_COHU, ID_BRENN_INSTALL, ID_BRENN_INSTALL, install),
    };
    return F::Register(rows, sizeof(rows) / sizeof(rows[0]));
}
