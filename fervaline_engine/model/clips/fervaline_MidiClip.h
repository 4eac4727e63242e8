#pragma once

#include "fervaline_Clip.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

class MidiList;

//==============================================================================
/**
    A clip of MIDI notes, controllers and sysex (type "midi"). It views the MIDISEQUENCE child
    of its node as the current take's list; takes and looping are added by the MIDI-clip work.

    Made by createClipFromState; reference counted; message thread.
*/
class MidiClip  : public Clip
{
public:
    MidiClip (const juce::ValueTree&, ClipTrack&, ProjectItemID);
    ~MidiClip() override;

    juce::String getDescription() override;
    bool isMidi() const override                    { return true; }
    bool isSuitableForTrack (const Track&) const override;
    bool usesSourceFile() const override            { return false; }
    bool isMuted() const override                   { return mute.get(); }
    void setMuted (bool) override;
    juce::Colour getDefaultColour() const override  { return juce::Colours::red.withHue (3.0f / 9.0f); }

    /** The current take's list (made, with the clip's undo manager, when the node has none). */
    MidiList& getCurrentTakeList();

    /** Moves the start earlier (or later) while the events stay where they are in the Edit. */
    void moveStartKeepingEvents (double newStart);

    /** Adds a sequence whose time stamps are Edit seconds, with undo. Unless keepChannels is set
        every channel message is first moved to the list's channel. */
    void mergeInMidiSequence (const juce::MidiMessageSequence&, bool keepChannels);

private:
    juce::CachedValue<bool> mute;
    std::unique_ptr<MidiList> currentTakeList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiClip)
};

} // namespace fervaline_engine
