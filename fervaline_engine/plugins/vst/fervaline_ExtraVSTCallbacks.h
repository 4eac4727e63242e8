#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    What a hosted plug-in may ask of its host besides the play head: the tempo at a sample
    position (beats per minute times 10000) and the automation state (1 off, 2 read, 3 write,
    4 read and write). The toolkit offers these only to VST2 modules, which cannot be hosted
    here, so the plug-in's wrapper keeps the object for whoever can ask.
*/
class ExtraVSTCallbacks
{
public:
    virtual ~ExtraVSTCallbacks() = default;

    virtual juce::int64 getTempoAt (juce::int64 samplePosition) = 0;
    virtual int getAutomationState() = 0;
};

} // namespace fervaline_engine
