#pragma once
#include <cstdint>
#include <string>
#include "zov/MessageSequenceZov.h"

// The model get of a link in the serial-install protocol (10): recognises a variant camera that
// waits in its boot loader ("====" answered by "C", "-SEND FILE NOW-" or the firmware-problem
// text) and reports the model type 7.
class ZRN_MessageSequenceZovBrennModelGet : public ZRN_MessageSequenceZov {
public:
    static constexpr uint32_t MODEL_TYPE = 7;

    ZRN_MessageSequenceZovBrennModelGet();
    ~ZRN_MessageSequenceZovBrennModelGet() override;

    // A new sequence; 101 when none can be had.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);

    ZRN_Status RunStep() override;

private:
    ZRN_Status Query(const std::string& expect, int32_t tries, const wchar_t* label);

    std::wstring m_modelText;
    int32_t m_answered = 0;
};
