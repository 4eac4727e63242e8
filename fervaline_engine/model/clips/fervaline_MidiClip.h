#pragma once

#include "fervaline_Clip.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A clip of MIDI notes, controllers and sysex (type "midi"). The MIDI lists, takes and
    looping are added by the MIDI-clip work.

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

private:
    juce::CachedValue<bool> mute;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiClip)
};

} // namespace fervaline_engine
