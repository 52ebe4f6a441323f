#pragma once
#include <cstdint>
#include <deque>
#include "cameras/LearnDevice.h"
#include "cameras/LearnDeviceList.h"
#include "comm/MessageSequence.h"

class ZRN_Camera;

// Finds the devices on a list of links, one link after another, and collects a camera object
// for every device found. Find Devices and a connect to one known device (one record with the
// connect flag) both run through it. Each record runs as one learn link sequence, the child of
// this one; the cameras it found are taken over in order. The owner takes the found cameras
// out after the sequence finished: status 0, and 107 with cameras found, count as success.
class ZRN_MessageSequenceLearn : public ZRN_MessageSequence {
public:
    ZRN_MessageSequenceLearn();
    // Deletes every camera still in the found queue.
    ~ZRN_MessageSequenceLearn() override;

    // Copies the records and the list's flags in.
    ZRN_Status SetDevices(const ZRN_LearnDeviceList& devices);

    // Runs the first step at once: a learn does not wait for a link.
    ZRN_Status Run() override;
    ZRN_Status RunStep() override;

    // The found cameras: their number, and the front one taken out (the caller owns it; null
    // when none is left).
    size_t GetFoundCount() const { return m_found.size(); }
    ZRN_Camera* TakeFoundCamera();

private:
    ZRN_Status StartNextLink();
    // Takes over what the finished link found and decides how to go on; ended is set when the
    // sequence ended here.
    ZRN_Status LinkDone(bool& ended);
    ZRN_Status Report();

    ZRN_LearnDeviceList m_devices;
    ZRN_LearnDevice m_current;
    std::deque<ZRN_Camera*> m_found;
};
