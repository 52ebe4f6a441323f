#pragma once
#include <cstdint>
#include <string>

// The program's message boxes, captioned with its title and shown through ZRN_UIHooks over the
// active window. UI thread only.

// The program's title: string 0xE000 of its table, else the application's display name.
std::wstring ZRN_GetProgramTitle();
// A box with the text (or the text of a string id) and the ZRN_UIHooks::ZRN_MB_* type; answers
// the button pressed. With a help page (a file of the help folder), F1 in the box opens it.
int ZRN_AppMessageBox(const std::wstring& text, uint32_t type, const std::wstring& helpPage = std::wstring());
int ZRN_AppMessageBox(int32_t stringId, uint32_t type);

// The status as a box shows it: its name, then the sentence of the string table (id
// ZRN_IDS_STATUS_SENTENCE + status, from StatusTexts.rc) that says what happened and what to try,
// after an empty line; the name alone when the table has no sentence for it. While the log is
// suspended (muted), a status whose sentence sends the reader to the log shows the one at
// ZRN_IDS_STATUS_SENTENCE_UNLOGGED + status instead, which says how to have the log record.
// A program whose own table has a sentence for the status at ZRN_IDS_STATUS_SENTENCE_PROGRAM +
// status shows that one in place of both: the shared sentences name what only the controller has
// (its device log, its Log menu).
constexpr int32_t ZRN_IDS_STATUS_SENTENCE = 20000;
constexpr int32_t ZRN_IDS_STATUS_SENTENCE_UNLOGGED = 24000;
constexpr int32_t ZRN_IDS_STATUS_SENTENCE_PROGRAM = 28000;
std::wstring ZRN_StatusBoxText(int32_t status);
// The status with the reason its failure carries (what the failing code found, as it said it):
// the name, then the reason, ended with a period, in place of the table's sentence, which speaks
// of every failure of the status and may name another cause. Without a reason, as above.
std::wstring ZRN_StatusBoxText(int32_t status, const std::wstring& reason);
// Whether the program's log records nothing now: it is muted.
bool ZRN_IsLogSuspended();
// The program's own resource text of the sentences, which both programs load with theirs.
constexpr const char* ZRN_STATUS_TEXTS_RESOURCE = ":/common/StatusTexts.rc";

// Status 0: nothing. Otherwise an OK box "<text>:\n\n<status name>\n\n<sentence>".
void ShowStatusErrorText(const std::wstring& text, int32_t status);
// The same with the reason the failure carries (ZRN_StatusBoxText with a reason).
void ShowStatusErrorText(const std::wstring& text, int32_t status, const std::wstring& reason);
// The same with the text of a string id (or a text given as it is).
void ShowStatusErrorBox(int32_t stringId, int32_t status);
void ShowStatusErrorBox(const wchar_t* text, int32_t status);

// A file that could not be read or written, as a box tells it: "<text>:\n\n<reason>.\n\n<status
// name>\n\n<sentence>", the reason being the system's text for its error number (as "No space
// left on device"). The status sentence is left out when it would send the reader to the log for
// the reason the box already names. Without an error number (0) the box text is that of
// ShowStatusErrorText. Both programs tell a failed save or open of a user's file this way.
std::wstring ZRN_FileErrorBoxText(const std::wstring& text, int32_t status, int systemError);
// Status 0: nothing. Otherwise an OK box with ZRN_FileErrorBoxText.
void ShowFileErrorText(const std::wstring& text, int32_t status, int systemError);
void ShowFileErrorBox(int32_t stringId, int32_t status, int systemError);
