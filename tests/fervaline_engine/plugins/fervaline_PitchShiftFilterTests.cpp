#include "fervaline_MixEffectTestSupport.h"
#include "fervaline_engine/plugins/fervaline_PitchShiftFilter.h"
#include "fervaline_engine/utilities/fervaline_MidiMessageBuilders.h"

using fervaline_engine::PitchShiftFilter;
using fervaline_engine::TimeStretcher;
namespace psids = fervaline_engine::IDs;

class PitchShiftFilterTest  : public fervaline_test::MixEffectTest
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    juce::ReferenceCountedObjectPtr<PitchShiftFilter> makeShifter (float semitones, int mode = 6)
    {
        auto f = makeEffect<PitchShiftFilter> ("pitchShifter", { { psids::semitonesUp, semitones }, { psids::mode, mode } });
        prepare (*f, rate, blockSize);
        return f;
    }

    /** Runs one block with MIDI through the shifter. */
    static void runBlock (PitchShiftFilter& f, juce::AudioBuffer<float>& audio, juce::Array<juce::MidiMessage>& midi)
    {
        fervaline_engine::NodeRenderContext rc;
        rc.destBuffer = &audio;
        rc.bufferNumSamples = audio.getNumSamples();
        rc.midiBuffer = &midi;
        f.applyToBuffer (rc);
    }

    /** The frequency of the strongest component between lo and hi Hz, to 0.5 Hz. */
    static double peakFrequency (const float* samples, int num, double lo, double hi)
    {
        double best = lo, bestDb = -1000.0;

        auto scan = [&] (double from, double to, double step)
        {
            for (double f = from; f <= to; f += step)
                if (auto db = responseDb (samples, num, f, rate); db > bestDb)
                    bestDb = db, best = f;
        };

        scan (lo, hi, 5.0);
        scan (best - 5.0, best + 5.0, 0.5);
        return best;
    }

};

// +12 semitones turns sox's 440 Hz sine into 880 Hz at the same speed (-12 into 220 Hz). At 0
// semitones the output is sox's sweep delayed by exactly the reported latency: the lag of the
// strongest cross-correlation, searched two windows either side; the first latency samples are
// the queue's silence.
TEST_F (PitchShiftFilterTest, AnOctaveUpDoublesTheToneAndTheOutputLagsByTheLatency)
{
    if (! haveSox())
        FERVALINE_SKIP_UNLESS_PROMISED ("sox is not installed");

    auto soxSignal = [&] (const char* name, const juce::StringArray& synth)
    {
        auto file = appDataFolder.getChildFile (name);
        juce::StringArray args { "-n", "-r", "48000", "-c", "2", "-b", "32", "-e", "floating-point", file.getFullPathName() };
        args.addArray (synth);
        juce::String output;
        EXPECT_TRUE (runSox (args, output)) << output;
        return readWave (file);
    };

    const auto tone = soxSignal ("tone.wav", { "synth", "2", "sine", "440", "vol", "0.5" });
    ASSERT_EQ (tone.getNumSamples(), 2 * 48000);

    struct Case { float semitones; double expectedHz; };
    for (auto c : { Case { 12.0f, 880.0 }, Case { -12.0f, 220.0 }, Case { 0.0f, 440.0 } })
    {
        SCOPED_TRACE (c.semitones);
        auto f = makeShifter (c.semitones);
        ASSERT_TRUE (f->hasStretcher());
        const int latency = f->getLatencySamples();
        ASSERT_GT (latency, 0);
        EXPECT_DOUBLE_EQ (f->getLatencySeconds(), latency / rate);

        auto b = tone;
        EXPECT_EQ (process (*f, b, blockSize), 2);
        EXPECT_EQ (b.getMagnitude (0, 0, latency), 0.0f);

        const int from = latency + 24000, num = 16384;
        ASSERT_LE (from + num, b.getNumSamples());
        EXPECT_NEAR (peakFrequency (b.getReadPointer (0, from), num, 100.0, 2000.0), c.expectedHz, 2.0);
        EXPECT_NEAR (peakFrequency (b.getReadPointer (1, from), num, 100.0, 2000.0), c.expectedHz, 2.0);
    }

    const auto sweep = soxSignal ("sweep.wav", { "synth", "3", "sine", "200-4000", "vol", "0.5" });
    auto f = makeShifter (0.0f);
    const int latency = f->getLatencySamples();
    auto out = sweep;
    process (*f, out, blockSize);

    const int segmentStart = 48000, segment = 16384, search = 4096;
    ASSERT_LE (segmentStart + latency + search + segment, out.getNumSamples());
    int bestLag = -1;
    double best = -1.0;

    for (int lag = latency - search; lag <= latency + search; ++lag)
    {
        const float* x = sweep.getReadPointer (0, segmentStart);
        const float* y = out.getReadPointer (0, segmentStart + lag);
        double sum = 0.0;

        for (int i = 0; i < segment; ++i)
            sum += (double) x[i] * y[i];

        if (sum > best)
            best = sum, bestLag = lag;
    }

    EXPECT_NEAR (bestLag, latency, 2) << "the output lags by " << bestLag << ", the reported latency is " << latency;
}

