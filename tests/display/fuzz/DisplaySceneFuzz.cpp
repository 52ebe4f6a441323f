// A display file through the display program's scene: the file is read as the document opens it,
// its grid and cells go into the multi-channel scene through the build that Play All uses (the
// cells' URLs left out, so that no video source opens a path or a stream), and the scene lays out
// and draws every cell with its border on a memory device of a large, a small and a tiny window,
// with each cell selected in turn as a click on it would. Every cell the screen shows lies where
// the file puts it, whatever the other cells' spans.
#include <cmath>
#include <memory>
#include <vector>
#include "core/BufferRamFixed.h"
#include "display/ConfigDisplay.h"
#include "display/VistaneDoc.h"
#include "scene/VideoRenderContext.h"
#include "scene/VideoSceneMultiChannel.h"
#include "support/FuzzTarget.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoPipeline.h"

ZRN_FUZZ_TARGET(DisplaySceneFuzz) {
    if (size > CVistaneDoc::ZRN_MAX_FILE_SIZE) return 0;
    ZRN_BufferRamFixed buffer(static_cast<uint32_t>(size));
    uint32_t length = static_cast<uint32_t>(size);
    if (size > 0 && buffer.Write(data, length) != ZRN_STATUS_OK) return 0;
    CVistaneDoc doc;
    if (doc.ReadDisplayDocument(buffer) != ZRN_STATUS_OK) return 0;

    ConfigDisplayView view;
    view.columns = doc.GetView().columns;
    view.rows = doc.GetView().rows;
    for (const auto& element : doc.GetView().elements) {
        auto cell = std::make_unique<ConfigDisplayElement>(*element);
        cell->url.clear();
        view.elements.push_back(std::move(cell));
    }
    for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{333, 101}, std::pair{3, 2}}) {
        ZRN_VideoDeviceMemory device(width, height, width, height);
        ZRN_VideoSceneMultiChannel scene;
        scene.SetDevice(&device);
        {
            ZRN_VideoPipeline pipeline(1, &device, &scene);
            if (ConfigDisplay::BuildPipeline(view, &pipeline, &scene, 1000) != ZRN_STATUS_OK) __builtin_trap();
            ZRN_VideoRenderContext context(&device, 255);
            scene.Render(context);
            const std::vector<bool> shown = ConfigDisplay::GetShownElements(view);
            for (size_t i = 0; i < view.elements.size(); ++i) {
                if (!shown[i]) continue;
                const ConfigDisplayElement& e = *view.elements[i];
                ZRN_MultiViewport::Viewport own;
                if (scene.GetCellRect(e.column, e.row, own) != ZRN_STATUS_OK || own.column != e.column ||
                    own.row != e.row)
                    __builtin_trap();
                // The cells of the grid are of the window's size over their count, rounded.
                const int32_t cellWidth = static_cast<int32_t>(std::floor(double(width) / view.columns + 0.5));
                const int32_t cellHeight = static_cast<int32_t>(std::floor(double(height) / view.rows + 0.5));
                if (own.x != e.column * cellWidth || own.y != e.row * cellHeight) __builtin_trap();
            }
            for (const auto& element : view.elements) {
                scene.SelectCell(element->column, element->row);
                scene.Render(context);
                int32_t column = 0, row = 0;
                ZRN_MultiViewport::Viewport cell;
                if (scene.GetCellRect(element->column, element->row, cell) == ZRN_STATUS_OK)
                    scene.HitTest(cell.x, cell.y, column, row);
            }
            pipeline.Reset();
        }
        scene.ReleaseDevice();
    }
    return 0;
}
