#pragma once
// What the panel benchmarks share: a QApplication on Qt's offscreen platform and a component
// whose window is one empty widget. Header only: it needs the controller's library, which only
// the panel benchmarks link.
#include <stdlib.h>
#include <QApplication>
#include <QWidget>
#include "Component.h"
#include "ComponentCreateInfo.h"
#include "IWindowEnumStandard.h"

// The one application of a benchmark program, made on first use.
inline QApplication* BenchOffscreenApp(const char* programName) {
    static QApplication* app = [programName] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char* argv[] = {const_cast<char*>(programName), nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}

// A panel's component: one empty widget, at least 120 x 90, without a maximum unless a derived
// component sets one.
class BenchComponent : public ZRN_Component {
public:
    ~BenchComponent() override { Destroy(); }
    ZRN_Status Create(const ZRN_ComponentCreateInfo& info) override {
        m_name = info.name;
        m_column = info.column;
        m_row = info.row;
        m_widthPct = info.widthPct;
        m_heightPct = info.heightPct;
        m_window = new QWidget(info.host);
        m_window->show();
        return ZRN_STATUS_OK;
    }
    ZRN_Status Destroy() override {
        delete m_window;
        m_window = nullptr;
        return ZRN_STATUS_OK;
    }
    ZRN_Status Show(bool show) override {
        m_window->setVisible(show);
        return ZRN_STATUS_OK;
    }
    ZRN_Status SetFocus() override { return ZRN_STATUS_OPERATION_FAILED; }
    bool HasFocus() override { return false; }
    void Print(QPainter&) override {}
    ZRN_Status Move(int32_t x, int32_t y, int32_t width, int32_t height) override {
        m_window->setGeometry(x, y, width, height);
        return ZRN_STATUS_OK;
    }
    ZRN_Status GetWindowEnum(ZRN_IWindowEnum*& windowEnum) override {
        windowEnum = new ZRN_IWindowEnumStandard(m_window);
        return ZRN_STATUS_OK;
    }
    QSize GetSize() override { return m_window->size(); }
    QSize GetMinSize(int32_t, int32_t) override { return QSize(120, 90); }
    QSize GetMaxSize(int32_t, int32_t) override { return QSize(ZRN_NO_LIMIT, ZRN_NO_LIMIT); }
    void AttachModel(ZRN_QuorrelModel*, ZRN_ModelController*) override {}
    QWidget* Window() const { return m_window; }

    template <class T = BenchComponent>
    static ZRN_Status Factory(const ZRN_ComponentCreateInfo& info, ZRN_Component*& component) {
        auto* created = new T();
        created->Create(info);
        component = created;
        return ZRN_STATUS_OK;
    }

private:
    QWidget* m_window = nullptr;
};
