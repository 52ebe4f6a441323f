/*
 * Registers the controller's panels in one pass and folds their statuses into a single result that
 * starts at ZRN_STATUS_OK.
 */
#include "QuorrelComponents.h"
#include "AdvancedDialog.h"
#include "ConnectionDialog.h"
#include "ExposureDialog.h"
#include "InstallDialog.h"
#include "LensDialog.h"
#include "LogDialog.h"
#include "PanTiltDialog.h"
#include "PropertiesDialog.h"
#include "SetupDialog.h"
#include "StatusDialog.h"
#include "TourDialog.h"
#include "VideoDialog.h"
#include "VideoOutputsDialog.h"

ZRN_Status ZRN_RegisterQuorrelComponents() {
    // One line per panel; the first failure is the answer, the others still register.
    ZRN_Status result = ZRN_STATUS_OK;
    // The braced list is evaluated in full, left to right, before the loop body first runs, so no
    // failure can keep a later panel from registering.
    for (ZRN_Status st : {ZRN_ConnectionDialog::Register(), ZRN_LogDialog::Register(), ZRN_PanTiltDialog::Register(),
                          ZRN_LensDialog::Register(), ZRN_ExposureDialog::Register(), ZRN_AdvancedDialog::Register(),
                          ZRN_SetupDialog::Register(), ZRN_TourDialog::Register(), ZRN_PropertiesDialog::Register(),
                          ZRN_StatusDialog::Register(), ZRN_VideoDialog::Register(), ZRN_VideoOutputsDialog::Register()}) {
        if (result == ZRN_STATUS_OK && st != ZRN_STATUS_OK) result = st;
    }
    // Register runs in the initializer, before result is tested, so an earlier failure does not
    // skip this panel.
    if (const ZRN_Status st = ZRN_InstallDialog::Register(); result == ZRN_STATUS_OK && st != ZRN_STATUS_OK) result = st;
    return result;
}
