/*
 * Turns a recorder's text project into tracks and clips in two stages. Parsing flattens the file
 * into one ordered list of key and value pairs; building then takes sections out of that list by
 * name, first the song, then each region list with its regions. Taking a section marks its pairs,
 * so repeated calls for the same name walk forward through the file. That makes the order of calls
 * matter: the song supplies the sample rate and track names that the regions need, and each list
 * must be read before the regions it counts.
 */
#include "TextRecorderProjectFile.h"
#include "RecorderProjectImport.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/project/fervaline_ProjectFiles.h>

namespace fe = fervaline_engine;

namespace
{
    constexpr int numTrackNames = 64;
}

bool TextRecorderProjectFile::import (const juce::File& projectFile, fe::Edit& edit)
{
    // Every item goes into the Edit's project: without one there is nowhere to put them.
    if (edit.findOwningProject() == nullptr)
    {
        fe::logError ("The Edit belongs to no project, so a recorder's files can't be added to one");
        return false;
    }

    // The && keeps createEdit away from the half-filled pairs of a failed parse.
    TextRecorderProjectFile reader;
    return reader.parse (projectFile) && reader.createEdit (edit);
}

//==============================================================================
bool TextRecorderProjectFile::parse (const juce::File& projectFile)
{
    // For "Rec/Projects/song.txt" the root is "Rec" and the audio is looked for in "Rec/Audio
    // Files".
    rootFolder = projectFile.getParentDirectory().getParentDirectory();
    audioFolder = rootFolder.getChildFile ("Audio Files");

    if (! audioFolder.isDirectory())
        return false;

    // Checked on the file's size, before loading, so that an oversized file is never read into
    // memory.
    if (projectFile.getSize() > maxRecorderFileSize)
    {
        fe::logError ("A recorder project is larger than any recorder writes: " + projectFile.getFullPathName());
        return false;
    }

    return parseLines (projectFile.loadFileAsString());
}

bool TextRecorderProjectFile::parseLines (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    pairs.clearQuick();
    // The stored indexes point into the old pairs; kept over a new text, they would make searches
    // start too late.
    sectionSearchStarts.clear();

    for (auto& line : lines)
    {
        if (line.trim().isEmpty())
            continue;

        // Only the first "=" separates, so "SongName=A=B" gives the key "SongName" and the value
        // "A=B".
        const auto equals = line.indexOfChar ('=');

        if (equals < 0)
            return false;

        // Trailing spaces of a value are part of it (a file name may end in one).
        pairs.add ({ line.substring (0, equals).trim(), line.substring (equals + 1).trimStart(), false });
    }

    return true;
}

int TextRecorderProjectFile::findPair (const juce::String& key, const juce::String& value) const
{
    return findPairFrom (0, key, value);
}

int TextRecorderProjectFile::findPairFrom (int start, const juce::String& key, const juce::String& value) const
{
    // Pairs already taken are passed over, so a section that was read once can't be found again.
    for (int i = start; i < pairs.size(); ++i)
        if (auto& p = pairs.getReference (i); ! p.taken && p.key.equalsIgnoreCase (key) && p.value.equalsIgnoreCase (value))
            return i;

    return -1;
}

int TextRecorderProjectFile::countSections (const juce::String& name) const
{
    int count = 0;

    for (auto& p : pairs)
        count += ! p.taken && p.key.equalsIgnoreCase ("BEGIN") && p.value.equalsIgnoreCase (name) ? 1 : 0;

    return count;
}

TextRecorderProjectFile::Pairs TextRecorderProjectFile::getSection (const juce::String& name)
{
    // Taken sections stay in the list, marked, and no section of this name begins before the last
    // one taken: each read goes on from there, so a file of many regions reads in one pass.
    auto& searchStart = sectionSearchStarts[name.toLowerCase()];
    // The map's operator[] creates a missing entry as 0, so the first search for a name starts at
    // the top of the file.
    const auto begin = findPairFrom (searchStart, "BEGIN", name);

    if (begin < 0)
        return {};

    searchStart = begin;
    const auto end = findPairFrom (begin + 1, "END", name);

    // Nothing has been marked at this point, so a section without an end stays in the list and the
    // next call for its name stops at the same place.
    if (end < 0)
        return {};

    Pairs section;

    for (int i = begin; i <= end; ++i)
    {
        auto& p = pairs.getReference (i);

        if (! p.taken && i != begin && i != end)
            section.add (p);

        // The BEGIN and END lines are marked as well, though they are not returned. Sections
        // nested between them are marked too and can't be fetched separately afterwards.
        p.taken = true;
    }

    return section;
}

