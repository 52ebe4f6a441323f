#pragma once
#include "core/Status.h"

// Fills the component registry (ZRN_ComponentHost::RegisterComponent) with every kind of panel
// the controller offers, one explicit call per component. Run once at start-up, before a layout
// is read.
ZRN_Status ZRN_RegisterQuorrelComponents();
