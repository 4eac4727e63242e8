#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include "../project/fervaline_ProjectItemID.h"

namespace fervaline_engine
{

struct AudioFileInfo;

//==============================================================================
/**
    Names an audio file on disk: the file and the 64-bit hash of its full path, which is the key of
    every per-file cache. Two values name the same file exactly when their hashes are equal.

    A copyable value, freely passed between threads. Its accessors read the information that the
    AudioFileManager caches, taking a copy under the manager's lock; a file asked about for the
    first time is opened then, so audio-thread code keeps the values it needs from prepare time.
*/
class AudioFile
{
public:
    /** The null file: empty path, hash 0. */
    AudioFile() = default;
    explicit AudioFile (const juce::File&);

    /** The source file of a project item; an item the project manager cannot find gives the null file. */
    explicit AudioFile (ProjectItemID);

    AudioFile (const AudioFile&) = default;
    AudioFile& operator= (const AudioFile&) = default;

    bool operator== (const AudioFile& other) const noexcept     { return hash == other.hash; }
    bool operator!= (const AudioFile& other) const noexcept     { return hash != other.hash; }

    const juce::File& getFile() const noexcept      { return file; }
    juce::int64 getHash() const noexcept            { return hash; }
    bool isNull() const noexcept                    { return file == juce::File(); }

    //==============================================================================
    /** A copy of the file's information; the empty record for the null file. Callers that need
        several fields call this once. */
    AudioFileInfo getInfo() const;

    juce::AudioFormat* getFormat() const;
    double getSampleRate() const;
    juce::int64 getLengthInSamples() const;

    /** 0 when the rate is not above 0. */
    double getLengthInSeconds() const;
    int getNumChannels() const;
    int getBitsPerSample() const;
    bool isFloatingPoint() const;
    juce::StringPairArray getMetadata() const;

    /** A non-null file that a format could read. */
    bool isValid() const;

    /** Queues a change check, releases the file everywhere (so that no mapping keeps it alive) and
        deletes it; true when it no longer exists. */
    bool deleteFile() const;

private:
    juce::File file;
    juce::int64 hash = 0;
};

//==============================================================================
/** The extensions the file browsers list as audio or MIDI: "wav;aiff;...", no dots. */
juce::String getSupportedAudioFileExtensions();

} // namespace fervaline_engine
