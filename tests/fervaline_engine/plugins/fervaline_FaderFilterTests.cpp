/*
 * Drives track faders, VCAs and level meters block by block and compares their gains, texts, MIDI
 * changes and channel counts with worked figures. A test opens an Edit from XML, takes its filters
 * from the tracks, initialises them with a runner's info, and then sends buffers through them with
 * that runner. The law test also writes the result to disk and has sox measure it, so the gains
 * are judged outside the engine. Order matters: a fader takes its starting gains when it is
 * initialised, and a level changed later is reached by a ramp across the next block.
 */
#include "fervaline_PluginTestSupport.h"
#include "support/fervaline_RecordingControlSurface.h"
#include "support/fervaline_TestSupport.h"
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileWriter.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/playback/audionodes/fervaline_NodeRenderContext.h>
#include <fervaline_engine/plugins/fervaline_LevelMeterFilter.h>
#include <fervaline_engine/plugins/fervaline_VcaFilter.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/utilities/fervaline_ChannelRoom.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

using fervaline_engine::AudioFilter;
using fervaline_engine::LevelMeterFilter;
using fervaline_engine::VcaFilter;
using fervaline_engine::VolumeAndPanFilter;
namespace IDs = fervaline_engine::IDs;

namespace
{
    // Positions in these tests follow exp ((dB - 6) / 20). 0 dB is therefore exp (-0.3) =
    // 0.7408182, 1.0 is +6 dB, and 0.5 is 20 ln 0.5 + 6 = -7.86 dB.
    constexpr float zeroDbPosition = 0.7408182f;

    /** Runs blocks through plug-ins as a chain node does: in a channel room, with a play head. */
    struct FaderBlockRunner
    {
        explicit FaderBlockRunner (int maxSamples)
        {
            // Four channels is the widest block the tests pass in, and maxSamples is the longest
            // run they ask for.
            room.prepare (4, maxSamples);
            // The head has to be playing: while it is stopped, automation sits at the head's
            // position instead of following the block's stream time.
            playHead.play (0.0, 1000.0, false);
            info.sampleRate = 44100.0;
            info.blockSizeSamples = maxSamples;
            // info points at this object's own play head, so the runner must outlive the filters'
            // use of it, and a copy of the runner would still point at the first one's head.
            info.playHead = &playHead;
        }

        // Runs one filter over num samples of outside. The filter sees the room's view of the
        // buffer, so it can go from one channel to two although outside was made with one. Results
        // that may have been widened are read through lastView and outChannels.
        void run (AudioFilter& f, juce::AudioBuffer<float>& outside, int start, int num,
                  juce::Array<juce::MidiMessage>* midi = nullptr)
        {
            auto& view = room.referTo (outside, start, num);
            fervaline_engine::NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.destBuffer = &view;
            rc.channelRoom = &room;
            rc.bufferNumSamples = num;
            rc.midiBuffer = midi;
            // run does not advance timeSamples, so repeated calls play the same stretch of time
            // until a test moves it. With timeSamples at 66150 and start at 0 the block begins at
            // 66150 / 44100 = 1.5 s.
            rc.streamTime = { (timeSamples + start) / 44100.0, (timeSamples + start + num) / 44100.0 };
            f.applyToBuffer (rc);
            // Read after the call, because the filter may have changed the view's channel count.
            outChannels = view.getNumChannels();
            // The view belongs to the room. It can be passed back in as the next filter's input,
            // which is how the law test chains fader and meter.
            lastView = &view;
        }

        fervaline_engine::ChannelRoom room;
        fervaline_engine::PlayHead playHead;
        fervaline_engine::NodePrepareInfo info;
        juce::AudioBuffer<float>* lastView = nullptr;
        int outChannels = 0, timeSamples = 0;
    };

    // Fixture that keeps the current Edit in edit. The filters it hands out are plain pointers
    // reached through that Edit, so they have to be fetched again whenever another one is opened.
    class FaderFilterTest  : public fervaline_test::PluginTest
    {
    protected:
        void TearDown() override
        {
            // The default pan law is shared by the whole process. An ASSERT that leaves the law
            // test during its case with default law 2 would otherwise pass that law on to the
            // tests after it.
            fervaline_engine::setDefaultPanLaw (0);
            fervaline_engine::AudioFileManager::getInstance().clearFiles();
            PluginTest::TearDown();
        }

        /** An Edit whose first track holds a fader (with the attributes) and a meter. */
        VolumeAndPanFilter* openTrackFader (const juce::String& faderAttributes)
        {
            // The attributes are pasted into the XML as they are, so they must be complete
            // name="value" pairs; an empty string gives a fader with its defaults. The second
            // track has a meter but no fader, which gives the meter test a track that is not the
            // first.
            edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"><FILTER type=\"volume\" " + faderAttributes
                               + "/><FILTER type=\"level\"/></TRACK><TRACK mediaId=\"1234/2\"><FILTER type=\"level\"/></TRACK></EDIT>");
            return collectAudioTracks (*edit)[0]->getPluginList().getVolumeAndPanFilter();
        }

