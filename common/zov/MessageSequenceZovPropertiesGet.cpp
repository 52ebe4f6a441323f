/*
 * Reads a camera's whole configuration in one large get and stores the answers in the camera
 * object and its device properties record, then reads the users one by one. Step sends the get,
 * hands its answers to ApplyAnswerList, and repeats a name get and a password get for each user
 * the camera reported. Apply offers an answer to four handlers in turn until one knows the item.
 * The order of the items matters, because the output count and types prepare the outputs that
 * later answers fill, and the user count empties the list that the user steps fill again. Finally
 * the modified flags are cleared, since the values came from the camera.
 */
#include "zov/MessageSequenceZovPropertiesGet.h"
#include <vector>
#include "camera/Camera.h"
#include "comm/Address.h"
#include "comm/MacAddress.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "core/Timestamp.h"
#include "core/Variant.h"
#include "core/Version.h"
#include "http/User.h"
#include "properties/CameraPropertyEdits.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesVideoDisplay.h"
#include "properties/DevicePropertiesVideoProfile.h"
#include "properties/DevicePropertiesVideoStreaming.h"
#include "properties/FrameRate.h"
#include "properties/TimeZone.h"
#include "zov/MessageEnumZov.h"
#include "zov/MessageZov.h"

ZRN_SOURCE_FILE();

namespace {

constexpr const wchar_t* kStepText = L"RunPropertiesGet";
// These two are message ids for CreateMessage1, which takes the user's index as its argument; they
// are not entries for the item list below.
constexpr uint32_t ID_USER_NAME_GET = 218;
constexpr uint32_t ID_USER_PASSWORD_GET = 219;

// The 177 items in the order of the get: the output count before the output types, the types
// before every per-output item.
const std::vector<uint32_t>& ItemIds() {
    // Built once on first use and not changed afterwards, so the pointer that GetItemIds hands out
    // stays valid.
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> v = {16, 15, 11, 12, 13, 114, 96, 97, 111, 112, 113, 311, 98, 99, 100, 101, 125, 126, 237,
                                   238, 121, 122, 123, 124};
        for (uint32_t i = 239; i <= 246; ++i) v.push_back(i);
        for (uint32_t i : {21u, 22u, 102u, 103u, 313u, 104u, 7u, 117u}) v.push_back(i);
        for (uint32_t i = 131; i <= 180; ++i) v.push_back(i);
        for (uint32_t i = 222; i <= 229; ++i) v.push_back(i);
        for (uint32_t i = 181; i <= 220; ++i) v.push_back(i);
        for (uint32_t i : {231u, 232u, 233u, 234u, 255u}) v.push_back(i);
        for (uint32_t i = 260; i <= 276; ++i) v.push_back(i);
        for (uint32_t i = 290; i <= 297; ++i) v.push_back(i);
        for (uint32_t i : {72u, 75u, 127u, 76u, 77u, 78u, 118u, 128u, 119u}) v.push_back(i);
        return v;
    }();
    return ids;
}

bool IsNull(const ZRN_Variant& answer) { return answer.GetType() == ZRN_VARIANT_TYPE_NULL; }

// The answer as an integer or text; a wrong type is logged with the item.
ZRN_Status AnswerInt(uint32_t item, const ZRN_Variant& answer, int32_t& value) {
    value = 0;
    if (answer.GetInt32(value) != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"RunPropertiesGet - Item %u answered type %d, not an integer", item, answer.GetType());
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status AnswerText(uint32_t item, const ZRN_Variant& answer, std::wstring& text) {
    text.clear();
    if (answer.GetUnicode(text) != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"RunPropertiesGet - Item %u answered type %d, not a text", item, answer.GetType());
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    return ZRN_STATUS_OK;
}

// "a, b, c" into its parts (an empty text gives an empty list).
std::deque<std::wstring> SplitList(const std::wstring& text) {
    std::deque<std::wstring> list;
    if (text.empty()) return list;
    size_t start = 0;
    for (;;) {
        // The separator is a comma and a space together. "a, b" gives "a" and "b", "a,b" stays one
        // part, and "a, " gives "a" and an empty part.
        const size_t at = text.find(L", ", start);
        list.push_back(text.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start));
        if (at == std::wstring::npos) break;
        start = at + 2;
    }
    return list;
}

// The packed frame rate: numerator in the high 16 bits, denominator in the low 16.
ZRN_FrameRate Unpack(int32_t value) {
    // Unsigned before the shift, so that a set top bit is not carried down as a sign. For example
    // 0x00010002 becomes 1/2, and the plain value 1 becomes 0/1.
    const uint32_t word = static_cast<uint32_t>(value);
    ZRN_FrameRate rate;
    rate.m_numerator = static_cast<int32_t>(word >> 16);
    rate.m_denominator = static_cast<int32_t>(word & 0xFFFFu);
    return rate;
}

// A dotted IPv4 address text (anything else fails: the address class would take other texts as
// serial device names). The text is the camera's answer, so another text is an answer that cannot
// be used.
ZRN_Status ParseIpv4(uint32_t item, const std::wstring& text, ZRN_Address& address) {
    if (address.Parse(text) != ZRN_STATUS_OK || address.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_IPV4) {
        ZRN_LOG(ZRN_LOG_ERROR, L"RunPropertiesGet - Item %u holds no IPv4 address", item);
        return ZRN_FAIL(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE);
    }
    return ZRN_STATUS_OK;
}

ZRN_Version ClearedVersion() {
    ZRN_Version version;
    version.Clear();
    return version;
}

}  // namespace

// The pointer carries no length. The caller passes ITEM_COUNT beside it, so that constant has to
// change together with the list.
const uint32_t* ZRN_MessageSequenceZovPropertiesGet::GetItemIds() { return ItemIds().data(); }

ZRN_MessageSequenceZovPropertiesGet::ZRN_MessageSequenceZovPropertiesGet() = default;

ZRN_MessageSequenceZovPropertiesGet::~ZRN_MessageSequenceZovPropertiesGet() = default;

