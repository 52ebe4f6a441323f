/*
 * Hooks simulated cameras into the message factory: one registered row makes a plain message for
 * each operation, and running that message only queues a task that later answers it on the Worker.
 */
#include "comm/MessageSimulator.h"
#include <new>
#include "comm/MessageFactory.h"
#include "comm/MessageSimulatorResponseTask.h"
#include "core/LogSite.h"
#include "core/WorkerThread.h"

ZRN_SOURCE_FILE();

namespace {
constexpr int32_t kProtocolSimulation = 7;
}  // namespace

ZRN_MessageSimulator::~ZRN_MessageSimulator() = default;

ZRN_Status ZRN_MessageSimulator::Create(ZRN_eMessageId /*id*/, ZRN_Message*& out) {
    out = new (std::nothrow) ZRN_MessageSimulator();
    if (!out) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSimulator::Register() {
    // Any earlier registration of protocol 7 goes first, so a repeated call starts from none.
    ZRN_MessageFactory::Unregister(kProtocolSimulation);
    const ZRN_MessageFactoryRow row =
        ZRN_MessageFactory::Create(kProtocolSimulation, ZRN_MessageFactoryRow::ZRN_ANY_FIRST,
                                   ZRN_MessageFactoryRow::ZRN_ANY_LAST, &ZRN_MessageSimulator::Create);
    ZRN_Status st = ZRN_MessageFactory::Register(&row, 1);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// OK here means queued, not answered: the results exist only once the task has run and told the
// message's parent.
ZRN_Status ZRN_MessageSimulator::Run() {
    ZRN_MessageSimulatorResponseTask* task = new (std::nothrow) ZRN_MessageSimulatorResponseTask(this);
    if (!task) {
        // The message still finishes, with the failure, so that its parent is told.
        SetStatus(ZRN_STATUS_MALLOC_FAILED);
        Finish();
        return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    ZRN_Status st = ZRN_WorkerThread::Post(task);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
