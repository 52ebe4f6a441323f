#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include "core/Condition.h"
#include "core/Status.h"
#include "core/Thread.h"

class ZRN_Camera;
class ZRN_Message;
class ZRN_TestMessageParent;

// A developer self-test: a numbered script that drives one camera on a thread of its own. The
// threads live in one process-wide table of DIM_TEST entries shared by every camera; Launch
// starts, stops and removes them. A test holds its camera without owning it: the camera stops
// and joins its tests (StopTests) before it goes.
class DeveloperTestThread : public ZRN_Thread {
public:
    static constexpr int32_t DIM_TEST = 10;

    DeveloperTestThread(ZRN_Camera* camera, uint32_t testId, int32_t slot);
    // Empties its table entry.
    ~DeveloperTestThread() override;

    // Id 0 stops every test; ids 1 to 9 stop every test and wait that many seconds for each; every
    // id removes the tests that have ended, and a non-zero id then starts its test. 105 when the
    // table is full.
    static ZRN_Status Launch(ZRN_Camera* camera, uint32_t testId);
    // Asks every test of the camera (of every camera for null) to stop, waits for each to end and
    // removes it. Called when a camera goes and when the program ends.
    static ZRN_Status StopTests(ZRN_Camera* camera);
    // Tests in the table, ended or not.
    static int32_t CountTests();

    // The thread body: logs its start, runs the test body its id selects, logs its exit.
    ZRN_Status Run() override;

    ZRN_Camera* GetCamera() const { return m_camera; }
    uint32_t GetTestId() const { return m_testId; }
    int32_t GetSlot() const { return m_slot; }
    uint32_t GetSequenceNumber() const { return m_sequence; }

private:
    // The table and the sequence counter; recursive because a test thread's destructor, run
    // under the table lock, empties its own entry.
    static std::recursive_mutex& TableMutex();
    static DeveloperTestThread* s_table[DIM_TEST];
    static uint32_t s_sequence;

    // Test bodies; each reads the camera and the test id from its thread.
    ZRN_Status TestNotes();
    ZRN_Status TestPrivacyZones();
    ZRN_Status TestSectors();
    ZRN_Status TestPresets();
    ZRN_Status TestPresetGrid9();
    ZRN_Status TestPresetGrid64();
    ZRN_Status TestTours();
    ZRN_Status TestPresetNames();
    ZRN_Status TestGroup700();
    ZRN_Status TestIdLines();
    ZRN_Status TestTemperaturePressureLog();
    ZRN_Status TestPanSpeeds();

    ZRN_Status StorePresetGrid(int32_t rows, int32_t columns, const wchar_t* prefix);
    ZRN_Status PanSpeedPattern();
    // Sends one raw Cohu command as a child of the parent and waits for the reply within the
    // time-out: 0 with the message (still a child, to be read and released), or the failure.
    ZRN_Status SendCohuCommand(ZRN_TestMessageParent& parent, const std::wstring& command, uint32_t timeoutMs,
                               ZRN_Message*& message);
    // Test 903: reads the log entries into the log and into the file.
    ZRN_Status ReadTemperaturePressureLog(ZRN_TestMessageParent& parent);

    ZRN_Camera* m_camera;
    uint32_t m_testId;
    int32_t m_slot;
    uint32_t m_sequence;
    ZRN_Condition m_completion;
};

// Inside a test body: waits up to ms clock milliseconds; a stop request ends the test with 204,
// logged at the wait. A wait of 0 checks for a stop request.
#define ZRN_TEST_WAIT(ms)                                                  \
    do {                                                                   \
        if (WaitForStop(ms) == ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_SHUTTING_DOWN); \
    } while (0)

// Inside a test body: a camera command whose failure is logged at its site and ends the test.
#define ZRN_TEST_CALL(expression)                          \
    do {                                                   \
        const ZRN_Status zrnTestStatus = (expression);     \
        if (zrnTestStatus != ZRN_STATUS_OK) return ZRN_FAIL(zrnTestStatus); \
    } while (0)
