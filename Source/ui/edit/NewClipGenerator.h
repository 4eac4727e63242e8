#pragma once

#include "DragToCreateButton.h"

//==============================================================================
/**
    The item panel's new-clip button: its drag carries an empty NewClipDrag, which a track's drop
    target turns into a clip or a marker.

    Made by the item panel. Message thread only.
*/
class NewClipGenerator  : public DragToCreateButton
{
public:
    NewClipGenerator();
    ~NewClipGenerator() override;

    void paint (juce::Graphics&) override;

protected:
    juce::var createDragDescription() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewClipGenerator)
};
