#pragma once

#include "StripComponent.h"

namespace fervaline_engine { class MarkerClip; }

//==============================================================================
/**
    The strip of a marker clip on a marker track: the marker's number and name, and a small
    button that switches the marker between its two sync types. While hovered or selected it
    shows a MarkerStripButtons bar (move, move the start, move the end).

    Made by the TrackItemComponentManager. Message thread only.
*/
class MarkerStrip  : public StripComponent
{
public:
    MarkerStrip (fervaline_engine::MarkerClip&, fervaline_engine::SelectionManager&);
    ~MarkerStrip() override;

    fervaline_engine::MarkerClip& getMarker() const noexcept    { return *marker; }

    /** The colour of the marker's text on its strip (also the sync button's shape). */
    juce::Colour getTextColour() const;

    /** Where the text starts: past the sync button when it shows, else 4. */
    int getTextX() const;

    /** One line of the strip's text, at its left edge and baseline. */
    struct TextLine
    {
        juce::String text;
        int x, baseline;
    };

    /** The number and the name: one line, or on a tall strip the name on a line at the bottom. */
    std::vector<TextLine> getTextLines() const;

    static constexpr int minWidthForSyncButton = 41;
    static constexpr int minHeightForTwoLines = 49;

    //==============================================================================
    /** Switches the marker's sync type (1 when it is not 1, else 0) and selects the marker. */
    class ToggleSyncButton  : public juce::Button
    {
    public:
        explicit ToggleSyncButton (fervaline_engine::MarkerClip&);

        void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
        void clicked() override;

    private:
        fervaline_engine::MarkerClip& marker;
        JUCE_DECLARE_NON_COPYABLE (ToggleSyncButton)
    };

    ToggleSyncButton& getToggleSyncButton() const noexcept      { return *toggleSyncButton; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void showButtons() override;
    juce::String getTooltip() override;

private:
    fervaline_engine::MarkerClip* marker;
    std::unique_ptr<ToggleSyncButton> toggleSyncButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerStrip)
};
