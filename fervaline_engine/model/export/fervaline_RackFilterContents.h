#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class AudioFilter;

//==============================================================================
/**
    A plug-in that holds other plug-ins (a rack): a render reaches the plug-ins inside through it,
    as they play inside the rack's own node and not as nodes of the graph. The rack plug-in class
    implements it next to AudioFilter.

    Message thread.
*/
class RackFilterContents
{
public:
    virtual ~RackFilterContents() = default;

    /** The plug-ins the rack holds, in rack order. */
    virtual juce::Array<AudioFilter*> getFiltersInRack() const = 0;
};

} // namespace fervaline_engine
