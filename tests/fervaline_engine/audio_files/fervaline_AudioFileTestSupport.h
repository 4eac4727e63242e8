#pragma once

#include <support/fervaline_TestSupport.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <cstdlib>

namespace fervaline_test
{

//==============================================================================
/** A fresh scratch folder per test (under the system temporary folder), removed afterwards. */
class AudioFileTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Made atomically with a unique name: ctest runs many test processes at once, and a
        // name picked by "does it exist yet" lets two of them share, and delete, one folder.
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("fervaline_audio_test_XXXXXX").getFullPathName().toStdString();
        ASSERT_NE (::mkdtemp (pattern.data()), nullptr);
        folder = juce::File (juce::String (pattern));
    }

    void TearDown() override    { folder.deleteRecursively(); }

    /** Runs a program and returns its trimmed output; fails the test when it does not exit with 0. */
    static juce::String run (const juce::StringArray& args)
    {
        int exitCode = -1;
        auto out = runProgram (args, exitCode, 60000);
        EXPECT_EQ (exitCode, 0) << args.joinIntoString (" ") << "\n" << out;
        return out.trim();
    }

    /** Makes a test tone with sox. */
    juce::File makeTone (const juce::String& name, double rate, int channels, double seconds, int bits = 16)
    {
        auto f = folder.getChildFile (name);
        juce::StringArray args { "sox", "-n", "-r", juce::String ((int) rate), "-c", juce::String (channels) };

        if (bits > 0)
            args.addArray ({ "-b", juce::String (bits) });

        args.addArray ({ f.getFullPathName(), "synth", juce::String (seconds), "sine", "440" });
        run (args);
        return f;
    }

    /** soxi's answer: its last line (warnings come first). */
    static juce::String soxi (const juce::File& f, const char* option)
    {
        auto lines = juce::StringArray::fromLines (run ({ "soxi", option, f.getFullPathName() }));
        return lines[lines.size() - 1].trim();
    }

    juce::File folder;
};

} // namespace fervaline_test
