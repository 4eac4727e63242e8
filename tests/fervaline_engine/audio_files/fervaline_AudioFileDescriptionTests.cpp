/*
 * Checks the one-line text that describes an audio file, the optional second line with its loop
 * data, and how that loop data is built from metadata. The description tests fill an AudioFileInfo
 * in memory, so they need no audio file on disk, and compare the whole text. The metadata test
 * passes key and value pairs to createLoopInfoState and reads properties of the state it returns.
 * The last test pins the list of supported extensions.
 */
#include <gtest/gtest.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileInfo.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace
{
    AudioFileInfo makeInfo (double rate, int bits, int channels, double seconds)
    {
        AudioFileInfo info;
        info.sampleRate = rate;
        info.bitsPerSample = bits;
        info.numChannels = channels;
        // The length follows from the rate, so 2 seconds at 44100 gives 88200 frames, and a rate
        // of 0 also gives a length of 0.
        info.lengthInSamples = (juce::int64) (seconds * rate);
        return info;
    }
}

TEST (AudioFileDescription, DescribesRateDepthChannelsAndLength)
{
    // Taken from the toolkit rather than written out, so the expected texts follow its wording of
    // a duration.
    const auto twoSecs = juce::RelativeTime (2.0).getDescription();

    struct Case { const char* name; double rate; int bits, channels; double seconds; juce::String expected; };
    // The rate is shown in kHz to one decimal, so 22050 reads 22.1. A bit depth of 0 drops that
    // part, six channels still read as stereo, and a rate of 0 empties the whole text.
    const Case cases[] =
    {
        { "CD stereo",          44100, 16, 2, 2.0, "44.1 kHz, 16 bit stereo, " + twoSecs },
        { "mono",               48000, 24, 1, 2.0, "48.0 kHz, 24 bit mono, " + twoSecs },
        { "six channels",       96000, 24, 6, 2.0, "96.0 kHz, 24 bit stereo, " + twoSecs },
        { "no bit depth",       44100,  0, 2, 2.0, "44.1 kHz, stereo, " + twoSecs },
        { "zero length",        22050, 16, 1, 0.0, "22.1 kHz, 16 bit mono, 0" },
        { "unreadable",             0, 16, 2, 2.0, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (getAudioFileDescription (makeInfo (c.rate, c.bits, c.channels, c.seconds)), c.expected);
    }
}

TEST (AudioFileDescription, AddsLoopInformationOnASecondLine)
{
    struct Case { const char* name; double beats; int numerator, denominator, rootNote; bool oneShot; int middleC; juce::String expected; };
    // The file lasts 4 seconds, so 8 beats give 8 * 60 / 4 = 120 bpm. Beats are rounded, with 0.4
    // becoming 0 and leaving no text. A root note of -1 means none, and middleC sets the octave
    // number given to note 60.
    const Case cases[] =
    {
        { "one beat",           1.0, 0, 0, -1, false, 4, "1 beat" },
        { "too few beats",      0.4, 0, 0, -1, false, 4, "" },
        { "halves round even",  2.5, 0, 0, -1, false, 4, "2 beats" },
        { "loopable with bpm",  8.0, 4, 4, -1, false, 4, "8 beats, 120.0 bpm, 4/4" },
        { "one-shot no bpm",    8.0, 4, 4, -1, true,  4, "8 beats, 4/4" },
        { "time signature",     0.0, 3, 4, -1, false, 4, "3/4" },
        { "root note",          0.0, 0, 0, 60, false, 3, "C3" },
        { "root note octave 4", 0.0, 0, 0, 61, false, 4, "C#4" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto info = makeInfo (44100, 16, 2, 4.0);
        info.loopInfo.setProperty (IDs::numBeats, c.beats, nullptr);
        info.loopInfo.setProperty (IDs::numerator, c.numerator, nullptr);
        info.loopInfo.setProperty (IDs::denominator, c.denominator, nullptr);
        info.loopInfo.setProperty (IDs::rootNote, c.rootNote, nullptr);
        info.loopInfo.setProperty (IDs::oneShot, c.oneShot, nullptr);

        auto d = getAudioFileDescription (info, c.middleC);
        auto secondLine = d.fromFirstOccurrenceOf ("\n", false, false);
        EXPECT_EQ (secondLine, c.expected);
        // An absent line break also leaves secondLine empty, so this catches a stray break with
        // nothing after it.
        EXPECT_EQ (d.contains ("\n"), c.expected.isNotEmpty());
    }
}

TEST (AudioFileDescription, ReadsLoopChunksFromMetadata)
{
    juce::StringPairArray acid (true);
    acid.set ("acid beats", "8");
    acid.set ("acid numerator", "4");
    acid.set ("acid denominator", "4");
    acid.set ("acid root set", "1");
    acid.set ("acid root note", "57");
    acid.set ("acid one shot", "0");

    // The second argument is the length in seconds, from which the tempo comes: 8 beats in 4
    // seconds.
    auto state = createLoopInfoState (acid, 4.0);
    EXPECT_EQ ((double) state[IDs::numBeats], 8.0);
    EXPECT_EQ ((int) state[IDs::rootNote], 57);
    EXPECT_EQ ((double) state[IDs::bpm], 120.0);

    juce::StringPairArray apple (true);
    apple.set ("apple beats", "2");
    // With the root flag at 0 the note must come out as -1.
    apple.set ("apple root set", "0");
    auto appleState = createLoopInfoState (apple, 1.0);
    EXPECT_EQ ((double) appleState[IDs::numBeats], 2.0);
    EXPECT_EQ ((int) appleState[IDs::rootNote], -1);

    juce::StringPairArray own (true);
    own.set ("fervaline loop info", "<LOOPINFO numBeats=\"3\" numerator=\"3\" denominator=\"4\"/>");
    auto ownState = createLoopInfoState (own, 1.0);
    EXPECT_EQ ((int) ownState[IDs::numerator], 3);

    // Text that does not parse as XML must still give a state with the default root note.
    juce::StringPairArray broken (true);
    broken.set ("fervaline loop info", "<not xml");
    EXPECT_EQ ((int) createLoopInfoState (broken, 1.0)[IDs::rootNote], -1);
}

TEST (AudioFileDescription, ListsTheSupportedExtensions)
{
    // Compared as one string, so order and separators count too.
    EXPECT_EQ (getSupportedAudioFileExtensions(), "wav;aiff;aif;ogg;mp3;mid;midi;flac;au;voc;caf;w64;rx2;rcy;rex;m4a");
}
