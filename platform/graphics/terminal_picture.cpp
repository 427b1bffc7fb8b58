#include "platform/graphics/terminal_picture.h"

#include <chafa.h>
#include <dlfcn.h>

#include <vector>

namespace platform::graphics {
namespace {

// libchafa (and the GLib under it) is opened when a terminal first shows pictures, not linked:
// most terminals show none, and every start would otherwise load both.
constexpr const char* kChafaLibrary = "libchafa.so.0";

struct ChafaCalls {
    decltype(&chafa_canvas_config_new) ConfigNew = nullptr;
    decltype(&chafa_canvas_config_unref) ConfigUnref = nullptr;
    decltype(&chafa_canvas_config_set_geometry) SetGeometry = nullptr;
    decltype(&chafa_canvas_config_set_cell_geometry) SetCellGeometry = nullptr;
    decltype(&chafa_canvas_config_set_canvas_mode) SetCanvasMode = nullptr;
    decltype(&chafa_canvas_config_set_pixel_mode) SetPixelMode = nullptr;
    decltype(&chafa_canvas_new) CanvasNew = nullptr;
    decltype(&chafa_canvas_unref) CanvasUnref = nullptr;
    decltype(&chafa_canvas_draw_all_pixels) DrawAllPixels = nullptr;
    decltype(&chafa_canvas_print) Print = nullptr;
    decltype(&chafa_term_db_get_default) TermDbDefault = nullptr;
    decltype(&chafa_term_db_get_fallback_info) FallbackInfo = nullptr;
    decltype(&chafa_term_info_unref) TermInfoUnref = nullptr;
    decltype(&g_string_free) StringFree = nullptr;
};

template <typename Call>
bool Find(void* library, const char* name, Call& call) {
    call = reinterpret_cast<Call>(dlsym(library, name));
    return call != nullptr;
}

std::optional<ChafaCalls> LoadChafa() {
    void* library = dlopen(kChafaLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return std::nullopt;
    }
    ChafaCalls calls;
    if (Find(library, "chafa_canvas_config_new", calls.ConfigNew) &&
        Find(library, "chafa_canvas_config_unref", calls.ConfigUnref) &&
        Find(library, "chafa_canvas_config_set_geometry", calls.SetGeometry) &&
        Find(library, "chafa_canvas_config_set_cell_geometry", calls.SetCellGeometry) &&
        Find(library, "chafa_canvas_config_set_canvas_mode", calls.SetCanvasMode) &&
        Find(library, "chafa_canvas_config_set_pixel_mode", calls.SetPixelMode) &&
        Find(library, "chafa_canvas_new", calls.CanvasNew) &&
        Find(library, "chafa_canvas_unref", calls.CanvasUnref) &&
        Find(library, "chafa_canvas_draw_all_pixels", calls.DrawAllPixels) &&
        Find(library, "chafa_canvas_print", calls.Print) &&
        Find(library, "chafa_term_db_get_default", calls.TermDbDefault) &&
        Find(library, "chafa_term_db_get_fallback_info", calls.FallbackInfo) &&
        Find(library, "chafa_term_info_unref", calls.TermInfoUnref) &&
        // GLib comes with libchafa; its string is what the encoder hands back.
        Find(library, "g_string_free", calls.StringFree)) {
        return calls;  // the library stays open for the program's life
    }
    dlclose(library);
    return std::nullopt;
}

const std::optional<ChafaCalls>& Chafa() {
    static const std::optional<ChafaCalls> calls = LoadChafa();
    return calls;
}

// The screen's rows `top`..`bottom` in RGBA, in the mode's palette colours.
std::vector<std::uint8_t> RgbaRows(const ScreenImage& screen, int top, int bottom) {
    const Framebuffer& pixels = *screen.Pixels;
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(pixels.Width() * (bottom - top + 1) * 4));
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* row = pixels.Pixels() + static_cast<std::size_t>(y) *
                                                        static_cast<std::size_t>(pixels.Width());
        for (int x = 0; x < pixels.Width(); ++x) {
            const RgbColour& colour = screen.Mode->Palette[row[x]];
            rgba.insert(rgba.end(), {colour.Red, colour.Green, colour.Blue, 0xFF});
        }
    }
    return rgba;
}

}  // namespace

bool PicturesAvailable() {
    return Chafa().has_value();
}

std::string PictureBand(const ScreenImage& screen, const CellArea& area, int first_row,
                        int last_row, int cell_width, int cell_height, PictureProtocol protocol) {
    const std::optional<ChafaCalls>& chafa = Chafa();
    if (!chafa || area.Rows <= 0) {
        return {};
    }
    const int height = screen.Pixels->Height();
    const int top = first_row * height / area.Rows;
    const int bottom = (last_row + 1) * height / area.Rows - 1;
    const std::vector<std::uint8_t> rgba = RgbaRows(screen, top, bottom);

    ChafaCanvasConfig* config = chafa->ConfigNew();
    chafa->SetGeometry(config, area.Columns, last_row - first_row + 1);
    chafa->SetCellGeometry(config, cell_width, cell_height);
    chafa->SetCanvasMode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa->SetPixelMode(config, protocol == PictureProtocol::Sixel ? CHAFA_PIXEL_MODE_SIXELS
                                                                   : CHAFA_PIXEL_MODE_KITTY);
    ChafaCanvas* canvas = chafa->CanvasNew(config);
    chafa->DrawAllPixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(),
                         screen.Pixels->Width(), bottom - top + 1, screen.Pixels->Width() * 4);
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
