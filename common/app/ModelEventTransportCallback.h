#pragma once
#include <map>
#include <mutex>
#include "app/BaseModelCallbackT.h"
#include "comm/TransportCallback.h"

class ZRN_Camera;

// The model's adapter for the traffic of its camera's link: comm-data events of kinds 0 to 5.
// The camera of a report is looked up in the adapter's own registrations (transport to camera),
// kept under a lock, so that a report on the transport's thread never walks the model's camera
// list while the UI thread changes it.
class ZRN_ModelEventTransportCallback : public ZRN_BaseModelCallbackT<ZRN_TransportCallback> {
public:
    void Register(ZRN_Transport* transport, ZRN_Camera* camera);
    // Forgets every transport of the camera (its reports then name no camera).
    void Unregister(ZRN_Camera* camera);
    ZRN_Camera* FindCamera(ZRN_Transport* transport);

    void OnBytesSent(ZRN_Transport* transport, uint32_t count) override;
    void OnBytesReceived(ZRN_Transport* transport, uint32_t count) override;
    void OnMessageSent(ZRN_Transport* transport, uint32_t count) override;
    void OnResponseReceived(ZRN_Transport* transport, uint32_t count) override;
    void OnSendError(ZRN_Transport* transport, ZRN_Status status) override;
    void OnReceiveError(ZRN_Transport* transport, ZRN_Status status) override;

private:
    void Post(ZRN_Transport* transport, int32_t kind, uint32_t value, int32_t value2);

    std::mutex m_mutex;
    std::map<ZRN_Transport*, ZRN_Camera*> m_cameras;
};
