#pragma once

// The controller's automation interface on the session bus, shared by the controller (which
// serves it) and the programs that call it (the display program's launcher).
//
// Methods of ZRN_QUORREL_INTERFACE at ZRN_QUORREL_OBJECT_PATH:
//   SelectDevice(i protocol, i transport, s link, s address)
//       Makes the running controller drop its current camera and connect to the device: protocol
//       0..14 and transport 0 (UDP), 1 (TCP) or 2 (serial) as in a connection record; link
//       "Ethernet" (any case) with an IPv4 address "a.b.c.d[:port][;device id]", or a serial link
//       (a device path the controller lists, or a COMn name it maps) with the device id as
//       decimal text. Returns at once; the connection goes on in the controller.
//   ActivateWindow(i callingThreadId)
//       Brings the controller's open modal dialog, or else its main window, to the front. The
//       thread id is accepted for compatibility and unused.
// Errors: ZRN_QUORREL_ERROR_BUSY while a connection is pending or a modal dialog is open;
// ZRN_QUORREL_ERROR_INVALID_ARGS for arguments that do not describe a device the link can reach;
// ZRN_QUORREL_ERROR_FAILED when the controller refuses the connection for another reason.
//
// The controller owns ZRN_QUORREL_BUS_NAME once its main window exists. "-Register" writes the
// activation file ZRN_QUORREL_SERVICE_FILE under $XDG_DATA_HOME/dbus-1/services, so a call by name
// starts the controller (with "-Embedding") when none runs.
inline constexpr char ZRN_QUORREL_BUS_NAME[] = "ZOV.Quorrel.v27";
inline constexpr char ZRN_QUORREL_OBJECT_PATH[] = "/ZOV/Quorrel";
inline constexpr char ZRN_QUORREL_INTERFACE[] = "ZOV.IQuorrel";
inline constexpr char ZRN_QUORREL_METHOD_SELECT_DEVICE[] = "SelectDevice";
inline constexpr char ZRN_QUORREL_METHOD_ACTIVATE_WINDOW[] = "ActivateWindow";
inline constexpr char ZRN_QUORREL_ERROR_BUSY[] = "ZOV.Quorrel.Error.Busy";
inline constexpr char ZRN_QUORREL_ERROR_INVALID_ARGS[] = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr char ZRN_QUORREL_ERROR_FAILED[] = "org.freedesktop.DBus.Error.Failed";
inline constexpr char ZRN_QUORREL_SERVICE_FILE[] = "ZOV.Quorrel.v27.service";
