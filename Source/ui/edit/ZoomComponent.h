#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class EditViewState; }

//==============================================================================
/**
    A zoom and scroll bar of the edit window: orientation 0 for time, 1 for the tracks.

    The least the edit window needs: it exists, takes its strip and is told to refresh its range
    (updateFromView) when the view changes. The bar's thumb, buttons and commands are the zoom
    bars' own work. Message thread only.
*/
class ZoomComponent  : public juce::Component
{
public:
    ZoomComponent (fervaline_engine::EditViewState&, int orientation);
    ~ZoomComponent() override;

    /** Re-reads the visible range (time) or the track list (tracks) from the view. */
    void updateFromView();

    int getOrientation() const noexcept         { return orientation; }
    int getNumUpdates() const noexcept          { return numUpdates; }

    void paint (juce::Graphics&) override;

private:
    fervaline_engine::EditViewState& viewState;
    int orientation;
    int numUpdates = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomComponent)
};
