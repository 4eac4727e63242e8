/*
 * Finds a clip's registered comp manager under a lock, or makes the kind that suits a wave or MIDI
 * clip.
 */
#include "fervaline_CompFactory.h"
#include "fervaline_MidiCompManager.h"
#include "fervaline_MidiClip.h"
#include "fervaline_WaveCompManager.h"
#include "fervaline_WaveAudioClip.h"

namespace fervaline_engine
{

CompFactory::CompFactory() = default;

CompFactory::~CompFactory()
{
    clearSingletonInstance();
}

CompManager::Ptr CompFactory::getCompManager (Clip& clip)
{
    {
        const juce::ScopedLock sl (lock);

        // A manager also has to match by tree: one whose takes tree no longer hangs under the clip
        // is passed over.
        for (auto* m : managers)
            if (&m->getClip() == &clip && m->getTakesTree().getParent() == clip.state)
                return m;
    }

    // No adding is needed here: the CompManager constructor calls addManager() itself.
    if (auto* wave = dynamic_cast<WaveAudioClip*> (&clip))
        return new WaveCompManager (*wave);

    if (auto* midi = dynamic_cast<MidiClip*> (&clip))
        return new MidiCompManager (*midi);

    return {};
}

void CompFactory::addManager (CompManager& m)
{
    const juce::ScopedLock sl (lock);
    managers.addIfNotAlreadyThere (&m);
}

void CompFactory::removeManager (CompManager& m)
{
    const juce::ScopedLock sl (lock);
    managers.removeAllInstancesOf (&m);
}

} // namespace fervaline_engine
