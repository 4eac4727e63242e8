/*
 * Measures what a file preview really sounds like at the output: the program plays into a JACK
 * server started for the test, a separate process records its ports, and sox analyses the
 * recording. The test opens the server and the device, writes one tone of known peak and sets
 * three slot levels. It then records once for each slot through the same player. Gain is judged as
 * the difference between the recorded peak and the source's peak, and the sounding time shows that
 * the tone played whole and just once.
 */
#include "../support/WindowTest.h"
#include "support/fervaline_JackToolCommand.h"
#include "support/fervaline_JackTestServer.h"
#include "ui/FilePreviewPlayer.h"
#include "ui/PreviewManager.h"
#include "ui/PreviewVolume.h"
#include "ui/PreviewVolumeFilter.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** A file preview played on a dummy JACK server of the test's own and recorded from the
        program's output ports by tests/helpers/jack_audio_capture.py; sox judges the level and
        how long the tone lasts. */
    class PreviewJackTest  : public fervaline_test::WindowTest
    {
    protected:
        // Used both to write the tone and to judge the recording, so changing it moves both
        // together. The tone stays below full scale.
        static constexpr double sourcePeakDb = -6.0;

        void SetUp() override
        {
            WindowTest::SetUp();
            services.fallbackFilterCreator = PreviewVolumeFilter::createFor;
        }

        // The order matters: the previews stop first, then the devices shut down and the audio
        // device closes, and only then is the server released.
        void TearDown() override
        {
            PreviewManager::deleteInstance();
            PreviewVolume::deleteInstance();

            // A skipped test may never have made a device manager, and tearing down must not
            // create one.
            if (auto* dm = DeviceManager::getInstanceWithoutCreating())
            {
                dm->shutdown();
                dm->clearAllDevices();
                dm->getAudioDeviceManager().closeAudioDevice();   // the client goes before its server
            }

            MixerAudioNode::updateNumCPUs (1);
            server = nullptr;
            AudioFileManager::getInstance().clearFiles();
            WindowTest::TearDown();
        }

        /** Runs sox; its text output (stats go to stderr, which runProgram keeps). */
        static juce::String sox (const juce::StringArray& args)
        {
            // The exit code is not passed on, so callers have only the text to go by.
            int exitCode = -1;
            juce::StringArray all { "sox" };
            all.addArray (args);
            return fervaline_test::runProgram (all, exitCode, 20000);
        }

        /** The overall peak in dB, -inf for silence. */
        static double peakDb (const juce::File& f)
        {
            // The stats line gives the overall value first and the channels after it, and
            // getDoubleValue reads just that first number. If sox prints no such line the text is
            // empty and the result is 0.0, a peak that fails each of the cases below.
            auto line = sox ({ f.getFullPathName(), "-n", "stats" }).fromFirstOccurrenceOf ("Pk lev dB", false, false)
                                                                     .upToFirstOccurrenceOf ("\n", false, false).trim();
            return line.startsWith ("-inf") ? -std::numeric_limits<double>::infinity() : line.getDoubleValue();
        }

        /** Seconds from the first to the last sound above -60 dB (0 for silence). */
        double soundingSeconds (const juce::File& f)
        {
            // The silence effect as used here trims only the start, so the sound is reversed,
            // trimmed again and reversed back to cut the tail too. The trimmed file is overwritten
            // on each call.
            auto trimmed = appDataFolder.getChildFile ("trimmed.wav");
            sox ({ f.getFullPathName(), trimmed.getFullPathName(),
                   "silence", "1", "0.002", "-60d", "reverse", "silence", "1", "0.002", "-60d", "reverse" });
            int exitCode = -1;
            auto text = fervaline_test::runProgram ({ "soxi", "-D", trimmed.getFullPathName() }, exitCode, 20000);
            return exitCode == 0 ? text.trim().getDoubleValue() : 0.0;
        }

        /** Starts recording the program's output, and once the recorder is connected (it records
            from then on) plays the file through the player at the slot; the recording, or none. */
        juce::File playAndCapture (FilePreviewPlayer& player, const juce::File& tone, int slot,
                                   const juce::String& name, juce::String& talk)
        {
            auto out = appDataFolder.getChildFile (name + ".wav");
            juce::ChildProcess recorder;
            juce::StringArray args { "/usr/bin/python3", fervaline_test::getTestSourceFolder().getChildFile ("helpers/jack_audio_capture.py").getFullPathName(),
                                     "--name", "previewcapture", "--source", "Fervaline", "--settle", "0", "--seconds", "5",
                                     "--gaps", out.getFullPathName() + ".gaps", "--out", out.getFullPathName() };

            // When the recorder does not start, talk stays as it was and nothing is loaded.
            if (! recorder.start (args))
                return {};

            // Asks the server for its port list until the recorder's second input shows up in it,
            // for 20 s at most. Loading any earlier could lose the beginning of the tone and make
            // it measure too short.
            auto connected = fervaline_test::pumpUntil ([]
            {
                int exitCode = -1;
                return fervaline_test::runProgram (fervaline_test::jackToolCommand ("jack_lsp", { "-c" }), exitCode, 5000).contains ("previewcapture:in_2");
            }, 20000);

            if (connected)
                player.loadFile (tone, false, nullptr, slot);

            // Pumping keeps the message loop running while the recorder finishes by itself; the
            // output and the exit code are read only after that.
            fervaline_test::pumpUntil ([&] { return ! recorder.isRunning(); }, 30000);
            talk = recorder.readAllProcessOutput();
            // Unloads whether or not the recording succeeded, so the next slot starts with an
            // empty player.
            player.unloadFile();
            return connected && ! recorder.isRunning() && recorder.getExitCode() == 0 && out.existsAsFile() ? out : juce::File();
        }

        // A member and not a local of the test, so that it is still alive when TearDown closes the
        // device, even after a failed assertion has ended the test early.
        std::unique_ptr<fervaline_test::OwnJackServer> server;
    };
}

