#pragma once

#include "DragToCreateButton.h"
#include "ui/automation/LFODragSource.h"

//==============================================================================
/**
    The item panel's new-LFO button: its drag carries a NewLFODrag, which an LFO connector of a
    track row turns into a new LFO at its place, and a plug-in block into a new LFO on one of
    the plug-in's parameters.

    Made by the item panel. Message thread only.
*/
class NewLFOGenerator  : public DragToCreateButton
{
public:
    NewLFOGenerator();
    ~NewLFOGenerator() override;

    void paint (juce::Graphics&) override;

protected:
    juce::var createDragDescription() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewLFOGenerator)
};

//==============================================================================
/** The drag of the new-LFO button: a fresh LFO, copied from none. */
class NewLFODrag  : public LFODragSource
{
public:
    fervaline_engine::LFO* getLFOToCopy() override      { return nullptr; }
    bool isCopying() override                           { return true; }
};
