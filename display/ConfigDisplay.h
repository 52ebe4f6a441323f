#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/Status.h"
#include "display/ConfigDisplayView.h"
#include "display/DisplayWindowPlacement.h"

class ZRN_VideoComponent;
class ZRN_VideoPipeline;
class ZRN_VideoSceneMultiChannel;
class ZRN_XmlReader;
class ZRN_XmlWriter;

// The display configuration: reading and writing the elements of a display file, the lookups of
// one cell, and the pipeline that a configuration becomes.
namespace ConfigDisplay {

// The "window" element's children (the start tag has been read); failures are logged. A location
// outside -32767 to 32767 is ZRN_STATUS_FILE_INVALID_FORMAT.
ZRN_Status ReadWindowToken(DisplayWindowPlacement& window, ZRN_XmlReader& reader);
// The whole "window" element with the id "mainwindow".
ZRN_Status WriteWindowToken(const DisplayWindowPlacement& window, ZRN_XmlWriter& writer);
// The "view" element's children (the start tag has been read). On failure the grid becomes 0 x 0
// and the element list is emptied. A grid of more than 16 cells, or wider or higher than 16, and
// more than 64 elements are ZRN_STATUS_FILE_INVALID_FORMAT (logged).
ZRN_Status ReadViewToken(ConfigDisplayView& view, ZRN_XmlReader& reader);
ZRN_Status WriteViewToken(const ConfigDisplayView& view, ZRN_XmlWriter& writer);
// One "element" (the start tag has been read); on failure the element is cleared. A size outside
// 1 to 16 cells either way is ZRN_STATUS_FILE_INVALID_FORMAT (logged).
ZRN_Status ReadElementToken(ConfigDisplayElement& element, ZRN_XmlReader& reader);
ZRN_Status WriteElementToken(const ConfigDisplayElement& element, ZRN_XmlWriter& writer);

// The first element at the cell; none: an empty URL and ZRN_STATUS_INVALID_PARAMETER (not logged).
ZRN_Status GetElementUrl(int32_t column, int32_t row, const ConfigDisplayView& view, std::wstring& url,
                         bool& streamTcp);
// The first element at the cell takes the URL; without one a 1 x 1 element is appended.
void SetElementUrl(int32_t column, int32_t row, ConfigDisplayView& view, const std::wstring& url);
// ZRN_STATUS_INVALID_PARAMETER (logged) when no element stands at the cell.
ZRN_Status SetElementStreamTcp(int32_t column, int32_t row, ConfigDisplayView& view, bool streamTcp);
// True when no element has a URL.
bool HasNoElementUrl(const ConfigDisplayView& view);
// Whether an element other than the cell's own reaches over the cell with its span.
bool IsCellCovered(int32_t column, int32_t row, const ConfigDisplayView& view);

// Which elements the screen shows, one flag per element in the view's order. The cells take their
// places from the top-left corner on, row by row: an element is shown when its cell lies in the
// grid and under no element shown before it (of two at one cell, the first in the file is shown),
// and its span then reaches over the cells right of and below it as far as the grid goes. An
// element not shown has no place on the screen and no video is opened for it. With logOverlaps,
// each element not shown, and each two shown elements whose spans overlap, are logged with their
// cells (errors in the file, which still opens).
std::vector<bool> GetShownElements(const ConfigDisplayView& view, bool logOverlaps = false);

// Scans "%d,%d" (whitespace before each number allowed, anything after the second ignored);
// false for text that does not start that way or numbers outside 32 bits.
bool ScanPair(const std::wstring& text, int32_t& a, int32_t& b);
bool ScanRect(const std::wstring& text, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);

// The pipeline of a configuration: one multi-channel output and one source chain per distinct
// URL (exact comparison), every cell the screen shows (GetShownElements) added to the scene with
// its channel component. A chain that cannot be made empties the pipeline and fails the build.
ZRN_Status BuildPipeline(const ConfigDisplayView& view, ZRN_VideoPipeline* pipeline, ZRN_VideoSceneMultiChannel* scene,
                         int32_t rtspConnectTimeout);
// One chain for an element: an RTSP source and a decoder for an "rtsp" URL (any case), else a file
// source opened on the URL as a local path. The channel component is the decoder or the file
// source.
ZRN_Status CreateElementSource(ZRN_VideoPipeline* pipeline, ZRN_VideoComponent* output,
                               const ConfigDisplayElement& element, int32_t rtspConnectTimeout,
                               ZRN_VideoComponent*& channel);

}  // namespace ConfigDisplay
