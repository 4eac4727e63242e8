#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_test
{

//==============================================================================
/**
    A desktop window without a display: it holds a component and records every area the
    component asks to have repainted, as its peer would receive it (window coordinates), so a
    test can tell which part of a component a change repaints. Nothing is painted or shown.
*/
class RepaintRecorder  : public juce::Component
{
public:
    explicit RepaintRecorder (juce::Component& content, int width, int height);
    ~RepaintRecorder() override;

    /** The areas asked for since the last clear. */
    const juce::Array<juce::Rectangle<int>>& getRepaintedAreas() const noexcept    { return areas; }
    void clear()                                                                   { areas.clear(); }

    /** All areas asked for, as one rectangle (empty when none). */
    juce::Rectangle<int> getRepaintedBounds() const;

protected:
    juce::ComponentPeer* createNewPeer (int styleFlags, void* nativeWindowToAttachTo) override;

private:
    class Peer;
    juce::Array<juce::Rectangle<int>> areas;
};

} // namespace fervaline_test
