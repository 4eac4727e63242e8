/*
 * Changes the gain or the pan of a list of clips as one undoable action. Old and new values are
 * captured on construction, in arrays indexed like the clips; perform and undo then just write one
 * array or the other.
 */
#include "fervaline_AudioClipLevelChange.h"

#include "../edit/fervaline_Edit.h"

namespace fervaline_engine
{

void AudioClipLevelChange::apply (Level level, const juce::Array<AudioClipBase*>& clips, const juce::Array<float>& values)
{
    // An empty list leaves no undo step. The undo manager takes ownership of the action.
    if (auto* first = clips.getFirst())
        first->edit.getUndoManager().perform (new AudioClipLevelChange (level, clips, values));
}

AudioClipLevelChange::AudioClipLevelChange (Level l, const juce::Array<AudioClipBase*>& c, const juce::Array<float>& values)
    : level (l)
{
    for (int i = 0; i < c.size(); ++i)
    {
        clips.add (c[i]);
        // Must be read before perform() overwrites it, as undo has no other source.
        before.add (read (*c[i]));
        after.add (level == Level::gainDb ? AudioClipBase::limitGainDb (values[i]) : AudioClipBase::limitPan (values[i]));
    }
}

// Merges two steps: 0 to -3 dB, then -3 to -6 dB, becomes 0 to -6 dB.
AudioClipLevelChange::AudioClipLevelChange (const AudioClipLevelChange& first, const AudioClipLevelChange& last)
    : level (first.level), clips (first.clips), before (first.before), after (last.after)
{
}

float AudioClipLevelChange::read (const AudioClipBase& clip) const
{
    return level == Level::gainDb ? clip.getGainDB() : clip.getPan();
}

void AudioClipLevelChange::write (const juce::Array<float>& values) const
{
    const auto& property = level == Level::gainDb ? IDs::gain : IDs::pan;

    // Straight into the state: the clips' cached values and live levels follow it, and this
    // action is the undo step.
    for (int i = 0; i < clips.size(); ++i)
        clips.getObjectPointerUnchecked (i)->state.setProperty (property, values[i], nullptr);
}

bool AudioClipLevelChange::perform()
{
    write (after);
    return true;
}

bool AudioClipLevelChange::undo()
{
    write (before);
    return true;
}

int AudioClipLevelChange::getSizeInUnits()
{
    // Weighs the step for the undo manager's history limit: 1000 clips count 2010 units.
    return 10 + clips.size() * 2;
}

juce::UndoableAction* AudioClipLevelChange::createCoalescedAction (juce::UndoableAction* nextAction)
{
    // The clip lists must match in order too, since values pair with clips by index.
    if (auto* next = dynamic_cast<AudioClipLevelChange*> (nextAction))
        if (next->level == level && next->clips == clips)
            return new AudioClipLevelChange (*this, *next);

    return nullptr;
}

} // namespace fervaline_engine
