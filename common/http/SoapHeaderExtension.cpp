/*
 * Defines the virtual destructor through which the envelope's pointers delete extensions.
 */
#include "http/SoapHeaderExtension.h"

ZRN_SoapHeaderExtension::~ZRN_SoapHeaderExtension() = default;
