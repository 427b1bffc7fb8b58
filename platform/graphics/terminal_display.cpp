// The screen drawn in the terminal the program runs in, through the console, which stays the one
// writer to the terminal: the kernel draws into its framebuffer as ever, and at each flush the
// console asks this painter for the cells that changed.

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/terminal_canvas.h"
#include "platform/graphics/display.h"
#include "platform/graphics/kitty_picture.h"
#include "platform/graphics/terminal_cells.h"
#include "platform/graphics/terminal_picture.h"

namespace platform::graphics {
namespace {

// Below this the screen's texts no longer fit side by side in the terminal's characters.
constexpr int kLeastColumns = 80;
constexpr int kLeastRows = 24;
// A terminal that shows pictures but tells no cell size gets this one.
constexpr int kUsualCellWidth = 10;
constexpr int kUsualCellHeight = 20;
// However large the terminal says it is, the screen takes at most this many cells (more show no
// more of its 640x480 pixels, even in '#' alone) and a picture at most this many pixels (the
// largest 4:3 picture that a 3840x2160 screen shows whole): what a frame costs stays bounded.
constexpr int kMostCellRows = 480;
constexpr int kMostCellColumns = 640;
constexpr int kMostPictureWidth_px = 2880;
constexpr int kMostPictureHeight_px = 2160;

TerminalRgb ToTerminal(const RgbColour& colour) {
    return {colour.Red, colour.Green, colour.Blue};
}

class TerminalDisplay final : public Display, public TerminalPainter, private CellSequences {
  public:
    TerminalDisplay() = default;
    TerminalDisplay(const TerminalDisplay&) = delete;
    TerminalDisplay& operator=(const TerminalDisplay&) = delete;
    ~TerminalDisplay() override { Close(); }

    bool Lend() {
        lent_ = LendTerminal(*this);
        return lent_;
    }

    bool Available() override { return true; }

    bool Show(const ScreenImage& screen) override {
        screen_ = screen;
        texts_.clear();
        shown_.reset();
        picture_area_.reset();
        changed_ = true;
        return true;
    }

    void Invalidate(const PixelRect& changed) override {
        changed_ = true;
        changed_pixels_ = Union(changed_pixels_, changed);
    }

    // A text drawn again where it stands changes nothing; one drawn over another's middle takes
    // its place. One whose box only reaches into another's (EGA's callsign under the heading)
    // leaves it.
    void TextDrawn(const DrawnText& drawn) override {
        ScreenText text{std::string(drawn.Characters), drawn.Box, drawn.Ink, drawn.Colour};
        const auto same = std::find(texts_.begin(), texts_.end(), text);
        if (same != texts_.end()) {
            return;
        }
        ForgetWhere([&drawn](const ScreenText& old) {
            return drawn.Box.Contains((old.Box.Left + old.Box.Right) / 2,
                                      (old.Box.Top + old.Box.Bottom) / 2);
        });
        texts_.push_back(std::move(text));
        changed_ = true;
    }

    void AreaCleared(const PixelRect& area) override {
        ForgetWhere(
            [&area](const ScreenText& text) { return !Intersection(text.Box, area).Empty(); });
    }

    void Close() override {
        if (lent_) {
            lent_ = false;
            TakeBackTerminal();
        }
    }

    std::string Paint(const TerminalCanvas& canvas, bool whole) override {
        if (screen_.Pixels == nullptr || (!whole && !changed_)) {
            return {};
        }
        canvas_ = &canvas;
        const TerminalFacts facts = canvas.Facts();
        const std::optional<PictureProtocol> protocol = ProtocolOf(facts);
        std::string out =
            protocol ? PaintPicture(facts, *protocol, whole) : PaintCells(facts, whole);
        changed_ = false;
        changed_pixels_ = {};
        canvas_ = nullptr;
        return out;
    }

  private:
    static std::optional<PictureProtocol> ProtocolOf(const TerminalFacts& facts) {
        if (facts.KittyGraphics && KittyPicturesAvailable()) {
            return PictureProtocol::Kitty;
        }
        if (facts.Sixel && PicturesAvailable()) {
            return PictureProtocol::Sixel;
        }
        return std::nullopt;
    }

    std::string PaintCells(const TerminalFacts& facts, bool whole) {
        const int cell_width = facts.PixelWidth / std::max(facts.Columns, 1);
        const int cell_height = facts.PixelHeight / std::max(facts.Rows, 1);
        const CellArea area = BoundedPictureCells(facts.Rows, facts.Columns, cell_width,
                                                  cell_height, kMostCellRows, kMostCellColumns);
        CellPicture picture = DrawInCells(*screen_.Pixels, texts_, area, facts.Blocks);
        std::string out = CellChanges(whole || !shown_ ? nullptr : &*shown_, picture, *this, facts);
        shown_ = std::move(picture);
        return out;
    }

