#pragma once

#include "HoverWatcher.h"
#include "StripComponent.h"
#include "StripEditorUpdater.h"
#include "TransparentToMouseInTrackItemComp.h"
#include "../../StandardButton.h"

#include <fervaline_engine/model/clips/fervaline_StepClip.h>

namespace fervaline_engine { class TransportControl; }

//==============================================================================
/**
    The lane component of a step clip: one grid (VariationComponent) per section the clip
    plays, laid side by side from the clip's section starts (the sequence repeated to fill the
    clip, or its last section held). Each grid has a row per channel and a column per step. The
    strip highlights the rows of the selected channels, draws the section boundaries, moves a
    red playhead over the cells while the transport plays (a 15 ms timer that stops after
    playback), and, while the mouse is over it, shows a column of channel buttons to its left in
    the edit window (ChannelSelectorHolder).

    Made by the TrackItemComponentManager for step clips. Message thread only.
*/
class StepStrip  : public StripComponent,
                   public TransparentToMouseInTrackItemComp,
                   private juce::Timer,
                   private StripEditorUpdater::Listener
{
public:
    StepStrip (fervaline_engine::StepClip&, fervaline_engine::SelectionManager&);
    ~StepStrip() override;

    class VariationComponent;
    class ChannelSelectorHolder;

    fervaline_engine::StepClip& getStepClip() const noexcept        { return stepClip; }
    StripEditorUpdater& getEditorUpdater() const noexcept           { return editorUpdater; }
    fervaline_engine::TransportControl& getTransport() const noexcept { return transport; }

    /** A strip at least this high (of a clip not in a group) has grid lines, footers, the
        header band and the selector: it is "ready". */
    static constexpr int minReadyHeight = 60;

    /** The lowest strip that shows the velocity/gate editors. */
    static constexpr int minEditorHeight = 180;

    static constexpr int headerHeight = 18, footerHeight = 18;
    static constexpr int playheadIntervalMs = 15;

    //==============================================================================
    /** The grids' vertical extent: below the header band (while selected or ready), above the
        footer and the editors' band. */
    juce::Range<int> getGridArea() const;

    /** Taller than 59 pixels and not in a group. */
    bool shouldShowFooter() const;

    /** The editors are on and the strip is taller than 179 pixels. */
    bool isVelocityEditorShown() const;

    /** The row at a y measured from the grid area's top; -1 above or below the rows. */
    int getRowAtY (int y) const;

    /** A row's band measured from the grid area's top; rows split the area in whole pixels,
        the taller ones last. */
    juce::Range<int> getRowRange (int row) const;

    const juce::Array<int>& getRowBottoms() const noexcept          { return rowBottoms; }
    const juce::Array<double>& getPatternStartBeats() const noexcept { return patternStartBeats; }
    const juce::Array<float>& getPatternStartXs() const noexcept    { return patternStartXs; }
    const juce::BigInteger& getSelectedRows() const noexcept        { return selectedRows; }
    const juce::OwnedArray<VariationComponent>& getVariations() const noexcept { return variations; }
    ChannelSelectorHolder* getChannelSelector() const noexcept      { return channelSelector.get(); }
    float getPlayheadX() const noexcept                             { return playheadX; }

    //==============================================================================
    /** Re-reads the section starts and makes a grid for each (kept where its section and repeat
        flag are the same). */
    void updateVariations();

    /** The x of each section start, clamped to -10 .. width + 1. */
    void updatePatternPositions();
    void refreshPatternStarts();

    /** Makes, places or deletes the channel selector as the mouse and the strip ask. */
    void updateChannelSelector();

    /** Reads which sections and channels the selection manager holds. */
    void updateSelectionState();

    /** Points every grid's velocity/gate editor at a channel. */
    void setVelocityEditChannel (int row);

    /** One tick of the playhead: where the transport is, to the grids that need it. */
    void timerCallback() override;
    bool isPlayheadTimerRunning() const noexcept                    { return isTimerRunning(); }

    /** What a tick does with the transport's state: the playhead's x to every grid, and new
        cells only for the grids whose step under the playhead changed. */
    void showPlayhead (bool isPlaying, double transportPosition);

    /** What the selector asks for the component under the mouse (the desktop's main mouse
        source); tests that play the mouse through handlers point it elsewhere. */
    static juce::Component* (*findComponentUnderMouse)();

    //==============================================================================
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    void parentHierarchyChanged() override;
    void updatePosition (TrackItemHolder&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void stripEditorUpdated() override;

private:
    //==============================================================================
    fervaline_engine::StepClip& stepClip;
    fervaline_engine::TransportControl& transport;
    float playheadX = -1.0f;
    bool isPlaying = false;
    juce::Array<int> rowBottoms;
    juce::Array<double> patternStartBeats;
    juce::Array<float> patternStartXs;
    juce::BigInteger selectedRows;
    std::unique_ptr<ChannelSelectorHolder> channelSelector;
    juce::OwnedArray<VariationComponent> variations;
    std::unique_ptr<HoverWatcher> hoverWatcher;
    StripEditorUpdater& editorUpdater;

    bool isMouseOverStripOrSelector() const;
    float beatToStripX (double beat) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepStrip)
};

//==============================================================================
/**
    The column of channel buttons beside a hovered step strip, with the "V/G" toggle of the
    velocity/gate editors on top. It lives in the edit window (the strip may start left of the
    lanes), owned by the strip. Message thread only.
*/
class StepStrip::ChannelSelectorHolder  : public juce::Component,
                                          public TransparentToMouseInTrackItemComp,
                                          private juce::Button::Listener
{
public:
    explicit ChannelSelectorHolder (StepStrip&);
    ~ChannelSelectorHolder() override;

    class ChannelSelectorButton;

    /** One button per channel of the clip, lit where the channel is selected. */
    void rebuildButtons();

    /** The widest name (font height 15, at most 96 pixels, at least 20) plus 4. */
    int getRequiredWidth();

    const juce::OwnedArray<ChannelSelectorButton>& getButtons() const noexcept  { return buttons; }
    StandardButton& getVelocityToggle() noexcept                                { return velocityToggle; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    StepStrip& strip;
    juce::OwnedArray<ChannelSelectorButton> buttons;
    StandardButton velocityToggle;
    bool lastToggleState = false;
    int requiredWidth = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSelectorHolder)
};

//==============================================================================
/** A channel's button: its name (or number), lit while the channel is selected. */
class StepStrip::ChannelSelectorHolder::ChannelSelectorButton  : public juce::Button,
                                                                 public TransparentToMouseInTrackItemComp
{
public:
    ChannelSelectorButton (int channelIndex, bool isSelected, const juce::String& name);

    const int channelIndex;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSelectorButton)
};
