#pragma once
#include <cstdint>
#include "zov/MessageSequenceZov.h"

class ZRN_Camera;
class ZRN_DeviceProperties;
class ZRN_DevicePropertiesUsers;
class ZRN_MessageZov;
class ZRN_Variant;

// Reads the whole configuration of a camera of the maker's protocol (operation 18): one get of
// 177 items whose answers go into the camera and its device properties (through the camera's
// property edits, which tell the owner), then the camera's users one by one (name, then stored
// password forms). Afterwards the properties mirror the camera: load state 3 and every group
// marked not modified. An answer it cannot take (a wrong type, a failed parse, an unknown item)
// ends it with that status after the rest of the list was applied, the groups still marked as
// they were; a failure of a request ends it with what was applied so far left in place.
//
// Every answer is outside input: addresses, MAC addresses, versions and the time zone go
// through their parsers, the realm must be 7-bit text, and no text reaches a file path or the
// process environment (the time zone is read by our own POSIX parser, never by the C library).
class ZRN_MessageSequenceZovPropertiesGet : public ZRN_MessageSequenceZov {
public:
    // The items of the get, in the order they are asked for.
    static constexpr uint32_t ITEM_COUNT = 177;
    static const uint32_t* GetItemIds();
    // More users than this end the get with 301 before any user is read.
    static constexpr int32_t MAX_USERS = 256;

    ZRN_MessageSequenceZovPropertiesGet();
    ~ZRN_MessageSequenceZovPropertiesGet() override;

    ZRN_Status RunStep() override;

    // Applies the answers of a finished get (its arguments are the item ids, the response holds
    // the answers) to the sequence's camera and its device properties, every one that can be
    // taken, and marks the groups not modified when all were taken; returns the status of the
    // first answer that could not be. Also reads the user count that the user requests follow.
    ZRN_Status ApplyAnswerList(ZRN_MessageZov& get, ZRN_MessageZov& answers);

    // The users group of the camera's device properties; 102 when the properties, their access
    // control or its users are missing.
    static ZRN_Status GetUsers(ZRN_Camera* camera, ZRN_DevicePropertiesUsers*& users);

private:
    ZRN_Status Step(bool& more);
    ZRN_Status StartGet();
    // Logs the success line and ends the sequence with 0.
    ZRN_Status EndWithSuccess();
    ZRN_Status ApplyAnswers();
    // One answer; 0 also for a skipped one.
    ZRN_Status Apply(ZRN_Camera& camera, ZRN_DeviceProperties& record, uint32_t item, const ZRN_Variant& answer);
    ZRN_Status ApplyOutputItem(ZRN_Camera& camera, uint32_t item, const ZRN_Variant& answer, bool& known);
    ZRN_Status ApplyFirstOutputItem(ZRN_Camera& camera, ZRN_DeviceProperties& record, uint32_t item,
                                    const ZRN_Variant& answer, bool& known);
    ZRN_Status ApplyNetworkItem(ZRN_Camera& camera, ZRN_DeviceProperties& record, uint32_t item,
                                const ZRN_Variant& answer, bool& known);
    ZRN_Status ApplyServiceItem(ZRN_Camera& camera, ZRN_DeviceProperties& record, uint32_t item,
                                const ZRN_Variant& answer, bool& known);
    ZRN_Status StartUserGet(uint32_t messageId);
    ZRN_Status TakeUserName();
    ZRN_Status TakeUserPasswords();
    void MarkNotModified(ZRN_DeviceProperties& record);

    int32_t m_userCount = 0;
    int32_t m_userIndex = 0;
    // The output count the camera reported (0 until it did).
    int32_t m_outputCount = 0;
};
