#pragma once

#include "ui/StandardButton.h"

//==============================================================================
/**
    The button that shows or hides the side panels. Dragged (5 pixels or more) it moves the
    side-panel strip instead: to the left in the left third of the main window below its top
    third, to the right in the right third below it, to the top in the middle of the top third.
    A dragged press does not click; meanwhile the cursor is a picture of the button.

    Message thread only.
*/
class SidePanelButton  : public StandardButton
{
public:
    /** The icon is owned. */
    SidePanelButton (juce::Path* icon, const juce::String& tooltip);
    ~SidePanelButton() override;

    static constexpr int dragThreshold = 5;

    /** The strip's place for a point of a window of that size: 0 left, 1 right, 2 top, or -1
        where nothing changes. */
    static int choosePosition (juce::Point<int>, int windowWidth, int windowHeight);

    /** Stores the place when it is new and lays the window and all it holds out again. */
    static void moveSidePanels (int position, juce::Component& mainWindow);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool dragged = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidePanelButton)
};
