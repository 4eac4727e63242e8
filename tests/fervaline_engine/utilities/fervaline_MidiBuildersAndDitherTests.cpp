/*
 * Checks MIDI message builders, a noise-shaping dither, a duration meter and a set of small
 * helpers, mostly by comparing results with tables or hand-worked values. The dither tests centre
 * on DitherState, whose random and error fields carry over from one sample to the next. They
 * predict its output by copying a state before use, or by relying on fresh states starting alike.
 */
#include <fervaline_engine/utilities/fervaline_MidiMessageBuilders.h>
#include <fervaline_engine/utilities/fervaline_Dither.h>
#include <fervaline_engine/utilities/fervaline_ScopedDurationMeter.h>
#include <fervaline_engine/utilities/fervaline_SmallOperations.h>

#include <gtest/gtest.h>
#include <thread>

using namespace fervaline_engine;

TEST (MidiMessageBuilders, ValuesMapToTheirMidiRanges)
{
    struct Case { const char* name; juce::MidiMessage message; int expected; };
    auto pitch = [] (const juce::MidiMessage& m) { return m.getPitchWheelValue(); };
    // A controller other than 74 gives -1, which no table row expects, so a wrong controller
    // number fails as well as a wrong value.
    auto cc74 = [] (const juce::MidiMessage& m) { return m.isControllerOfType (74) ? m.getControllerValue() : -1; };

    // Bends are scaled around the centre 8192: -1 in a range of 2 is half way down, 8192 - 4096 =
    // 4096. Full up would come to 16384, one past the 14-bit maximum, hence 16383.
    const Case cases[] =
    {
        { "bend -range",          makePitchWheel (1, -2.0f, 2.0f),      0 },
        { "bend 0",               makePitchWheel (1, 0.0f, 48.0f),      8192 },
        { "bend +range",          makePitchWheel (1, 2.0f, 2.0f),       16383 },
        { "bend half down",       makePitchWheel (1, -1.0f, 2.0f),      4096 },
        { "bend beyond range",    makePitchWheel (1, 5.0f, 2.0f),       16383 },
        { "bend with no range",   makePitchWheel (1, 1.0f, 0.0f),       8192 },
        { "timbre 1.2",           makeTimbre (1, 1.2f),                 127 },
        { "timbre -0.1",          makeTimbre (1, -0.1f),                0 },
        { "timbre 0.5 rounds",    makeTimbre (1, 0.5f),                 64 },   // 63.5 to even
        { "pressure 1",           makeChannelPressure (3, 1.0f),        127 },
        { "pressure NaN",         makeChannelPressure (3, std::numeric_limits<float>::quiet_NaN()), 0 },
        { "note-on velocity 0",   makeNoteOn (1, 60, 0.0f),             1 },
        { "note-on velocity 1",   makeNoteOn (1, 60, 1.0f),             127 },
        { "note-off velocity 0",  makeNoteOff (1, 60, 0.0f),            0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& m = c.message;
        int value = -1;

        if (m.isPitchWheel())               value = pitch (m);
        else if (m.isController())          value = cc74 (m);
        else if (m.isChannelPressure())     value = m.getChannelPressureValue();
        else if (m.isNoteOnOrOff())         value = m.getVelocity();

        EXPECT_EQ (value, c.expected);
    }

    // A note-on with velocity 0 counts as a note-off in MIDI, and isNoteOn() rejects it by
    // default; that is why the table expects 1 for a velocity of 0.
    EXPECT_TRUE (makeNoteOn (1, 60, 0.0f).isNoteOn()) << "a note-on must never read as a note-off";
    EXPECT_EQ (makeChannelPressure (3, 1.0f).getChannel(), 3);
}

TEST (MidiMessageBuilders, MarkerIsOneByteAtItsTime)
{
    auto m = makeMarkerMessage (0.25);
    ASSERT_EQ (m.getRawDataSize(), 1);
    EXPECT_EQ (m.getRawData()[0], 0xfd);
    EXPECT_EQ (m.getTimeStamp(), 0.25);
    EXPECT_TRUE (isMarkerMessage (m));
    EXPECT_FALSE (isMarkerMessage (juce::MidiMessage::allNotesOff (1)));
    // This message is a single byte too, so the check has to look at the value and not only at the
    // length.
    EXPECT_FALSE (isMarkerMessage (juce::MidiMessage (0xfc, 0.0)));
}

TEST (Dither, SilenceStaysExactWhileTheFilterMoves)
{
    DitherState s;
    s.amplitude = 1.0f / 32768.0f;
    // With an offset other than zero, the plain formula would shift every zero sample, so exact
    // zeros show that silence gets separate treatment.
    s.offset = 1.0e-5f;

    float zeros[64] = {};
    applyDither (s, zeros, 64);

    for (auto z : zeros)
        EXPECT_EQ (z, 0.0f);

    EXPECT_NE (s.random1, 0);
    EXPECT_NE (s.error1, 0.0f) << "the shaping filter did not advance";

    // Control: a quiet but audible signal is dithered.
    float quiet[64];
    std::fill (std::begin (quiet), std::end (quiet), 0.001f);
    applyDither (s, quiet, 64);
    // At least 61 of the 64 samples must differ; the margin allows for a few that land back on the
    // input value.
    EXPECT_GT (std::count_if (std::begin (quiet), std::end (quiet), [] (float x) { return x != 0.001f; }), 60);
}

TEST (Dither, FollowsTheShapingFormula)
{
    DitherState s;
    s.amplitude = 0.5f;
    s.offset = 0.25f;
    s.error1 = 0.1f;
    s.error2 = 0.05f;

    // Copied before the call, so that nextRandom() on the copy yields the same draw that
    // applyDither() used.
    auto expectedState = s;
    float x = 0.3f;
    applyDither (s, &x, 1);

    const auto r = expectedState.nextRandom();
    // 0.3 + 0.5 x (0.2 - 0.05) = 0.375. The noise is the new draw minus the previous one, which is
    // 0 in a fresh state, so out = 0.5r + 0.375 + 0.25.
    const float shaped = 0.3f + 0.5f * (2.0f * 0.1f - 0.05f);
    const float out = (float) (r - 0) * 0.5f + shaped + 0.25f;
    EXPECT_FLOAT_EQ (x, out);
    EXPECT_EQ (s.random2, 0);
    EXPECT_EQ (s.random1, r);
    // The errors move along by one: the old error1 of 0.1 becomes error2, and error1 takes the new
    // difference.
    EXPECT_FLOAT_EQ (s.error2, 0.1f);
    EXPECT_FLOAT_EQ (s.error1, shaped - out);
}

TEST (Dither, EachStateHasItsOwnSequenceInRandsRange)
{
    DitherState a, b;
    int minValue = 32767, maxValue = 0;

    for (int i = 0; i < 100000; ++i)
    {
        auto v = a.nextRandom();
        minValue = juce::jmin (minValue, v);
        maxValue = juce::jmax (maxValue, v);
    }

    // 100000 draws give about three for each of the 32768 values, and both ends have to turn up.
    EXPECT_EQ (minValue, 0);
    EXPECT_EQ (maxValue, 32767);

    // Two channels on two threads: each sequence is unaffected by the other.
    DitherState c, d;
    // b is drawn from with no other thread running and serves as the reference for c, which starts
    // from the same fresh state.
    std::vector<int> alone;
    for (int i = 0; i < 1000; ++i)
        alone.push_back (b.nextRandom());

    std::vector<int> fromThread;
    // Draws from d while c is being read; a generator shared behind the states would disturb c's
    // sequence.
    std::thread other ([&] { for (int i = 0; i < 1000; ++i) d.nextRandom(); });
    for (int i = 0; i < 1000; ++i)
        fromThread.push_back (c.nextRandom());
    other.join();

    EXPECT_EQ (alone, fromThread);
}

TEST (ScopedDurationMeter, BlendsTheElapsedTimeIn)
{
    double value = 100.0;
    {
        // The meter updates value when it goes out of scope, so the result can only be read after
        // the closing brace.
        ScopedDurationMeter meter (value, 0.5);
    }
    EXPECT_NEAR (value, 50.0, 1.0);   // (0 - 100) x 0.5, plus a few microseconds

    double untouched = 7.0;
    {
        ScopedDurationMeter meter (untouched, 0.0);
    }
    EXPECT_EQ (untouched, 7.0);
}

TEST (SmallOperations, Table)
{
    EXPECT_EQ (getTimeRange (2.0, 3.0), juce::Range<double> (2.0, 5.0));
    // The second argument is a length; a negative one gives an empty range at the start instead of
    // reaching back to -1.
    EXPECT_EQ (getTimeRange (2.0, -3.0), juce::Range<double> (2.0, 2.0));

    juce::StringArray a { "x", "Y", "z" };
    // The answer is an index into a, in a's order: "Y" at 1 wins although the other list names "z"
    // first.
    EXPECT_EQ (indexOfFirstShared (a, { "z", "Y" }), 1);
    EXPECT_EQ (indexOfFirstShared (a, { "y" }), -1) << "case-sensitive";
    EXPECT_EQ (indexOfFirstShared (a, {}), -1);

    juce::ValueTree parent ("P"), child ("C");
    parent.appendChild (child, nullptr);
    removeFromParent (child);
    EXPECT_EQ (parent.getNumChildren(), 0);
    removeFromParent (child);   // no parent: nothing happens

    juce::ValueTree holder ("H");
    holder.setProperty ("id", "1234/ab", nullptr);
    juce::CachedValue<juce::String> cached (holder, "id", nullptr);
    // Both parts are read as hexadecimal, and the text has them in the opposite order to the
    // constructor: 1234 is the second argument.
    EXPECT_EQ (projectItemIDFromValue (cached), ProjectItemID (0xab, 0x1234));

    setWaveformDrawingStyle (3);
    EXPECT_EQ (getWaveformDrawingStyle(), 3);
    // The style outlives the call that sets it, so it is put to 0 for whatever runs next.
    setWaveformDrawingStyle (0);
}

TEST (SmallOperations, PackMinMaxNeverGivesAFlatColumn)
{
    struct Case { float lo, hi; int expectedLo, expectedHi; };
    // Values are scaled by 127 and limited to -128..127, so -2 gives -254 and then -128. Equal
    // ends are spread by raising the upper one (64, 65), except at the top, where 127 can't rise
    // and the lower one drops to 126.
    const Case cases[] =
    {
        { -1.0f, 1.0f,  -127, 127 },
        { 0.0f, 0.0f,   0, 1 },
        { 1.0f, 1.0f,   126, 127 },
        { -2.0f, 2.0f,  -128, 127 },
        { 0.5f, 0.5f,   64, 65 },     // 63.5 rounds to even
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.lo) + " " + juce::String (c.hi));
        auto [lo, hi] = packMinMax (c.lo, c.hi);
        EXPECT_EQ (lo, c.expectedLo);
        EXPECT_EQ (hi, c.expectedHi);
    }
}
