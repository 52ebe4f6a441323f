#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include "core/Status.h"
#include "platform/ui/Dialog.h"

class ZRN_Camera;

// The modal developer dialog: the process-wide developer flags, the camera's self-tests, its
// serial number, console commands and processor registers, erasing and resetting the camera.
// Console commands and register writes stay locked until the unlock word (a program setting,
// empty by default: locked) is sent as a command.
class ZRN_DeveloperDialog : public ZRN_Dialog {
public:
    static constexpr int32_t ZRN_TEMPLATE = 153;
    enum : int32_t {
        ZRN_ID_FLAG_1 = 1069, ZRN_ID_FLAG_2 = 1070, ZRN_ID_FLAG_4 = 1071, ZRN_ID_TEST_LABEL = 1100, ZRN_ID_TEST = 1098,
        ZRN_ID_RUN = 1099, ZRN_ID_ABORT = 1101, ZRN_ID_SERIAL_LABEL = 1217, ZRN_ID_SERIAL = 1215, ZRN_ID_GO = 1216,
        ZRN_ID_MAC = 1236, ZRN_ID_FIRMWARE = 1241, ZRN_ID_COMMAND = 1246, ZRN_ID_SEND_COMMAND = 1245,
        ZRN_ID_RZA = 1256, ZRN_ID_RZB = 1257, ZRN_ID_MSTPR0 = 1259, ZRN_ID_MSTPR1 = 1258, ZRN_ID_SEND_REGISTERS = 1260,
        ZRN_ID_ERASE_CONFIG = 1102, ZRN_ID_ERASE_APP = 1103, ZRN_ID_ERASE_KERNEL = 1104, ZRN_ID_APPLY = 1242,
        ZRN_ID_RESET = 1319,
    };
    // The main frame's erase commands the dialog posts.
    enum : int32_t { ZRN_CMD_ERASE_CONFIG = 33185, ZRN_CMD_ERASE_APP = 437, ZRN_CMD_ERASE_KERNEL = 438 };

    ZRN_DeveloperDialog(ZRN_Camera* camera, QWidget* parent = nullptr);

    // The developer command (Ctrl+Alt+D): runs the dialog (modally, or through the runner given)
    // only in developer mode; -1 when it is off.
    static int RunIfAllowed(ZRN_Camera* camera, QWidget* parent, const std::function<int(ZRN_DeveloperDialog&)>& runner = {});

    // A register field: hexadecimal with or without "0x", empty for 0. False when it does not
    // read completely.
    static bool ParseRegister(const std::wstring& text, uint32_t& value);
    // The unlock flags are process-wide and are never cleared while the program runs.
    static bool IsCommandUnlocked();
    static void ResetUnlockForTest();

    bool OnInitDialog() override;
    void OnOK() override;

    void SendCommand();
    void SendRegisters();

private:
    void Post(int32_t command);
    bool Checked(int32_t id) const;

    ZRN_Camera* m_camera;
};
