/*
 * Fills the record of an effect and translates it into the description a host reads. Name,
 * descriptive name and identifier are one text, so "Crusher" gives "#FCrusher" three times.
 * Renaming an effect therefore also changes the identifier that saved programs are matched by.
 */
#include "fervaline_ProcessorInfo.h"

namespace fervaline
{

ProcessorInfo ProcessorInfo::forSuiteEffect (const juce::String& effectName, int numInputs, int numOutputs,
                                             const char* fourCharacterPluginCode)
{
    ProcessorInfo info;
    info.name = "#F" + effectName;
    info.descriptiveName = info.name;
    info.manufacturer = "Fervaline";
    info.version = "1.0.0";
    info.identifier = info.name;
    info.numInputChannels = numInputs;
    info.numOutputChannels = numOutputs;
    info.manufacturerCode = packCode ("Fvlp");
    info.pluginCode = packCode (fourCharacterPluginCode);
    return info;
}

juce::int32 ProcessorInfo::packCode (const char* c) noexcept
{
    juce::uint32 code = 0;

    // Reads exactly four characters, so a shorter text must not be passed. "Fvlp" gives
    // 0x46766C70; the cast to uint8 keeps a character above 127 from spreading its sign over the
    // bytes before it.
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | (juce::uint8) c[i];

    return (juce::int32) code;
}

juce::PluginDescription ProcessorInfo::createPluginDescription() const
{
    juce::PluginDescription d;
    d.name = name;
    d.descriptiveName = descriptiveName;
    d.pluginFormatName = formatName;
    d.category = isSynth ? "Synth" : "Effect";
    d.manufacturerName = manufacturer;
    d.version = version;
    d.fileOrIdentifier = identifier;
    d.numInputChannels = numInputChannels;
    d.numOutputChannels = numOutputChannels;
    return d;
}

} // namespace fervaline
