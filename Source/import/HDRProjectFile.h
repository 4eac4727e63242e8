#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    Reads the binary ".prj" project of a hard-disk recorder and rebuilds its arrangement in an
    Edit: each used virtual track of each recorder track becomes an audio track, each playlist
    event a clip, and each audio file an imported item of the Edit's project, used where it lies
    next to the ".prj" file.

    The file is a run of chunks (a four-character tag, an int32 length, the data), all numbers
    little-endian. Nothing in the Edit changes until the whole file has parsed, so a broken file
    leaves the Edit as it was. One instance lives for one import; message thread.
*/
class HDRProjectFile
{
public:
    /** Reads the file and imports it into the Edit; false when the file can't be read or parsed,
        or the Edit belongs to no project. */
    static bool import (const juce::File& prjFile, fervaline_engine::Edit&);

    HDRProjectFile (const juce::File& prjFile, const juce::MemoryBlock& fileData, fervaline_engine::Edit&);

    /** Parses the four chunks, then builds the tracks and clips; false (and no change) when a
        chunk is missing or a record runs past the data. */
    bool process();

    /** Reads the four chunks into the records, changing nothing; false when a chunk is missing,
        the rate is not above 0 or a record runs past the data. */
    bool parse();

    //==============================================================================
    struct VirtualTrack
    {
        int editTrackIndex = 0;
        int index = 0;
        juce::String name;
        bool used = false;
    };

    struct Track
    {
        int trackID = 0;
        juce::String name;
        int activeVirtualTrack = 0;
        int muteFlag = 0;
        juce::OwnedArray<VirtualTrack> virtualTracks;
    };

    struct AudioEvent
    {
        juce::String name, sourceFileName;
        double start = 0.0, length = 0.0, offset = 0.0;
        int trackIndex = 0, virtualTrack = 0;
    };

    const juce::OwnedArray<Track>& getTracks() const noexcept       { return tracks; }
    const juce::OwnedArray<AudioEvent>& getEvents() const noexcept  { return events; }

    /** The chunk's data and its length, or -1 with the length 0 when the tag is missing. */
    int findChunk (const char* tag, int& length) const;

private:
    //==============================================================================
    bool processTrack (int& pos);
    bool processSource (int& pos);
    bool processAudioEvent (int& pos);
    int countEditTracksNeeded();     // marks the used virtual tracks too
    void addTracks();
    void addClips();

    juce::String readPascalString (int& pos) const;
    juce::uint8 readByte (int pos) const noexcept;
    juce::uint32 readUint32 (int pos) const noexcept;
    juce::int64 readInt64 (int pos) const noexcept;
    int readInt32 (int pos) const noexcept                   { return (int) readUint32 (pos); }
    bool isInsideData (int pos) const noexcept               { return pos >= 0 && (size_t) pos <= data.getSize(); }

    juce::File prjFile;
    juce::MemoryBlock data;         // the file and 8192 zero bytes, so that a record begun in the file reads whole
    int sampleRate = 0;
    juce::Array<int> sourceIDs;
    juce::StringArray sourceFileNames;
    juce::OwnedArray<Track> tracks;
    juce::OwnedArray<AudioEvent> events;
    fervaline_engine::Edit& edit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HDRProjectFile)
};
