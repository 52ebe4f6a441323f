#pragma once
#include <cstdint>
#include <string>

// Texts a user reads for codes and states, all from the installed string table
// (ZRN_StringTable). Every function empties its output first and writes exactly the result.
// They keep no state and run on any thread. A value that no table row lists gets the fallback
// "Unknown <what>: <value>".

// The text of a string id; empty when the table has no such text (or no table is installed).
void LoadStringResource(int32_t id, std::wstring& text);
// The name of a status code ("ZRN_STATUS_TIME_OUT").
void StatusNameText(std::wstring& text, int32_t status);
// "Unknown " + what + ": " + the value in signed decimal.
void UnknownValueText(const wchar_t* what, int32_t value, std::wstring& text);

void AddressValidationErrorText(std::wstring& text, int32_t value);
void ConfigurationErrorText(std::wstring& text, int32_t value);
void ConfigurationWarningText(std::wstring& text, int32_t value);
void MessageProtocolText(std::wstring& text, int32_t value);
void EthernetTransportText(std::wstring& text, int32_t value);
void CameraModelText(std::wstring& text, int32_t value);
void FileStateText(std::wstring& text, int32_t value);
void DeviceModeText(std::wstring& text, int32_t value);
void WhiteBalanceText(std::wstring& text, int32_t value);
void ExposureModeText(std::wstring& text, int32_t value);
void VideoFormatText(std::wstring& text, int32_t value);
void SlowShutterText(std::wstring& text, int32_t value);
void EisModeText(std::wstring& text, int32_t value);

// The text of a value in the table that a stored record names by its string type: 0 status
// names, 1 address validation errors, 2 configuration errors, 3 configuration warnings,
// 4 message protocols, 5 transports, 6 camera models, 7 file-transfer states, 8 device modes,
// 9 white-balance modes, 10 exposure modes, 11 video formats, 13 EIS modes. Any other type gives
// "Unknown string type: <type>; value: <value>".
void EnumValueText(std::wstring& text, int32_t type, int32_t value);

// The first line of the C library's text for an errno value; a value without a text gives
// "Unknown error code (XXXXXXXX)" with the value as eight upper-case hexadecimal digits.
void WindowsErrorText(std::wstring& text, int32_t code);
// WindowsErrorText of the calling thread's errno, read at the moment of the call.
void GetLastErrorText(std::wstring& text);
