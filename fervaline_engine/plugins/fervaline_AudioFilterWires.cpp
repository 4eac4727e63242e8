/*
 * Reads and looks up a plug-in's side-chain wires. The list makes one Wire for each connection
 * node, and lookups compare the channels as strictly parsed from the node, so a malformed node
 * keeps its Wire but matches no channel pair.
 */
#include "fervaline_AudioFilterWires.h"
#include "../utilities/fervaline_Identifiers.h"

#include <cmath>

namespace fervaline_engine
{

namespace
{
    /** A channel number as stored: a number without a fraction, or a text of one ("2", "-1"). */
    std::optional<int> readChannelNumber (const juce::var& v)
    {
        if (v.isInt() || v.isInt64() || v.isBool())
            return (int) v;

        if (v.isDouble())
        {
            const auto d = (double) v;

            // 3.0 gives 3 and 2.5 gives nothing; the bound keeps the cast to int in range.
            if (std::isfinite (d) && d == std::floor (d) && std::abs (d) < 1.0e6)
                return (int) d;

            return {};
        }

        if (v.isString())
        {
            const auto text = v.toString().trim();
            const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

            // At most six digits, so the value fits an int. One leading minus is allowed: "-1"
            // passes, "--1" and "2.5" do not.
            if (digits.isNotEmpty() && digits.length() <= 6 && digits.containsOnly ("0123456789"))
                return text.getIntValue();
        }

        return {};
    }
}

//==============================================================================
AudioFilter::Wire::Wire (const juce::ValueTree& v, juce::UndoManager* um)
    : state (v)
{
    // A missing property reads as 0 through these, which looks like a real channel; getChannels()
    // goes to the raw properties to tell the difference.
    sourceChannel.referTo (state, IDs::srcChan, um, 0);
    destChannel.referTo (state, IDs::dstChan, um, 0);
}

std::optional<std::pair<int, int>> AudioFilter::Wire::getChannels() const
{
    auto src = readChannelNumber (state[IDs::srcChan]);
    auto dst = readChannelNumber (state[IDs::dstChan]);

    if (src && dst)
        return std::make_pair (*src, *dst);

    return {};
}

//==============================================================================
AudioFilter::WireList::WireList (const juce::ValueTree& v, juce::UndoManager* um)
    : ValueTreeObjectList (v), undoManager (um)
{
    // Called here, not in the base constructor, because it needs this class's overrides and the
    // undo manager.
    rebuildObjects();
}

AudioFilter::WireList::~WireList()
{
    freeObjects();
}

bool AudioFilter::WireList::isSuitableType (const juce::ValueTree& v) const
{
    return v.hasType (IDs::SIDECHAINCONNECTION);
}

AudioFilter::Wire* AudioFilter::WireList::createNewObject (const juce::ValueTree& v)
{
    return new Wire (v, undoManager);
}

void AudioFilter::WireList::deleteObject (Wire* w)
{
    delete w;
}

AudioFilter::Wire* AudioFilter::WireList::findWire (int sourceChannel, int destChannel) const
{
    // An empty optional equals no pair, so unreadable wires are passed over.
    for (auto* w : objects)
        if (w->getChannels() == std::make_pair (sourceChannel, destChannel))
            return w;

    return nullptr;
}

} // namespace fervaline_engine
