#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class AudioFilter;

//==============================================================================
/**
    The engine's view of an on-screen block that shows one plug-in: the engine finds the block
    of a plug-in through the list of all live ones and asks it to take its colours again (after a
    control surface changes what it shows, or when an Edit refreshes its blocks).

    The user interface's blocks derive from it. Message thread only: the list has no lock.
*/
class AudioFilterComponent
{
public:
    explicit AudioFilterComponent (AudioFilter*);
    virtual ~AudioFilterComponent();

    /** Takes the plug-in's colours again. */
    virtual void updateColour() = 0;

    /** Every live instance, oldest first. */
    static juce::Array<AudioFilterComponent*>& getAllInstances();

    /** The first instance (in list order) that shows the plug-in, or null. */
    static AudioFilterComponent* findFor (const AudioFilter*);

    /** updateColour of every instance that shows the plug-in. */
    static void updateColoursOf (const AudioFilter*);

    AudioFilter* const shownFilter;

private:
    JUCE_DECLARE_NON_COPYABLE (AudioFilterComponent)
};

} // namespace fervaline_engine
