#pragma once

#include "StripLabel.h"
#include "TrackItemComponent.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>

//==============================================================================
/**
    The base of the clip strips (audio, MIDI, step and marker clips): a track item component
    for a clip, with the clip's name and, while hovered or selected, the button bar whose body
    moves the selected clips.

    Made by the TrackItemComponentManager. Message thread only.
*/
class StripComponent  : public TrackItemComponent,
                        public juce::TooltipClient
{
public:
    StripComponent (fervaline_engine::Clip&, fervaline_engine::SelectionManager&);
    ~StripComponent() override;

    fervaline_engine::Clip& getClip() const noexcept        { return *clip; }
    StripLabel& getLabel() const noexcept                   { return *label; }

    /** Called when the strip's view of the clip's notes should be rebuilt; the MIDI strip's. */
    virtual void updateNoteDisplay() {}

    /** The strip's areas (in its own coordinates) in view and covered by the strips of its
        track that are painted in front of it. */
    void getVisibleAndCoveredAreas (juce::RectangleList<int>& covered, juce::RectangleList<int>& visible) const;

    /** Shades, in grey, where the strip reaches before the source's start or past its end
        (clip-relative times). */
    void shadeOutsideSource (double sourceStartInClip, double sourceEndInClip, juce::Graphics&) const;

    /** The boundaries of a loop in beats, from x0 to x1: bars a twentieth of a loop wide
        (0.1 to 2 pixels), in laneText. */
    void paintBeatLoopBoundaries (juce::Graphics&, const fervaline_engine::Clip&, int x0, int x1) const;

    /** One loop boundary's bar: a twentieth of the distance to the next one, 0.1 to 2 pixels. */
    static void fillLoopBar (juce::Graphics&, float x, float nextX, int height);

    void showButtons() override;
    juce::String getTooltip() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

private:
    fervaline_engine::Clip::Ptr clip;
    std::unique_ptr<StripLabel> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripComponent)
};
