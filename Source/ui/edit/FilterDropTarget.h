#pragma once

#include <fervaline_engine/plugins/fervaline_AudioFilter.h>

#include <juce_gui_basics/juce_gui_basics.h>

class FilterChainHolderComponent;
class FilterConnectorComponent;

//==============================================================================
/**
    Where the plug-ins of a preset dropped on a plug-in chain go: an empty chain holder (at its
    start) or one connector of a chain (at its gap, the new plug-in selected). At most one of
    the two is set.

    A short-lived value made by the component that took the drop. Message thread only.
*/
class FilterDropTarget
{
public:
    explicit FilterDropTarget (fervaline_engine::Edit&);

    void setChainHolder (FilterChainHolderComponent*);
    void setOtherHolder (FilterConnectorComponent*);

    /** The chain holder when set, else the connector (null when neither or gone). */
    juce::Component* getTarget() const;

    void insertFilter (const fervaline_engine::AudioFilter::Ptr&);

    /** Makes the preset's plug-ins (a track's, a plug-in preset's, or one rack plug-in for a
        rack preset, whose rack becomes a rack type of the Edit) with fresh ids and inserts them
        in the preset's order. Stops when the target goes away meanwhile. */
    void presetDropped (const juce::ValueTree& preset);

private:
    fervaline_engine::Edit& edit;
    juce::Component::SafePointer<FilterChainHolderComponent> chainHolder;
    juce::Component::SafePointer<FilterConnectorComponent> otherHolder;
};
