#include "platform/graphics/terminal_picture.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "platform/libraries/library_calls.h"

namespace platform::graphics {
namespace {

// libchafa (and the GLib under it) is opened when a terminal first shows pictures, not linked:
// most terminals show none, and every start would otherwise load both.
constexpr const char* kChafaLibrary = "libchafa.so.0";
constexpr int kSixelBand = 6;

struct ChafaCalls {
    decltype(&chafa_canvas_config_new) ConfigNew = nullptr;
    decltype(&chafa_canvas_config_unref) ConfigUnref = nullptr;
    decltype(&chafa_canvas_config_set_geometry) SetGeometry = nullptr;
    decltype(&chafa_canvas_config_set_cell_geometry) SetCellGeometry = nullptr;
    decltype(&chafa_canvas_config_set_canvas_mode) SetCanvasMode = nullptr;
    decltype(&chafa_canvas_config_set_pixel_mode) SetPixelMode = nullptr;
    decltype(&chafa_canvas_config_set_preprocessing_enabled) SetPreprocessing = nullptr;
    decltype(&chafa_canvas_config_set_dither_mode) SetDitherMode = nullptr;
    decltype(&chafa_canvas_new) CanvasNew = nullptr;
    decltype(&chafa_canvas_unref) CanvasUnref = nullptr;
    decltype(&chafa_canvas_draw_all_pixels) DrawAllPixels = nullptr;
    decltype(&chafa_canvas_print) Print = nullptr;
    decltype(&chafa_term_db_get_default) TermDbDefault = nullptr;
    decltype(&chafa_term_db_get_fallback_info) FallbackInfo = nullptr;
    decltype(&chafa_term_info_unref) TermInfoUnref = nullptr;
    decltype(&g_string_free) StringFree = nullptr;
};

bool FindCalls(void* library, ChafaCalls& calls) {
    return FindCall(library, "chafa_canvas_config_new", calls.ConfigNew) &&
           FindCall(library, "chafa_canvas_config_unref", calls.ConfigUnref) &&
           FindCall(library, "chafa_canvas_config_set_geometry", calls.SetGeometry) &&
           FindCall(library, "chafa_canvas_config_set_cell_geometry", calls.SetCellGeometry) &&
           FindCall(library, "chafa_canvas_config_set_canvas_mode", calls.SetCanvasMode) &&
           FindCall(library, "chafa_canvas_config_set_pixel_mode", calls.SetPixelMode) &&
           FindCall(library, "chafa_canvas_config_set_preprocessing_enabled",
                    calls.SetPreprocessing) &&
           FindCall(library, "chafa_canvas_config_set_dither_mode", calls.SetDitherMode) &&
           FindCall(library, "chafa_canvas_new", calls.CanvasNew) &&
           FindCall(library, "chafa_canvas_unref", calls.CanvasUnref) &&
           FindCall(library, "chafa_canvas_draw_all_pixels", calls.DrawAllPixels) &&
           FindCall(library, "chafa_canvas_print", calls.Print) &&
           FindCall(library, "chafa_term_db_get_default", calls.TermDbDefault) &&
           FindCall(library, "chafa_term_db_get_fallback_info", calls.FallbackInfo) &&
           FindCall(library, "chafa_term_info_unref", calls.TermInfoUnref) &&
           // GLib comes with libchafa; its string is what the encoder hands back.
           FindCall(library, "g_string_free", calls.StringFree);
}

// Opened once; none when the library is missing.
const std::optional<ChafaCalls>& Chafa() {
    static const std::optional<ChafaCalls> calls = OpenLibrary(kChafaLibrary, FindCalls);
    return calls;
}

// The most frequent colour other than the background under a pixel of a smaller picture, so that
// one-pixel lines survive the scaling in their own colour.
std::uint8_t InkUnder(const Framebuffer& pixels, const PixelRect& area) {
    constexpr int kMostColours = 16;
    std::array<int, kMostColours> counts{};
    for (int y = area.Top; y <= area.Bottom; ++y) {
        const std::uint8_t* row = pixels.Pixels() + static_cast<std::size_t>(y) *
                                                        static_cast<std::size_t>(pixels.Width());
        for (int x = area.Left; x <= area.Right; ++x) {
            ++counts[row[x] & (kMostColours - 1)];
        }
    }
    const auto most = std::max_element(counts.begin() + 1, counts.end());
    return *most > 0 ? static_cast<std::uint8_t>(most - counts.begin()) : 0;
}

}  // namespace

std::vector<std::uint8_t> ScaledBand(const ScreenImage& screen, OutputSize picture, int top,
                                     int rows) {
    const Framebuffer& pixels = *screen.Pixels;
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(rows) * 4);
    for (int y = top; y < top + rows; ++y) {
        const int first_y = y * pixels.Height() / picture.Height;
        const int last_y = std::max(first_y, (y + 1) * pixels.Height() / picture.Height - 1);
        for (int x = 0; x < picture.Width; ++x) {
            const int first_x = x * pixels.Width() / picture.Width;
            const int last_x = std::max(first_x, (x + 1) * pixels.Width() / picture.Width - 1);
            const RgbColour& colour = screen.Mode->Palette[InkUnder(
                pixels, {first_x, first_y, last_x, std::min(last_y, pixels.Height() - 1)})];
            rgba.insert(rgba.end(), {colour.Red, colour.Green, colour.Blue, 0xFF});
        }
    }
    return rgba;
}

