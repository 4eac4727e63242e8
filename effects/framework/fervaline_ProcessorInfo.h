#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace fervaline
{

//==============================================================================
/**
    The static description of one effect of the suite: its names, version, channel counts, MIDI
    flags and four-character codes. Each processor keeps a copy; its plug-in type builds one
    whenever it is asked for a description. A plain value; any thread.
*/
struct ProcessorInfo
{
    juce::String name;              // "#F" and the effect's name
    juce::String descriptiveName;   // the same as name
    juce::String manufacturer;
    juce::String version;
    juce::String identifier;        // the same as name; stored as pluginID in states and programs
    bool isSynth = false;
    bool producesMidi = false;
    int numInputChannels = 2, numOutputChannels = 2;
    juce::int32 manufacturerCode = 0;
    juce::int32 pluginCode = 0;

    /** The filled record of one suite effect ("Crusher", 2, 2, "BCru"): the "#F" names, the
        suite's maker and version, no MIDI, the maker's code and the effect's own. */
    static ProcessorInfo forSuiteEffect (const juce::String& effectName, int numInputs, int numOutputs,
                                         const char* fourCharacterPluginCode);

    /** Four characters packed with the first in the most significant byte ("Fvlp"). */
    static juce::int32 packCode (const char* fourCharacters) noexcept;

    /** The host's description of the effect: format "FervalineInternal", category "Effect" (or
        "Synth"), the record's names, maker, version and channel counts; the toolkit's defaults
        elsewhere. */
    juce::PluginDescription createPluginDescription() const;

    /** The plug-in format name hosts see for the suite's effects. */
    static constexpr const char* formatName = "FervalineInternal";
};

} // namespace fervaline
