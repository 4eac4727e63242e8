/*
 * Keeps the enabled, split and joined channel choices as bit sets and moves them to and from XML.
 * The enabled sets have one bit per channel, while the mono-output and stereo-input sets have one
 * bit per pair, where pair p covers channels 2p and 2p + 1. Joining a pair evens out its two
 * enabled bits through joinPair. Loading does not do so, which leaves that to
 * sanityCheckEnabledChannels.
 */
#include "fervaline_WaveChannelSets.h"

namespace fervaline_engine
{

namespace
{
    void parseChannelSet (const juce::XmlElement& xml, const char* attribute, juce::BigInteger& set)
    {
        if (! xml.hasAttribute (attribute))
            return;

        // A sign would make the toolkit subtract the digits instead of adding them.
        set.parseString (xml.getStringAttribute (attribute).removeCharacters ("-"), 2);

        // With 514 as the highest bit, three bits from 512 on are cleared, which leaves 0 to 511.
        if (set.getHighestBit() >= WaveChannelSets::maxChannels)
            set.setRange (WaveChannelSets::maxChannels, set.getHighestBit() + 1 - WaveChannelSets::maxChannels, false);
    }
}

void WaveChannelSets::resetToDefaults()
{
    monoOutChannels.clear();
    stereoInChannels.clear();
    outEnabledChannels.clear();
    inEnabledChannels.clear();
    outEnabledChannels.setRange (0, 2, true);
    inEnabledChannels.setRange (0, 2, true);
}

void WaveChannelSets::loadFrom (const juce::XmlElement& xml)
{
    parseChannelSet (xml, "monoChansOut", monoOutChannels);
    parseChannelSet (xml, "stereoChansIn", stereoInChannels);
    parseChannelSet (xml, "outEnabled", outEnabledChannels);
    parseChannelSet (xml, "inEnabled", inEnabledChannels);
}

std::unique_ptr<juce::XmlElement> WaveChannelSets::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("AUDIODEVICE");
    xml->setAttribute ("outEnabled", outEnabledChannels.toString (2));
    xml->setAttribute ("inEnabled", inEnabledChannels.toString (2));
    xml->setAttribute ("monoChansOut", monoOutChannels.toString (2));
    xml->setAttribute ("stereoChansIn", stereoInChannels.toString (2));
    return xml;
}

void WaveChannelSets::joinPair (juce::BigInteger& enabled, int pair)
{
    // Both bits are read before either is written, so the first write can't sway the second.
    auto either = enabled[pair * 2] || enabled[pair * 2 + 1];
    enabled.setBit (pair * 2, either);
    enabled.setBit (pair * 2 + 1, either);
}

void WaveChannelSets::sanityCheckEnabledChannels()
{
    // Starts one past the highest bit so that the partner of a lone even channel is covered. If
    // only channel 2 is on, n runs from 3 and pair 1 gets both 2 and 3. Each pair may be met
    // twice, which changes nothing the second time.
    for (int n = outEnabledChannels.getHighestBit() + 1; n >= 0; --n)
        if (isStereoOutputPair (n / 2))
            joinPair (outEnabledChannels, n / 2);

    for (int n = inEnabledChannels.getHighestBit() + 1; n >= 0; --n)
        if (isStereoInputPair (n / 2))
            joinPair (inEnabledChannels, n / 2);
}

bool WaveChannelSets::setChannelsEnabled (juce::BigInteger& set, int channelA, int channelB, bool enabled)
{
    bool changed = false;

    for (auto channel : { channelA, channelB })
    {
        // A mono device passes -1 as its second channel, which is skipped here.
        if (channel >= 0 && channel < maxChannels && set[channel] != enabled)
        {
            set.setBit (channel, enabled);
            changed = true;
        }
    }

    return changed;
}

void WaveChannelSets::setStereoInputChannels (int channel, bool stereo)
{
    if (channel < 0 || channel >= maxChannels)
        return;

    auto pair = channel / 2;

    if (stereoInChannels[pair] != stereo)
    {
        stereoInChannels.setBit (pair, stereo);

        // Splitting leaves the enabled bits alone, so both channels of an enabled pair stay
        // enabled as mono inputs.
        if (stereo)
            joinPair (inEnabledChannels, pair);
    }
}

bool WaveChannelSets::setStereoOutputChannels (int channel, bool stereo)
{
    if (channel < 0 || channel >= maxChannels)
        return false;

    auto pair = channel / 2;

    if (isStereoOutputPair (pair) == stereo)
        return false;

    // The set records splits, so the bit is the opposite of stereo and an unset bit means a stereo
    // pair.
    monoOutChannels.setBit (pair, ! stereo);

    if (stereo)
        joinPair (outEnabledChannels, pair);

    return true;
}

} // namespace fervaline_engine