// Notes move by the semitones rounded half to even; each keeps the shift it started with, so its
// note-off and aftertouch find it after the parameter moved; a note pushed out of 0..127 is
// dropped with everything that belongs to it, never wrapped onto another key.
TEST_F (PitchShiftFilterTest, NotesMoveByWholeSemitonesAndKeepTheShiftTheyStartedWith)
{
    EXPECT_EQ (PitchShiftFilter::getNoteShift (12.4f), 12);
    EXPECT_EQ (PitchShiftFilter::getNoteShift (12.5f), 12);
    EXPECT_EQ (PitchShiftFilter::getNoteShift (13.5f), 14);
    EXPECT_EQ (PitchShiftFilter::getNoteShift (-0.5f), 0);
    EXPECT_EQ (PitchShiftFilter::getNoteShift (std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ (PitchShiftFilter::getNoteShift (100.0f), 24);

    auto f = makeShifter (12.5f);
    juce::AudioBuffer<float> audio (2, blockSize);
    audio.clear();

    auto describe = [] (const juce::Array<juce::MidiMessage>& midi)
    {
        juce::StringArray s;

        for (auto& m : midi)
            s.add ((m.isNoteOn() ? "on " : m.isNoteOff() ? "off " : m.isAftertouch() ? "at " : "cc ")
                   + juce::String (m.isController() ? m.getControllerNumber() : m.getNoteNumber()));

        return s.joinIntoString (", ");
    };

    juce::Array<juce::MidiMessage> midi { juce::MidiMessage::noteOn (1, 60, 0.8f), juce::MidiMessage::noteOn (2, 120, 0.8f),
                                          juce::MidiMessage::controllerEvent (1, 7, 100), juce::MidiMessage::noteOn (1, 115, 0.8f) };
    runBlock (*f, audio, midi);
    EXPECT_EQ (describe (midi), "on 72, cc 7, on 127");

    // The parameter moves; the sounding notes keep +12, new ones take -3.
    f->semitonesParam->applyNewValue (-3.0f, false);
    midi = { juce::MidiMessage::aftertouchChange (1, 60, 30), juce::MidiMessage::noteOff (1, 60),
             juce::MidiMessage::noteOff (2, 120), juce::MidiMessage::noteOn (1, 60, 0.5f),
             juce::MidiMessage::noteOff (1, 115), juce::MidiMessage::noteOn (1, 1, 0.5f), juce::MidiMessage::noteOff (1, 1) };
    runBlock (*f, audio, midi);
    EXPECT_EQ (describe (midi), "at 72, off 72, on 57, off 127");

    // The all-notes-off marker forgets what sounded: a later note-off takes the current shift.
    midi = { fervaline_engine::makeMarkerMessage (0.0), juce::MidiMessage::noteOff (1, 60) };
    runBlock (*f, audio, midi);
    ASSERT_EQ (midi.size(), 2);
    EXPECT_EQ (midi[1].getNoteNumber(), 57);
}

// Modes without a stretcher (off, or the one that plays through a plug-in) leave the effect
// inactive: audio and MIDI pass untouched and no latency is reported. A mode change while
// playing takes effect at the next block without a pause.
TEST_F (PitchShiftFilterTest, AModeWithoutAStretcherPassesThroughAndModesSwitchWhilePlaying)
{
    for (int mode : { 0, 5 })
    {
        SCOPED_TRACE (mode);
        auto f = makeShifter (7.0f, mode);
        EXPECT_FALSE (f->hasStretcher());
        EXPECT_EQ (f->getLatencySamples(), 0);
        EXPECT_EQ (f->getLatencySeconds(), 0.0);

        juce::AudioBuffer<float> audio (2, blockSize);
        for (int i = 0; i < blockSize; ++i)
            audio.setSample (0, i, 0.001f * i), audio.setSample (1, i, -0.001f * i);

        auto before = audio;
        juce::Array<juce::MidiMessage> midi { juce::MidiMessage::noteOn (1, 60, 0.8f) };
        runBlock (*f, audio, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (audio.getSample (c, i), before.getSample (c, i));

        EXPECT_EQ (midi[0].getNoteNumber(), 60);
    }

    // Playing (initialised), the mode goes off and comes back: the stretcher goes and returns
    // with its latency, and the blocks in between pass as they came.
    auto f = makeShifter (0.0f);
    ASSERT_TRUE (f->hasStretcher());
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::Array<juce::MidiMessage> midi;
    audio.clear();
    runBlock (*f, audio, midi);

    f->mode = 0;
    EXPECT_FALSE (f->hasStretcher());
    EXPECT_EQ (f->getLatencySamples(), 0);

    for (int i = 0; i < blockSize; ++i)
        audio.setSample (0, i, 0.25f), audio.setSample (1, i, 0.25f);

    runBlock (*f, audio, midi);
    EXPECT_EQ (audio.getSample (0, 0), 0.25f);
    EXPECT_EQ (audio.getSample (1, blockSize - 1), 0.25f);

    f->mode = (int) TimeStretcher::elastiqueEfficient;
    EXPECT_TRUE (f->hasStretcher());
    EXPECT_GT (f->getLatencySamples(), 0);

    runBlock (*f, audio, midi);
    EXPECT_EQ (audio.getMagnitude (0, 0, blockSize), 0.0f) << "a new stretcher starts with its latency's silence";
}

// A block longer than the queues hold (a device that grew its block before the chain was
// prepared again) leaves the stretcher without input: that block is silence, not the dry input
// and not a wait, and the blocks of the prepared size that follow sound again.
TEST_F (PitchShiftFilterTest, AStarvedStretcherGivesSilenceAndThePreparedBlocksSoundAgain)
{
    auto f = makeShifter (7.0f);
    ASSERT_TRUE (f->hasStretcher());
    const int latency = f->getLatencySamples();
    ASSERT_GT (latency, 0);

    auto sine = [] (juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (c, i, 0.5f * std::sin ((float) i * juce::MathConstants<float>::twoPi * 440.0f / (float) rate));
    };

    juce::Array<juce::MidiMessage> midi;
    juce::AudioBuffer<float> huge (2, latency + 8 * blockSize);
    sine (huge);
    runBlock (*f, huge, midi);
    EXPECT_EQ (huge.getMagnitude (0, 0, huge.getNumSamples()), 0.0f);
    EXPECT_EQ (huge.getMagnitude (1, 0, huge.getNumSamples()), 0.0f);

    juce::AudioBuffer<float> block (2, blockSize);
    float loudest = 0.0f;

    for (int b = 0; b < 4 * latency / blockSize + 8; ++b)
    {
        sine (block);
        runBlock (*f, block, midi);
        loudest = std::max (loudest, block.getMagnitude (0, 0, blockSize));
    }

    EXPECT_GT (loudest, 0.1f);
}

TEST_F (PitchShiftFilterTest, SemitoneTextsAndParses)
{
    auto f = makeShifter (0.0f);
    auto& p = *f->semitonesParam;

    struct Text { float value; const char* text; };
    for (auto& t : { Text { 0.0f, "(Original pitch)" }, Text { 0.004f, "(Original pitch)" }, Text { 3.0f, "+3 semitones" },
                     Text { -1.0f, "-1 semitone" }, Text { 2.5f, "+2.50 semitones" }, Text { -12.0f, "-12 semitones" } })
        EXPECT_EQ (p.valueToStringFunction (t.value), t.text) << t.value;

    struct Parse { const char* text; float value; };
    for (auto& t : { Parse { "+7 semitones", 7.0f }, Parse { "-30", -24.0f }, Parse { "2.5", 2.5f } })
        EXPECT_FLOAT_EQ (p.stringToValueFunction (t.text), t.value) << t.text;

    const auto fresh = PitchShiftFilter::createState();
    EXPECT_EQ (fresh.getType(), psids::FILTER);
    EXPECT_EQ (fresh.getNumProperties(), 1);
    EXPECT_EQ (fresh[psids::type].toString(), "pitchShifter");
}
