#pragma once

#include "fervaline_AudioFile.h"

namespace fervaline_engine
{

//==============================================================================
/**
    What is known about one audio file: its format, rate, length, channels, bit depth, metadata and
    loop information, and the modification time at which it was read.

    A copyable snapshot: it does not change when the manager later re-reads the file. An unreadable,
    missing or unsupported file has a null format and rate 0.

    The loop information is held as its LOOPINFO state tree ("numBeats", "numerator", "denominator",
    "rootNote", "oneShot", "bpm"); the clips' LoopInfo object is a view onto such a tree.
*/
struct AudioFileInfo
{
    /** The empty record. */
    AudioFileInfo();

    /** Reads the record of a file: opens a reader through the read formats in their order (the
        MP3 encoder only writes, so it is skipped) and copies what it reports. */
    static AudioFileInfo readFrom (const AudioFile&);

    //==============================================================================
    juce::int64 hashCode = 0;
    juce::AudioFormat* format = nullptr;
    double sampleRate = 0.0;
    juce::int64 lengthInSamples = 0;
    int numChannels = 0;
    int bitsPerSample = 0;
    bool isFloatingPoint = false;
    bool needsCachedProxy = false;
    juce::StringPairArray metadata { true };
    juce::Time fileModificationTime;
    juce::ValueTree loopInfo;

    double getLengthInSeconds() const noexcept      { return sampleRate > 0.0 ? (double) lengthInSamples / sampleRate : 0.0; }
};

//==============================================================================
/** The description shown for a file: "44.1 kHz, 16 bit stereo, <length>" and, on a second line,
    beats, tempo, time signature and root note where known; empty for an unreadable file. The
    root note's octave follows the user's middle-C octave setting, which the caller passes. */
juce::String getAudioFileDescription (const AudioFileInfo&, int middleCOctave = 4);

/** Fills a LOOPINFO tree from a reader's metadata: the engine's own "fervaline loop info" entry, or
    the loop chunks WAV (acid) and AIFF (apple) files carry. */
juce::ValueTree createLoopInfoState (const juce::StringPairArray& metadata, double lengthInSeconds);

} // namespace fervaline_engine
