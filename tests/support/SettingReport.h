#pragma once
#include "comm/Message.h"

namespace zrntest {

// A read that ends with the value the device reported: queued on a camera under a read
// operation's message id, it becomes the camera's last read value of that setting.
class SettingReport : public ZRN_Message {
public:
    explicit SettingReport(int32_t value) : m_value(value) {}
    ZRN_Status Run() override {
        AddResultUint(static_cast<uint32_t>(m_value));
        return Finish();
    }

private:
    int32_t m_value;
};

}  // namespace zrntest
