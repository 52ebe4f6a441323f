#include <gtest/gtest.h>
#include <set>
#include <QImage>
#include <QPixmap>
#include <QScrollArea>
#include "Component.h"
#include "ComponentHost.h"
#include "QuorrelView.h"
#include "core/BufferRam.h"
#include "quorrel/ModelTestSupport.h"
#include "quorrel/ShellTestSupport.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// A stand-in panel that takes every command it is offered, and counts them.
class CommandComponent : public ShellTestComponent {
public:
    // The list is shared by all instances and outlives them, so SetUp has to empty it or ids from
    // an earlier test would be counted.
    static std::vector<int32_t>& Offered() {
        static std::vector<int32_t> ids;
        return ids;
    }
    // The command code and the ZRN_CmdUI are ignored, so an offer of any kind is recorded.
    // Returning true marks the command as handled.
    bool OnCmdMsg(int32_t id, ZRN_CommandTarget::ZRN_eCmdCode, ZRN_CmdUI*) override {
        Offered().push_back(id);
        return true;
    }
    // The out parameter is set only after Create succeeds; on failure the half-made panel is
    // deleted here and the caller gets just the status.
    static ZRN_Status Factory(const ZRN_ComponentCreateInfo& info, ZRN_Component*& component) {
        auto* created = new CommandComponent();
        const ZRN_Status st = created->Create(info);
        if (st != ZRN_STATUS_OK) {
            delete created;
            return st;
        }
        component = created;
        return ZRN_STATUS_OK;
    }
};

// The view on a model of its own, the stand-in "Dialog_Status" registered.
class QuorrelViewGui : public ModelFixture {
protected:
    // The panel must be registered before a test calls ShowDefaultComponents or ReadXml, which
    // look it up by its name.
    void SetUp() override {
        ModelFixture::SetUp();
        ZRN_ComponentHost::ClearRegistry();
        ZRN_ComponentHost::RegisterComponent({L"Dialog_Status", 131, &CommandComponent::Factory});
        CommandComponent::Offered().clear();
        m_view = std::make_unique<ZRN_QuorrelView>();
        m_view->resize(800, 600);
        m_view->AttachModel(m_model.get(), &m_controller);
    }
    // The view holds a raw pointer to the model, so it is destroyed before the base fixture's
    // tear-down.
    void TearDown() override {
        m_view.reset();
        ZRN_ComponentHost::ClearRegistry();
        ModelFixture::TearDown();
    }
    // An ASSERT failing in here leaves only this helper: the failure is recorded, but the calling
    // test runs on.
    void AddCurrentCamera() {
        ZRN_Camera* camera = MakeModelCamera();
        ASSERT_EQ(ZRN_STATUS_OK, m_model->AddCamera(camera));
        ASSERT_EQ(ZRN_STATUS_OK, m_model->SetCurrentCamera(camera));
    }

    std::unique_ptr<ZRN_QuorrelView> m_view;
};

TEST_F(QuorrelViewGui, ShowsThePictureAtNinetyPercentCentredOnThePanelBackground) {
    const QSize picture = m_view->GetPictureSize();
    ASSERT_FALSE(picture.isEmpty());
    // 800 x 600 client: 720 wide, height from the picture's aspect ratio.
    const int h = static_cast<int>(720 / (static_cast<double>(picture.width()) / picture.height()));
    // With a picture of aspect 1.5, for example, h is 480 and the rectangle starts at (40, 60).
    const QRect expected((800 - 720) / 2, (600 - h) / 2, 720, h);
    ASSERT_EQ(expected, m_view->GetPictureRect(QSize(800, 600)));
    // grab() renders the widget although it was never shown. The fixed 32-bit format makes pixel()
    // comparable with qRgb values.
    const QImage shot = m_view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(QSize(800, 600), shot.size());
    const QRgb background = qRgb(0xF8, 0xF8, 0xF8);
    // Two client corners, then the pixel just outside each edge. QRect::right() and bottom() are
    // the last pixels inside, so for x from 40 to 759 the samples lie at 39 and 760.
    for (QPoint p : {QPoint(0, 0), QPoint(799, 599), QPoint(expected.left() - 1, 300), QPoint(400, expected.top() - 1),
                     QPoint(expected.right() + 1, 300), QPoint(400, expected.bottom() + 1)})
        EXPECT_EQ(background, shot.pixel(p)) << p.x() << "," << p.y();
    // Inside: the drawing at the size it shows, its transparent corner over the background, and its
    // edges smooth: the row through the camera's lens holds blends between the drawing's colours.
    EXPECT_EQ(background, shot.pixel(expected.left() + 3, expected.top() + 3));
    EXPECT_NE(background, shot.pixel(expected.center()));
    std::set<QRgb> colours;
    const int lensRow = expected.top() + expected.height() / 2;
    for (int x = expected.left(); x <= expected.right(); ++x) colours.insert(shot.pixel(x, lensRow));
    EXPECT_GT(colours.size(), 20u) << "hard edges: the drawing was scaled as a bitmap";
    // A tall client: the height limits.
    EXPECT_EQ(static_cast<int>(600 * 0.9), m_view->GetPictureRect(QSize(3000, 600)).height());
}