// Walks from the camera to its record, the access control group and the user list. A missing link
// anywhere, a null camera included, gives the same failure with users left null, so callers check
// just the status.
ZRN_Status ZRN_MessageSequenceZovPropertiesGet::GetUsers(ZRN_Camera* camera, ZRN_DevicePropertiesUsers*& users) {
    users = nullptr;
    ZRN_DeviceProperties* record = camera ? dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties()) : nullptr;
    ZRN_DevicePropertiesAccessControl* access = record ? record->GetAccessControl() : nullptr;
    users = access ? access->GetUsers() : nullptr;
    if (!users) {
        ZRN_LOG(ZRN_LOG_ERROR, L"RunPropertiesGet - The camera's device properties hold no user list");
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceZovPropertiesGet::RunStep() {
    bool more = true;
    ZRN_Status st = ZRN_STATUS_OK;
    // Steps that only process an answer run on within the same call. After a message has been
    // started more is false, and the sequence returns to wait for it.
    while (more) {
        BeginStep(kStepText);
        st = Step(more);
    }
    return st;
}

// Steps 1 and 2 send the large get and store its answers. Steps 3 to 6 then form a loop over the
// users: ask for the name, store it, ask for the password, store it. With two users the order is
// 1, 2, 3, 4, 5, 6, 3, 4, 5, 6, and the second step 6 ends the sequence.
ZRN_Status ZRN_MessageSequenceZovPropertiesGet::Step(bool& more) {
    more = false;
    ZRN_Status st = ZRN_STATUS_OK;
    switch (m_step) {
        case 1:
            return StartGet();
        case 2:
            // A status from any of the answers ends the sequence here, before the users are read,
            // although the usable answers have been stored by then.
            if ((st = ApplyAnswers()) != ZRN_STATUS_OK) return Fail(st);
            // The count was taken from the answers just applied. Without users there is nothing to
            // loop over, so the sequence is complete.
            if (m_userCount == 0) {
                ZRN_DevicePropertiesUsers* users = nullptr;
                if ((st = GetUsers(dynamic_cast<ZRN_Camera*>(GetCamera()), users)) != ZRN_STATUS_OK) return Fail(st);
                users->SetModified(false);
                return EndWithSuccess();
            }
            m_userIndex = 0;
            break;
        case 3:
            return StartUserGet(ID_USER_NAME_GET);
        case 4:
            if ((st = TakeUserName()) != ZRN_STATUS_OK) return Fail(st);
            break;
        case 5:
            return StartUserGet(ID_USER_PASSWORD_GET);
        case 6: {
            if ((st = TakeUserPasswords()) != ZRN_STATUS_OK) return Fail(st);
            // The index moves on after both the name and the password are stored, because both
            // gets and the password's list lookup use it.
            if (++m_userIndex < m_userCount) {
                ReleaseChildren();
                GoToStep(3);
                break;
            }
            ZRN_DevicePropertiesUsers* users = nullptr;
            if ((st = GetUsers(dynamic_cast<ZRN_Camera*>(GetCamera()), users)) != ZRN_STATUS_OK) return Fail(st);
            // The flag was cleared once when the large get was applied, but the names and
            // passwords were stored after that, so it has to be cleared again at the end.
            users->SetModified(false);
            return EndWithSuccess();
        }
        default:
            return UnknownStep();
    }
    more = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceZovPropertiesGet::EndWithSuccess() {
    ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunPropertiesGet step %d. --- Success.", static_cast<int32_t>(m_step));
    return StepDone(nullptr, true, ZRN_STATUS_OK);
}

// Builds the get as a ZOV frame that carries the complete item list. CreateMessage returns the
// base type, while writing the list needs ZRN_MessageZov, hence the cast and its check.
ZRN_Status ZRN_MessageSequenceZovPropertiesGet::StartGet() {
    ZRN_Message* created = nullptr;
    ZRN_Status st = CreateMessage(GetCamera(), ZRN_MessageZov::ZRN_MESSID_ZOV_FRAME, created);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
    auto* get = dynamic_cast<ZRN_MessageZov*>(created);
    if (!get) {
        // Until StartChild takes the message over, this method has to release it itself on a
        // failure; the same holds for the failed write below.
        created->Release();
        return Fail(ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR));
    }
    st = get->WriteGetRequestForItems(ITEM_COUNT, GetItemIds());
    if (st != ZRN_STATUS_OK) {
        get->Release();
        return Fail(ZRN_FAIL(st));
    }
    return StartChild(get);
}

// Serves steps 3 and 5, which differ in the message id alone; the user is chosen by m_userIndex.
ZRN_Status ZRN_MessageSequenceZovPropertiesGet::StartUserGet(uint32_t messageId) {
    ZRN_Message* child = nullptr;
    const ZRN_Status st = CreateMessage1(GetCamera(), messageId, static_cast<uint32_t>(m_userIndex), child);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
    return StartChild(child);
}

// Stores the name answered for the user at m_userIndex. The name goes in before the password is
// asked for, because TakeUserPasswords looks the user up in the list and fails when the entry is
// missing.
ZRN_Status ZRN_MessageSequenceZovPropertiesGet::TakeUserName() {
    ZRN_Status st = GetStatus();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_Variant answer;
    std::wstring name;
    if ((st = GetFirstChild()->GetResult(0, answer)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if ((st = AnswerText(ZRN_ZMGID_USER_NAME_INDEXED, answer, name)) != ZRN_STATUS_OK) return st;
    ZRN_DevicePropertiesUsers* users = nullptr;
    if ((st = GetUsers(dynamic_cast<ZRN_Camera*>(GetCamera()), users)) != ZRN_STATUS_OK) return st;
    ZRN_User* user = nullptr;
    ZRN_Camera* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
    // The camera can be used without a null check, since GetUsers has already failed for a null
    // one. The lock covers the change to the list that other users of the record share.
    ZRN_Lock lock(camera->GetLock());
    if ((st = users->FindOrAddUser(name, &user)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ReleaseChildren();
    return ZRN_STATUS_OK;
}

// Finds the user by position, not by name. This relies on the list having the camera's order: the
// user count's answer emptied it, and step 4 has stored a name for this index just before.
ZRN_Status ZRN_MessageSequenceZovPropertiesGet::TakeUserPasswords() {
    ZRN_Status st = GetStatus();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_Variant answer;
    std::wstring text;
    if ((st = GetFirstChild()->GetResult(0, answer)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if ((st = AnswerText(ZRN_ZMGID_USER_PASSWORD_INDEXED, answer, text)) != ZRN_STATUS_OK) return st;
    ZRN_DevicePropertiesUsers* users = nullptr;
    if ((st = GetUsers(dynamic_cast<ZRN_Camera*>(GetCamera()), users)) != ZRN_STATUS_OK) return st;
    ZRN_Camera* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
    ZRN_Lock lock(camera->GetLock());
    ZRN_User* user = nullptr;
    if ((st = users->GetUser(static_cast<uint32_t>(m_userIndex), &user)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = user->ReadFromDevice(text);
    // The wipe stands before the status check, so that the text is overwritten whether or not the
    // user object accepted it.
    std::fill(text.begin(), text.end(), L'\0');
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceZovPropertiesGet::ApplyAnswers() {
    ZRN_Status st = GetStatus();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The get is this sequence's child, and the camera's reply is in turn the first child of the
    // get. If either is absent or of another type, answers ends up null and the one check below
    // covers both.
    auto* get = dynamic_cast<ZRN_MessageZov*>(GetFirstChild());
    auto* answers = get ? dynamic_cast<ZRN_MessageZov*>(get->GetFirstChild()) : nullptr;
    if (!answers) {
        ZRN_LOG(ZRN_LOG_ERROR, L"RunPropertiesGet - The get holds no answer");
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    return ApplyAnswerList(*get, *answers);
}

// Pairs the request's arguments with the reply's results and applies them one after the other.
// Groups the handlers depend on are prepared first, so that they can use the access control, user
// list and time zones without checking again.
ZRN_Status ZRN_MessageSequenceZovPropertiesGet::ApplyAnswerList(ZRN_MessageZov& get, ZRN_MessageZov& answers) {
    ZRN_Status st = ZRN_STATUS_OK;
    ZRN_Camera* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
    ZRN_DeviceProperties* record = nullptr;
    if (!camera) {
        ZRN_LOG(ZRN_LOG_ERROR, L"RunPropertiesGet - The sequence has no camera");
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    if ((st = ZRN_CameraPropertyEdits(*camera).GetDevicePropertiesRecord(record)) != ZRN_STATUS_OK) return st;
    bool modifiedBefore = false;
    {
        // The lock is held for this preparation only. The handlers take it themselves around their
        // own changes, so the block has to end before the loop.
        ZRN_Lock lock(camera->GetLock());
        // A missing video group is a failure, whereas missing access control, users and time zones
        // are created below.
        if (!record->GetVideo()) {
            ZRN_LOG(ZRN_LOG_ERROR, L"RunPropertiesGet - The device properties have no video group");
            return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        }
        if (!record->GetAccessControl() && (st = record->ResetAccessControl()) != ZRN_STATUS_OK) return st;
        if (!record->GetAccessControl()->GetUsers() && (st = record->GetAccessControl()->ClearUsers()) != ZRN_STATUS_OK)
            return st;
        if (!record->GetTimeZones() && (st = record->ResetTimeZones()) != ZRN_STATUS_OK) return st;
        // Looks again after the resets, because the handlers dereference these groups without a
        // check of their own.
        if (!record->GetAccessControl()->GetUsers() || !record->GetTimeZones())
            return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        record->SetLoaded(3);
        // Has to be read before the first answer is stored. If an answer fails and this is true,
        // the flags are left as they are; if it is false, they are cleared in spite of the
        // failure.
        modifiedBefore = record->IsModified(true);
    }
    uint32_t argCount = 0;
    uint32_t resultCount = 0;
    get.GetArgCount(argCount);
    answers.GetResultCount(resultCount);
    // The shorter of the two lists sets the end, so a reply with fewer results than items asked
    // for leaves the rest of the record as it was.
    for (uint32_t i = 0; i < argCount && i < resultCount; ++i) {
        uint32_t item = 0;
        uint32_t answered = 0;
        get.GetArgUint(i, item);
        answers.GetResultItemId(i, answered);
        ZRN_Variant answer;
        answers.GetResult(i, answer);
        // The id in the reply decides where the value goes, not its position, so a reply in
        // another order still lands in the right fields.
        if (answered != item) item = answered;  // an item that was not asked for here has no entry
        // Every answer names its item: one that cannot be taken (logged where it failed) costs
        // only its own value, and the get ends with the first such status once the list is done.
        const ZRN_Status applied = Apply(*camera, *record, item, answer);
        // Keeps the first failure. If the third and the seventh answer fail, the third one's
        // status is returned, and the answers between and after them are still applied.
        if (applied != ZRN_STATUS_OK && st == ZRN_STATUS_OK) st = applied;
    }
    // What was taken came from the camera, not from the user. A bad answer leaves the user's own
    // unsaved changes marked, and adds none.
    if (st == ZRN_STATUS_OK || !modifiedBefore) MarkNotModified(*record);
    return st;
}

// The record, its groups, the outputs and the profiles carry separate modified flags, so they are
// cleared one by one under a single lock.
void ZRN_MessageSequenceZovPropertiesGet::MarkNotModified(ZRN_DeviceProperties& record) {
    ZRN_Camera* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
    if (!camera) return;
    ZRN_Lock lock(camera->GetLock());
    ZRN_DevicePropertiesVideo* video = record.GetVideo();
    for (size_t i = 0; video && i < video->GetOutputCount(); ++i)
        if (ZRN_DevicePropertiesVideoOutput* output = video->GetOutput(i)) output->SetModified(false);
    // An output the camera reports on is one whose stream profile names the video source: the
    // profile that the answer switched on or added is the camera's too.
    for (size_t i = 0; video && i < video->GetProfileCount(); ++i)
        if (ZRN_DevicePropertiesVideoProfile* profile = video->GetProfile(i)) profile->SetModified(false);
    if (video) video->SetModified(false);
    record.SetModified(false);
    if (ZRN_DevicePropertiesAccessControl* access = record.GetAccessControl()) {
        access->SetModified(false);
        // The user count's answer empties the users group: no change of the user's either.
        if (access->GetUsers()) access->GetUsers()->SetModified(false);
    }
    if (record.GetTimeZones()) record.GetTimeZones()->SetModified(false);
}

// Stores one answer. Versions and the serial number come first because they also react to a null
// answer; then null answers of listed items are dropped, and what remains goes through the four
// handlers.
ZRN_Status ZRN_MessageSequenceZovPropertiesGet::Apply(ZRN_Camera& camera, ZRN_DeviceProperties& record, uint32_t item,
                                                      const ZRN_Variant& answer) {
    ZRN_Status st = ZRN_STATUS_OK;
    std::wstring text;
    const bool isText = answer.GetUnicode(text) == ZRN_STATUS_OK;

    // The items that act on a null answer too.
    switch (item) {
        case ZRN_ZMGID_MAIN_SOFTWARE_VERSION:
        case ZRN_ZMGID_BOOTLOADER_SOFTWARE_VERSION:
        case ZRN_ZMGID_KERNEL_SOFTWARE_VERSION: {
            const int32_t slot = item == ZRN_ZMGID_MAIN_SOFTWARE_VERSION         ? ZRN_Camera::ZRN_VERSION_INDEX_MAIN
                                 : item == ZRN_ZMGID_BOOTLOADER_SOFTWARE_VERSION ? ZRN_Camera::ZRN_VERSION_INDEX_BOOT_LOADER
                                                                                 : ZRN_Camera::ZRN_VERSION_INDEX_KERNEL;
            // Starts from a cleared version, so an answer that is not text replaces an earlier
            // version instead of leaving it in place.
            ZRN_Version version = ClearedVersion();
            if (isText) version.Parse(text, ZRN_Version::ZRN_FORM_FULL);  // a failed parse leaves it invalid
            return camera.SetVersion(slot, version);
        }
        case ZRN_ZMGID_CORVANE_SOFTWARE_VERSION: {
            ZRN_Version version = ClearedVersion();
            // The length selects the form: 36 characters are read as the full one, 16 as numbers
            // with a suffix. Another length, such as 20, stores the cleared version.
            if (isText && text.size() == 36) version.Parse(text, ZRN_Version::ZRN_FORM_FULL);
            else if (isText && text.size() == 16) version.Parse(text, ZRN_Version::ZRN_FORM_NUMBERS_SUFFIX);
            return camera.SetVersion(ZRN_Camera::ZRN_VERSION_INDEX_CORVANE, version);
        }
        case ZRN_ZMGID_SERIAL_NUMBER:
            // An answer that is not text stores an empty serial number, so the one from an earlier
            // read does not stay.
            return camera.StoreSerialNumber(isText ? text : std::wstring());
        default:
            break;
    }
    if (IsNull(answer)) {
        // Known items are skipped; an unknown one still ends the get below.
        bool known = false;
        for (uint32_t id : ItemIds()) known = known || id == item;
        if (known) return ZRN_STATUS_OK;
    }

    // A handler sets known to false when the item is not its own. A known item or a failure
    // therefore ends the search here, and the next handler is asked only after a plain "not mine".
    bool known = true;
    if ((st = ApplyOutputItem(camera, item, answer, known)) != ZRN_STATUS_OK || known) return st;
    known = true;
    if ((st = ApplyFirstOutputItem(camera, record, item, answer, known)) != ZRN_STATUS_OK || known) return st;
    known = true;
    if ((st = ApplyNetworkItem(camera, record, item, answer, known)) != ZRN_STATUS_OK || known) return st;
    known = true;
    if ((st = ApplyServiceItem(camera, record, item, answer, known)) != ZRN_STATUS_OK || known) return st;

    // Reached when none of the four handlers claimed the item. The caller notes the failure and
    // carries on with the next answer.
    ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MESSID_PROPERTIES_GET returning unknown ZovGetID of %d %X", static_cast<int32_t>(item),
            item);
    return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
}

// Handles the output count, the output types and the item groups with one entry for each of eight
// outputs. The count has to be applied first, then the types, because the group items look up an
// output that must exist by then.
ZRN_Status ZRN_MessageSequenceZovPropertiesGet::ApplyOutputItem(ZRN_Camera& camera, uint32_t item,
                                                                const ZRN_Variant& answer, bool& known) {
    ZRN_Status st = ZRN_STATUS_OK;
    int32_t value = 0;
    known = true;
    if (item == ZRN_ZMGID_VIDEO_OUTPUT_VALID_COUNT) {
        // A count that is not an integer is taken as 8, the size of the item groups, so that none
        // of the type answers is cut off.
        m_outputCount = answer.GetInt32(value) == ZRN_STATUS_OK ? value : 8;
        ZRN_DeviceProperties* record = nullptr;
        if ((st = ZRN_CameraPropertyEdits(camera).GetDevicePropertiesRecord(record)) != ZRN_STATUS_OK) return st;
        size_t outputs = 0;
        {
            ZRN_Lock lock(camera.GetLock());
            outputs = record->GetVideo() ? record->GetVideo()->GetOutputCount() : 0;
        }
        // Outputs are dropped only when their number differs. With 2 held and 3 reported they are
        // cleared and set again by the type answers; with 3 and 3 they stay. A negative count
        // compares as 0.
        if (static_cast<size_t>(m_outputCount < 0 ? 0 : m_outputCount) != outputs) return ZRN_CameraPropertyEdits(camera).ClearVideoOutputs();
        return ZRN_STATUS_OK;
    }
    // Accepted so that it does not count as unknown; the value is not stored.
    if (item == ZRN_ZMGID_VIDEO_OUTPUT_MAX_COUNT) return ZRN_STATUS_OK;
    if (item >= ZRN_ZMGID_VIDEO_OUTPUT_TYPE_0 && item < ZRN_ZMGID_VIDEO_OUTPUT_TYPE_0 + 8) {
        const int32_t k = static_cast<int32_t>(item - ZRN_ZMGID_VIDEO_OUTPUT_TYPE_0);
        // The get asks for eight types whatever the camera has. With a count of 2, the answers for
        // outputs 2 to 7 are passed over.
        if (k >= m_outputCount) return ZRN_STATUS_OK;
        if ((st = AnswerInt(item, answer, value)) != ZRN_STATUS_OK) return st;
        ZRN_DevicePropertiesVideoOutput* output = nullptr;
        if ((st = ZRN_CameraPropertyEdits(camera).SetVideoOutputType(value, k, &output)) != ZRN_STATUS_OK) return st;
        if (!output) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        return ZRN_STATUS_OK;
    }

    // The per-output groups of eight.
    struct Range {
        uint32_t first;
        bool encoderOnly;
    };
    static const Range kRanges[] = {
        {ZRN_ZMGID_VIDEO_OUTPUT_ENABLED_0, false},     {ZRN_ZMGID_VIDEO_OUTPUT_RESOLUTION_0, false},
        {ZRN_ZMGID_VIDEO_OUTPUT_FRAME_RATE_N_OF_M_0, false}, {ZRN_ZMGID_VIDEO_OUTPUT_TRANSMIT_MODE_0, true},
        {ZRN_ZMGID_VIDEO_OUTPUT_BIT_RATE_0, true},     {ZRN_ZMGID_VIDEO_OUTPUT_IDR_PERIOD_0, true},
        {ZRN_ZMGID_VIDEO_OUTPUT_CODEC_0, true},        {ZRN_ZMGID_VIDEO_OUTPUT_QUALITY_0, true},
        {ZRN_ZMGID_VIDEO_OUTPUT_DESTINATION_0, true},  {ZRN_ZMGID_VIDEO_OUTPUT_CONTAINER_0, true},
        {ZRN_ZMGID_VIDEO_OUTPUT_BIT_RATE_MODE_0, true}, {ZRN_ZMGID_VIDEO_OUTPUT_PROFILE_0, true},
    };
    const Range* range = nullptr;
    for (const Range& r : kRanges)
        if (item >= r.first && item < r.first + 8) range = &r;
    if (!range) {
        known = false;
        return ZRN_STATUS_OK;
    }
    ZRN_DevicePropertiesVideoOutput* output = nullptr;
    st = ZRN_MessageZov::GetVideoOutputForItem(this, item, range->first, range->first + 7, 1, 0, output);
    if (st == ZRN_STATUS_NO_MORE_ITEMS) return ZRN_STATUS_OK;  // an output the camera does not have
    if (st != ZRN_STATUS_OK) return st;
    const int32_t k = static_cast<int32_t>(item - range->first);
    // The static cast is valid only because the output type has been compared first; for other
    // types stream stays null.
    ZRN_DevicePropertiesVideoStreaming* stream =
        output->GetOutputType() == ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_ENCODER
            ? static_cast<ZRN_DevicePropertiesVideoStreaming*>(output)
            : nullptr;
    // After this line stream is not null for the encoder-only groups, which the cases below rely
    // on when they pass it on or call it.
    if (range->encoderOnly && !stream) return ZRN_STATUS_OK;

    if (range->first == ZRN_ZMGID_VIDEO_OUTPUT_DESTINATION_0) {
        std::wstring text;
        if (answer.GetUnicode(text) != ZRN_STATUS_OK) return ZRN_STATUS_OK;
        ZRN_Address destination;
        // An empty text leaves the address as constructed, and that is what gets stored as the
        // destination.
        if (!text.empty()) destination.Parse(text);
        return ZRN_CameraPropertyEdits(camera).SetVideoDestination(stream, destination);
    }
    if (answer.GetInt32(value) != ZRN_STATUS_OK) return ZRN_STATUS_OK;  // skipped
    // Some groups have a value that is not stored, so the present setting stays: -1 for the
    // resolution, transmit mode and bit rate mode, 0 for the codec and 1 for the frame rate, which
    // would unpack to 0/1.
    switch (range->first) {
        case ZRN_ZMGID_VIDEO_OUTPUT_ENABLED_0: return ZRN_CameraPropertyEdits(camera).SetVideoOutputEnabled(k, value != 0);
        case ZRN_ZMGID_VIDEO_OUTPUT_RESOLUTION_0:
            return value == -1 ? ZRN_STATUS_OK : ZRN_CameraPropertyEdits(camera).SetVideoDisplayResolution(output, value);
        case ZRN_ZMGID_VIDEO_OUTPUT_FRAME_RATE_N_OF_M_0:
            return value == 1 ? ZRN_STATUS_OK : ZRN_CameraPropertyEdits(camera).SetVideoFrameRate(output, Unpack(value));
        case ZRN_ZMGID_VIDEO_OUTPUT_TRANSMIT_MODE_0:
            return value == -1 ? ZRN_STATUS_OK : ZRN_CameraPropertyEdits(camera).SetVideoTransmitMode(stream, value);
        case ZRN_ZMGID_VIDEO_OUTPUT_BIT_RATE_0: return ZRN_CameraPropertyEdits(camera).SetVideoBitRate(stream, value);
        case ZRN_ZMGID_VIDEO_OUTPUT_IDR_PERIOD_0: return ZRN_CameraPropertyEdits(camera).SetVideoIdrInterval(stream, value);
        case ZRN_ZMGID_VIDEO_OUTPUT_CODEC_0: return value == 0 ? ZRN_STATUS_OK : ZRN_CameraPropertyEdits(camera).SetVideoCodec(stream, value);
        case ZRN_ZMGID_VIDEO_OUTPUT_QUALITY_0: return ZRN_CameraPropertyEdits(camera).SetVideoQuality(stream, value);
        case ZRN_ZMGID_VIDEO_OUTPUT_CONTAINER_0: return ZRN_CameraPropertyEdits(camera).SetVideoContainer(stream, value);
        case ZRN_ZMGID_VIDEO_OUTPUT_BIT_RATE_MODE_0:
            return value == -1 ? ZRN_STATUS_OK : ZRN_CameraPropertyEdits(camera).SetVideoBitRateMode(stream, value);
        case ZRN_ZMGID_VIDEO_OUTPUT_PROFILE_0:
            // For MJPEG the answer is stored even when it is -1; for other codecs -1 is skipped.
            // The test uses the codec the stream holds at this moment, so it matters whether the
            // codec's answer was applied before.
            if (stream->GetVideoCodec() == ZRN_DevicePropertiesVideoStreaming::ZRN_CODEC_MJPEG || value != -1)
                return ZRN_CameraPropertyEdits(camera).SetVideoCodecProfile(stream, value);
            return ZRN_STATUS_OK;
        default: return ZRN_STATUS_OK;
    }
}

// Handles the items that carry no output number. The stream items go to the first encoder and the
// analog ones to the display output. If that output is absent or the answer is not an integer, the
// item is skipped with success.
ZRN_Status ZRN_MessageSequenceZovPropertiesGet::ApplyFirstOutputItem(ZRN_Camera& camera, ZRN_DeviceProperties& record,
                                                                     uint32_t item, const ZRN_Variant& answer,
                                                                     bool& known) {
    known = true;
    ZRN_DevicePropertiesVideoStreaming* encoder = nullptr;
    ZRN_DevicePropertiesVideoDisplay* display = nullptr;
    // Enabling an output takes its index while the other setters take the output itself, so the
    // display's position is searched as well.
    int32_t displayIndex = -1;
    {
        ZRN_Lock lock(camera.GetLock());
        ZRN_DevicePropertiesVideo* video = record.GetVideo();
        encoder = video ? video->GetEncoder(0) : nullptr;
        display = video ? video->FindDisplay() : nullptr;
        for (size_t i = 0; video && display && i < video->GetOutputCount(); ++i)
            if (video->GetOutput(i) == display) displayIndex = static_cast<int32_t>(i);
    }
    int32_t value = 0;
    const bool integer = answer.GetInt32(value) == ZRN_STATUS_OK;
    switch (item) {
        case ZRN_ZMGID_VIDEO_STREAM_RESOLUTION:
            return encoder && integer && value != -1 ? ZRN_CameraPropertyEdits(camera).SetVideoDisplayResolution(encoder, value) : ZRN_STATUS_OK;
        case ZRN_ZMGID_VIDEO_STREAM_BIT_RATE_MODE:
            return encoder && integer && value != -1 ? ZRN_CameraPropertyEdits(camera).SetVideoBitRateMode(encoder, value) : ZRN_STATUS_OK;
        case ZRN_ZMGID_VIDEO_STREAM_BIT_RATE:
            return encoder && integer ? ZRN_CameraPropertyEdits(camera).SetVideoBitRate(encoder, value) : ZRN_STATUS_OK;
        case ZRN_ZMGID_VIDEO_STREAM_IDR_PERIOD:
            return encoder && integer ? ZRN_CameraPropertyEdits(camera).SetVideoIdrInterval(encoder, value) : ZRN_STATUS_OK;
        case ZRN_ZMGID_VIDEO_TRANSMIT_MODE:
            return encoder && integer && value != -1 ? ZRN_CameraPropertyEdits(camera).SetVideoTransmitMode(encoder, value) : ZRN_STATUS_OK;
        case ZRN_ZMGID_VIDEO_STREAM_FRAME_RATE:
            // This item holds an index that is converted to a rate, not a packed fraction, so
            // Unpack does not apply and no value is left out.
            return encoder && integer
                       ? ZRN_CameraPropertyEdits(camera).SetVideoFrameRate(encoder, ZRN_DevicePropertiesVideoOutput::FrameRateFromLegacyIndex(value))
                       : ZRN_STATUS_OK;
        case ZRN_ZMGID_VIDEO_STREAM_FRAME_RATE_N_OF_M:
            return encoder && integer && value != 1 ? ZRN_CameraPropertyEdits(camera).SetVideoFrameRate(encoder, Unpack(value)) : ZRN_STATUS_OK;
        case ZRN_ZMGID_VIDEO_ANALOG_OUTPUT_ENABLED:
            if (!display || !integer) return ZRN_STATUS_OK;
            // Zero disables the display and then sets its rate to 0/1. A non-zero value sets the
            // rate to 1/1 and does not touch the enabled flag here.
            if (value == 0 && displayIndex >= 0) {
                const ZRN_Status st = ZRN_CameraPropertyEdits(camera).SetVideoOutputEnabled(displayIndex, false);
                if (st != ZRN_STATUS_OK) return st;
            }
            return ZRN_CameraPropertyEdits(camera).SetVideoFrameRate(display, value != 0 ? ZRN_FrameRate(1, 1) : ZRN_FrameRate(0, 1));
        case ZRN_ZMGID_VIDEO_ANALOG_OUTPUT_FRAME_RATE_N_OF_M:
            return display && integer && value != 1 ? ZRN_CameraPropertyEdits(camera).SetVideoFrameRate(display, Unpack(value)) : ZRN_STATUS_OK;
        default:
            known = false;
            return ZRN_STATUS_OK;
    }
}

// Handles addresses, ports, transports and the serial line. Some cases fail on an answer of the
// wrong type and others skip it, so the check at the start of a case decides whether such an
// answer makes the whole get fail.
ZRN_Status ZRN_MessageSequenceZovPropertiesGet::ApplyNetworkItem(ZRN_Camera& camera, ZRN_DeviceProperties& record,
                                                                 uint32_t item, const ZRN_Variant& answer, bool& known) {
    known = true;
    ZRN_Status st = ZRN_STATUS_OK;
    int32_t value = 0;
    std::wstring text;

    // Ports and their enabled flags: stored without an event; a wrong answer fails the get.
    auto port = [&](ZRN_DevicePort& (ZRN_DeviceProperties::*edit)(bool), bool enabledFlag) -> ZRN_Status {
        if ((st = AnswerInt(item, answer, value)) != ZRN_STATUS_OK) return st;
        ZRN_Lock lock(camera.GetLock());
        ZRN_DevicePort& p = (record.*edit)(false);
        // The port number and its enabled flag come as two items but share one entry. An answer of
        // 0 to item 239 switches the port off and keeps its number.
        if (enabledFlag) p.enabled = value != 0;
        else p.port = value;
        return ZRN_STATUS_OK;
    };
    // Transports: a wrong answer is skipped.
    auto transport = [&](int32_t& (ZRN_DeviceProperties::*edit)(bool)) -> ZRN_Status {
        if (answer.GetInt32(value) != ZRN_STATUS_OK) return ZRN_STATUS_OK;
        ZRN_Lock lock(camera.GetLock());
        (record.*edit)(false) = value;
        return ZRN_STATUS_OK;
    };
    switch (item) {
        case ZRN_ZMGID_DEVICE_NAME_0:
            if ((st = AnswerText(item, answer, text)) != ZRN_STATUS_OK) return st;
            {
                ZRN_Lock lock(camera.GetLock());
                // The record is written directly under the lock, and the block ends before the
                // setter is called with the same text.
                record.EditDeviceName(false) = text;
            }
            return ZRN_CameraPropertyEdits(camera).SetDeviceName(text);
        case ZRN_ZMGID_IP_CONFIG_MODE:
            if ((st = AnswerInt(item, answer, value)) != ZRN_STATUS_OK) return st;
            return ZRN_CameraPropertyEdits(camera).SetIpConfigMode(value);
        case ZRN_ZMGID_IP_ADDRESS:
        case ZRN_ZMGID_IP_GATEWAY:
        case ZRN_ZMGID_IP_NET_MASK: {
            if ((st = AnswerText(item, answer, text)) != ZRN_STATUS_OK) return st;
            // An empty text is not parsed and leaves the record's address alone, yet it is still
            // passed to the setter below. A text that is no IPv4 address fails before either is
            // touched.
            if (!text.empty()) {
                ZRN_Address address;
                if ((st = ParseIpv4(item, text, address)) != ZRN_STATUS_OK) return st;
                ZRN_Lock lock(camera.GetLock());
                if (item == ZRN_ZMGID_IP_ADDRESS) record.EditAddress(address);
                else if (item == ZRN_ZMGID_IP_GATEWAY) record.EditGateway(address);
                else record.EditNetmask(address);
            }
            if (item == ZRN_ZMGID_IP_ADDRESS) return ZRN_CameraPropertyEdits(camera).SetIpAddress(text);
            if (item == ZRN_ZMGID_IP_GATEWAY) return ZRN_CameraPropertyEdits(camera).SetGateway(text);
            return ZRN_CameraPropertyEdits(camera).SetNetMask(text);
        }
        case ZRN_ZMGID_MAC_ADDRESS:
            // A camera that reports no MAC address is no failure; the present one is kept. Only a
            // text that is there but cannot be parsed makes the item fail.
            if (answer.GetUnicode(text) != ZRN_STATUS_OK || text.empty()) return ZRN_STATUS_OK;
            {
                ZRN_MacAddress mac;
                if ((st = mac.Parse(text)) != ZRN_STATUS_OK) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"RunPropertiesGet - The camera's MAC address text cannot be read");
                    return ZRN_FAIL(st);
                }
                camera.SetMacAddress(mac);
            }
            return ZRN_STATUS_OK;
        case ZRN_ZMGID_SERIAL_PROTOCOL:
        case ZRN_ZMGID_SERIAL_BAUD_RATE:
        case ZRN_ZMGID_SERIAL_MODE:
        case ZRN_ZMGID_SERIAL_RX_TERMINATOR:
        case ZRN_ZMGID_SERIAL_TX_TERMINATOR:
            if ((st = AnswerInt(item, answer, value)) != ZRN_STATUS_OK) return st;
            {
                ZRN_Lock lock(camera.GetLock());
                // The case labels admit five items, so the last else is the transmit terminator.
                // Both terminators are flags here, with non-zero meaning true.
                if (item == ZRN_ZMGID_SERIAL_PROTOCOL) record.EditSerialProtocol(false) = value;
                else if (item == ZRN_ZMGID_SERIAL_BAUD_RATE) record.EditSerialBaudRate(false) = static_cast<uint32_t>(value);
                else if (item == ZRN_ZMGID_SERIAL_MODE) record.EditSerialMode(false) = value;
                else if (item == ZRN_ZMGID_SERIAL_RX_TERMINATOR) record.EditSerialRxTerm(false) = value != 0;
                else record.EditSerialTxTerm(false) = value != 0;
            }
            if (item == ZRN_ZMGID_SERIAL_PROTOCOL) return ZRN_CameraPropertyEdits(camera).SetSerialProtocol(value);
            if (item == ZRN_ZMGID_SERIAL_BAUD_RATE) return ZRN_CameraPropertyEdits(camera).SetSerialBaudRate(static_cast<uint32_t>(value));
            if (item == ZRN_ZMGID_SERIAL_MODE) return ZRN_CameraPropertyEdits(camera).SetSerialMode(value);
            if (item == ZRN_ZMGID_SERIAL_RX_TERMINATOR) return ZRN_CameraPropertyEdits(camera).SetSerialRxTerm(value != 0);
            return ZRN_CameraPropertyEdits(camera).SetSerialTxTerm(value != 0);
        case ZRN_ZMGID_SERIAL_EXPECT_RESPONSE:
            if ((st = AnswerInt(item, answer, value)) != ZRN_STATUS_OK) return st;
            return ZRN_CameraPropertyEdits(camera).SetSerialExpectResponse(value != 0);
        case ZRN_ZMGID_MULTIDROP_ID:
            if ((st = AnswerInt(item, answer, value)) != ZRN_STATUS_OK) return st;
            return ZRN_CameraPropertyEdits(camera).SetMultidropId(static_cast<uint32_t>(value));
        case ZRN_ZMGID_ETHERNET_PORT_ZOV: return port(&ZRN_DeviceProperties::EditPortZov, false);
        case ZRN_ZMGID_ETHERNET_PORT_NTCIP: return port(&ZRN_DeviceProperties::EditPortNtcip, false);
        case ZRN_ZMGID_ETHERNET_PORT_PELCO_D: return port(&ZRN_DeviceProperties::EditPortPelcoD, false);
        case ZRN_ZMGID_ETHERNET_PORT_COHU: return port(&ZRN_DeviceProperties::EditPortCohu, false);
        case ZRN_ZMGID_ETHERNET_PORT_ONVIF: return port(&ZRN_DeviceProperties::EditPortOnvif, false);
        case ZRN_ZMGID_ETHERNET_PORT_WEB: return port(&ZRN_DeviceProperties::EditPortWeb, false);
        case ZRN_ZMGID_ETHERNET_PORT_WSDISCOVERY: return port(&ZRN_DeviceProperties::EditPortWsDiscovery, false);
        case ZRN_ZMGID_ETHERNET_PORT_RTSP: return port(&ZRN_DeviceProperties::EditPortRtsp, false);
        case ZRN_ZMGID_ETHERNET_PORT_PASS_THROUGH: return port(&ZRN_DeviceProperties::EditPortPassThrough, false);
        // Items 239 to 246 are the enabled flags of the ports above, in the same order up to the
        // RTSP port; the pass-through port has its own item id.
        case 239: return port(&ZRN_DeviceProperties::EditPortZov, true);
        case 240: return port(&ZRN_DeviceProperties::EditPortNtcip, true);
        case 241: return port(&ZRN_DeviceProperties::EditPortPelcoD, true);
        case 242: return port(&ZRN_DeviceProperties::EditPortCohu, true);
        case 243: return port(&ZRN_DeviceProperties::EditPortOnvif, true);
        case 244: return port(&ZRN_DeviceProperties::EditPortWeb, true);
        case 245: return port(&ZRN_DeviceProperties::EditPortWsDiscovery, true);
        case 246: return port(&ZRN_DeviceProperties::EditPortRtsp, true);
        case ZRN_ZMGID_ETHERNET_PORT_ENABLED_PASS_THROUGH: return port(&ZRN_DeviceProperties::EditPortPassThrough, true);
        case ZRN_ZMGID_ETHERNET_TRANSPORT_ZOV: return transport(&ZRN_DeviceProperties::EditTransportZov);
        case ZRN_ZMGID_ETHERNET_TRANSPORT_NTCIP: return transport(&ZRN_DeviceProperties::EditTransportNtcip);
        case ZRN_ZMGID_ETHERNET_TRANSPORT_PELCO_D: return transport(&ZRN_DeviceProperties::EditTransportPelcoD);
        case ZRN_ZMGID_ETHERNET_TRANSPORT_COHU: return transport(&ZRN_DeviceProperties::EditTransportCohu);
        case ZRN_ZMGID_ETHERNET_TRANSPORT_PASS_THROUGH:
            return ZRN_STATUS_OK;  // the configuration keeps no transport for the pass-through port
        case ZRN_ZMGID_EXPECT_RESPONSE_PASS_THROUGH:
            if (answer.GetInt32(value) != ZRN_STATUS_OK) return ZRN_STATUS_OK;
            {
                ZRN_Lock lock(camera.GetLock());
                record.EditPassThroughExpectResponse(false) = value != 0;
            }
            return ZRN_STATUS_OK;
        case ZRN_ZMGID_ETHERNET_MTU:
            // Unlike the serial items, an answer that is not an integer is skipped here and does
            // not fail the get.
            if (answer.GetInt32(value) != ZRN_STATUS_OK) return ZRN_STATUS_OK;
            return ZRN_CameraPropertyEdits(camera).SetEthernetMtu(static_cast<uint32_t>(value));
        default:
            known = false;
            return ZRN_STATUS_OK;
    }
}

// Handles what is left: software and configuration versions, clock, access control, users,
// snapshot upload, name and time servers, and the time zone. It is the last handler asked, so an
// item it does not know is reported as unknown by Apply.
ZRN_Status ZRN_MessageSequenceZovPropertiesGet::ApplyServiceItem(ZRN_Camera& camera, ZRN_DeviceProperties& record,
                                                                 uint32_t item, const ZRN_Variant& answer, bool& known) {
    known = true;
    ZRN_Status st = ZRN_STATUS_OK;
    int32_t value = 0;
    std::wstring text;
    // Both readings are tried up front, so that the optional items below can simply test a flag.
    // The mandatory ones use AnswerInt or AnswerText instead, which log the item and fail.
    const bool isText = answer.GetUnicode(text) == ZRN_STATUS_OK;
    const bool integer = answer.GetInt32(value) == ZRN_STATUS_OK;
    ZRN_DevicePropertiesVideo* video = record.GetVideo();
    // Not null here, and neither is its user list: ApplyAnswerList creates both when they are
    // missing and stops if that does not work.
    ZRN_DevicePropertiesAccessControl* access = record.GetAccessControl();
    switch (item) {
        case ZRN_ZMGID_SOFTWARE_NAME:
            if (isText) ZRN_LOG(ZRN_LOG_DEV, L"Connected to software %S", text.c_str());
            return ZRN_STATUS_OK;
        case ZRN_ZMGID_CONFIG_VERSION: {
            // An answer that is not text keeps the stored configuration version, unlike the
            // software versions in Apply. A text that cannot be parsed does replace it, with a
            // cleared version.
            if (!isText) return ZRN_STATUS_OK;
            ZRN_LOG(ZRN_LOG_DEV, L"Remote config version is %S", text.c_str());
            ZRN_Version version;
            if (version.Parse(text, ZRN_Version::ZRN_FORM_FULL) != ZRN_STATUS_OK) {
                ZRN_LOG(ZRN_LOG_DEV, L"Error parsing remote config version -- %S", text.c_str());
                version.Clear();
            }
            return camera.SetVersion(ZRN_Camera::ZRN_VERSION_INDEX_CONFIG, version);
        }
        case ZRN_ZMGID_TIME_UTC: {
            ZRN_Timestamp time;
            // Anything but a 19-character text that parses stores a cleared time, so a device time
            // from an earlier read does not remain.
            if (!isText || text.size() != 19 || time.Parse(text, ZRN_Timestamp::ZRN_FORM_LOG) != ZRN_STATUS_OK)
                time.Clear();
            return camera.StoreDeviceTime(time);
        }
        case ZRN_ZMGID_ACCESS_CONTROL_ENABLED: {
            if ((st = AnswerInt(item, answer, value)) != ZRN_STATUS_OK) return st;
            ZRN_Lock lock(camera.GetLock());
            return access->SetEnabled(value != 0);
        }
        case ZRN_ZMGID_AUTHORIZATION_REALM: {
            if ((st = AnswerText(item, answer, text)) != ZRN_STATUS_OK) return st;
            std::string realm;
            for (wchar_t c : text) {
                // Checked before the narrowing cast, which would otherwise cut a wider character
                // down to a different one. A single character such as 0xE9 refuses the whole
                // realm, and the stored one stays. The test below zero matters where wchar_t is
                // signed.
                if (c < 0 || c > 0x7F) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"RunPropertiesGet - The authorization realm is not 7-bit text");
                    return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
                }
                realm += static_cast<char>(c);
            }
            ZRN_Lock lock(camera.GetLock());
            return access->SetAuthRealm(realm);
        }
        case ZRN_ZMGID_AUTHORIZATION_DEVICE_ID: {
            if ((st = AnswerText(item, answer, text)) != ZRN_STATUS_OK) return st;
            ZRN_Lock lock(camera.GetLock());
            return access->SetAuthDeviceId(text);
        }
        case ZRN_ZMGID_USER_COUNT: {
            if ((st = AnswerInt(item, answer, value)) != ZRN_STATUS_OK) return st;
            // Checked before m_userCount is set, because that number drives the loop of steps 3 to
            // 6. Exactly MAX_USERS is still accepted. A refused count also leaves the present user
            // list in place.
            if (value < 0 || value > MAX_USERS) {
                ZRN_LOG(ZRN_LOG_ERROR, L"RunPropertiesGet - The camera reports %d users; at most %d are read", value,
                        MAX_USERS);
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            m_userCount = value;
            m_userIndex = 0;
            ZRN_Lock lock(camera.GetLock());
            // The list is emptied so that the names read afterwards take positions that match the
            // camera's indexes.
            return access->GetUsers()->RemoveAllUsers();
        }
        case ZRN_ZMGID_SNAPSHOT_UPLOAD_ENABLED:
            if ((st = AnswerInt(item, answer, value)) != ZRN_STATUS_OK) return st;
            return ZRN_CameraPropertyEdits(camera).SetSnapshotUploadEnabled(video, value != 0);
        case ZRN_ZMGID_SNAPSHOT_UPLOAD_URL:
            if ((st = AnswerText(item, answer, text)) != ZRN_STATUS_OK) return st;
            return ZRN_CameraPropertyEdits(camera).SetSnapshotUploadUrl(video, text);
        // The name server and time server items are optional: an answer of the wrong type keeps
        // the present setting and counts as success.
        case ZRN_ZMGID_DNS_HOSTNAME: return isText ? ZRN_CameraPropertyEdits(camera).SetDnsHostName(text) : ZRN_STATUS_OK;
        case ZRN_ZMGID_DNS_DOMAIN: return isText ? ZRN_CameraPropertyEdits(camera).SetDnsDomain(text) : ZRN_STATUS_OK;
        // An empty text is a valid answer and hands over an empty list, which is different from an
        // answer that is not text.
        case ZRN_ZMGID_DNS_SEARCHDOMAINS: return isText ? ZRN_CameraPropertyEdits(camera).SetDnsSearchDomains(SplitList(text)) : ZRN_STATUS_OK;
        case ZRN_ZMGID_DNS_SERVER_ADDRESSES: return isText ? ZRN_CameraPropertyEdits(camera).SetDnsServers(SplitList(text)) : ZRN_STATUS_OK;
        case ZRN_ZMGID_NTP_SERVER_ADDRESSES: return isText ? ZRN_CameraPropertyEdits(camera).SetNtpServers(SplitList(text)) : ZRN_STATUS_OK;
        case ZRN_ZMGID_DNS_FROM_DHCP: return integer ? ZRN_CameraPropertyEdits(camera).SetDnsFromDhcp(value != 0) : ZRN_STATUS_OK;
        case ZRN_ZMGID_NTP_ENABLED: return integer ? ZRN_CameraPropertyEdits(camera).SetNtpEnabled(value != 0) : ZRN_STATUS_OK;
        case ZRN_ZMGID_NTP_FROM_DHCP: return integer ? ZRN_CameraPropertyEdits(camera).SetNtpFromDhcp(value != 0) : ZRN_STATUS_OK;
        case ZRN_ZMGID_TIME_ZONE: {
            if ((st = AnswerText(item, answer, text)) != ZRN_STATUS_OK) return st;
            // The text is a POSIX rule, optionally followed by a semicolon and a display name.
            // "EST5EDT;Eastern" gives the rule "EST5EDT" and the name "Eastern". Without a
            // semicolon split is npos, and substr returns the whole text as the rule.
            const size_t split = text.find(L';');
            const std::wstring rule = text.substr(0, split);
            ZRN_TimeZone zone;
            if ((st = zone.SetPosixString(rule, 0)) != ZRN_STATUS_OK) {
                ZRN_LOG(ZRN_LOG_ERROR, L"RunPropertiesGet - The camera's time zone text cannot be read");
                return ZRN_FAIL(st);
            }
            // The first semicolon separates, so later ones belong to the name. The rule has been
            // accepted by now, and the zone is stored once, with both parts set.
            if (split != std::wstring::npos) zone.SetDisplayName(text.substr(split + 1));
            return ZRN_CameraPropertyEdits(camera).SetTimeZone(zone);
        }
        case ZRN_ZMGID_TIME_ZONE_AUTO_DST:
            if ((st = AnswerInt(item, answer, value)) != ZRN_STATUS_OK) return st;
            return ZRN_CameraPropertyEdits(camera).SetTimeZoneAutoDst(value != 0);
        default:
            known = false;
            return ZRN_STATUS_OK;
    }
}