        // Returns the first meter in the track's list, or null if it has none. The index is used
        // as given, so it has to name an existing audio track.
        LevelMeterFilter* meterOf (int trackIndex) const
        {
            for (auto* f : collectAudioTracks (*edit)[trackIndex]->getPluginList().getFilters())
                if (auto* m = dynamic_cast<LevelMeterFilter*> (f))
                    return m;

            return nullptr;
        }

        static bool sox (const juce::StringArray& args, juce::String* output = nullptr)
        {
            // Starts at a failing value, so a run that leaves the exit code unset counts as a
            // failure.
            int exitCode = -1;
            auto all = args;
            all.insert (0, "sox");
            auto out = fervaline_test::runProgram (all, exitCode);

            if (output != nullptr)
                *output = out;

            return exitCode == 0;
        }

        /** sox's "Pk lev dB" of each channel of a stereo file (-inf as -200). */
        static std::pair<float, float> soxChannelPeaks (const juce::File& f)
        {
            juce::String out;
            EXPECT_TRUE (sox ({ f.getFullPathName(), "-n", "stats" }, &out)) << out;

            for (auto line : juce::StringArray::fromLines (out))
            {
                if (! line.startsWith ("Pk lev dB"))
                    continue;

                // The figures are padded with runs of spaces, which split into empty tokens. Once
                // these are removed the columns of a stereo file are overall, left and right, so
                // the channels are tokens 1 and 2. A mono file has a single column and ends in the
                // failure below.
                auto tokens = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("dB", false, false), true);
                tokens.removeEmptyStrings();

                // A silent channel is printed as -inf. The finite -200 is the same figure that
                // expectedDb gives for a zero gain, so the two can be compared for equality.
                auto value = [] (const juce::String& s) { return s.contains ("inf") ? -200.0f : s.getFloatValue(); };

                if (tokens.size() >= 3)
                    return { value (tokens[1]), value (tokens[2]) };
            }

            // ASSERT macros cannot be used in a function that returns a value, so this records the
            // failure and lets the caller go on with zeros.
            ADD_FAILURE() << "no peak levels in: " << out;
            return { 0.0f, 0.0f };
        }

        static juce::AudioBuffer<float> readFile (const juce::File& f)
        {
            juce::WavAudioFormat wav;
            // The reader takes over the released stream, and the true argument has the stream
            // deleted if no reader can be made for it.
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (f.createInputStream().release(), true));
            juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&b, 0, b.getNumSamples(), 0, true, true);
            return b;
        }
    };
}

