/*
 * Keeps the table of running tests and picks the test body for each thread. Launch stops tests if
 * the id asks for it, removes those that have ended, then claims a free entry and starts a new
 * thread there. The table and sequence counter are touched under one lock, which is held even
 * while waiting for threads to end. A test body must therefore not call Launch, StopTests or
 * CountTests, or it would block against the caller waiting for it.
 */
#include "camera/DeveloperTestThread.h"
#include <new>
#include <string>
#include "core/LogSite.h"
#include "core/Semaphore.h"

ZRN_SOURCE_FILE();

DeveloperTestThread* DeveloperTestThread::s_table[DeveloperTestThread::DIM_TEST] = {};
uint32_t DeveloperTestThread::s_sequence = 0;

std::recursive_mutex& DeveloperTestThread::TableMutex() {
    // Allocated once and never freed, so the lock still works for threads removed while the
    // program's static objects are being destroyed.
    static std::recursive_mutex& mutex = *new std::recursive_mutex;
    return mutex;
}

// Increments the shared counter without locking, so construct only under the table lock, as Launch
// does.
DeveloperTestThread::DeveloperTestThread(ZRN_Camera* camera, uint32_t testId, int32_t slot)
    : ZRN_Thread(L"TestThread"), m_camera(camera), m_testId(testId), m_slot(slot), m_sequence(++s_sequence) {
    SetName(L"TestThread_" + std::to_wstring(m_sequence) + L"  TEST_" + std::to_wstring(m_testId));
}

DeveloperTestThread::~DeveloperTestThread() {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    // The identity test keeps a thread from clearing an entry that holds another one.
    if (m_slot >= 0 && m_slot < DIM_TEST && s_table[m_slot] == this) s_table[m_slot] = nullptr;
}

ZRN_Status DeveloperTestThread::Launch(ZRN_Camera* camera, uint32_t testId) {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());

    uint32_t waitTime = 0;
    int32_t stopped = 0;
    if (testId < 10) {
        // Id 3 waits up to 3000 ms for each entry in turn, so ten tests that do not end would take
        // 30 seconds. Id 0 does not wait.
        waitTime = testId * 1000;
        for (DeveloperTestThread* thread : s_table) {
            // Tests already asked to stop are left out of the count.
            if (!thread || thread->IsStopRequested()) continue;
            thread->RequestStop();
            ++stopped;
        }
        if (stopped != 0) ZRN_LOG(ZRN_LOG_INFO, L"SetRequestToStop for %d Tests.", stopped);
    }

    int32_t deleted = 0;
    for (DeveloperTestThread*& entry : s_table) {
        // For ids from 10 up the wait time is 0, so this merely polls. A thread still running must
        // stay, because it is using the object.
        if (!entry || entry->WaitForExit(waitTime) != ZRN_STATUS_OK) continue;
        delete entry;  // empties the entry
        entry = nullptr;
        ++deleted;
    }
    if (deleted != 0) ZRN_LOG(ZRN_LOG_INFO, L"Deleted %d Tests.", deleted);

    if (testId == 0) {
        if (stopped == 0 && deleted == 0) ZRN_LOG(ZRN_LOG_INFO, L"No Tests are running so nothing to clean up.");
        return ZRN_STATUS_OK;
    }

    // Tests that have not ended keep their entries, so the table can be full even after a stop
    // request.
    int32_t slot = 0;
    while (slot < DIM_TEST && s_table[slot]) ++slot;
    if (slot == DIM_TEST) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Exceed DeveloperTestThread::DIM_TEST.");
        ZRN_LOG(ZRN_LOG_ERROR, L"Not going to run test %d!!!", static_cast<int>(testId));
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    DeveloperTestThread* thread = new (std::nothrow) DeveloperTestThread(camera, testId, slot);
    if (!thread) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // Entered before the start, so that the destructor finds and empties the entry if the start
    // fails.
    s_table[slot] = thread;
    const ZRN_Status st = thread->Start();
    if (st != ZRN_STATUS_OK) {
        // A thread that never ran frees its entry at once.
        delete thread;
        ZRN_LOG(ZRN_LOG_ERROR, L"Developer test %d could not start", static_cast<int>(testId));
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status DeveloperTestThread::StopTests(ZRN_Camera* camera) {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    // All requests go out before the first join, so the tests wind down side by side and not one
    // after the other.
    for (DeveloperTestThread* thread : s_table) {
        if (thread && (!camera || thread->m_camera == camera)) thread->RequestStop();
    }
    // Every wait of a test ends at a stop request or within its own time-out, so the join ends.
    for (DeveloperTestThread*& entry : s_table) {
        if (!entry || (camera && entry->m_camera != camera)) continue;
        if (entry->WaitForExit(ZRN_INFINITE) != ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Developer test %S did not end", entry->GetName().c_str());
            // The entry is kept, since the thread may still be using its object.
            continue;
        }
        delete entry;
        entry = nullptr;
    }
    return ZRN_STATUS_OK;
}

int32_t DeveloperTestThread::CountTests() {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    int32_t count = 0;
    for (DeveloperTestThread* thread : s_table)
        if (thread) ++count;
    return count;
}

ZRN_Status DeveloperTestThread::Run() {
    ZRN_LOG(ZRN_LOG_INFO, L"===== Starting %S =====", GetName().c_str());
    ZRN_Status st = ZRN_STATUS_OK;
    const uint32_t id = m_testId;
    // A range shares one body, which tells its variants apart by m_testId: 903 selects the log
    // body, where 903 % 100 = 3 picks the log read.
    if (id == 10) {
        st = TestNotes();
    } else if (id >= 100 && id <= 109) {
        st = TestPrivacyZones();
    } else if (id >= 200 && id <= 229) {
        st = TestSectors();
    } else if (id == 300) {
        st = TestPresets();
    } else if (id == 409) {
        st = TestPresetGrid9();
    } else if (id == 464) {
        st = TestPresetGrid64();
    } else if (id >= 500 && id <= 504) {
        st = TestTours();
    } else if (id == 600) {
        st = TestPresetNames();
    } else if (id >= 700 && id <= 799) {
        st = TestGroup700();
    } else if (id >= 800 && id <= 899) {
        st = TestIdLines();
    } else if (id >= 900 && id <= 904) {
        st = TestTemperaturePressureLog();
    } else if (id == 2001) {
        st = TestPanSpeeds();
    } else {
        ZRN_LOG(ZRN_LOG_ABORT, L"No test %d found.", static_cast<int>(id));
    }
    // Called for its record of the failure; the status itself is returned below, after the exit
    // line.
    if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
    ZRN_LOG(ZRN_LOG_INFO, L"===== Exiting %S =====", GetName().c_str());
    return st;
}
