#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class Edit;
    class Track;
}

//==============================================================================
/**
    A thin drop zone at the left edge of an LFO block of a track row (and one after the last):
    an LFO block dropped here moves its LFO to this place of this track's LFO list, from this
    track or another. Outside LFO drags it takes no clicks, so they reach what lies beneath.

    Made by the track row, one per LFO and one more. Message thread only.
*/
class LFOConnectorComponent  : public juce::Component,
                               public juce::DragAndDropTarget
{
public:
    LFOConnectorComponent (fervaline_engine::Edit&, fervaline_engine::Track*, int index);
    ~LFOConnectorComponent() override;

    int getIndex() const noexcept                       { return index; }
    bool isDragOver() const noexcept                    { return dragOver; }

    /** False on marker tracks, which hold no LFOs. */
    virtual bool canTakeNewLFO();

    /** Whether a drag is one a connector takes (an LFO block's; an automation button's is not). */
    static bool isLFODrag (const juce::var& description, juce::Component* source);

    //==============================================================================
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    fervaline_engine::Edit& edit;
    juce::WeakReference<fervaline_engine::Track> track;
    const int index;
    bool dragOver = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOConnectorComponent)
};