    // The whole picture, or the band of cell rows that holds every changed pixel. The last row
    // stays free: a picture that reached it would scroll the terminal.
    std::string PaintPicture(const TerminalFacts& facts, PictureProtocol protocol, bool whole) {
        int cell_width = facts.PixelWidth / std::max(facts.Columns, 1);
        int cell_height = facts.PixelHeight / std::max(facts.Rows, 1);
        if (cell_width <= 0 || cell_height <= 0) {
            cell_width = kUsualCellWidth;
            cell_height = kUsualCellHeight;
        }
        const CellArea area = BoundedPictureCells(facts.Rows - 1, facts.Columns, cell_width,
                                                  cell_height, kMostPictureHeight_px / cell_height,
                                                  kMostPictureWidth_px / cell_width);
        const bool same_area = picture_area_ == area;
        if (!whole && same_area && changed_pixels_.Empty()) {
            return {};
        }
        whole =
            whole || !same_area || (protocol == PictureProtocol::Kitty && kitty_images_.Crowded());
        int first_row = 0;
        int last_row = area.Rows - 1;
        if (!whole) {
            const int height = screen_.Pixels->Height();
            first_row = changed_pixels_.Top * area.Rows / height;
            last_row = changed_pixels_.Bottom * area.Rows / height;
        }
        picture_area_ = area;
        if (protocol == PictureProtocol::Sixel) {
            const std::string band =
                PictureBand(screen_, area, first_row, last_row, cell_width, cell_height);
            return band.empty() ? band : CursorTo(area.Top + first_row, area.Left) + band;
        }
        // Each band is an image of its own over the ones before it; those it covers whole go.
        std::string out = whole ? kitty_images_.DeleteAll() : std::string();
        const std::uint32_t id = kitty_images_.Place(first_row, last_row, out);
        const std::string band =
            KittyBand(screen_, area, first_row, last_row, cell_width, cell_height, id);
        return band.empty() ? band : out + CursorTo(area.Top + first_row, area.Left) + band;
    }

    std::string CursorTo(int row, int column) const override {
        return canvas_->CursorTo(row, column);
    }

    std::string Colours(std::uint8_t ink, std::uint8_t paper) const override {
        return canvas_->Colours(ToTerminal(screen_.Mode->Palette[ink]),
                                ToTerminal(screen_.Mode->Palette[paper]));
    }

    template <typename Gone>
    void ForgetWhere(Gone gone_text) {
        const auto gone = std::remove_if(texts_.begin(), texts_.end(), gone_text);
        if (gone != texts_.end()) {
            texts_.erase(gone, texts_.end());
            changed_ = true;
        }
    }

    ScreenImage screen_;
    std::vector<ScreenText> texts_;
    std::optional<CellPicture> shown_;
    std::optional<CellArea> picture_area_;
    KittyImages kitty_images_;
    PixelRect changed_pixels_;
    bool changed_ = false;
    bool lent_ = false;
    const TerminalCanvas* canvas_ = nullptr;
};

}  // namespace

std::string TerminalDisplayRefusal() {
    if (const std::optional<TerminalFacts> terminal = LendableTerminal()) {
        if (terminal->Columns >= kLeastColumns && terminal->Rows >= kLeastRows) {
            return {};
        }
        return "the terminal is " + std::to_string(terminal->Columns) + "x" +
               std::to_string(terminal->Rows) + "; the clock needs " +
               std::to_string(kLeastColumns) + "x" + std::to_string(kLeastRows);
    }
    // The console lends no terminal: it writes a plain stream instead, for one of these reasons.
    if (isatty(STDOUT_FILENO) != 1) {
        return "the output is not a terminal";
    }
    if (tcgetpgrp(STDOUT_FILENO) != getpgrp()) {
        return "the clock runs in the terminal's background";
    }
    const std::string_view term = EnvironmentSetting("TERM");
    if (term.empty()) {
        return "TERM is not set";
    }
    return "TERM=" + std::string(term) + ": the terminal cannot place the cursor";
}

std::unique_ptr<Display> OpenTerminalDisplay() {
    auto display = std::make_unique<TerminalDisplay>();
    if (!display->Lend()) {
        return nullptr;
    }
    return display;
}

}  // namespace platform::graphics
