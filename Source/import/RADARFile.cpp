/*
 * Reads a text project of key=value lines and inserts its regions as clips in an Edit. parse finds
 * the audio folder and fills pairs; createEdit then takes the song's section, and after it one
 * region list after another, the list's position choosing the audio track. getSection cuts the
 * section it finds out of pairs, so asking for the same name again yields the next one. The song
 * has to be read first, because its sample rate turns region positions into seconds.
 */
#include "RADARFile.h"
#include "RecorderProjectImport.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>

namespace fe = fervaline_engine;

namespace
{
    constexpr int numTrackNames = 64;
}

bool importRADARFile (const juce::File& projectFile, fe::Edit& edit)
{
    // Every item goes into the Edit's project: without one there is nowhere to put them.
    if (edit.findOwningProject() == nullptr)
    {
        fe::logError ("The Edit belongs to no project, so a recorder's files can't be added to one");
        return false;
    }

    RADARFile radar;
    // createEdit runs only after a successful parse, so a file that can't be parsed leaves the
    // Edit alone.
    return radar.parse (projectFile) && radar.createEdit (edit);
}

//==============================================================================
bool RADARFile::parse (const juce::File& projectFile)
{
    // The root is two levels up: for Root/Songs/a.txt the audio is looked for in "Root/Audio
    // Files".
    rootFolder = projectFile.getParentDirectory().getParentDirectory();
    audioFolder = rootFolder.getChildFile ("Audio Files");

    if (! audioFolder.isDirectory())
        return false;

    return parseLines (projectFile.loadFileAsString());
}

bool RADARFile::parseLines (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    pairs.clearQuick();

    for (auto& line : lines)
    {
        if (line.trim().isEmpty())
            continue;

        // Splits at the first equals sign, so a value may contain more of them: "FileID=a=b" gives
        // the value "a=b". A line that isn't blank and has none fails the whole parse.
        const auto equals = line.indexOfChar ('=');

        if (equals < 0)
            return false;

        // Trailing spaces of a value are part of it (a file name may end in one).
        pairs.add ({ line.substring (0, equals).trim(), line.substring (equals + 1).trimStart() });
    }

    return true;
}

int RADARFile::findPair (const juce::String& key, const juce::String& value) const
{
    for (int i = 0; i < pairs.size(); ++i)
        if (pairs.getReference (i).key.equalsIgnoreCase (key) && pairs.getReference (i).value.equalsIgnoreCase (value))
            return i;

    return -1;
}

// Returns the pairs between the markers and removes them together with the markers: BEGIN at 3 and
// END at 7 return pairs 4 to 6 and remove 5. A missing section, one without its END and one with
// nothing inside all come back empty.
RADARFile::Pairs RADARFile::getSection (const juce::String& name)
{
    const auto begin = findPair ("BEGIN", name);

    if (begin < 0)
        return {};

    for (int end = begin + 1; end < pairs.size(); ++end)
    {
        auto& p = pairs.getReference (end);

        if (p.key.equalsIgnoreCase ("END") && p.value.equalsIgnoreCase (name))
        {
            Pairs section;

            for (int i = begin + 1; i < end; ++i)
                section.add (pairs.getReference (i));

            pairs.removeRange (begin, end - begin + 1);
            return section;
        }
    }

    return {};
}

// The first match wins, ignoring case; a missing key gives an empty text.
juce::String RADARFile::getValue (const Pairs& section, const juce::String& key)
{
    for (auto& p : section)
        if (p.key.equalsIgnoreCase (key))
            return p.value;

    return {};
}

// Numbers in the file are hexadecimal: "AC44" is 44100. A missing key reads as 0.
int RADARFile::getHexValue (const Pairs& section, const juce::String& key)
{
    return getValue (section, key).getHexValue32();
}

//==============================================================================
bool RADARFile::createEdit (fe::Edit& edit)
{
    if (! readSong (edit))
        return false;

    readRegions (edit);
    return true;
}

bool RADARFile::readSong (fe::Edit& edit)
{
    const auto song = getSection ("Song");

    if (song.isEmpty())
        return false;

    const auto songName = getValue (song, "SongName");

    if (songName.isEmpty())
        return false;

    if (auto item = edit.findProjectItem())
        item->setName (songName, fe::ProjectItem::renameFileToo);

    startTime = getHexValue (song, "StartTime");
    // Kept as a double so that the divisions in readRegions don't drop fractions. A missing rate
    // reads as 0 and fails the check below.
    sampleRate = (double) getHexValue (song, "SampleRate");

    if (sampleRate < 1000.0)
        return false;

    trackNames.clearQuick();

    // Keys carry two digits, such as "TrackName07". Missing names are stored as empty texts so
    // that an index still matches its region list.
    for (int i = 0; i < numTrackNames; ++i)
        trackNames.add (getValue (song, "TrackName" + juce::String (i).paddedLeft ('0', 2)));

    return true;
}

void RADARFile::readRegions (fe::Edit& edit)
{
    // Ends when no list is left; as each pass removes one from pairs, the loop can't run forever.
    for (int listIndex = 0;; ++listIndex)
    {
        const auto list = getSection ("RegionList");

        if (list.isEmpty())
            return;

        const auto numRegions = getHexValue (list, "RegionCount");

        if (numRegions <= 0)
            continue;       // a list without regions still takes up its track number

        edit.ensureNumberOfAudioTracks (listIndex + 1);
        auto* track = fe::collectAudioTracks (edit)[listIndex];

        if (track == nullptr)
            continue;

        // StringArray gives an empty text past its end, so lists beyond the stored names leave the
        // track's name as it is.
        if (trackNames[listIndex].isNotEmpty())
            track->setName (trackNames[listIndex]);

        for (int i = 0; i < numRegions; ++i)
        {
            // Regions are found after their list was cut out of pairs, so they have to stand
            // outside its BEGIN and END. They are taken in file order, as many as the list's
            // RegionCount.
            const auto region = getSection ("Region");

            if (region.isEmpty())
                break;

            const auto fileID = getValue (region, "FileID");
            const auto file = audioFolder.getChildFile (fileID + ".wav");

            // The region is already out of pairs at this point, so skipping a missing file doesn't
            // shift the regions after it.
            if (! file.existsAsFile())
                continue;

            // Sample positions become seconds: a StartSample of "15888" is 88200, which at 44100
            // is 2.0.
            insertRecorderClip (*track, audioFolder, file, fileID,
                                getHexValue (region, "StartSample") / sampleRate,
                                getHexValue (region, "RegionLength") / sampleRate,
                                getHexValue (region, "FileOffset") / sampleRate);
        }
    }
}