//==============================================================================
TEST_F (FaderFilterTest, GainsOfTheLawsThroughSoxMeasuredFiles)
{
    // A 1 kHz sine at -6 dBFS, made by sox, goes through the fader (mono in, stereo out) and
    // the meter, is written by the engine's writer and judged by sox.
    auto sine = appDataFolder.getChildFile ("sine.wav");
    // Float samples keep the source free of rounding to integer steps, which leaves the fader's
    // gain as the thing being measured.
    ASSERT_TRUE (sox ({ "-n", "-r", "44100", "-c", "1", "-b", "32", "-e", "floating-point",
                        sine.getFullPathName(), "synth", "0.5", "sine", "1000", "gain", "-6" }));
    const auto source = readFile (sine);
    // The loop below copies channel 0 alone, and the case being tested is the fader's step from
    // mono to stereo.
    ASSERT_EQ (source.getNumChannels(), 1);

    struct Case
    {
        const char* name;
        float volumeDb, pan;
        // A law of -1 defers to the default law; the other values in the table choose a law
        // themselves.
        int law, defaultLaw;
        float expectedLeft, expectedRight;   // gains
    };

    // Law 0 multiplies the volume by 1 - pan on the left and 1 + pan on the right. At -6 dB and
    // half left that is 0.5012 x 1.5 = 0.7518 and 0.5012 x 0.5 = 0.2506, and hard right gives 0
    // and 2.
    const Case cases[] =
    {
        { "law 0, 0 dB, centre",         0.0f,  0.0f,  0, 0, 1.0f,       1.0f },
        { "law 2 centre",                0.0f,  0.0f,  2, 0, 0.7071068f, 0.7071068f },
        { "law 4 centre (-6 dB)",        0.0f,  0.0f,  4, 0, 0.5f,       0.5f },
        { "law 1 centre (-2.5 dB)",      0.0f,  0.0f,  1, 0, 0.7492736f, 0.7492736f },
        { "law 0 hard right",            0.0f,  1.0f,  0, 0, 0.0f,       2.0f },
        { "law 0 at -6 dB, half left",  -6.0f, -0.5f,  0, 0, 0.7518f,    0.2506f },
        { "law -1 follows the default",  0.0f,  0.0f, -1, 2, 0.7071068f, 0.7071068f },
        { "law 7 is the sine law",       0.0f,  0.0f,  7, 0, 0.7071068f, 0.7071068f },
        { "law 2 hard left",            -6.0f, -1.0f,  2, 0, 0.5011872f, 0.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set for each case, so that the default law 2 of one case does not reach the next.
        fervaline_engine::setDefaultPanLaw (c.defaultLaw);
        auto* fader = openTrackFader ("panLaw=\"" + juce::String (c.law) + "\"");
        ASSERT_NE (fader, nullptr);
        auto* meter = meterOf (0);
        ASSERT_NE (meter, nullptr);

        // Level and pan are set before initialising. Set afterwards, they would be reached by a
        // ramp in the first block, and that ramp's peak would end up in the file and spoil the
        // channels expected to be silent.
        fader->setVolumeDb (c.volumeDb);
        fader->setPan (c.pan);

        FaderBlockRunner runner (512);
        fader->baseClassInitialise (runner.info);
        meter->baseClassInitialise (runner.info);

        // c is a reference into the array, so the pointer difference is the case's index and each
        // case writes a file of its own.
        auto out = appDataFolder.getChildFile (juce::String ("out_") + juce::String (&c - cases) + ".wav");
        fervaline_engine::AudioFileWriter::Ptr writer
            = new fervaline_engine::AudioFileWriter (fervaline_engine::AudioFile (out),
                                                      fervaline_engine::AudioFileFormatManager::getInstance().getWavFormat(),
                                                      2, 44100.0, 32, {}, 0);
        ASSERT_TRUE (writer->isOpen());

        // Half a second is 22050 samples: 43 blocks of 512 make 22016, and the last block holds
        // the remaining 34.
        for (int start = 0; start < source.getNumSamples(); start += 512)
        {
            auto num = juce::jmin (512, source.getNumSamples() - start);
            juce::AudioBuffer<float> block (1, num);
            block.copyFrom (0, 0, source, 0, start, num);

            // Keeps earlier blocks out of the level read after the loop. The last 34 samples cover
            // about three quarters of a 1 kHz cycle, from just before its upper crest to past its
            // lower one, so they still contain the full peak.
            meter->getMeasurer().clear();
            runner.run (*fader, block, 0, num);
            ASSERT_EQ (runner.outChannels, 2);
            // The meter is fed the fader's stereo view and not the mono block, and the writer then
            // takes the view that comes out of the meter.
            runner.run (*meter, *runner.lastView, 0, num);
            ASSERT_TRUE (writer->appendBuffer (*runner.lastView, num));
        }

        // The writer has to be closed before sox opens the file, or the file might not be
        // complete.
        writer->closeForWriting();
        auto meterLeftDb = meter->levels[0].levelDb.load();
        fader->baseClassDeinitialise();
        meter->baseClassDeinitialise();

        auto peaks = soxChannelPeaks (out);
        // The source peaks at about half scale, or -6.02 dB. A gain of 0.7071 adds -3.01 dB,
        // giving -9.03 dB. Zero is handled apart because its logarithm is minus infinity.
        auto expectedDb = [] (float gain) { return gain > 0.0f ? -6.0206f + 20.0f * std::log10 (gain) : -200.0f; };

        // A silent channel gets no tolerance: one non-zero sample makes sox print a finite level
        // and the comparison with -200 fails.
        EXPECT_NEAR (peaks.first, expectedDb (c.expectedLeft), c.expectedLeft > 0.0f ? 0.05f : 0.0f);
        EXPECT_NEAR (peaks.second, expectedDb (c.expectedRight), c.expectedRight > 0.0f ? 0.05f : 0.0f);

        // Compared for an audible left channel only, since -200 is the parser's own figure for
        // silence and not a level the meter reports.
        if (c.expectedLeft > 0.0f)
            EXPECT_NEAR (meterLeftDb, peaks.first, 0.1f);
    }
}

TEST_F (FaderFilterTest, TextsAndParsesOfLevelsAndPans)
{
    auto* fader = openTrackFader ({});
    auto* volume = fader->getVolumeParameter();
    auto* pan = fader->getPanParameter();

    EXPECT_EQ (volume->valueToString (zeroDbPosition), "+0.00 dB");
    EXPECT_EQ (volume->valueToString (0.5f), "-7.86 dB");
    EXPECT_EQ (volume->valueToString (0.0f), "-INF dB");
    EXPECT_EQ (volume->valueToString (1.0f), "+6.00 dB");
    EXPECT_FLOAT_EQ (volume->stringToValue ("-INF dB"), 0.0f);
    // Such a low level parses to exactly 0, where the curve itself would give exp (-6.3) = 0.0018.
    EXPECT_FLOAT_EQ (volume->stringToValue ("-120 dB"), 0.0f);
    EXPECT_NEAR (volume->stringToValue ("+0.00 dB"), zeroDbPosition, 1.0e-6);

    EXPECT_EQ (pan->valueToString (0.0005f), "Centre");
    EXPECT_EQ (pan->valueToString (-0.25f), "-0.250 Left");
    EXPECT_EQ (pan->valueToString (0.25f), "+0.250 Right");
    EXPECT_FLOAT_EQ (pan->stringToValue ("0.3 Left"), -0.3f);
    // The word decides the side and the sign adds nothing, so the text that valueToString makes
    // reads back as the same pan.
    EXPECT_FLOAT_EQ (pan->stringToValue ("-0.300 Left"), -0.3f);
    EXPECT_FLOAT_EQ (pan->stringToValue ("+0.300 Right"), 0.3f);

    // A pan this close to the centre snaps to exactly 0. The next value, 0.3005, is kept with its
    // small step, which shows that pans elsewhere are not rounded to a grid.
    fader->setPan (0.004f);
    EXPECT_EQ (fader->getPan(), 0.0f);
    fader->setPan (0.0005f + 0.3f);
    EXPECT_FLOAT_EQ (fader->getPan(), 0.3005f);

    // The master's parameters have their own ids and show their own names alone.
    auto* master = edit->getMasterVolumeFilter();
    EXPECT_EQ (master->getVolumeParameter()->paramID, "master volume");
    EXPECT_EQ (master->getPanParameter()->paramID, "master pan");
    EXPECT_EQ (master->getVolumeParameter()->getFullPathName(), "Master volume");
    EXPECT_EQ (master->getPanParameter()->getFullName(), "Master pan");
    EXPECT_EQ (master->getVolumeParameter()->valueToString (zeroDbPosition), "+0.00 dB");
    EXPECT_EQ (volume->paramID, "volume");
    EXPECT_EQ (volume->getFullName(), "Volume & Pan Plugin >> Volume");
}

TEST_F (FaderFilterTest, BadValuesInTheFileNeverMakeABadGain)
{
    struct Case { const char* attributes; float left, right; bool setNaN = false; };
    // Out-of-range values are clamped: a volume of 7 becomes position 1, a pan of -5 becomes -1,
    // and a volume of -3 becomes silence. An unknown law gives 0.7071 at the centre, as law 7 does
    // in the law test.
    const Case cases[] =
    {
        { "",                               1.0f, 1.0f, true },   // NaNs read as 0 dB, centre
        { "volume=\"7\" pan=\"-5\"",        3.9905f, 0.0f },  // +6 dB (2 x 1.995), hard left
        { "panLaw=\"99\"",                  0.7071068f, 0.7071068f },
        { "volume=\"-3\"",                  0.0f, 0.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto* fader = openTrackFader (c.attributes);
        ASSERT_NE (fader, nullptr);

        if (c.setNaN)
        {
            // Written straight into the state, past setVolume and setPan, and before initialising,
            // so that the starting gains are worked out from the NaNs.
            fader->state.setProperty (IDs::volume, std::nan (""), nullptr);
            fader->state.setProperty (IDs::pan, std::nan (""), nullptr);
        }

        FaderBlockRunner runner (64);
        fader->baseClassInitialise (runner.info);

        juce::AudioBuffer<float> block (2, 64);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (block.getWritePointer (ch), 1.0f, 64);

        runner.run (*fader, block, 0, 64);
        // The block is already stereo, so the view's samples are the block's own and can be read
        // here. The narrow tolerance holds because the gains were taken at initialisation and
        // nothing has to ramp.
        EXPECT_NEAR (block.getSample (0, 63), c.left, 1.0e-3);
        EXPECT_NEAR (block.getSample (1, 63), c.right, 1.0e-3);
        EXPECT_TRUE (std::isfinite (fader->getLastLeftGain()) && std::isfinite (fader->getLastRightGain()));
        fader->baseClassDeinitialise();
    }
}

TEST_F (FaderFilterTest, BlocksRampMidiAndChannelCounts)
{
    // Initialised at position 1.0, so the ramp below starts from a gain of 1.9953.
    auto* fader = openTrackFader ("volume=\"1.0\"");
    FaderBlockRunner runner (64);
    fader->baseClassInitialise (runner.info);

    // A new level ramps from the last gains across the block.
    fader->setVolumeDb (0.0f);
    juce::AudioBuffer<float> block (1, 64);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 1.0f, 64);
    runner.run (*fader, block, 0, 64);
    ASSERT_EQ (runner.outChannels, 2);
    EXPECT_NEAR (runner.lastView->getSample (0, 0), 1.9953f, 1.0e-3);
    // A straight ramp in 64 steps has not quite arrived at its last sample: 1.9953 - 0.9953 x 63 /
    // 64 = 1.0156. Hence the tolerance of 0.02.
    EXPECT_NEAR (runner.lastView->getSample (1, 63), 1.0f, 0.02f);
    EXPECT_EQ (runner.lastView->getSample (0, 10), runner.lastView->getSample (1, 10));

    // Four channels leave as two; a disabled fader leaves the block as it came.
    juce::AudioBuffer<float> wide (4, 64);
    wide.clear();
    runner.run (*fader, wide, 0, 64);
    EXPECT_EQ (runner.outChannels, 2);

    fader->setEnabled (false);
    juce::AudioBuffer<float> mono (1, 64);
    juce::FloatVectorOperations::fill (mono.getWritePointer (0), 0.5f, 64);
    runner.run (*fader, mono, 0, 64);
    // A disabled fader does not widen either: mono stays mono.
    EXPECT_EQ (runner.outChannels, 1);
    EXPECT_EQ (mono.getSample (0, 63), 0.5f);
    fader->setEnabled (true);

    // Velocities follow the volume only with applyToMidi; other messages are left alone.
    struct Case { float position; bool apply; int expected; };
    // Velocity 100 at position 1.0 would be 100 x 1.9953 = 199.5 and is capped at 127. Each case
    // changes the level just before its block, yet the full change is expected at once: velocities
    // take the new level and not the ramp.
    const Case cases[] = { { 1.0f, true, 127 }, { 0.0f, true, 0 }, { 1.0f, false, 100 }, { zeroDbPosition, true, 100 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.position) + (c.apply ? " applied" : " not applied"));
        fader->setVolume (c.position);
        fader->setBoolOption (c.apply);
        juce::Array<juce::MidiMessage> midi { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
                                              juce::MidiMessage::controllerEvent (1, 7, 100) };
        runner.run (*fader, block, 0, 64, &midi);
        EXPECT_EQ (midi[0].getVelocity(), c.expected);
        EXPECT_EQ (midi[1].getControllerValue(), 100);
    }

    // The last case switched the option on, so this shows that setBoolOption stores it in the
    // state as applyToMidi.
    EXPECT_TRUE (fader->state[IDs::applyToMidi]);
    fader->baseClassDeinitialise();
}

