#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    Reads the text project of a multitrack recorder and rebuilds its arrangement in an Edit: an
    audio track per region list, a clip per region, and each audio file ("Audio Files/<FileID>.wav"
    under the recorder's root, the project file's grandparent) an imported item of the Edit's
    project, used where it lies. The Edit's project item takes the song's name.

    The file is "key=value" lines grouped into sections by "BEGIN=name" ... "END=name"; keys and
    section names match in any case, numbers are hexadecimal. One instance lives for one import;
    message thread.
*/
class TextRecorderProjectFile
{
public:
    TextRecorderProjectFile() = default;

    /** Parses the project file and imports it into the Edit; true only when both succeed. False,
        with nothing changed, when the Edit belongs to no project. */
    static bool import (const juce::File& projectFile, fervaline_engine::Edit&);

    /** Sets the folders and reads the file's pairs; false when "Audio Files" is missing or a line
        is not a pair. */
    bool parse (const juce::File& projectFile);

    /** Builds the pairs from the text; false at the first non-blank line without "=". */
    bool parseLines (const juce::String& text);

    /** The song, then the region lists; false (and nothing changed) for a missing song, name or
        sample rate. */
    bool createEdit (fervaline_engine::Edit&);

    //==============================================================================
    struct KeyValuePair
    {
        juce::String key, value;
        bool taken = false;     // part of a section already read, so no longer in the file's list
    };

    using Pairs = juce::Array<KeyValuePair>;

    /** The index of the first pair with this key and value (any case), or -1. */
    int findPair (const juce::String& key, const juce::String& value) const;
    int findPairFrom (int start, const juce::String& key, const juce::String& value) const;

    /** The pairs of the first section of that name still in the file, which it then leaves;
        empty when there is none or it has no end. */
    Pairs getSection (const juce::String& name);

    /** How many sections of that name begin in what is left of the file. */
    int countSections (const juce::String& name) const;

    static juce::String getValue (const Pairs&, const juce::String& key);
    static int getHexValue (const Pairs&, const juce::String& key);

    double getSampleRate() const noexcept                   { return sampleRate; }
    const juce::StringArray& getTrackNames() const noexcept { return trackNames; }

private:
    //==============================================================================
    bool readSong (fervaline_engine::Edit&);
    void readRegions (fervaline_engine::Edit&);

    juce::File rootFolder, audioFolder;
    Pairs pairs;
    std::map<juce::String, int> sectionSearchStarts;      // lower-case section name -> index
    int startTime = 0;
    double sampleRate = 0.0;
    juce::StringArray trackNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextRecorderProjectFile)
};
