/*
 * Keeps one list that each block joins when built and leaves when destroyed, so the engine can
 * reach the blocks of a plug-in without knowing their classes.
 */
#include "fervaline_AudioFilterComponent.h"

namespace fervaline_engine
{

AudioFilterComponent::AudioFilterComponent (AudioFilter* f)  : shownFilter (f)
{
    getAllInstances().add (this);
}

AudioFilterComponent::~AudioFilterComponent()
{
    getAllInstances().removeFirstMatchingValue (this);
}

juce::Array<AudioFilterComponent*>& AudioFilterComponent::getAllInstances()
{
    // Made on the first call, so it exists before the first block adds itself, whatever the order
    // of static initialisation.
    static juce::Array<AudioFilterComponent*> instances;
    return instances;
}

AudioFilterComponent* AudioFilterComponent::findFor (const AudioFilter* f)
{
    for (auto* c : getAllInstances())
        if (c->shownFilter == f)
            return c;

    return nullptr;
}

void AudioFilterComponent::updateColoursOf (const AudioFilter* f)
{
    // A copy: a block may go while it refreshes.
    for (auto* c : juce::Array<AudioFilterComponent*> (getAllInstances()))
        if (getAllInstances().contains (c) && c->shownFilter == f)
            c->updateColour();
}

} // namespace fervaline_engine
