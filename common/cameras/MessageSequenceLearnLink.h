#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include "cameras/LearnDevice.h"
#include "comm/MessageSequence.h"
#include "core/CriticalSection.h"

class ZRN_Address;
class ZRN_Camera;
class ZRN_CameraLearn;
class ZRN_Transport;

// Finds the devices on one link over one protocol, or connects to one device at a known
// address, as one link record asks. It opens the link's transport, talks through a learn
// camera, sends the protocol's model query, steps through baud rates and serial device ids when
// nothing or the wrong device answers, turns every answering device into a camera object of the
// right class, and repeats the query until no new device answers.
//
// Threads: the steps run on the Worker, the transport on its own thread; a cancel may come from
// any thread. The lock guards the transport pointer: the hand-over to a connected camera, the
// stop after a failure and the cancel are exclusive.
class ZRN_MessageSequenceLearnLink : public ZRN_MessageSequence {
public:
    // A link stops probing again after this many found devices.
    static constexpr size_t MAX_FOUND_DEVICES = 256;

    ZRN_MessageSequenceLearnLink();
    // Deletes the learn camera and every camera still in the found queue.
    ~ZRN_MessageSequenceLearnLink() override;

    // Copies the record, makes the learn camera and the link's transport and starts it. A second
    // call is 201; an address or transport type without a transport is 200.
    ZRN_Status Init(const ZRN_LearnDevice& device);
    // The first found camera whose link address equals the given one, or null; 0.
    ZRN_Status FindCamera(const ZRN_Address& address, ZRN_Camera*& camera);

    // The base cancel, then the transport is told to stop (under the lock).
    ZRN_Status CancelChildren() override;
    // Runs the first step at once: a learn does not wait for a link.
    ZRN_Status Run() override;
    ZRN_Status RunStep() override;

    // The found cameras: their number, and the front one taken out (the caller owns it).
    size_t GetFoundCount() const { return m_found.size(); }
    ZRN_Camera* TakeFoundCamera();
    // Test seams.
    const ZRN_LearnDevice& GetDevice() const { return m_device; }
    ZRN_CameraLearn* GetLearnCamera() const { return m_learnCamera; }
    ZRN_Transport* GetTransport();

private:
    // Step 1: prepares the learn camera and creates the probe (null: no probe).
    ZRN_Status CreateProbe(ZRN_Message*& probe);
    // Step 2: decides from the probe's status. Answers whether to probe again at once.
    ZRN_Status ProbeDone(ZRN_Message* probe, bool& again);
    // Steps to the next baud rate of the list: again true when there is one.
    ZRN_Status StepBaudRate(bool& again);
    // The learn camera's link address becomes the record's address.
    ZRN_Status TakeLearnAddress();
    ZRN_Status HandleReplies(ZRN_Message* probe, bool& again);
    ZRN_Status HandleZov(ZRN_Message* reply, bool& newCamera, bool& again);
    ZRN_Status HandleHitachi(ZRN_Message* reply, bool& newCamera);
    ZRN_Status HandleModelOnly(ZRN_Message* reply, bool& newCamera);
    ZRN_Status HandleSerialInstall(ZRN_Message* reply, bool& newCamera);
    ZRN_Status HandleOnvif(ZRN_Message* reply, bool& newCamera);
    // Adds a found camera: response address, transport type, name; the fields the learn camera
    // holds are copied when copy is set.
    ZRN_Status AddFound(ZRN_Camera* camera, const ZRN_Address& address, const std::wstring& name, bool copy);
    ZRN_Status AddPlaceholder();
    // "<Unnamed> " and the model's text (for the generic camera also the reported model text).
    std::wstring UnnamedName(int32_t model);
    ZRN_Status Report();
    // Stops the transport and forgets it (under the lock).
    void StopTransport();
    // Ends the step with a failure: the transport stops first.
    ZRN_Status Fail(ZRN_Status status);
    bool IsLearnMode() const { return m_device.GetConnect() == 0; }

    ZRN_CriticalSection m_lock;
    ZRN_LearnDevice m_device;
    std::deque<ZRN_Camera*> m_found;
    int32_t m_expectedResponses = 1;
    ZRN_CameraLearn* m_learnCamera = nullptr;
    ZRN_Transport* m_transport = nullptr;
    ZRN_Status m_result = ZRN_STATUS_OK;
    bool m_limitLogged = false;
};
