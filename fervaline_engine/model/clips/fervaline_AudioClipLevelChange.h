#pragma once

#include "fervaline_AudioClipBase.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The gains or the pans of several audio clips changed as one undo step, which a drag of a
    panel's row keeps replacing.

    Each value set through the clips' own setters would be an undo action per clip, and the undo
    manager merges an action only with the one just before it: a drag over thousands of clips
    had to undo its open step before every value, two writes per clip. This action writes each
    clip once and merges with the change just before it when that changed the same clips' same
    level, so however many values a drag sends, its step holds the levels from before the drag
    and the last ones.

    Holds its clips. Message thread only.
*/
class AudioClipLevelChange  : public juce::UndoableAction
{
public:
    enum class Level { gainDb, pan };

    /** Sets value i on clip i (limited as AudioClipBase::setGainDB and setPan limit them)
        through the first clip's Edit's undo manager. */
    static void apply (Level, const juce::Array<AudioClipBase*>& clips, const juce::Array<float>& values);

    AudioClipLevelChange (Level, const juce::Array<AudioClipBase*>& clips, const juce::Array<float>& values);

    //==============================================================================
    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* nextAction) override;

private:
    const Level level;
    juce::ReferenceCountedArray<AudioClipBase> clips;
    juce::Array<float> before, after;

    AudioClipLevelChange (const AudioClipLevelChange& first, const AudioClipLevelChange& last);

    void write (const juce::Array<float>&) const;
    float read (const AudioClipBase&) const;
};

} // namespace fervaline_engine
