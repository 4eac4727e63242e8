/*
 * Imports in two stages: parse reads the chunks into track, source and event records, then
 * addTracks and addClips build the Edit from them. IDs in the file link the records, as an event
 * names its source and its track, plus a virtual track within that track. countEditTracksNeeded
 * marks the virtual tracks that events use, addTracks gives the marked ones an Edit track index,
 * and addClips reads that index back, so they must run in this order. Reads of the data go through
 * readByte, which checks the bounds, and each record reader checks the position it ends at.
 */
#include "HDRProjectFile.h"
#include "RecorderProjectImport.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

#include <limits>

namespace fe = fervaline_engine;

namespace
{
    // Larger than the longest record: a track has 10 fixed bytes and 10 strings of up to 256 bytes
    // each, 2570 in all.
    constexpr int paddingBytes = 8192;
    // A header claiming more than this, or a negative length, ends the search in findChunk, as the
    // next header can't be located from it.
    constexpr int maxChunkLength = 4 * 1024 * 1024;
    // A track record holds this many virtual track names, used or not.
    constexpr int numVirtualTracks = 8;
}

bool HDRProjectFile::import (const juce::File& file, fe::Edit& edit)
{
    juce::MemoryBlock bytes;

    // Checked before loading, so an oversized file isn't read into memory.
    if (file.getSize() > maxRecorderFileSize)
    {
        fe::logError ("A recorder project is larger than any recorder writes: " + file.getFullPathName());
        return false;
    }

    if (! file.loadFileAsData (bytes))
        return false;

    // Every item goes into the Edit's project: without one there is nowhere to put them.
    if (edit.findOwningProject() == nullptr)
    {
        fe::logError ("The Edit belongs to no project, so a recorder's files can't be added to one");
        return false;
    }

    HDRProjectFile prj (file, bytes, edit);
    return prj.process();
}

HDRProjectFile::HDRProjectFile (const juce::File& f, const juce::MemoryBlock& fileData, fe::Edit& e)
    : prjFile (f), data (fileData), edit (e)
{
    // Passing true fills the added bytes with zeros, so fields and string lengths read from the
    // padding come out as 0.
    data.setSize (fileData.getSize() + paddingBytes, true);
}

//==============================================================================
juce::uint8 HDRProjectFile::readByte (int pos) const noexcept
{
    // Reads past the padded end give zeros; the record's end check then fails it.
    return pos >= 0 && (size_t) pos < data.getSize() ? static_cast<const juce::uint8*> (data.getData())[pos] : 0;
}

// The lowest byte comes first: 44 AC 00 00 in hex gives 0xAC44, which is 44100. Each byte is made
// unsigned before its shift, because a plain int shifted by 24 could run into the sign bit.
juce::uint32 HDRProjectFile::readUint32 (int pos) const noexcept
{
    return (juce::uint32) readByte (pos) | ((juce::uint32) readByte (pos + 1) << 8)
         | ((juce::uint32) readByte (pos + 2) << 16) | ((juce::uint32) readByte (pos + 3) << 24);
}

// The halves are joined unsigned and cast at the end, so a negative position keeps its sign.
juce::int64 HDRProjectFile::readInt64 (int pos) const noexcept
{
    return (juce::int64) ((juce::uint64) readUint32 (pos) | ((juce::uint64) readUint32 (pos + 4) << 32));
}

// A length byte, then that many characters. A zero byte ends the text early, but pos still moves
// past the full length because the next field starts there: length 5 holding "Ab" and a zero gives
// "Ab" and moves pos by 6.
juce::String HDRProjectFile::readPascalString (int& pos) const
{
    const int length = readByte (pos);
    juce::String text;

    for (int i = 0; i < length; ++i)
    {
        const auto c = readByte (pos + 1 + i);

        if (c == 0)
            break;

        text += juce::String::charToString ((juce::juce_wchar) c);
    }

    pos += 1 + length;
    return text;
}

