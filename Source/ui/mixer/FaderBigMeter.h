#pragma once

#include "ui/FramedComponent.h"
#include "ui/meters/LevelMeterComponent.h"

//==============================================================================
/**
    The large meter of a mixer strip: a framed level meter on the track's level-meter plug-in,
    with a dB scale (-50 .. +5) at its left when the strip is wide enough for one.

    Owned by its FaderComponent while large meters are shown. Message thread only.
*/
class FaderBigMeter  : public juce::Component
{
public:
    FaderBigMeter();
    ~FaderBigMeter() override;

    /** Shows that measurer; a meter on it already stays as it is. */
    void setMeasurer (fervaline_engine::LevelMeasurer&);

    LevelMeterComponent* getMeter() const noexcept      { return meter.get(); }

    /** The scale's values, bottom to top. */
    static constexpr int scaleDbs[] = { -50, -40, -30, -25, -20, -15, -10, -5, 0, 5 };

    /** The box a value's label is drawn in (its left two thirds hold the text, the right third
        the tick); empty without a meter. */
    juce::Rectangle<int> getLabelBox (int dB) const;

    //==============================================================================
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void lookAndFeelChanged() override;

private:
    FramedComponent frame;
    std::unique_ptr<LevelMeterComponent> meter;

    bool hasRoomForScale() const noexcept               { return getWidth() > 45; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaderBigMeter)
};
