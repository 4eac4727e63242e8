#pragma once

#include <support/fervaline_TestSupport.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace fervaline_test
{

//==============================================================================
/** A fresh scratch folder per test (under the system temporary folder), removed afterwards. */
class AudioFileTest  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("fervaline_audio_test", {}, false);
        ASSERT_TRUE (folder.createDirectory().wasOk());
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