TEST_F (PreviewJackTest, AFilePreviewIsHeardAtTheJackPortsAtItsSlotsLevel)
{
    if (fervaline_test::getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    server = fervaline_test::startOwnJackServer();
    ASSERT_NE (server, nullptr);
    ASSERT_TRUE (fervaline_test::openDeviceManagerOnTestServer());
    // The tone below is written at the same rate, so playing it calls for no rate conversion that
    // could shift its peak.
    ASSERT_EQ (DeviceManager::getInstance()->getSampleRate(), 48000.0);

    auto tone = appDataFolder.getChildFile ("tone.wav");
    ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "48000", "-c", "2", "-b", "24", tone.getFullPathName(),
                                           "synth", "1", "sine", "440", "gain", juce::String (sourcePeakDb) }));

    // Slot 1 is turned down; slot 2 is pulled to the bottom (the control: it must be silent).
    auto& levels = *PreviewVolume::getInstance();
    // All three levels are set before the first load and differ from one another, so a preview
    // playing at the wrong slot's level shows up in the measured gain.
    levels.setVolumeDb (0.0f, 0);
    levels.setVolumeDb (-20.0f, 1);
    levels.setVolumeDb (PreviewVolume::silenceDb, 2);

    struct Case { const char* name; int slot; double gainDb; };
    const Case cases[] = {
        { "slot 0 at 0 dB: unity",       0, 0.0 },
        { "slot 1 at -20 dB",            1, -20.0 },
        { "slot 2 at the bottom: silent", 2, -std::numeric_limits<double>::infinity() },
    };

    FilePreviewPlayer player;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String talk;
        // The slot number in the name gives each case a recording of its own.
        auto recorded = playAndCapture (player, tone, c.slot, "capture" + juce::String (c.slot), talk);
        ASSERT_TRUE (recorded.existsAsFile()) << talk;

        auto peak = peakDb (recorded);

        // Silence has no finite gain to compare: a peak of -inf minus an expected -inf would not
        // be a number. So this case asks only for a peak under -90 dB, which -inf also meets, and
        // skips the length check.
        if (std::isinf (c.gainDb))
        {
            EXPECT_LT (peak, -90.0);
            continue;
        }

        // For slot 1 the recording should peak near -26 dB: -26 - (-6) = -20, the slot's gain.
        EXPECT_NEAR (peak - sourcePeakDb, c.gainDb, 0.5);
        // A cut-off start or a repeated tone would fall outside 0.95 to 1.05 s.
        EXPECT_NEAR (soundingSeconds (recorded), 1.0, 0.05) << "the whole second plays, once";
    }
}