// Each search starts at the first header, so the chunks may come in any order, and the first of
// two equal tags wins. A chunk at 0 with 20 bytes of data puts the next header at 28.
int HDRProjectFile::findChunk (const char* tag, int& length) const
{
    const auto end = (juce::int64) data.getSize();

    // A header is only read where all its 8 bytes lie inside the data.
    for (juce::int64 pos = 0; pos + 8 <= end;)
    {
        const auto chunkLength = readInt32 ((int) pos + 4);

        if (chunkLength < 0 || chunkLength > maxChunkLength)
            break;

        bool matches = true;

        for (int i = 0; i < 4; ++i)
            matches = matches && readByte ((int) pos + i) == (juce::uint8) tag[i];

        if (matches)
        {
            length = chunkLength;
            return (int) pos + 8;
        }

        pos += chunkLength + 8;
    }

    length = 0;
    return -1;
}

//==============================================================================
bool HDRProjectFile::process()
{
    // The whole file is read, and the tracks counted, before the Edit changes at all.
    if (! parse() || countEditTracksNeeded() > maxRecorderTracks)
        return false;

    addTracks();
    addClips();
    return true;
}

bool HDRProjectFile::parse()
{
    int length = 0;
    auto digc = findChunk ("digc", length);

    if (digc < 0)
        return false;

    // Every position is a sample count: without a rate none can become a time.
    sampleRate = readInt32 (digc);

    if (sampleRate <= 0)
        return false;

    // countOffset is where the record count lies in the chunk's data, and the records start 4
    // bytes after it: for "srcl" the count is at byte 4 and the first record at byte 8.
    struct ChunkList { const char* tag; int countOffset, maxCount; bool (HDRProjectFile::*readRecord) (int&); };

    // Each recorder track takes at least one Edit track, so a longer track list can never import:
    // it is refused before its records are read rather than after thousands of them.
    const ChunkList lists[] = { { "trkl", 0, maxRecorderTracks, &HDRProjectFile::processTrack },
                                { "srcl", 4, std::numeric_limits<int>::max(), &HDRProjectFile::processSource },
                                { "plyl", 0, std::numeric_limits<int>::max(), &HDRProjectFile::processAudioEvent } };

    // Tracks and sources have to be read before the events, because processAudioEvent looks up
    // both by ID.
    for (auto& list : lists)
    {
        auto chunk = findChunk (list.tag, length);

        if (chunk < 0)
            return false;

        const auto count = readInt32 (chunk + list.countOffset);

        if (count > list.maxCount)
            return false;

        int pos = chunk + list.countOffset + 4;

        // A count of 0 or less reads no records and isn't an error. A count too large for the data
        // fails once a record ends past the padding.
        for (int i = 0; i < count; ++i)
            if (! (this->*list.readRecord) (pos))
                return false;
    }

    return true;
}

bool HDRProjectFile::processTrack (int& pos)
{
    auto* track = tracks.add (new Track());
    track->trackID = readInt32 (pos);
    // Counted from 1, while VirtualTrack::index starts at 0; addTracks allows for the difference.
    track->activeVirtualTrack = (juce::int8) readByte (pos + 8);
    track->muteFlag = (juce::int8) readByte (pos + 9);
    pos += 10;
    track->name = readPascalString (pos);
    // Read just to move pos past a string that isn't kept.
    readPascalString (pos);

    for (int i = 0; i < numVirtualTracks; ++i)
    {
        auto* v = track->virtualTracks.add (new VirtualTrack());
        v->index = i;
        v->name = readPascalString (pos);
    }

    return isInsideData (pos);
}

// sourceIDs and sourceFileNames run in parallel: one index means one source, so both must grow
// together for each record.
bool HDRProjectFile::processSource (int& pos)
{
    sourceIDs.add (readInt32 (pos));
    pos += 14;
    sourceFileNames.add (readPascalString (pos));
    readPascalString (pos);
    return isInsideData (pos);
}