juce::String TextRecorderProjectFile::getValue (const Pairs& section, const juce::String& key)
{
    for (auto& p : section)
        if (p.key.equalsIgnoreCase (key))
            return p.value;

    return {};
}

// Reads the digits as hexadecimal: "AC44" is 44100 and "10" is 16. A missing key reads as 0, and
// the callers' checks rely on that.
int TextRecorderProjectFile::getHexValue (const Pairs& section, const juce::String& key)
{
    return getValue (section, key).getHexValue32();
}

//==============================================================================
bool TextRecorderProjectFile::createEdit (fe::Edit& edit)
{
    if (! readSong (edit))
        return false;

    readRegions (edit);
    return true;
}

bool TextRecorderProjectFile::readSong (fe::Edit& edit)
{
    const auto song = getSection ("Song");
    const auto songName = getValue (song, "SongName");
    // A missing rate gives 0 and falls under the 1000 limit below, which also keeps readRegions
    // from dividing by zero.
    const auto rate = (double) getHexValue (song, "SampleRate");

    // All of the song is checked before the Edit's item takes its name, so that a song that is
    // refused leaves everything as it was.
    if (song.isEmpty() || songName.isEmpty() || rate < 1000.0 || countSections ("RegionList") > maxRecorderTracks)
        return false;

    startTime = getHexValue (song, "StartTime");
    sampleRate = rate;
    trackNames.clearQuick();

    // Asks for "TrackName00" to "TrackName63". A missing name is added as an empty string, so that
    // a name's index stays equal to its track number.
    for (int i = 0; i < numTrackNames; ++i)
        trackNames.add (getValue (song, "TrackName" + juce::String (i).paddedLeft ('0', 2)));

    // The name becomes the item's file name as well: no separators, no climbing out.
    if (auto item = edit.findProjectItem())
        item->setName (fe::makeLegalFileName (songName), fe::ProjectItem::renameFileToo);

    return true;
}

void TextRecorderProjectFile::readRegions (fe::Edit& edit)
{
    for (int listIndex = 0;; ++listIndex)
    {
        // Each call takes one more list, and the loop ends when none is left.
        const auto list = getSection ("RegionList");

        if (list.isEmpty())
            return;

        const auto numRegions = getHexValue (list, "RegionCount");

        if (numRegions <= 0)
            continue;       // a list without regions still takes up its track number

        // Tracks are made only as far as a list with regions needs them. If just the third list
        // has regions, listIndex is 2 and the Edit is brought up to three tracks.
        edit.ensureNumberOfAudioTracks (listIndex + 1);
        auto* track = fe::collectAudioTracks (edit)[listIndex];

        if (track == nullptr)
            continue;

        // StringArray gives an empty string for an index out of range, so lists beyond the 64
        // names leave their track's name alone.
        if (trackNames[listIndex].isNotEmpty())
            track->setName (trackNames[listIndex]);

        for (int i = 0; i < numRegions; ++i)
        {
            // Regions belong to a list by count, not by nesting: if the first list counts 2 and
            // the second 3, the first takes the first two regions in the file and the second the
            // next three. Running out ends the loop, so an overlarge count does no extra work.
            const auto region = getSection ("Region");

            if (region.isEmpty())
                break;

            const auto fileID = getValue (region, "FileID");
            const auto file = findRecorderFile (audioFolder, fileID + ".wav");

            // The region has already been taken, so skipping a missing or refused file doesn't
            // shift the regions that follow.
            if (! file.existsAsFile())
                continue;

            // Sample counts become seconds: at 44100 Hz, a StartSample of "2B110" is 176400
            // samples, or 4.0 s.
            insertRecorderClip (*track, audioFolder, file, fileID,
                                getHexValue (region, "StartSample") / sampleRate,
                                getHexValue (region, "RegionLength") / sampleRate,
                                getHexValue (region, "FileOffset") / sampleRate);
        }
    }
}
