#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <fervaline_engine/playback/fervaline_PlayHead.h>

namespace fervaline_engine
{

class AudioNode;
class ChannelRoom;

//==============================================================================
/**
    What one audio block asks of a node tree: the stream time it covers, where its audio and MIDI
    go, and whether it follows the previous block without a jump.

    A plain value made by the block's owner for each block; nodes copy and change it freely to pass
    a part of the block to their inputs. Audio thread (or a render or mixer thread).
*/
struct NodeRenderContext
{
    /** Bits of continuity. */
    enum Continuity
    {
        blockContinuous     = 1,    ///< follows the previous block without a jump
        positionJumped      = 2,    ///< the position moved or playback just started (set alone)
        endsAtLoopEnd       = 4,    ///< the block's edit range ends at the loop end
        startsAtLoopStart   = 8     ///< the block begins at the loop start after a wrap (set alone)
    };

    PlayHead* playHead = nullptr;
    juce::Range<double> streamTime;
    juce::AudioBuffer<float>* destBuffer = nullptr;
    int bufferStartSample = 0;
    int bufferNumSamples = 0;

    /** MIDI whose timestamps are seconds from the start of the whole block being rendered. */
    juce::Array<juce::MidiMessage>* midiBuffer = nullptr;

    /** Added to the timestamps of MIDI produced for this context: the start of this part of the block. */
    double midiBufferOffset = 0.0;

    int continuity = blockContinuous;
    bool isRendering = false;

    /** The room behind destBuffer when a plug-in chain made one (see setNumChannels). */
    ChannelRoom* channelRoom = nullptr;

    //==============================================================================
    /** Clears the destination range and empties the MIDI buffer. */
    void clear() const;
    void clearAudioBuffer() const;
    void clearMidiBuffer() const;

    /** Adds the tiny offset that keeps later filters out of denormal numbers. */
    void addAntiDenormalisationNoise() const;

    /** Changes the destination's channel count without allocating, keeping its content (only
        through the channel room for growing); false when there is no room. */
    bool setNumChannels (int numChannels) const;

    /** The edit-time ranges of this block. */
    EditWindowRanges getEditTime() const;
};

} // namespace fervaline_engine
