/*
 * Replaces a block camera's baud list and sets its serial format and timing, stopping at the first
 * setter that fails.
 */
#include "cameras/CameraHitachiCommon.h"
#include "comm/CameraCommParams.h"
#include "core/LogSite.h"
#include "platform/os/SerialPort.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_CameraHitachiCommon::SetLinkDefaults(ZRN_Camera& camera, bool x35) {
    ZRN_CameraCommParams* comm = camera.GetCommParams();
    if (!comm) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    static const int32_t kRates[] = {4800, 9600, 19200, 38400, 57600};
    static const int32_t kRatesX35[] = {38400, 4800, 9600, 19200, 57600};
    comm->ClearBaudRates();
    // Both arrays must keep the same length: with different lengths the conditional would yield a
    // pointer, which a range loop cannot walk, and the code would not compile.
    for (int32_t rate : x35 ? kRatesX35 : kRates) comm->AddBaudRate(rate);
    ZRN_Status st = comm->SetBaudRate(-1);
    if (st == ZRN_STATUS_OK) st = comm->SetByteSize(8);
    if (st == ZRN_STATUS_OK) st = comm->SetParity(ZRN_SerialPort::ZRN_SERIAL_PARITY_EVEN);
    if (st == ZRN_STATUS_OK) st = comm->SetStopBits(ZRN_SerialPort::ZRN_SERIAL_STOPBITS_ONE);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    comm->SetResponseTimeout(120);
    comm->SetSendGap(101);
    return ZRN_STATUS_OK;
}
