#pragma once
// One DXF drawing per page: the page's text as MTEXT, its vector paths as LWPOLYLINE and HATCH
// entities and an optional white background hatch, written between a header and a footer
// template with the handle seed and the active view patched in. Handles count up from 101
// over the whole conversion, so the drawings of later pages continue those of earlier ones.
// Throws DxfHandleOverflow when the handle seed no longer fits the template's field, and
// nothing else but allocation failure.
#include "htmlengine/reader/render/RenderPage.h"
#include "htmlengine/writers/rtf/RtfDocument.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace glean {

class CTextItem;

struct DxfTemplates {
    std::string header;
    std::string footer;
};

class DxfHandleOverflow : public std::runtime_error {
public:
    DxfHandleOverflow() : std::runtime_error("Error in DXF handle") {}
};

// The colour index (1 to 255) nearest to `colour` (red in the low byte).
int32_t AciFromRgb(uint32_t colour);

// True colour (groups 62 and 420) and the second header belong to versions 2 and 4.
bool DxfTrueColour(int32_t version);

// "DXF/" in the program's resource folder.
std::string DxfTemplateFolder();

// Reads "Header18" (true-colour versions) or "Header", and "Footer" from `folder`; false when
// either cannot be read.
bool LoadDxfTemplates(const std::string& folder, int32_t version, DxfTemplates& templates);

// The file of page `page`: "<name>_<page>.<extension>", or "<path>_<page>" when the file name
// has no extension.
std::string DxfPageFileName(const std::string& outputPath, int32_t page);

// A face name as MTEXT's font switch takes it: without "\", "{", "}", ";" and "|".
std::string DxfFaceName(std::string_view face);

class CDxfDrawing {
public:
    static constexpr int32_t kFirstHandle = 101;
    static constexpr int32_t kMaxPolylinePoints = 1000;
    static constexpr double kMaxTextPosition = 1584.0;

    CDxfDrawing(int32_t version, DxfTemplates templates);

    bool TrueColour() const { return trueColour_; }
    int32_t NextHandle() const { return handle_; }
    const std::string& Body() const { return body_; }

    // Starts a page of the given effective size in points; its paths come with SetPaths.
    void BeginPage(double width, double height);
    // The white hatch over the whole page on layer B.
    void WriteBackground();
    // MTEXT of a text item at its left edge, moved left by `shift` points.
    void WriteItemText(const CTextItem& item, const FontLookup& fonts, double shift = 0.0);
    // MTEXT with x, top and bottom in drawing units.
    void WriteMText(double x, double top, double bottom, const CTextItem& item, const FontLookup& fonts);

    void SetPaths(std::vector<VectorPathRecord> records);
    bool HasPaths() const { return nextPath_ < paths_.size(); }
    // Writes the paths drawn before `orderLimit` (all of them when it is negative).
    void WritePaths(int32_t orderLimit);

    // The page's drawing: header, entities, footer, with the handle seed and the view patched.
    std::string PageText() const;
    // Saves the page's drawing under DxfPageFileName; false when it cannot be written.
    bool SavePage(const std::string& outputPath, int32_t page) const;

private:
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    double X(int32_t twips) const { return twips * 0.05; }
    double Y(int32_t twips) const { return height_ - twips * 0.05; }
    void WritePolyline(const std::vector<std::pair<int32_t, int32_t>>& points, const VectorPathRecord& record);
    void WriteHatch(const std::vector<std::pair<int32_t, int32_t>>& points, int32_t colour);
    void WriteText(const CTextItem& item);

    bool trueColour_;
    DxfTemplates templates_;
    int32_t handle_ = kFirstHandle;
    double width_ = 0;
    double height_ = 0;
    std::string body_;
    std::vector<VectorPathRecord> paths_;
    std::size_t nextPath_ = 0;
};

} // namespace glean
