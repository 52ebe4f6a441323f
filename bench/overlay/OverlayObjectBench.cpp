// Sixteen text overlays with clock and frame-rate fields, updated and rasterised once per frame
// into textures of their natural sizes, against QPainter drawing the same sixteen texts into
// images of the same sizes. Compare the pair of the same run.
#include <benchmark/benchmark.h>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <memory>
#include <string>
#include <vector>
#include "core/Timestamp.h"
#include "overlay/Font.h"
#include "overlay/FontDescription.h"
#include "overlay/Image.h"
#include "overlay/VideoOverlayObjectText.h"

namespace {

constexpr int kOverlays = 16;

const wchar_t* const kTexts[4] = {L"Cam %TIME%", L"%DATE% %HH%:%MN%:%SS%", L"Video %VIDEO_FPS% fps", L"%STREAM_FPS% / %CAPTURE_FPS%"};

ZRN_Font* SansFont() {
    static ZRN_Font* font = [] {
        ZRN_Font* f = new ZRN_Font();
        f->CreateFromGdiFont(ZRN_FontDescription(L"Liberation Sans", -21));
        return f;
    }();
    return font;
}

ZRN_Timestamp Frame(int64_t frame) {
    ZRN_Timestamp time;
    time.SetDate(2026, 6, 1);
    // The clock fields change every frame: the worst case of a clock overlay.
    time.SetTime(int32_t(12 + frame / 3600 % 12), int32_t(frame / 60 % 60), int32_t(frame % 60), 0);
    return time;
}

// The overlays and their textures, as the scene keeps them.
struct Overlays {
    ZRN_VideoOverlayObjectText::FontList fonts{SansFont()};
    std::vector<std::unique_ptr<ZRN_VideoOverlayObjectText>> texts;
    std::vector<std::unique_ptr<ZRN_Image>> textures;

    Overlays() {
        for (int i = 0; i < kOverlays; ++i) {
            auto text = std::make_unique<ZRN_VideoOverlayObjectText>();
            text->SetNativeResolution(720, 480);
            text->SetFontList(&fonts);
            text->SetText(kTexts[i % 4]);
            texts.push_back(std::move(text));
            textures.push_back(std::make_unique<ZRN_Image>());
        }
    }
    // One frame: update every overlay, and rasterise the ones that changed into their textures.
    void Render(int64_t frame) {
        const ZRN_Timestamp time = Frame(frame);
        for (int i = 0; i < kOverlays; ++i) {
            ZRN_VideoOverlayObjectText& text = *texts[size_t(i)];
            ZRN_Image& texture = *textures[size_t(i)];
            text.Update(nullptr, ZRN_TickTimer(), time);
            if (!text.IsDirty()) continue;
            ZRN_Size size;
            text.GetNaturalSize(size, nullptr);
            const bool fresh = size.m_cx != texture.GetWidth() || size.m_cy != texture.GetHeight();
            if (fresh) texture.Create(size.m_cx, size.m_cy, ZRN_Image::ZRN_PF_ARGB_8888);
            text.RasterizeLocked(texture, nullptr, nullptr, fresh);
            text.OnRendered();
            text.SetDirty(false);
        }
    }
};

void BM_SixteenOverlaysPerFrameZrn(benchmark::State& state) {
    Overlays overlays;
    int64_t frame = 0;
    overlays.Render(frame++);
    for (auto _ : state) {
        overlays.Render(frame++);
        benchmark::DoNotOptimize(overlays.textures[0]->GetPlane(0));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kOverlays);
}

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "overlay_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

void BM_SixteenOverlaysPerFrameQPainter(benchmark::State& state) {
    App();
    // The same texts as the overlays show, into images of the overlays' sizes.
    Overlays overlays;
    overlays.Render(0);
    std::vector<QImage> images;
    for (int i = 0; i < kOverlays; ++i) {
        images.emplace_back(overlays.textures[size_t(i)]->GetWidth(), overlays.textures[size_t(i)]->GetHeight(),
                            QImage::Format_ARGB32_Premultiplied);
    }
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(21);
    font.setStyleStrategy(QFont::NoAntialias);
    int64_t frame = 1;
    for (auto _ : state) {
        const ZRN_Timestamp time = Frame(frame++);
        for (int i = 0; i < kOverlays; ++i) {
            // The same fields updated and formatted, the whole text drawn again.
            ZRN_VideoOverlayObjectText& overlay = *overlays.texts[size_t(i)];
            overlay.Update(nullptr, ZRN_TickTimer(), time);
            std::wstring shown;
            overlay.RenderToWide(shown);
            const QString text = QString::fromStdWString(shown);
            QImage& image = images[size_t(i)];
            image.fill(Qt::black);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(QColor(0xF8, 0xF8, 0xFF));
            painter.drawText(0, 17, text);
        }
        benchmark::DoNotOptimize(images[0].constBits());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kOverlays);
}

}  // namespace

BENCHMARK(BM_SixteenOverlaysPerFrameZrn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SixteenOverlaysPerFrameQPainter)->Unit(benchmark::kMicrosecond);
