/*
 * Supplies the base destructor and the default fault answer, an error status that derived bodies
 * may override.
 */
#include "http/SoapBody.h"

ZRN_SoapBody::~ZRN_SoapBody() = default;

ZRN_Status ZRN_SoapBody::GetFaultStatus() const {
    return ZRN_STATUS_SOAP_INVALID_METHOD;
}
