// ZRN_CameraCorvane: which features a camera of the maker's line has, by protocol, model, block
// camera type and the device's software version.
#include <initializer_list>
#include <vector>
#include "cameras/CameraCorvane.h"
#include "core/Version.h"

namespace {

using Flags = uint64_t;

// The one has to be 64 bits wide, because ids run up to 54 and shifting a plain int that far is
// undefined.
constexpr Flags Bit(int32_t feature) { return Flags{1} << feature; }

Flags Bits(std::initializer_list<int32_t> features) {
    Flags flags = 0;
    for (int32_t f : features) flags |= Bit(f);
    return flags;
}

bool In(int32_t value, std::initializer_list<int32_t> list) {
    for (int32_t v : list)
        if (v == value) return true;
    return false;
}

// Group G: the block camera type read, the status reply's white balance and video output, and
// the maximum digital zoom, offered together with the digital zoom switch and its choice.
const std::initializer_list<int32_t> kGroupG = {47, 48, 49, 50, 1, 30};

// The version gates of the candidates (features not named here are 21 and 22, decided apart).
struct Gate {
    std::vector<int32_t> features;
    int32_t level;  // 0..3 for thresholds 1..4
};
// Each gate is tested on its own against the model's threshold for its level. A candidate listed
// in no gate, apart from 21 and 22, would never become a feature, so a new candidate needs an
// entry here.
const Gate kGates[] = {  // NOLINT(cert-err58-cpp)
    {{17, 18, 23, 24, 28, 40, 43, 44, 45}, 0},
    {{39}, 1},
    {{47, 48, 49, 50, 1, 30, 20, 27, 35, 41, 42, 51, 52, 53}, 2},
    {{54}, 3},
};

// The threshold versions by model; an empty text is the program's own version.
bool Threshold(int32_t model, int32_t level, ZRN_Version& version) {
    static const wchar_t* const kIp[4] = {L"2.5.0.r 2013/03/01 00:00:00", L"2.5.3.r 2013/09/01 00:00:00",
                                          L"2.6.1.r 2013/11/21 00:00:00", L"2.6.2.r 2014/05/15 00:00:00"};
    // Level 1 has no version text for models 7 and 13, so their gate for feature 39 compares with
    // the program's own version.
    static const wchar_t* const kModel7[4] = {L"5.1.86", nullptr, L"5.1.91", L"5.1.92"};
    static const wchar_t* const kModel13[4] = {L"5.2.86", nullptr, L"5.2.91", L"5.2.92"};
    const wchar_t* text = nullptr;
    int32_t form = ZRN_Version::ZRN_FORM_NUMBERS;
    switch (model) {
        case 6:
        case 9:
            text = kIp[level];
            form = ZRN_Version::ZRN_FORM_FULL;
            break;
        case 7:
            text = kModel7[level];
            break;
        case 13:
            text = kModel13[level];
            break;
        default:
            return false;
    }
    if (!text) {
        version.SetProgramVersion();
        return true;
    }
    // A text that does not parse returns false, which keeps the gate's features off instead of
    // offering them unchecked.
    return version.Parse(text, form) == ZRN_STATUS_OK;
}

}  // namespace

