#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class FervalineLookAndFeelMethods;
class LaneBackdrop;

namespace fervaline_engine
{
    class Clip;
}

//==============================================================================
/**
    The clip bodies a lane paints over its opaque backdrop, drawn once per look and then copied:
    a picture of the body's two ends and one column of its middle, the middle repeated across
    whatever width the body has. A body is then no longer blended pixel by pixel, and no path,
    edge table, gradient table or image is made for it on every paint. A short row's lane paints
    its clips' bodies so, and a taller lane those of its clips' components (asked by them).

    A body's look over the backdrop is worked out from two drawings of it by the look-and-feel,
    a column apart in width; a look whose ends or middle differ between them, or that spills
    out of its area, is never stamped. A stamp stands for what the drawing shows (the toolkit
    may draw a path's corner a level apart at another place, the stamp's as much) only where
    nothing but the backdrop lies beneath it, so the lane stamps a body only where no earlier
    body reached, and only within the backdrop's uniform span.

    Owned by its lane (TrackItemHolder) beside the backdrop, forgotten with it. Message thread only.
*/
class LaneClipStamps
{
public:
    LaneClipStamps() = default;

    /** Forgets every stamp (the backdrop or the look changed). */
    void clear();

    /** The narrowest body stamped: its two ends and at least one column between them. */
    static constexpr int endWidth = 4, minWidth = 2 * endWidth + 1;

    /** Paints the clip's body at `area` (whole pixels, the lane's height) as the look-and-feel
        would draw it over the backdrop, and answers true; false when it cannot be stamped there
        and the caller must draw it. The caller vouches that nothing but the backdrop lies
        beneath the area and that the context is not scaled. */
    bool paint (juce::Graphics&, FervalineLookAndFeelMethods&, const LaneBackdrop&,
                fervaline_engine::Clip&, juce::Rectangle<int> area);

    int getNumStamps() const noexcept           { return (int) stamps.size(); }

private:
    //==============================================================================
    struct Stamp
    {
        juce::uint32 colour = 0;
        bool muted = false, lowDetail = false;
        juce::Image picture;   // the left end, one middle column, the right end; none when not stampable
    };

    std::vector<Stamp> stamps;

    static constexpr int maxStamps = 16;

    const Stamp& findOrMake (FervalineLookAndFeelMethods&, const LaneBackdrop&, fervaline_engine::Clip&);
    static Stamp make (FervalineLookAndFeelMethods&, const LaneBackdrop&, fervaline_engine::Clip&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LaneClipStamps)
};
