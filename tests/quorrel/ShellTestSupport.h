#pragma once
#include <gtest/gtest.h>
#include <QApplication>
#include <QWidget>
#include <map>
#include <string>
#include <vector>
#include "Component.h"
#include "ComponentCreateInfo.h"
#include "ComponentHost.h"
#include "IWindowEnumStandard.h"
#include "core/TextHelpers.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Resources.h"
#include "support/TestApplication.h"

// A component whose window is a plain focusable widget of one colour, with fixed size limits per
// registry name; it records the visibility notices it gets.
class ShellTestComponent : public ZRN_Component {
public:
    struct Limits {
        QSize min{40, 30};
        QSize max{ZRN_NO_LIMIT, ZRN_NO_LIMIT};
    };
    // A static inside the function is made on first use and is the same map in every source file
    // that includes this header.
    static std::map<std::wstring, Limits>& LimitsByName() {
        static std::map<std::wstring, Limits> limits;
        return limits;
    }
    static std::vector<std::pair<std::wstring, bool>>& VisibilityNotices() {
        static std::vector<std::pair<std::wstring, bool>> notices;
        return notices;
    }

    // Also right after an explicit Destroy, which leaves m_window null, and deleting null does
    // nothing.
    ~ShellTestComponent() override { Destroy(); }
    ZRN_Status Create(const ZRN_ComponentCreateInfo& info) override {
        m_name = info.name;
        LoadStringResource(info.captionStringId, m_caption);
        m_column = info.column;
        m_row = info.row;
        m_widthPct = info.widthPct;
        m_heightPct = info.heightPct;
        // The host becomes the Qt parent and would delete this widget along with itself, so the
        // component has to be destroyed before its host.
        m_window = new QWidget(info.host);
        m_window->setFocusPolicy(Qt::StrongFocus);
        // A plain child widget does not paint its own background unless this is set, and the
        // palette colour would not show.
        m_window->setAutoFillBackground(true);
        QPalette palette = m_window->palette();
        palette.setColor(QPalette::Window, QColor(0xC8, 0xD8, 0xE8));
        m_window->setPalette(palette);
        ZRN_Controls::SetId(m_window, info.controlId);
        m_window->show();
        return ZRN_STATUS_OK;
    }
    ZRN_Status Destroy() override {
        delete m_window;
        m_window = nullptr;
        return ZRN_STATUS_OK;
    }
    // Records the notice itself by calling OnVisibilityChanged. Like Move, it needs the window to
    // exist.
    ZRN_Status Show(bool show) override {
        m_window->setVisible(show);
        OnVisibilityChanged(show);
        return ZRN_STATUS_OK;
    }
    void OnVisibilityChanged(bool shown) override { VisibilityNotices().emplace_back(m_name, shown); }
    ZRN_Status SetFocus() override {
        // isHidden is true only for a widget hidden itself, not for one whose parent is not shown
        // yet, so focus can be requested before the host is visible.
        if (!m_window || m_window->isHidden()) return ZRN_STATUS_OPERATION_FAILED;
        m_window->setFocus(Qt::OtherFocusReason);
        return ZRN_STATUS_OK;
    }
    bool HasFocus() override {
        QWidget* focus = QApplication::focusWidget();
        return m_window && focus && (focus == m_window || m_window->isAncestorOf(focus));
    }
    void Print(QPainter&) override {}
    ZRN_Status Move(int32_t x, int32_t y, int32_t width, int32_t height) override {
        m_window->setGeometry(x, y, width, height);
        return ZRN_STATUS_OK;
    }
    ZRN_Status GetWindowEnum(ZRN_IWindowEnum*& windowEnum) override {
        windowEnum = new ZRN_IWindowEnumStandard(m_window);
        return ZRN_STATUS_OK;
    }
    QSize GetSize() override { return m_window ? m_window->size() : QSize(0, 0); }
    // Indexing the map adds a default entry for a name no test has set, which gives 40 by 30 at
    // least and no upper limit.
    QSize GetMinSize(int32_t, int32_t) override { return LimitsByName()[m_name].min; }
    QSize GetMaxSize(int32_t, int32_t) override { return LimitsByName()[m_name].max; }
    void AttachModel(ZRN_QuorrelModel*, ZRN_ModelController*) override {}

    QWidget* Window() const { return m_window; }

    // The output pointer is set only on success; after a failed Create the new object is deleted
    // and the caller's pointer stays as it was.
    static ZRN_Status Factory(const ZRN_ComponentCreateInfo& info, ZRN_Component*& component) {
        auto* created = new ShellTestComponent();
        const ZRN_Status st = created->Create(info);
        if (st != ZRN_STATUS_OK) {
            delete created;
            return st;
        }
        component = created;
        return ZRN_STATUS_OK;
    }

private:
    QWidget* m_window = nullptr;
};

// The controller's resources installed, and three test components registered under panel names
// (key order: "Dialog_Lens" 33060, "Dialog_Log" 33061, "Dialog_PanTiltJoystick" 33062).
class ShellTestEnvironment {
public:
    ShellTestEnvironment() {
        ZrnTestApp();
        EXPECT_EQ(ZRN_STATUS_OK, m_resources.Load(QString::fromUtf8(ZRN_SOURCE_DIR "/quorrel/Quorrel.rc")));
        ZRN_Resources::Install(&m_resources);
        // Drops registrations left by earlier code, so that exactly the three names below are
        // known.
        ZRN_ComponentHost::ClearRegistry();
        ZRN_ComponentHost::RegisterComponent({L"Dialog_Log", 129, &ShellTestComponent::Factory});
        ZRN_ComponentHost::RegisterComponent({L"Dialog_Lens", 139, &ShellTestComponent::Factory});
        ZRN_ComponentHost::RegisterComponent({L"Dialog_PanTiltJoystick", 130, &ShellTestComponent::Factory});
        ShellTestComponent::LimitsByName().clear();
        ShellTestComponent::VisibilityNotices().clear();
    }
    // Runs before m_resources is destroyed, so the installed pointer does not outlive the object
    // it points to.
    ~ShellTestEnvironment() {
        ZRN_ComponentHost::ClearRegistry();
        ZRN_Resources::Install(nullptr);
    }
    // The address of m_resources is installed globally, and a copy going away would uninstall it
    // while the first environment is still in use.
    ShellTestEnvironment(const ShellTestEnvironment&) = delete;
    ShellTestEnvironment& operator=(const ShellTestEnvironment&) = delete;

private:
    ZRN_Resources m_resources;
};
