#pragma once

#include "VerticalComponent.h"

//==============================================================================
/**
    The play-cursor line of the edit window: 4 pixels wide, starting 28 pixels below the top of
    the time bar (the time bar's own upper part shows the position itself). It never takes a
    click, so presses reach the lanes under it.

    Message thread only.
*/
class CursorComponent  : public VerticalComponent
{
public:
    CursorComponent();
    ~CursorComponent() override;

    static constexpr int width = 4;
    static constexpr int gapBelowTop = 28;

    void setPosition (float x, int top, int height) override;

    void paint (juce::Graphics&) override;
    bool hitTest (int, int) override                { return false; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CursorComponent)
};
