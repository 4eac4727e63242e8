#pragma once

#include "fervaline_AudioFilter.h"
#include "fervaline_MidiNoteTransposer.h"

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The MIDI modifier (type "midiModifier"): transposes the notes passing through a chain by an
    automatable number of whole semitones (-36 to +36, halves rounded to even) and leaves the
    audio alone. A sounding note keeps the shift it started with, so its note-off still matches
    after the value moves; a note moved out of 0..127 is dropped, not wrapped.

    Owned by the Edit's plug-in cache. applyToBuffer runs on the audio thread and allocates
    nothing; the value is set on the message thread through the parameter or the tree.
*/
class MidiModifierFilter  : public AudioFilter
{
public:
    explicit MidiModifierFilter (const FilterCreationInfo&);
    ~MidiModifierFilter() override;

    static const char* getPluginName()      { return "midiModifier"; }

    //==============================================================================
    juce::String getName() const override                           { return TRANS ("MIDI Modifier"); }
    juce::String getShortName (int) const override                  { return getName(); }
    juce::String getPluginType() const override                     { return getPluginName(); }
    juce::String getDescription() override                          { return TRANS ("MIDI Modifier Plugin"); }

    void restorePluginStateFromValueTree (const juce::ValueTree&) override;
    void initialiseFilter (const NodePrepareInfo&) override         { transposer.reset(); }
    void deinitialiseFilter() override                              {}
    void resetFilter() override                                     { transposer.reset(); }
    void applyToBuffer (const NodeRenderContext&) override;

    int getNumOutputChannels (int) const override                   { return 0; }
    void getChannelNames (juce::StringArray*, juce::StringArray*) const override   {}
    bool takesAudioInput() const override                           { return false; }
    bool takesMidiInput() const override                            { return true; }
    bool allowedOnClips() const override                            { return false; }
    bool requiresFixedBlockSize() const override                    { return false; }

    /** The whole semitones of a value: limited to -36..36, the nearest integer, halves to even. */
    static int getNoteShift (float semitones) noexcept;

    juce::CachedValue<float> semitonesUp;
    AutomatableParameter::Ptr semitonesParam;

private:
    MidiNoteTransposer transposer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiModifierFilter)
};

} // namespace fervaline_engine