bool HDRProjectFile::processAudioEvent (int& pos)
{
    const auto sourceID = readInt32 (pos + 8);
    const auto trackID = readInt32 (pos + 12);
    const int virtualTrack = (juce::int8) readByte (pos + 16);
    const bool ignored = readByte (pos + 17) != 0;
    // Sample counts become seconds: 88200 samples at a rate of 44100 give 2.0. The cast to double
    // keeps the fraction.
    const auto length = (double) readUint32 (pos + 20) / sampleRate;
    const auto start = (double) readInt64 (pos + 24) / sampleRate;
    const auto offset = (double) readUint32 (pos + 32) / sampleRate;
    // The fixed part and the name are stepped over even for an ignored event, or the next record
    // would be read from the wrong place.
    pos += 66;
    const auto name = readPascalString (pos);

    if (! ignored)
    {
        // Later records of the same ID win, as the recorder's own lists do.
        int source = sourceIDs.size();

        while (--source >= 0 && sourceIDs.getUnchecked (source) != sourceID) {}

        // An event whose source isn't listed is dropped, but its record still counts as read.
        if (source >= 0)
        {
            int trackIndex = tracks.size();

            while (--trackIndex >= 0 && tracks.getUnchecked (trackIndex)->trackID != trackID) {}

            auto* event = events.add (new AudioEvent());
            event->name = name;
            event->sourceFileName = sourceFileNames[source];
            event->start = start;
            event->length = length;
            event->offset = offset;
            // The search leaves -1 for an unknown track ID, which puts the event on the first
            // track.
            event->trackIndex = juce::jmax (0, trackIndex);
            event->virtualTrack = virtualTrack;
        }
    }

    return isInsideData (pos);
}

//==============================================================================
namespace
{
    // OwnedArray gives null for an index out of range, and virtual tracks count from 1 in an
    // event. Numbers 1 to 8 map to indexes 0 to 7, while 0 or 9 gives null, and such an event is
    // neither counted nor inserted.
    HDRProjectFile::VirtualTrack* findVirtualTrack (const juce::OwnedArray<HDRProjectFile::Track>& tracks,
                                                    const HDRProjectFile::AudioEvent& e)
    {
        if (auto* track = tracks[e.trackIndex])
            return track->virtualTracks[e.virtualTrack - 1];

        return nullptr;
    }
}

// Marks are set and not cleared, so the second call, from addTracks, gives the same total. Tracks
// with 0, 1 and 3 used virtual tracks need 1 + 1 + 3 = 5 Edit tracks.
int HDRProjectFile::countEditTracksNeeded()
{
    for (auto* e : events)
        if (auto* v = findVirtualTrack (tracks, *e))
            v->used = true;

    int needed = 0;

    for (auto* t : tracks)
    {
        int used = 0;

        for (auto* v : t->virtualTracks)
            used += v->used ? 1 : 0;

        needed += juce::jmax (1, used);
    }

    return needed;
}

void HDRProjectFile::addTracks()
{
    const auto needed = countEditTracksNeeded();
    edit.ensureNumberOfAudioTracks (needed);
    const auto audioTracks = fe::collectAudioTracks (edit);
    int index = 0;

    auto nameAndMute = [&] (const juce::String& name, bool muted)
    {
        if (auto* track = audioTracks[index])
        {
            track->setName (name);

            // Only ever switched on: a reused track that was muted stays muted.
            if (muted)
                track->setMute (true);
        }

        // Moves on even where no track was found, so the indexes stay in step with the count.
        ++index;
    };

    for (auto* t : tracks)
    {
        bool anyUsed = false;

        for (auto* v : t->virtualTracks)
        {
            if (! v->used)
                continue;

            anyUsed = true;
            v->editTrackIndex = index;
            // Of a track's virtual tracks just the active one can be heard: with
            // activeVirtualTrack 2, index 1 stays unmuted and the others are muted. The track's
            // own mute flag silences them all.
            nameAndMute (t->name + "-" + v->name, t->muteFlag != 0 || v->index + 1 != t->activeVirtualTrack);
        }

        // A track that no event uses still takes one Edit track, matching the minimum of 1 in
        // countEditTracksNeeded.
        if (! anyUsed)
            nameAndMute (t->name, t->muteFlag != 0);
    }
}

void HDRProjectFile::addClips()
{
    // editTrackIndex is a position in this list, so audio tracks must not be added, removed or
    // reordered between addTracks and here.
    const auto audioTracks = fe::collectAudioTracks (edit);
    const auto folder = prjFile.getParentDirectory();

    for (auto* e : events)
        if (auto* v = findVirtualTrack (tracks, *e))
            if (auto* track = audioTracks[v->editTrackIndex])
                insertRecorderClip (*track, folder, findRecorderFile (folder, e->sourceFileName),
                                    e->name, e->start, e->length, e->offset);
}
