#pragma once
#include "app/ModelEventTask.h"
#include "app/ModelLogEvent.h"

class ZRN_ModelEventLogCallback;
class ZRN_ModelLogQueue;

// Drains one batch of log entries on the UI thread: fires the batch's log event, then empties
// the batch. Lines that the sinks log while they handle the event reach the text log only.
class ZRN_ModelLogQueueEventTask : public ZRN_ModelEventTask<ZRN_ModelLogEvent> {
public:
    ZRN_ModelLogQueueEventTask(Source* source, const ZRN_ModelLogEvent& event, ZRN_ModelLogQueue* batch,
                               ZRN_ModelEventLogCallback* callback);
    ~ZRN_ModelLogQueueEventTask() override;

    ZRN_Status Run() override;

private:
    ZRN_ModelLogQueue* m_batch;
    ZRN_ModelEventLogCallback* m_callback;
};
