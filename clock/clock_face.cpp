/*
 * Draws the clock's texts and outlines through the graphics library, taking positions, fonts and
 * colours from the display profile. DrawBanner runs first, on the whole screen, and leaves text
 * centred both ways, which the later drawing relies on without setting it again. The current
 * viewport is shared state: ClearClockFace clears whichever one is set, so the timer and rig
 * functions switch to their own areas and finish by setting the face's again.
 */
#include "clock/clock_face.h"

#include "platform/graphics/graph.h"

namespace {

void UseLook(const TextLook& look) {
    SetTextStyle(look.Font, kHorizontalText, look.Size);
    SetColor(look.Colour);
}

void OutlineRect(const ScreenRect& rect) {
    Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

void SetFaceViewPort(const DisplayProfile& profile) {
    const ScreenRect& face = profile.Face;
    SetViewPort(face.Left, face.Top, face.Right, face.Bottom, true);
}

// Sets the viewport to `area` and clears it.
void ClearArea(const ScreenRect& area) {
    // The last argument turns clipping on, and points drawn afterwards count from this area's top
    // left corner.
    SetViewPort(area.Left, area.Top, area.Right, area.Bottom, true);
    ClearViewPort();
}

// A profile without the area leaves it at 0, 0, 0, 0, and since 0 > 0 is false it counts as having
// no room.
bool HasRoom(const ScreenRect& area) {
    return area.Right > area.Left;
}

}  // namespace

Text ClassLineText(const Text& license_class) {
    return "(" + license_class + " Class License)";
}

void DrawBanner(const DisplayProfile& profile, const StationRecord& station) {
    UseLook(profile.Title);
    // A title that is not centred needs the left and top justification still in force, so it must
    // be drawn before the callsign changes it.
    if (profile.CentreTitle) {
        SetTextJustify(kCentreText, kCentreText);
    }
    OutTextXY(profile.Title.Point.X, profile.Title.Point.Y, kTitleText);

    UseLook(profile.Callsign);
    SetTextJustify(kCentreText, kCentreText);
    const bool has_class_line = !station.LicenseClass.Empty();
    // Without a licence class there is no line below the callsign, so it moves to its other point.
    const ScreenPoint callsign_point =
        has_class_line ? profile.Callsign.Point : profile.CallsignWithoutClass;
    OutTextXY(callsign_point.X, callsign_point.Y, station.Callsign);

    if (has_class_line) {
        UseLook(profile.ClassLine);
        OutTextXY(profile.ClassLine.Point.X, profile.ClassLine.Point.Y,
                  ClassLineText(station.LicenseClass));
    }

    SetColor(profile.BandColour);
    OutlineRect(profile.Band);
    SetColor(profile.FrameColour);
    OutlineRect(profile.Frame);

    UseLook(profile.Comment);
    OutTextXY(profile.Comment.Point.X, profile.Comment.Point.Y, station.Comment);
}

void DrawClockFace(const DisplayProfile& profile, const Text& time_text, const Text& weekday_text,
                   const Text& date_text) {
    SetFaceViewPort(profile);
    UseLook(profile.Time);
    OutTextXY(profile.Time.Point.X, profile.Time.Point.Y, time_text);
    UseLook(profile.Weekday);
    OutTextXY(profile.Weekday.Point.X, profile.Weekday.Point.Y, weekday_text);
    UseLook(profile.Date);
    OutTextXY(profile.Date.Point.X, profile.Date.Point.Y, date_text);
}

void ClearClockFace() {
    ClearViewPort();
}

void DrawIdentTimer(const DisplayProfile& profile, const IdentView& view) {
    // Cleared before the state is tested, so going idle wipes the old text.
    ClearArea(profile.IdentArea);
    if (view.State != IdentState::Idle) {
        SetTextStyle(profile.Ident.Font, kHorizontalText, profile.Ident.Size);
        SetColor(view.State == IdentState::Due ? profile.IdentDueColour : profile.Ident.Colour);
        OutTextXY(profile.Ident.Point.X, profile.Ident.Point.Y, IdentText(view));
    }
    SetFaceViewPort(profile);
}

void DrawRigView(const DisplayProfile& profile, const RigView& view) {
    ClearArea(profile.RigMarkArea);
    if (view.Mark != RigMark::None) {
        UseLook(profile.RigMark);
        // Replaces the colour UseLook has just set; the other mark keeps it.
        if (view.Mark == RigMark::OnTheAir) {
            SetColor(profile.OnAirColour);
        }
        OutTextXY(profile.RigMark.Point.X, profile.RigMark.Point.Y, RigMarkText(view.Mark));
    }
    if (HasRoom(profile.TuningArea)) {
        ClearArea(profile.TuningArea);
        UseLook(profile.Frequency);
        OutTextXY(profile.Frequency.Point.X, profile.Frequency.Point.Y, view.Frequency);
        // The mode has a point but no look of its own, so it shares the frequency's font, size and
        // colour.
        OutTextXY(profile.ModePoint.X, profile.ModePoint.Y, view.Mode);
    }
    SetFaceViewPort(profile);
}
