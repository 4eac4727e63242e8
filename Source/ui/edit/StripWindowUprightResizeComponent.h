#pragma once

#include "StripWindow.h"

//==============================================================================
/**
    A 3-pixel drag handle of the edit window: the filter-area handle at the right end of the clip
    lanes, or the panel-area handle beside the side panels.

    The least the frame needs: its kind and its place. Dragging it is the handles' own work.
    Message thread only.
*/
class StripWindow::UprightResizeComponent  : public juce::Component
{
public:
    enum Kind
    {
        filterArea = 0,
        panelArea  = 1
    };

    explicit UprightResizeComponent (Kind);
    ~UprightResizeComponent() override;

    Kind getKind() const noexcept                   { return kind; }

private:
    Kind kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UprightResizeComponent)
};
