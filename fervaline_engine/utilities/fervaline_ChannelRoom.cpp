/*
 * Shows a range of an outside buffer as a view whose channel count can change without allocating.
 * prepare sets up the storage, referTo aims the pointer list at the outside channels and then at
 * spare ones, and setNumChannels shows more or fewer entries of that list. The list and counts
 * last only until the next referTo, so each block needs its own call.
 */
#include "fervaline_ChannelRoom.h"

namespace fervaline_engine
{

namespace
{
    // A JUCE buffer referring to outside channels keeps its channel list in place below this.
    constexpr int maxViewChannels = 31;
}

void ChannelRoom::prepare (int newMaxChannels, int newMaxSamples)
{
    newMaxChannels = juce::jlimit (1, maxViewChannels, newMaxChannels);
    newMaxSamples = juce::jmax (0, newMaxSamples);

    // Sized for the largest view at once, so a later prepare with more channels never has to
    // replace it.
    if (pointers == nullptr)
        pointers.calloc ((size_t) maxViewChannels + 1);

    if (newMaxChannels != maxChannels || newMaxSamples != maxSamples || storage == nullptr)
    {
        maxChannels = newMaxChannels;
        maxSamples = newMaxSamples;
        storage.calloc ((size_t) maxChannels * (size_t) juce::jmax (1, maxSamples));
    }

    view.setDataToReferTo (pointers, 0, 0);
    availableChannels = numOutsideChannels = numViewSamples = channelsInUse = 0;
}

void ChannelRoom::release()
{
    view.setDataToReferTo (pointers != nullptr ? pointers.get() : nullptr, 0, 0);
    storage.free();
    maxChannels = maxSamples = availableChannels = numOutsideChannels = numViewSamples = channelsInUse = 0;
}

juce::AudioBuffer<float>& ChannelRoom::referTo (juce::AudioBuffer<float>& outside, int startSample, int numSamples)
{
    if (pointers == nullptr || storage == nullptr)
        return outside;

    numSamples = juce::jmax (0, numSamples);
    numOutsideChannels = juce::jmin (outside.getNumChannels(), maxViewChannels);

    auto* const* outsideChannels = outside.getArrayOfWritePointers();

    for (int i = 0; i < numOutsideChannels; ++i)
        pointers[i] = outsideChannels[i] + startSample;

    availableChannels = numOutsideChannels;

    if (numSamples <= maxSamples)
    {
        // Spare channels follow the outside ones at their own index. With 1 outside channel,
        // maxChannels 2 and maxSamples 512, pointers[1] is storage + 512, and the first 512
        // samples stay unused.
        for (int i = numOutsideChannels; i < maxChannels; ++i)
            pointers[i] = storage + (size_t) i * (size_t) maxSamples;

        availableChannels = juce::jmax (numOutsideChannels, maxChannels);
    }

    numViewSamples = numSamples;
    channelsInUse = numOutsideChannels;
    view.setDataToReferTo (pointers, numOutsideChannels, numSamples);
    return view;
}

bool ChannelRoom::setViewChannels (int numChannels)
{
    if (numChannels > availableChannels)
        return false;

    // Counting from the channels now in use means that going from 2 to 1 and back to 2 clears the
    // second channel again, so old audio does not return.
    for (int i = channelsInUse; i < numChannels; ++i)
        juce::FloatVectorOperations::clear (pointers[i], numViewSamples);

    view.setDataToReferTo (pointers, numChannels, numViewSamples);
    channelsInUse = numChannels;
    return true;
}

bool ChannelRoom::setNumChannels (juce::AudioBuffer<float>& buffer, ChannelRoom* room, int numChannels)
{
    numChannels = juce::jmax (0, numChannels);

    if (buffer.getNumChannels() == numChannels)
        return true;

    // Compared by address: a room can only widen its own view, not another buffer that happens to
    // share its channels.
    if (room != nullptr && &room->view == &buffer)
        return room->setViewChannels (numChannels);

    if (numChannels < buffer.getNumChannels())
    {
        buffer.setSize (numChannels, buffer.getNumSamples(), true, false, true);
        return true;
    }

    return false;
}

} // namespace fervaline_engine
