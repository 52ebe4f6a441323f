/*
 * Joins link, serial transport and pseudo terminal so that a message can be queued and awaited in
 * one call, with Open coming before Exchange.
 */
#include "BenchSerialLink.h"
#include <string>
#include "comm/MessagePhysical.h"

bool ZRN_BenchSerialLink::Open(uint32_t deviceId) {
    // The responder opens first because its path becomes the serial address.
    if (!m_camera.Open()) return false;
    ZRN_Address address;
    address.Parse(std::wstring(m_camera.Path().begin(), m_camera.Path().end()));
    address.SetBaudRate(9600);
    address.SetByteSize(8);
    address.SetParity(0);
    address.SetStopBits(0);
    if (deviceId != 0) address.SetDeviceId(deviceId);
    m_link.m_params.SetAddress(address);
    m_link.m_params.SetResponseTimeout(1000);
    m_transport = new ZRN_TransportSerial;
    m_link.m_params.SetTransport(m_transport);
    m_transport->Start();
    return true;
}

bool ZRN_BenchSerialLink::Exchange(ZRN_Message* created) {
    if (!created) return false;
    auto* m = static_cast<ZRN_MessagePhysical*>(created);
    m_link.AddChild(m);
    m_transport->Queue(m);
    return m_link.Wait() == ZRN_STATUS_OK && m_link.LastStatus() == ZRN_STATUS_OK;
}

ZRN_BenchSerialLink::~ZRN_BenchSerialLink() {
    // Members are destroyed after this body, so the link and the responder still exist while the
    // transport stops and the Worker drains.
    if (m_transport) m_transport->Stop();
    ZRN_BenchLink::DrainWorker();
}
