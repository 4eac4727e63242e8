#pragma once

#include "support/fervaline_TestSupport.h"

#include <fervaline_engine/project/fervaline_Project.h>

#include <vector>

namespace fervaline_test
{

//==============================================================================
/**
    Wave clips at times a user types, one a track, and an outside judge of what plays them:
    tests/helpers/compare_shifted_sources.py, which reads the mix and the sources itself and
    expects each source shifted to the sample nearest its clip's start.

    Sources are white noise (a sample late or early shows at once), stereo, 24-bit, 48 kHz.
*/
struct TypedTimeClips
{
    struct Clip
    {
        const char* start;
        const char* length;
        const char* offset;
        double sourceSeconds;
        const char* loopStart = nullptr;    // in source seconds; a looped clip goes round its source
        const char* loopLength = nullptr;
    };

    /** Starts, lengths and offsets as typed: whole samples at 48 kHz and between two (1.70003125 s
        lies on a half, which rounds up), one source shorter than its clip, one looped clip. */
    static const std::vector<Clip>& getClips()
    {
        static const std::vector<Clip> clips {
            { "0.35",       "0.43",   "0",      1.0 },
            { "0.8125",     "0.31",   "0.5",    1.0 },
            { "1.23",       "0.29",   "0.123",  1.0 },
            { "1.70003125", "0.2499", "0.0417", 1.0 },
            { "2.017",      "0.333",  "0.05",   0.2 },      // the source runs out: silence after it
            { "2.5",        "0.37",   "0.3",    1.0 },
            { "2.9",        "0.41",   "0.07",   1.0 },
            { "3.33333",    "0.3",    "0.45",   1.0 },
            { "3.77",       "0.27",   "0.2",    1.0 },
            { "4.21",       "0.39",   "0.011",  1.0 },
            { "4.7",        "0.43",   "0.02",   1.0, "0.1", "0.0931" },
        };

        return clips;
    }

    static constexpr double rate = 48000.0;

    /** Makes one noise source per clip in the folder (sox); false when sox failed. */
    static bool makeSources (const juce::File& folder)
    {
        const auto& clips = getClips();

        for (size_t i = 0; i < clips.size(); ++i)
            if (! runSox ({ "-n", "-r", "48000", "-c", "2", "-b", "24", getSource (folder, (int) i).getFullPathName(),
                            "synth", juce::String (clips[i].sourceSeconds), "whitenoise", "vol", "0.5" }))
                return false;

        return true;
    }

    static juce::File getSource (const juce::File& folder, int index)
    {
        return folder.getChildFile ("noise" + juce::String (index) + ".wav");
    }

    /** The Edit's tracks, each holding one clip of a project item made by makeItems. */
    static juce::String makeTracks (const juce::Array<fervaline_engine::ProjectItemID>& items,
                                    const juce::String& trackExtra = {})
    {
        juce::String text;
        const auto& clips = getClips();

        for (int i = 0; i < (int) clips.size(); ++i)
        {
            auto& c = clips[(size_t) i];
            juce::String loop;

            if (c.loopStart != nullptr)
                loop = " loopStart=\"" + juce::String (c.loopStart) + "\" loopLength=\"" + juce::String (c.loopLength) + "\"";

            text << "<TRACK mediaId=\"1234/" << (i + 1) << "\">"
                 << "<CLIP type=\"wave\" name=\"c" << i << "\" start=\"" << c.start << "\" length=\"" << c.length
                 << "\" offset=\"" << c.offset << "\"" << loop << " source=\"" << items[i].toString() << "\"/>"
                 << trackExtra << "</TRACK>";
        }

        return text;
    }

    static juce::Array<fervaline_engine::ProjectItemID> makeItems (fervaline_engine::Project& project)
    {
        juce::Array<fervaline_engine::ProjectItemID> items;

        for (int i = 0; i < (int) getClips().size(); ++i)
            if (auto item = project.createNewItem (getSource (project.getDirectory(), i), "wave", "noise", {}, 5, false))
                items.add (item->getID());

        return items;
    }

    //==============================================================================
    struct Error
    {
        int clip = 0, pass = 0;
        double peakDb = 0.0;
        int droppedCycles = 0;      // server cycles of silence left out of peakDb (playback only)
    };

    /** Runs the judge on a mix: one answer per clip (and pass, with a period), or none when it
        failed. extra: "--origin", "--period", "--cycle", "--gaps", "--shift" and their values. */
    static std::vector<Error> judge (const juce::File& mix, const juce::File& sourceFolder,
                                     const juce::StringArray& extra, juce::String& talk)
    {
        juce::StringArray clipArguments;
        const auto& clips = getClips();

        for (int i = 0; i < (int) clips.size(); ++i)
        {
            auto& c = clips[(size_t) i];
            auto clipArgument = getSource (sourceFolder, i).getFullPathName() + "," + c.start + "," + c.length + "," + c.offset;

            if (c.loopStart != nullptr)
                clipArgument << "," << c.loopStart << "," << c.loopLength;

            clipArguments.add (clipArgument);
        }

        return judgeClips (mix, clipArguments, extra, talk);
    }

    /** The same for clips given as the judge's "source,start,length,offset" arguments. */
    static std::vector<Error> judgeClips (const juce::File& mix, const juce::StringArray& clipArguments,
                                          const juce::StringArray& extra, juce::String& talk)
    {
        juce::StringArray args { "/usr/bin/python3", getTestSourceFolder().getChildFile ("helpers/compare_shifted_sources.py").getFullPathName(),
                                 "--mix", mix.getFullPathName() };

        for (auto& c : clipArguments)
            args.addArray ({ "--clip", c });

        args.addArray (extra);
        int exitCode = -1;
        talk = runProgram (args, exitCode, 120000);
        std::vector<Error> errors;

        if (exitCode != 0)
            return errors;

        juce::StringArray lines;
        lines.addLines (talk);

        for (auto& l : lines)
        {
            auto f = juce::StringArray::fromTokens (l, " ", {});

            if (f.size() == 5 && f[0] == "clip")
                errors.push_back ({ f[1].getIntValue(), f[2].getIntValue(), f[3].getDoubleValue(), f[4].getIntValue() });
        }

        return errors;
    }
};

} // namespace fervaline_test
