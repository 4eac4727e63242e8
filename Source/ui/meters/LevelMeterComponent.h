#pragma once

#include <fervaline_engine/playback/fervaline_LevelMeasurer.h>

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    A vertical level meter on one level measurer: per channel a bar that holds a new level for
    50 ms and then falls linearly, a timed peak-hold tick, and an overload indicator that latches
    on a reading above 0 dB until a reset (a left click on any meter of the measurer, the mode
    menu, or resetAllOverloadIndicators).

    The measurer writes this meter's client record on the audio thread; the meter reads each level
    and sets it back to -100 dB in one atomic exchange, so a peak written between two refreshes is
    always seen. Refreshed by LevelMeterComponentManager's timer; repaints only the span of pixels
    that changed. A meter whose measurer is deleted keeps its last picture.

    Owned by the component that shows it. Message thread only.
*/
class LevelMeterComponent  : public juce::Component,
                             public juce::TooltipClient,
                             protected fervaline_engine::LevelMeasurer::Client
{
public:
    LevelMeterComponent (fervaline_engine::LevelMeasurer&, const juce::String& name, bool stereo);
    ~LevelMeterComponent() override;

    //==============================================================================
    /** The scale's share for a level: -50, -40, -30, -25, -20, -15, -10, -5, 0 (and +5 dB with the
        extended scale) are equally spaced; below -50 is 0, the top point and above 1. */
    static float getMeterProportionForDb (float db, bool extendedScale);
    static float getMeterProportionForGain (float gain, bool extendedScale);

    virtual int gainToMeterPosition (float gain);
    virtual int dbToMeterPosition (float db);

    //==============================================================================
    void setBackgroundColour (juce::Colour);

    /** The measurer's mode, 0 without a measurer. */
    int getMode() const;

    /** Clears the measurer and stores the mode there (0 peak, 1 RMS, 2 sum and difference; other
        values are ignored), refreshes, and refreshes the selection managers. */
    void setMode (int mode);

    /** A change to not playing clears the measurer and the meter's held levels, so stale
        levels vanish at once. */
    void setIsPlaying (bool);

    void setMenuEnabled (bool shouldBeEnabled) noexcept     { menuEnabled = shouldBeEnabled; }

    /** The right-click menu: this meter's mode, every meter's mode, the overload reset. */
    void addModeMenuItems (juce::PopupMenu&);
    void handleModeMenuResult (int result);

    /** Reads the new levels and works out the positions (the manager's tick). */
    void updateLevels();

    /** The measurer, or null once it is gone. */
    fervaline_engine::LevelMeasurer* getMeasurer() const noexcept   { return measurer; }
    bool isStereo() const noexcept                                  { return stereo; }
    bool hasExtendedScale() const noexcept                          { return extendedScale; }
    int getOverloadSize() const noexcept                            { return overloadSize; }

    /** Pixel positions of a channel's bar and peak tick, and whether its overload shows. */
    int getLevelPosition (int channel) const noexcept       { return channels[channel].levelPos; }
    int getPeakPosition (int channel) const noexcept        { return channels[channel].peakPos; }
    bool isOverloadShown (int channel) const noexcept       { return channels[channel].overload; }
    float getShownLevelDb (int channel) const noexcept      { return channels[channel].shownLevel; }

    /** The span the last refresh repainted, in local coordinates (empty when none). */
    juce::Rectangle<int> getLastRepaintedArea() const noexcept      { return lastRepaintedArea; }

    //==============================================================================
    /** The bars' fixed colours (alpha 0.8): green at the bottom, amber, red near the top. */
    static constexpr juce::uint32 barGreen = 0xcc41d980, barAmber = 0xccffc44d, barRed = 0xccff4d4d;

    //==============================================================================
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent&) override;
    /** @internal */
    juce::String getTooltip() override                      { return getName(); }

protected:
    //==============================================================================
    struct ChannelState
    {
        juce::uint32 levelTime = 0;
        float level = fervaline_engine::LevelMeasurer::minusInfinityDb;
        juce::uint32 peakTime = 0;
        float peak = fervaline_engine::LevelMeasurer::minusInfinityDb;
        bool overload = false;
        int levelPos = 0, peakPos = 0;
        bool overloadShown = false;
        float shownLevel = fervaline_engine::LevelMeasurer::minusInfinityDb;   // of the last refresh
    };

    /** The peak shown at a time: the held peak, or -100 once the hold time has passed. */
    float getHeldPeak (const ChannelState&, juce::uint32 now) const;

    juce::uint32 midiHoldTime = 0;
    float midiHoldLevel = fervaline_engine::LevelMeasurer::minusInfinityDb;
    ChannelState channels[2];
    fervaline_engine::LevelMeasurer* measurer;
    const bool stereo;
    bool playing;
    bool menuEnabled = true;
    bool horizontal = false;
    bool extendedScale = false;
    bool gradientNeedsRebuilding = true;
    int overloadSize = 2;
    juce::ColourGradient gradient;
    juce::Colour background { juce::Colours::transparentBlack };
    bool showValues = false;
    int usableLength = 0;

    /** Shows the mode menu on a later message-loop turn, if the meter still lives. */
    void showModeMenuAsync();

    /** Forgets the measurer; the meter keeps its last picture. */
    void levelMeasurerDeleted (fervaline_engine::LevelMeasurer&) override;

private:
    //==============================================================================
    juce::Rectangle<int> lastRepaintedArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterComponent)
};
