// The text of a Cohu version reply, any bytes the camera may send (the reply ends at the first
// checksum-range byte, so those never reach it): the model get finds the model type, cuts the
// model text and parses the firmware version from it.
#include <algorithm>
#include <iterator>
#include <string>
#include "cohu/MessageSequenceCohuModelGet.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(CohuModelTextFuzz) {
    if (size > 256) return 0;
    std::wstring text;
    for (size_t i = 0; i < size; ++i) text.push_back(static_cast<wchar_t>(data[i]));
    ZRN_MessageSequenceCohuModelGet m;
    m.m_modelText = text;
    m.ExamineModelText();
    // The model types a Cohu camera can be; 8 for any text not recognised.
    static const int32_t kTypes[] = {6, 7, 8, 9, 10, 12, 13, 14, 15};
    if (std::find(std::begin(kTypes), std::end(kTypes), m.m_modelType) == std::end(kTypes)) __builtin_trap();
    // The model text is what precedes the version.
    if (m.m_modelText.size() > text.size() || text.compare(0, m.m_modelText.size(), m.m_modelText) != 0)
        __builtin_trap();
    return 0;
}
