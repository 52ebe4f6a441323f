#pragma once
#include <QApplication>
#include <QTest>
#include <functional>
#include "platform/ui/Resources.h"
#include "support/TestApplication.h"

// The display program's resources installed for one test.
class VistaneResources {
public:
    VistaneResources() {
        ZrnTestApp();
        loaded = resources.Load(QStringLiteral(":/display/Vistane.rc"));
        ZRN_Resources::Install(&resources);
    }
    ~VistaneResources() { ZRN_Resources::Install(nullptr); }
    ZRN_Resources resources;
    ZRN_Status loaded = ZRN_STATUS_INTERNAL_ERROR;
};

// Runs the event loop until the condition holds or the real time runs out.
inline bool Until(const std::function<bool()>& condition, int milliseconds = 5000) {
    return QTest::qWaitFor(condition, milliseconds);
}