TEST_F (FaderFilterTest, MuteKeepsTheLevelAndQuietFadersMuteToo)
{
    auto* fader = openTrackFader ({});

    struct Case { const char* name; float startDb; bool muteFirst; float afterDb; };
    // One call toggles. With a level kept from an earlier mute it goes back to that level; with
    // none kept it drops to -100 dB, or rises to 0 dB if it is at -100 dB already. At -95 dB the
    // fader is quiet but not silent, so it still mutes and keeps its level.
    const Case cases[] =
    {
        { "audible fader mutes",                 -12.0f, false, -100.0f },
        { "muted fader comes back to its level", -12.0f, true,  -12.0f },
        { "-95 dB with nothing kept mutes",      -95.0f, false, -100.0f },
        { "-95 dB muted comes back",             -95.0f, true,  -95.0f },
        { "silence with nothing kept is 0 dB",  -100.0f, false,   0.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new Edit for each case, so that no kept level is carried over from the one before.
        fader = openTrackFader ({});
        fader->setVolumeDb (c.startDb);

        if (c.muteFirst)
            fader->muteOrUnmute();

        fader->muteOrUnmute();
        EXPECT_NEAR (fader->getVolumeDb(), c.afterDb, 0.02f);
    }
}

//==============================================================================
TEST_F (FaderFilterTest, ParentVcasOffsetTheTrackFader)
{
    struct Case
    {
        const char* name;
        float outerVcaDb, innerVcaDb, faderPosition;
        bool ignoreVca;
        float expectedPosition;   // of the gain the track plays at
    };

    // Each VCA adds its position minus 0.7408 to the fader's. Two at -6 dB (0.5488) give 0.7408 -
    // 2 x 0.1920 = 0.3568, or -14.6 dB, and not the -12 dB that adding decibels would give. A VCA
    // at -97 dB silences the chain whatever the others add: plain adding would leave 0.7408 +
    // 0.2592 - 0.7350 = 0.2650.
    const Case cases[] =
    {
        { "VCAs at 0 dB change nothing",     0.0f,    0.0f,  1.0f, false, 1.0f },
        { "-100 dB keeps the excess",       -100.0f,  0.0f,  1.0f, false, 1.0f - zeroDbPosition },
        { "-100 dB silences 0 dB",          -100.0f,  0.0f,  zeroDbPosition, false, 0.0f },
        { "-97 dB silences the chain",        6.0f, -97.0f,  zeroDbPosition, false, 0.0f },
        { "offsets add as positions",        -6.0f,  -6.0f,  zeroDbPosition, false,
              zeroDbPosition + 2.0f * (std::exp (-0.6f) - zeroDbPosition) },
        { "ignoreVca",                      -100.0f,  0.0f,  zeroDbPosition, true, zeroDbPosition },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Seven decimals keep the position close enough for the 1.0e-4 gain check after its trip
        // through text.
        auto vca = [] (float dB) { return "<FILTER type=\"vca\" volume=\"" + juce::String (fervaline_engine::decibelsToFaderPosition (dB), 7) + "\"/>"; };
        edit = openEdit ("<EDIT><FOLDERTRACK mediaId=\"1234/5\">" + vca (c.outerVcaDb)
                           + "<FOLDERTRACK mediaId=\"1234/6\">" + vca (c.innerVcaDb)
                           + "<TRACK mediaId=\"1234/1\"><FILTER type=\"volume\" volume=\"" + juce::String (c.faderPosition, 7)
                           + "\" ignoreVca=\"" + juce::String ((int) c.ignoreVca) + "\"/></TRACK></FOLDERTRACK></FOLDERTRACK></EDIT>");
        auto* track = collectAudioTracks (*edit)[0];
        auto* fader = track->getPluginList().getVolumeAndPanFilter();
        ASSERT_NE (fader, nullptr);

        FaderBlockRunner runner (64);
        fader->baseClassInitialise (runner.info);
        EXPECT_EQ (fader->getVcaTrack() != nullptr, ! c.ignoreVca);

        juce::AudioBuffer<float> block (2, 64);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (block.getWritePointer (ch), 1.0f, 64);

        runner.run (*fader, block, 0, 64);
        runner.run (*fader, block, 0, 64);   // past the ramp from the gains without VCA
        // The same samples have been through the fader twice by now, so the last gain is checked
        // and not the audio.
        EXPECT_NEAR (fader->getLastLeftGain(), fervaline_engine::faderPositionToGain (c.expectedPosition), 1.0e-4);

        // getParentVcaDb is given the track and not the fader, so the fader's ignoreVca has no
        // bearing on it.
        if (! c.ignoreVca)
        {
            // Takes the fader back out of the expected position to leave the VCA chain's own
            // level. With two VCAs at -6 dB that is 0.7408 + 0.3568 - 0.7408 = 0.3568, or -14.6
            // dB. The lower limit covers positions at or around 0.
            auto expectedDb = juce::jmax (-100.0f, fervaline_engine::faderPositionToDecibels (zeroDbPosition + c.expectedPosition - c.faderPosition));
            EXPECT_NEAR (VolumeAndPanFilter::getParentVcaDb (*track, 0.0), expectedDb, 0.01f);
        }

        fader->baseClassDeinitialise();
    }
}

TEST_F (FaderFilterTest, VcaFaderAndFolderLevel)
{
    // Three situations in one Edit: a folder with a VCA and a child track, a folder without a VCA,
    // and a VCA on a plain track outside any folder.
    edit = openEdit ("<EDIT><FOLDERTRACK mediaId=\"1234/5\"><FILTER type=\"vca\"/><TRACK mediaId=\"1234/1\"><FILTER type=\"volume\"/></TRACK></FOLDERTRACK>"
                     "<FOLDERTRACK mediaId=\"1234/6\"/><TRACK mediaId=\"1234/2\"><FILTER type=\"vca\"/></TRACK></EDIT>");
    juce::Array<fervaline_engine::FolderTrack*> folders;

    for (auto* t : collectAllTracks (*edit))
        if (auto* f = dynamic_cast<fervaline_engine::FolderTrack*> (t))
            folders.add (f);

    ASSERT_EQ (folders.size(), 2);
    auto* folder = folders[0];
    auto* empty = folders[1];

    auto* vca = folder->getVcaFilter();
    ASSERT_NE (vca, nullptr);
    EXPECT_EQ (vca->getVolumeParameter()->paramID, "vca");
    EXPECT_EQ (vca->getVolumeParameter()->valueToString (zeroDbPosition), "+0.00 dB");
    EXPECT_FALSE (vca->allowedOnClips());
    EXPECT_FALSE (vca->allowedInRacks());
    EXPECT_TRUE (vca->isNonProcessing());
    EXPECT_FALSE (vca->isMovable());   // nothing else on the folder

    vca->setVolumeDb (-12.0f);
    EXPECT_NEAR (folder->getVcaLevelDb (0.0), -12.0f, 1.0e-4);
    vca->muteOrUnmute();
    EXPECT_FLOAT_EQ (folder->getVcaLevelDb (0.0), -100.0f);
    vca->muteOrUnmute();
    EXPECT_NEAR (folder->getVcaLevelDb (0.0), -12.0f, 0.02f);

    // An automated VCA: read from its curve at a time here, and stepped along it by the
    // track's fader while blocks play (nothing else plays a folder's chain).
    auto& curve = vca->getVolumeParameter()->getCurve();
    // The curve climbs from -20 dB to 0 dB in the first second and stays there, so a reading at
    // 1.5 s does not depend on how points are interpolated.
    curve.addPoint (0.0, fervaline_engine::decibelsToFaderPosition (-20.0f), 0.0f);
    curve.addPoint (1.0, zeroDbPosition, 0.0f);
    curve.addPoint (2.0, zeroDbPosition, 0.0f);
    // Has to follow the last addPoint, as it brings the automation up to date with the curve.
    vca->updateInterpolatedPoints();
    EXPECT_NEAR (folder->getVcaLevelDb (0.0), -20.0f, 0.01f);
    EXPECT_NEAR (folder->getVcaLevelDb (1.5), 0.0f, 0.01f);

    auto* fader = collectAudioTracks (*edit)[0]->getPluginList().getVolumeAndPanFilter();
    ASSERT_NE (fader, nullptr);
    FaderBlockRunner runner (64);
    fader->baseClassInitialise (runner.info);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    runner.run (*fader, block, 0, 64);
    // A second block at the same time, so that the gain kept in quiet is a settled one and not the
    // end of the first block's ramp.
    runner.run (*fader, block, 0, 64);
    // A block lasts 1.45 ms, in which the curve rises by at most about 0.05 dB, well inside the
    // tolerance.
    EXPECT_NEAR (vca->getVolumeDb(), -20.0f, 0.2f);
    auto quiet = fader->getLastLeftGain();
    runner.timeSamples = 66150;   // 1.5 s
    runner.run (*fader, block, 0, 64);
    EXPECT_NEAR (vca->getVolumeDb(), 0.0f, 0.2f);
    EXPECT_GT (fader->getLastLeftGain(), quiet);
    fader->baseClassDeinitialise();

    // Switched off, the VCA counts as 0 dB despite its curve, the same as a folder that has none.
    vca->setEnabled (false);
    EXPECT_FLOAT_EQ (folder->getVcaLevelDb (0.0), 0.0f);
    EXPECT_FLOAT_EQ (empty->getVcaLevelDb (0.0), 0.0f);

    // A VCA outside a folder (loaded from a file) is followed by nothing.
    auto* outside = collectAudioTracks (*edit)[1];
    EXPECT_EQ (VolumeAndPanFilter::getParentVcaDb (*outside, 0.0), 0.0f);

    // Beside a processing plug-in (a submix) the VCA can be moved; beside a text it cannot.
    for (auto* other : { "counting", "text" })
    {
        SCOPED_TRACE (other);
        edit = openEdit (juce::String ("<EDIT><FOLDERTRACK mediaId=\"1234/5\"><FILTER type=\"vca\"/><FILTER type=\"") + other
                           + "\"/></FOLDERTRACK></EDIT>");

        int found = 0;

        for (auto* t : collectAllTracks (*edit))
            if (auto* f = dynamic_cast<fervaline_engine::FolderTrack*> (t))
                if (auto* v = f->getVcaFilter(); v != nullptr && ++found > 0)
                    EXPECT_EQ (v->isMovable(), juce::String (other) == "counting");

        // The check inside the loop runs only where a VCA is found, so without this count the test
        // could pass having checked nothing.
        EXPECT_EQ (found, 1);
    }
}

//==============================================================================
TEST_F (FaderFilterTest, MeterCutsChannelsAndReportsItsTrack)
{
    openTrackFader ({});
    auto* meter = meterOf (1);
    ASSERT_NE (meter, nullptr);
    EXPECT_FALSE (meter->canBeDisabled());
    meter->setEnabled (false);
    EXPECT_TRUE (meter->isEnabled());

    FaderBlockRunner runner (64);
    meter->baseClassInitialise (runner.info);
    // Counted over every track of the Edit, in its visiting order.
    EXPECT_EQ (meter->getControllerChannel(), collectAllTracks (*edit).indexOf (collectAudioTracks (*edit)[1]));
    // An index above 0 shows that the channel was really looked up and did not come from a
    // first-track default.
    EXPECT_GT (meter->getControllerChannel(), 0);

    juce::AudioBuffer<float> wide (4, 64);
    wide.clear();
    // The loudest sample sits on a channel the meter cuts off. Were it still counted the level
    // would be nearer 0 dB; 0.5 on channel 1 gives -6.02 dB.
    wide.setSample (3, 5, 1.0f);
    wide.setSample (1, 5, 0.5f);
    runner.run (*meter, wide, 0, 64);
    EXPECT_EQ (runner.outChannels, 2);
    EXPECT_NEAR (meter->levels[1].levelDb.load(), -6.0206f, 1.0e-3);

    juce::AudioBuffer<float> mono (1, 64);
    mono.clear();
    runner.run (*meter, mono, 0, 64);
    EXPECT_EQ (runner.outChannels, 1);

    // MIDI levels only with showMidi.
    meter->getMeasurer().clear();
    juce::Array<juce::MidiMessage> midi { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) };
    runner.run (*meter, mono, 0, 64, &midi);
    EXPECT_FLOAT_EQ (meter->midiLevelDb.load(), -100.0f);
    meter->showMidi = true;
    runner.run (*meter, mono, 0, 64, &midi);
    EXPECT_NEAR (meter->midiLevelDb.load(), 0.0f, 1.0e-4);

    // The controller manager hears the level of the Edit it follows only.
    auto& ecm = *fervaline_engine::ExternalControllerManager::getInstance();
    fervaline_test::ScopedRecordingSurface surface (ecm);
    // The manager follows no Edit yet, so the level must not get through to the surface.
    meter->sendLevelToController();
    EXPECT_TRUE (surface->callsTo ("channelLevelChanged").isEmpty());

    ecm.setCurrentEdit (&edit->getViewState(), nullptr);
    // Changing the current Edit may make calls of its own, so the record is emptied before the
    // level is sent.
    surface->clear();
    runner.run (*meter, wide, 0, 64);
    meter->sendLevelToController();

    // The meter's track is the first channel track: channel 0 of the bank.
    auto levels = surface->callsTo ("channelLevelChanged");
    ASSERT_EQ (levels.size(), 1);
    EXPECT_TRUE (levels[0].startsWith ("channelLevelChanged " + juce::String (ecm.getChannelForTrackIndex (meter->getControllerChannel())) + " "));
    EXPECT_GT (surface->levels.getLast(), 0.0f);
    // The manager is shared and outlives this test, so it has to let go of the Edit before the
    // fixture closes it.
    ecm.setCurrentEdit (nullptr, nullptr);

    meter->baseClassDeinitialise();

    // Off any track (a rack, a clip) there is no channel.
    auto loose = LevelMeterFilter::createState();
    LevelMeterFilter::Ptr looseMeter = new LevelMeterFilter ({ *edit, loose });
    looseMeter->baseClassInitialise (runner.info);
    EXPECT_EQ (looseMeter->getControllerChannel(), -1);
    looseMeter->baseClassDeinitialise();
}

