#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Room for a buffer's channel count to change without allocating.

    JUCE's AudioBuffer::setSize allocates and copies whenever it grows the channel count, and
    cuts the channel list when it shrinks it, so a processor that widens a block on the audio
    thread (mono to stereo, a side-chain input) would allocate there. A ChannelRoom is prepared
    once with the widest channel count and longest block it must hold; it then shows an outside
    buffer's range as a view whose channel count can change within that room: the outside
    buffer's own channels keep their memory, further channels come from the room's storage.

    Owned by the node that renders through it; prepare on the message thread, the rest on the
    audio thread (no allocation, no lock).
*/
class ChannelRoom
{
public:
    ChannelRoom() = default;

    /** Allocates storage for the widest channel count and the longest block. */
    void prepare (int maxChannels, int maxSamples);
    void release();

    int getMaxChannels() const noexcept                 { return maxChannels; }
    int getMaxSamples() const noexcept                  { return maxSamples; }

    /** Points the view at the outside buffer's range (its channels as they are) and returns it.
        A range longer than the room's storage gets no room beyond the outside channels. */
    juce::AudioBuffer<float>& referTo (juce::AudioBuffer<float>& outside, int startSample, int numSamples);

    /** The view last set up by referTo. */
    juce::AudioBuffer<float>& getBuffer() noexcept      { return view; }

    /** The number of channels the view can take now. */
    int getAvailableChannels() const noexcept           { return availableChannels; }

    /** The outside buffer's channel count at the last referTo. */
    int getNumOutsideChannels() const noexcept          { return numOutsideChannels; }

    //==============================================================================
    /** The engine's one way of changing a block's channel count: keeps the content of the
        channels that stay, clears channels that come into use, never allocates. Shrinking
        always works; growing works within the buffer's room (when the room's view is the
        buffer) and otherwise leaves the buffer as it is. Returns whether the buffer now has
        the count. */
    static bool setNumChannels (juce::AudioBuffer<float>& buffer, ChannelRoom* room, int numChannels);

private:
    bool setViewChannels (int numChannels);

    juce::HeapBlock<float> storage;
    juce::HeapBlock<float*> pointers;
    juce::AudioBuffer<float> view;
    int maxChannels = 0, maxSamples = 0, availableChannels = 0, numOutsideChannels = 0, numViewSamples = 0;
    int channelsInUse = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelRoom)
};

} // namespace fervaline_engine