bool PicturesAvailable() {
    return Chafa().has_value();
}

std::string PictureBand(const ScreenImage& screen, const CellArea& area, int first_row,
                        int last_row, int cell_width, int cell_height) {
    const std::optional<ChafaCalls>& chafa = Chafa();
    if (!chafa || area.Rows <= 0) {
        return {};
    }
    // A sixel picture is drawn in bands of six pixels: the picture's height is a whole number of
    // them, and so is every band's, counted from its first row's top. A band that would reach
    // below the picture stops at its last whole six (the frame's bottom rows, which never change).
    const int width = area.Columns * cell_width;
    const int picture_height = area.Rows * cell_height / kSixelBand * kSixelBand;
    const int top = first_row * cell_height;
    const int wanted = (last_row + 1) * cell_height - top;
    const int height = std::min((wanted + kSixelBand - 1) / kSixelBand * kSixelBand,
                                (picture_height - top) / kSixelBand * kSixelBand);
    if (height <= 0) {
        return {};
    }
    const std::vector<std::uint8_t> rgba = ScaledBand(screen, {width, picture_height}, top, height);

    // One cell as tall as the band, so that the encoder takes the pixels at their own size.
    ChafaCanvasConfig* config = chafa->ConfigNew();
    chafa->SetGeometry(config, area.Columns, 1);
    chafa->SetCellGeometry(config, cell_width, height);
    chafa->SetCanvasMode(config, CHAFA_CANVAS_MODE_INDEXED_256);
    chafa->SetPixelMode(config, CHAFA_PIXEL_MODE_SIXELS);
    // The screen's own colours, neither enhanced nor dithered.
    chafa->SetPreprocessing(config, FALSE);
    chafa->SetDitherMode(config, CHAFA_DITHER_MODE_NONE);
    ChafaCanvas* canvas = chafa->CanvasNew(config);
    chafa->DrawAllPixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), width, height,
                         width * 4);
    ChafaTermInfo* terminal = chafa->FallbackInfo(chafa->TermDbDefault());
    GString* printed = chafa->Print(canvas, terminal);
    std::string picture(printed->str, printed->len);
    chafa->StringFree(printed, TRUE);
    chafa->TermInfoUnref(terminal);
    chafa->CanvasUnref(canvas);
    chafa->ConfigUnref(config);
    return picture;
}

}  // namespace platform::graphics
