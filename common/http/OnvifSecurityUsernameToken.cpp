#include "http/WsSecurity200401Types.h"

// A username token read from a document is kept, never written: requests carry no credentials
// of this form.
ZRN_Status ZRN_OnvifSecurityUsernameToken::Write(ZRN_XmlWriter&, ZRN_Token&) {
    return ZRN_STATUS_OK;
}
