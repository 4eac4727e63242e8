#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    A juce::ValueTree::Listener for objects that react to any change of their tree in one
    way: every callback ends in valueTreeChanged(). A subclass overrides a single callback
    where one kind of change needs more, and calls valueTreeChanged() itself there.

    Same thread as the tree it listens to (the message thread for the Edit's state).
*/
class ValueTreeAllEventListener  : public juce::ValueTree::Listener
{
public:
    /** Called after every change of the tree. */
    virtual void valueTreeChanged() = 0;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override  { valueTreeChanged(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override              { valueTreeChanged(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override       { valueTreeChanged(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override               { valueTreeChanged(); }
    void valueTreeParentChanged (juce::ValueTree&) override                             { valueTreeChanged(); }
    void valueTreeRedirected (juce::ValueTree&) override                                { valueTreeChanged(); }
};

} // namespace fervaline_engine