TEST_F(QuorrelViewGui, DefaultComponentsOnlyWithACurrentCamera) {
    struct {
        bool camera;
        bool shown;
    } cases[] = {{false, false}, {true, true}};
    // Both cases use the same view and model, and the camera stays once added, so the case without
    // one has to come first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.camera);
        if (c.camera) AddCurrentCamera();
        m_view->ShowDefaultComponents();
        ZRN_ComponentHost* host = m_view->GetComponentHost();
        EXPECT_EQ(c.shown, !host->isHidden());
        ASSERT_EQ(c.shown ? 1u : 0u, host->GetComponents().size());
        if (c.shown) {
            EXPECT_TRUE(host->HasComponent(L"Dialog_Status"));
            // The host fills the view between the edges, in a scroll area that keeps it no smaller
            // than its panels (the view is never shown here: the area lays the host out as it shows).
            auto* scroll = qobject_cast<QScrollArea*>(host->parentWidget() ? host->parentWidget()->parentWidget() : nullptr);
            ASSERT_NE(nullptr, scroll);
            EXPECT_EQ(host, scroll->widget());
            EXPECT_TRUE(scroll->widgetResizable());
            EXPECT_EQ(QRect(0, ZRN_QuorrelView::ZRN_EDGE, 800, 600 - 2 * ZRN_QuorrelView::ZRN_EDGE), scroll->geometry());
        }
    }
    m_view->ResetComponents();
    EXPECT_TRUE(m_view->GetComponentHost()->isHidden());
    EXPECT_TRUE(m_view->GetComponentHost()->GetComponents().empty());
}

TEST_F(QuorrelViewGui, TheExitCommandNeverReachesThePanels) {
    AddCurrentCamera();
    m_view->ShowDefaultComponents();
    EXPECT_FALSE(m_view->ExecuteCommand(ZRN_QuorrelView::ZRN_ID_APP_EXIT));
    EXPECT_TRUE(m_view->ExecuteCommand(32842));
    EXPECT_EQ(std::vector<int32_t>{32842}, CommandComponent::Offered());
}

struct XmlCase {
    const char* name;
    const char* content;  // between <mainview> and </mainview>
    // What ReadXml should return, and below it the number of panels the host should then hold.
    ZRN_Status status;
    size_t components;
};

// The fixture already derives from a test class, so only the parameter interface is added.
class QuorrelViewXmlGui : public QuorrelViewGui, public ::testing::WithParamInterface<XmlCase> {};

TEST_P(QuorrelViewXmlGui, ReadsItsElement) {
    const std::string text = std::string("<mainview>") + GetParam().content + "</mainview>";
    ZRN_BufferRam buffer;
    uint32_t length = static_cast<uint32_t>(text.size());
    ASSERT_EQ(ZRN_STATUS_OK, buffer.Write(text.data(), length));
    buffer.RewindRead();
    ZRN_XmlReader reader;
    ASSERT_EQ(ZRN_STATUS_OK, reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML));
    ZRN_XmlElement start;
    // Consumes the opening mainview tag, because ReadXml expects a reader already inside the
    // element.
    ASSERT_EQ(ZRN_STATUS_OK, reader.ReadElement(start));
    // No camera was added, so a panel found afterwards comes from the XML and not from the default
    // components.
    EXPECT_EQ(GetParam().status, m_view->ReadXml(reader));
    EXPECT_EQ(GetParam().components, m_view->GetComponentHost()->GetComponents().size());
}

// An unknown element is skipped with its children and still gives OK, while a mainview inside a
// mainview is a format error. The lambda turns each case's name into the test's suffix, so names
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Layouts, QuorrelViewXmlGui,
    ::testing::Values(
        XmlCase{"Empty", "", ZRN_STATUS_OK, 0},
        XmlCase{"Host",
                "<componenthost><components><component><id>Dialog_Status</id><column>0</column><row>0</row>"
                "<widthpct>100</widthpct><heightpct>100</heightpct><state>expanded</state></component></components>"
                "</componenthost>",
                ZRN_STATUS_OK, 1},
        XmlCase{"UnknownPassedOver", "<other><deep>1</deep></other>", ZRN_STATUS_OK, 0},
        XmlCase{"NestedMainView", "<mainview></mainview>", ZRN_STATUS_FILE_INVALID_FORMAT, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuorrelViewGui, WritesTheHostInsideItsElement) {
    AddCurrentCamera();
    m_view->ShowDefaultComponents();
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    ASSERT_EQ(ZRN_STATUS_OK, writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_INTERNAL));
    ASSERT_EQ(ZRN_STATUS_OK, m_view->WriteXml(writer));
    ASSERT_EQ(ZRN_STATUS_OK, writer.End());
    uint32_t size = 0;
    buffer.RewindRead();
    buffer.GetReadableSize(size);
    // The string is built with the explicit size, so it does not depend on a terminating null in
    // the buffer.
    const std::string text(reinterpret_cast<const char*>(buffer.GetData()), size);
    EXPECT_NE(std::string::npos, text.find("<mainview>")) << text;
    // The closing bracket is left out so that attributes on the tag would not break the match.
    EXPECT_NE(std::string::npos, text.find("<componenthost"));
    EXPECT_NE(std::string::npos, text.find("Dialog_Status"));
    EXPECT_NE(std::string::npos, text.find("</mainview>"));
}

}  // namespace