TEST_F (FaderFilterTest, RegisteredInOrderAndMadeByDefault)
{
    openTrackFader ({});
    auto types = manager().getRegisteredBuiltInTypes();
    auto first = types.indexOf ("volume");
    // Without this a missing type would give -1, and the lines below would compare against the
    // wrong entries.
    ASSERT_GE (first, 0);
    EXPECT_EQ (types[first + 1], "vca");
    EXPECT_EQ (types[first + 2], "level");

    for (auto* type : { "vca", "level" })
    {
        SCOPED_TRACE (type);
        juce::ValueTree v (IDs::FILTER);
        v.setProperty (IDs::type, type, nullptr);
        auto f = edit->getPluginCache().getOrCreateFilterFor (v);
        ASSERT_NE (f, nullptr);
        EXPECT_EQ (f->getPluginType(), type);
    }

    // State makers name the type and nothing else.
    for (auto v : { VolumeAndPanFilter::createState(), VcaFilter::createState(), LevelMeterFilter::createState() })
        EXPECT_EQ (v.getNumProperties(), 1);

    // Restoring copies what the source holds and leaves the rest.
    auto* fader = collectAudioTracks (*edit)[0]->getPluginList().getVolumeAndPanFilter();
    // The source below has no pan, so this value must survive the restore.
    fader->setPan (0.5f);
    juce::ValueTree source (IDs::FILTER);
    source.setProperty (IDs::volume, 0.25f, nullptr);
    source.setProperty (IDs::panLaw, 3, nullptr);
    source.setProperty (IDs::ignoreVca, true, nullptr);
    fader->restorePluginStateFromValueTree (source);
    EXPECT_FLOAT_EQ (fader->getVolume(), 0.25f);
    EXPECT_FLOAT_EQ (fader->getPan(), 0.5f);
    EXPECT_EQ (fader->getPanLaw(), 3);
    EXPECT_TRUE (fader->isIgnoringVca());
}
