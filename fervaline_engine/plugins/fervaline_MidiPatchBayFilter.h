#pragma once

#include "fervaline_AudioFilter.h"

#include <juce_data_structures/juce_data_structures.h>
#include <array>
#include <cstdint>
#include <memory>

namespace fervaline_engine
{

class PropertyWatcher;

//==============================================================================
/**
    The MIDI patch bay (type "midipatchbay"): a 16-entry map sends the messages of each input
    channel to an output channel, or drops them (0). The map is kept in "mappings" as 16 numbers
    separated by spaces. System messages (clock, song position, SysEx, the all-notes-off marker)
    pass unchanged: they belong to no channel.

    Owned by the Edit's plug-in cache. The map is parsed on the message thread when the state
    changes and copied under mapLock into the entries the audio thread reads; applyToBuffer
    allocates nothing.
*/
class MidiPatchBayFilter  : public AudioFilter
{
public:
    explicit MidiPatchBayFilter (const FilterCreationInfo&);
    ~MidiPatchBayFilter() override;

    static const char* getPluginName()      { return "midipatchbay"; }

    /** A new FILTER node of type "midipatchbay". */
    static juce::ValueTree createState();

    /** Entry 0 stands for system messages and stays 0; entry k (1 to 16) is the output channel
        of input channel k, 0 to drop it. */
    using MidiChannelMap = std::array<std::int8_t, 17>;

    //==============================================================================
    juce::String getName() const override                           { return TRANS ("Patch Bay Plugin"); }
    juce::String getShortName (int) const override                  { return TRANS ("MIDIPatch"); }
    juce::String getPluginType() const override                     { return getPluginName(); }
    juce::String getDescription() override                          { return TRANS ("MIDI Patch Bay Plugin"); }

    void initialiseFilter (const NodePrepareInfo&) override         {}
    void deinitialiseFilter() override                              {}
    void applyToBuffer (const NodeRenderContext&) override;

    int getNumOutputChannels (int) const override                   { return 0; }
    void getChannelNames (juce::StringArray*, juce::StringArray*) const override   {}
    bool takesAudioInput() const override                           { return false; }
    bool takesMidiInput() const override                            { return true; }
    bool allowedOnClips() const override                            { return false; }
    bool requiresFixedBlockSize() const override                    { return false; }

    //==============================================================================
    /** The map in "mappings": the first 16 numbers (each truncated to a byte), the rest 0;
        a token that is no number reads as 0. */
    MidiChannelMap getChannelMappings() const;

    /** Writes entries 1 to 16 (with undo); an unchanged text is not written again. */
    void setChannelMappings (const MidiChannelMap&);

    /** Sets one entry when both numbers are 0 to 16. */
    void setChannelMapping (int inputChannel, int outputChannel);

    void clearChannelMappings();
    void setIdentityMappings();

    /** Every entry above 16 (or below 0) becomes 0. */
    void sanitiseChannelMappings();

    /** Whether every channel goes to itself. */
    bool isIdentityMapping() const;

    /** The (input, output) pair of the first entry that maps to a channel; (-1, -1) for none. */
    std::pair<int, int> getFirstMapping() const;

    /** The text of a map, as "mappings" holds it. */
    static juce::String toText (const MidiChannelMap&);

    /** Rewrites or drops the block's channel messages by the map; system messages pass. */
    static void applyMap (const MidiChannelMap&, juce::Array<juce::MidiMessage>& midi,
                          juce::Array<juce::MidiMessage>& spareStorage) noexcept;

private:
    //==============================================================================
    juce::SpinLock mapLock;
    MidiChannelMap channelMap {};
    juce::Array<juce::MidiMessage> keptMessages;    // where a block's MIDI goes when messages drop
    std::unique_ptr<PropertyWatcher> watcher;

    void refreshMap();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPatchBayFilter)
};

} // namespace fervaline_engine