// Works with two sets: "set" holds what is granted outright, "candidates" what still has to pass
// step 5 or 6, and only "set" is returned. For protocol 0, model 6 and software 2.5.3 of
// 2013/09/01, candidate 18 passes level 0 and is granted, while candidate 51 needs 2.6.1 at level
// 2 and is dropped.
uint64_t ZRN_CameraCorvane::ComputeFeatureFlags(int32_t protocol, int32_t model, int32_t b,
                                                const ZRN_Version& software, bool developerFlag4, bool ipLink) {
    Flags set = 0;
    Flags candidates = 0;
    const bool model9or13 = model == 9 || model == 13;

    // 2. The lens and positioner features, except on pass-through.
    if (protocol != 13) set |= Bits({0, 2, 3, 4, 5, 6, 7, 12});
    // 3. By model.
    if (In(model, {6, 9, 10, 12}) && ipLink) set |= Bit(9);
    if (In(model, {7, 13, 14, 15})) set |= Bits({11, 14});

    // 4. By protocol.
    switch (protocol) {
        case 0:
            set |= Bits({10, 11, 15, 36, 37, 13, 16, 17, 19, 23, 24, 25, 26, 28, 29, 1, 30, 38, 39, 46});
            candidates |= Bits({21, 22, 18, 40, 44, 27});
            if (model == 6 || model == 7) candidates |= Bit(42);
            if (model9or13) {
                candidates |= Bits({45, 43});
                // Here 41 needs block type 9 to have been read; protocol 6 also takes the unread
                // 255 for it. 52 and 53 are candidates whatever the type.
                if (b == 9) {
                    candidates |= Bits({41, 42, 52, 53});
                } else {
                    if (In(b, {255, 2, 1})) candidates |= Bit(42);
                    candidates |= Bits({52, 53});
                }
            }
            candidates |= Bits(kGroupG);
            if (model9or13 && developerFlag4) candidates |= Bit(20);
            candidates |= Bits({51, 54});
            break;
        case 12:
            set |= Bits({11, 15, 36, 37, 16, 17, 19, 24, 25, 26, 28, 29, 1, 30});
            candidates |= Bits({21, 22, 18});
            break;
        case 6:
            set |= Bits({13, 16, 17, 19, 23, 24, 28, 1, 30});
            candidates |= Bits({21, 22});
            // True for every model except 6, 7, 9, 10, 13, 14 and 15, so the unset model -1 is
            // included. These models get 54 without a version check.
            if (In(model, {8, 11, 12}) || model < 6 || model > 15) set |= Bits({25, 26, 29, 54});
            set |= Bits({31, 32, 33, 34, 38, 39, 46});
            candidates |= Bits({18, 40, 44, 27});
            if (model == 6) candidates |= Bits({42, 35});
            if (model == 7) {
                set |= Bit(42);
                candidates |= Bit(35);
            }
            if (model9or13) {
                candidates |= Bits({45, 43});
                // Model 9 needs the developer flag for feature 20, model 13 does not. On this
                // protocol the feature must still pass the level 2 gate, whereas protocol 3 grants
                // it outright.
                if (model == 13 || developerFlag4) candidates |= Bit(20);
                if (In(b, {255, 9})) candidates |= Bit(41);
                if (In(b, {255, 9, 2, 1})) candidates |= Bit(42);
                candidates |= Bits({52, 53, 35});
            }
            candidates |= Bits(kGroupG);
            if (In(model, {6, 9, 10})) {
                candidates |= Bits({51, 54});
            } else if (model == 7 || model == 13) {
                set |= Bit(51);
                candidates |= Bit(54);
            } else {
                candidates |= Bit(54);
            }
            break;
        case 3:
            set |= Bits({13, 16, 39});
            candidates |= Bits({21, 17, 18, 40, 24, 23, 44, 28});
            if (model == 6 || model == 7) candidates |= Bit(42);
            if (model9or13) {
                if (model == 13 || developerFlag4) set |= Bit(20);
                candidates |= Bits({43, 45, 27});
                if (b == 9) {
                    candidates |= Bits({41, 42, 52, 53});
                } else {
                    if (In(b, {255, 2, 1})) candidates |= Bit(42);
                    candidates |= Bits({52, 53});
                }
            }
            // Protocols 0, 6 and 12 grant 1 and 30 outright; on protocol 3 they come only with
            // this group and so wait for the level 2 gate.
            candidates |= Bits(kGroupG);
            if (In(model, {6, 9, 10})) candidates |= Bit(51);
            if (model == 7 || model == 13) set |= Bit(51);
            break;
        case 4:
        case 5:
            candidates |= Bits({44, 39});
            // A model that is set gets 54 without a version check, unlike 44 and 39, which remain
            // candidates.
            if (model != -1) set |= Bit(54);
            break;
        case 14:
            set |= Bits({46, 16});
            break;
        default:
            break;
    }

    // 5. The version gate, for models 6, 7, 9 and 13 only.
    if (In(model, {6, 7, 9, 13})) {
        for (const Gate& gate : kGates) {
            ZRN_Version threshold;
            if (!Threshold(model, gate.level, threshold)) continue;
            if (!(software >= threshold)) continue;
            for (int32_t f : gate.features)
                if (candidates & Bit(f)) set |= Bit(f);
        }
    }
    // 6. Image stabilisation and its pan/tilt mode.
    const bool stabilisation = In(model, {6, 7, 8, 10, 15}) || (model9or13 && b == 9);
    // No version is compared here, but the protocol must have named the candidates: model 10 gets
    // 21 and 22 on protocol 0 and only 21 on protocol 3.
    if (stabilisation) set |= candidates & Bits({21, 22});

    // 7. The remote unit and serial install offer software installation only.
    if (protocol == 9 || protocol == 10) set = Bit(11);
    return set;
}
