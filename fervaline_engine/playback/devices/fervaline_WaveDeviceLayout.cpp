/*
 * Turns a device's channel names and the user's channel choices into ordered lists of mono and
 * stereo wave devices. The build function walks the channels two at a time, asks the choices
 * whether each pair is stereo, and adds either one entry for the pair or one for each channel.
 * Stereo entries get a name merged from both channels, by the first of three naming rules that
 * fits. Nothing is kept between calls, so equal input gives equal layouts that can be compared.
 */
#include "fervaline_WaveDeviceLayout.h"

namespace fervaline_engine
{

namespace
{
    /** The text in the last brackets of a name (the rest of the name when they are not closed,
        the whole name when there are none), trimmed. */
    juce::String getInnerName (const juce::String& name)
    {
        auto open = name.lastIndexOfChar ('(');

        if (open < 0)
            return name.trim();

        auto close = name.indexOfChar (open, ')');

        return (close < 0 ? name.substring (open + 1)
                          : name.substring (open + 1, close)).trim();
    }

    /** The trimmed text before the last "(", or the whole name when it has none. */
    juce::String getHeadName (const juce::String& name)
    {
        auto open = name.lastIndexOfChar ('(');
        return (open < 0 ? name : name.substring (0, open)).trim();
    }

    juce::String getTrailingDigits (const juce::String& name)
    {
        // "Output 12" gives "12"; a name that ends in anything but a digit gives an empty string.
        auto end = name.length();
        auto start = end;

        while (start > 0 && juce::CharacterFunctions::isDigit (name[start - 1]))
            --start;

        return name.substring (start);
    }

    void renameStereoChannels (juce::StringArray& names, const juce::String& pattern)
    {
        if (names.size() == 2)
        {
            // The number is put in after translation, so a translated pattern can have its "123"
            // at any place in the text.
            names.set (0, pattern.replace ("123", "1"));
            names.set (1, pattern.replace ("123", "2"));
        }
    }
}

juce::String WaveDeviceLayout::mergeChannelNames (const juce::String& a, const juce::String& b)
{
    auto innerA = getInnerName (a), innerB = getInnerName (b);

    // The closing brackets are checked as well because getInnerName gives the whole name when
    // there are no brackets, which would otherwise pass as an inner name.
    if (innerA.isNotEmpty() && innerB.isNotEmpty()
         && a.endsWithChar (')') && b.endsWithChar (')')
         && getHeadName (a) == getHeadName (b))
        return getHeadName (a) + " (" + innerA + " + " + innerB + ")";

    auto digitsA = getTrailingDigits (a), digitsB = getTrailingDigits (b);

    if (digitsA.isNotEmpty() && digitsB.isNotEmpty()
         && a.dropLastCharacters (digitsA.length()) == b.dropLastCharacters (digitsB.length()))
        return a + " + " + digitsB;

    return a + " + " + b;
}

WaveDeviceLayout::WaveDeviceLayout (juce::AudioIODevice* device, const WaveChannelSets& sets)
{
    if (device != nullptr)
        *this = build (device->getName(), device->getInputChannelNames(), device->getOutputChannelNames(), sets);
}

WaveDeviceLayout WaveDeviceLayout::build (const juce::String& name, juce::StringArray inNames,
                                          juce::StringArray outNames, const WaveChannelSets& sets)
{
    WaveDeviceLayout layout;
    layout.deviceName = name;

    renameStereoChannels (inNames, TRANS ("Input 123"));

    for (int j = 0; j < inNames.size(); j += 2)
    {
        auto& enabled = sets.inEnabledChannels;

        if (sets.isStereoInputPair (j / 2))
        {
            // A pair counts as enabled when either channel is, the same rule joinPair applies to
            // the sets.
            layout.inputs.push_back ({ mergeChannelNames (inNames[j], inNames[j + 1]), j, j + 1,
                                       enabled[j] || enabled[j + 1] });
        }
        else
        {
            layout.inputs.push_back ({ inNames[j], j, -1, enabled[j] });

            // With an odd number of names the last channel has no partner, so no entry is made for
            // one.
            if (j + 1 < inNames.size())
                layout.inputs.push_back ({ inNames[j + 1], j + 1, -1, enabled[j + 1] });
        }
    }

    renameStereoChannels (outNames, TRANS ("Output 123"));

    // Four outputs with pair 1 split give three entries: channels 0 and 1 together, then 2 and 3
    // each with -1 as the right channel.
    for (int i = 0; i < outNames.size(); i += 2)
    {
        auto& enabled = sets.outEnabledChannels;

        // A pair whose second channel does not exist (odd counts) keeps right = i + 1; the output
        // then writes its left channel only.
        if (sets.isStereoOutputPair (i / 2))
        {
            layout.outputs.push_back ({ mergeChannelNames (outNames[i], outNames[i + 1]), i, i + 1,
                                        enabled[i] || enabled[i + 1] });
        }
        else
        {
            layout.outputs.push_back ({ outNames[i], i, -1, enabled[i] });

            if (i + 1 < outNames.size())
                layout.outputs.push_back ({ outNames[i + 1], i + 1, -1, enabled[i + 1] });
        }
    }

    return layout;
}

} // namespace fervaline_engine
