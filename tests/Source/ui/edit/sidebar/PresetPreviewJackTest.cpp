/*
 * Checks by ear, so to speak, that a live preset preview sounds: a JACK peer sends a note, the
 * preview's hidden Edit plays it, and a recorder process writes the program's output to a file
 * whose peak is measured. The test opens the server and device manager, adds the peer's port as a
 * MIDI input, stores the settings and only then makes the preview. A start file links the two
 * sides: the peer holds its note until capture creates that file. The same round is repeated with
 * the preview off and must give silence.
 */
#include "../../support/MouseDriver.h"
#include "../../support/WindowTest.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_JackToolCommand.h"
#include "ui/PreviewManager.h"
#include "ui/PreviewVolume.h"
#include "ui/PreviewVolumeFilter.h"
#include "ui/edit/sidebar/PresetPreview.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_InputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h>
#include <fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h>
#include <fervaline_engine/playback/devices/ports/fervaline_JackMidiPortBackend.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;
using PresetPreview = PreviewComponent::PresetPreview;

namespace
{
    /** The live preset preview on a dummy JACK server of the test's own: a JACK MIDI peer plays
        a note into the hidden Edit, whose preset holds Debian's MDA Piano (an LV2 instrument),
        and tests/helpers/jack_audio_capture.py records the program's output ports; sox judges. */
    class PresetPreviewJackTest  : public fervaline_test::WindowTest
    {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            services.fallbackFilterCreator = PreviewVolumeFilter::createFor;
        }

        void TearDown() override
        {
            // The preview goes first, because its hidden Edit plays through the devices, ports and
            // server that are taken down below.
            preview = nullptr;
            GlobalFunctions::setSettingValue (PresetPreview::livePreviewSetting, false);
            PreviewManager::deleteInstance();
            PreviewVolume::deleteInstance();

            // A test that skipped or failed early may have no device manager, and one should not
            // be created just to be closed.
            if (auto* dm = DeviceManager::getInstanceWithoutCreating())
            {
                dm->shutdown();
                dm->clearAllDevices();
                dm->getAudioDeviceManager().closeAudioDevice();
            }

            // This pointer does not own its device, so it is dropped once the devices are cleared.
            // The device was built with a raw pointer to the port backend, which is why the
            // backend is released only now.
            keys = nullptr;
            ports.reset();
            peer.reset();
            MixerAudioNode::updateNumCPUs (1);
            // The server stops after the port backend and the peer, which are its clients.
            server = nullptr;
            WindowTest::TearDown();
        }

        /** The peak of a recording in dB, -inf for silence. */
        static double peakDb (const juce::File& f)
        {
            int exitCode = -1;
            auto line = fervaline_test::runProgram ({ "sox", f.getFullPathName(), "-n", "stats" }, exitCode, 20000)
                            .fromFirstOccurrenceOf ("Pk lev dB", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
            // Both sox's own "-inf" and output with no peak line give minus infinity. Otherwise
            // the first number after the label counts, which is sox's overall column: "-12.3
            // -12.3  -14.0" gives -12.3.
            return line.startsWith ("-inf") || line.isEmpty() ? -std::numeric_limits<double>::infinity() : line.getDoubleValue();
        }

        /** Records the program's output for a few seconds; once the recorder is connected the peer
            is told to play (its start file). The recording, or none. */
        juce::File capture (const juce::String& name, const juce::File& startFile)
        {
            auto out = appDataFolder.getChildFile (name + ".wav");
            juce::ChildProcess recorder;
            juce::StringArray args { "/usr/bin/python3", fervaline_test::getTestSourceFolder().getChildFile ("helpers/jack_audio_capture.py").getFullPathName(),
                                     "--name", "presetcapture" + name, "--source", "Fervaline", "--settle", "0", "--seconds", "3",
                                     "--gaps", out.getFullPathName() + ".gaps", "--out", out.getFullPathName() };

            if (! recorder.start (args))
                return {};

            // Asks jack_lsp again and again until the recorder's second input port is listed. The
            // name passed to capture is part of the client name, so the "on" and "off" recorders
            // can't be confused.
            const auto connected = fervaline_test::pumpUntil ([&]
            {
                int exitCode = -1;
                return fervaline_test::runProgram (fervaline_test::jackToolCommand ("jack_lsp", { "-c" }), exitCode, 5000)
                         .contains ("presetcapture" + name + ":in_2");
            }, 20000);

            if (connected)
                startFile.create();

            // Waits for the recorder to end even when its port never showed up. The exit code read
            // next is only meaningful once the process has finished.
            fervaline_test::pumpUntil ([&] { return ! recorder.isRunning(); }, 30000);
            // A default File never exists, so each failure here reaches the caller as a failed
            // existsAsFile check.
            return connected && recorder.getExitCode() == 0 && out.existsAsFile() ? out : juce::File();
        }

        /** A peer that plays a note on once its start file appears, and the device of its port. */
        void connectKeys (const juce::File& startFile)
        {
            ports = std::make_unique<JackMidiPortBackend> (fervaline_test::uniqueClientName ("FervalinePresetKeys"));
            // The random number keeps the second peer's name apart from the first's, as the port
            // is looked up by that name below.
            peer = std::make_unique<fervaline_test::JackMidiPeer> ("keys" + juce::String (juce::Random::getSystemRandom().nextInt (1000000)),
                                                                   8.0, juce::StringArray(),
                                                                   juce::StringArray { "--start-file", startFile.getFullPathName(), "--at", "0.3:903c7f" });
            ASSERT_TRUE (peer->waitUntilListed (*ports));
            const auto names = ports->getInputPortNames();
            const auto index = names.indexOf (peer->name + ":out");
            // indexOf gives -1 for a missing name, which must not go on to be used as a port
            // index.
            ASSERT_GE (index, 0);

            auto* dm = DeviceManager::getInstance();
            // The device manager takes ownership and keys only observes. The cast fits because the
            // object handed over is of that very type.
            keys = static_cast<PhysicalMidiInputDevice*> (dm->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> (names[index], index, ports.get())));
            ASSERT_NE (keys, nullptr);
            // Enabling is tried again on each round until it holds, for up to ten seconds.
            ASSERT_TRUE (fervaline_test::pumpUntil ([&] { if (! keys->isEnabled()) keys->setEnabled (true); return keys->isEnabled(); }, 10000));
            ASSERT_TRUE (keys->isEndToEndEnabled()) << "MIDI inputs monitor from the start";
        }

        std::unique_ptr<fervaline_test::OwnJackServer> server;
        std::unique_ptr<JackMidiPortBackend> ports;
        PhysicalMidiInputDevice* keys = nullptr;
        std::unique_ptr<fervaline_test::JackMidiPeer> peer;
        std::unique_ptr<PresetPreview> preview;
    };
}

TEST_F (PresetPreviewJackTest, ANoteFromAJackMidiInputIsHeardThroughThePresetUntilPreviewGoesOff)
{
    if (fervaline_test::getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    const auto piano = fervaline_test::LV2Peers::describe (fervaline_test::LV2Peers::piano);
    ASSERT_TRUE (piano.name.isNotEmpty()) << "MDA Piano (mda-lv2) is installed by scripts/install-deps";

    server = fervaline_test::startOwnJackServer();
    ASSERT_NE (server, nullptr);
    ASSERT_TRUE (fervaline_test::openDeviceManagerOnTestServer());
    FilterManager::getInstance()->initialise();
    FilterManager::getInstance()->getKnownPluginList().addType (piano);

    const auto firstStart = appDataFolder.getChildFile ("first.start");
    connectKeys (firstStart);
    // Both settings are stored before the PresetPreview is made, and the input is chosen by the
    // device's alias.
    GlobalFunctions::setSettingValue (PresetPreview::inputsSetting, keys->getAlias());
    GlobalFunctions::setSettingValue (PresetPreview::livePreviewSetting, true);

    juce::ValueTree preset ("PRESET");
    preset.setProperty ("name", "Piano", nullptr);
    preset.appendChild (VSTPlugin::createState (piano), nullptr);

    preview = std::make_unique<PresetPreview> (0);
    preview->setItem (preset);
    ASSERT_NE (preview->getPreviewEdit(), nullptr);

    auto* track = preview->getPreviewEdit()->getFirstAudioTrack();
    ASSERT_NE (track, nullptr);
    ASSERT_EQ (track->getInputDevice (0), keys) << "the chosen input feeds the hidden track";
    EXPECT_FALSE (preview->getWarning().isVisible()) << preview->getWarning().getWarningText();

    // An instrument that failed to load would otherwise show up only as a silent recording, with
    // no hint of the cause.
    auto* instrument = dynamic_cast<VSTPlugin*> (track->getPluginList().getFilters()[0]);
    ASSERT_TRUE (instrument != nullptr && ! instrument->isUnavailable()) << "the preset's instrument is loaded and playing";
    auto* context = preview->getPreviewEdit()->getTransport().getCurrentPlaybackContext();
    ASSERT_NE (context, nullptr);
    // The note is sent once only, so the playback graphs must be ready before the capture starts.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return context->areGraphsBuilt(); }, 10000));

    const auto heard = capture ("on", firstStart);
    ASSERT_TRUE (heard.existsAsFile());
    EXPECT_GT (peakDb (heard), -40.0) << "the note is played through the preset's instrument; " << peer->describeEnd();

    // Preview off frees the hidden Edit: a second note meets nothing.
    fervaline_test::MouseDriver (preview->getPreviewButton(), &services).click ({ 4.0f, 4.0f });
    EXPECT_EQ (preview->getPreviewEdit(), nullptr);

    // A new file is needed because first.start still exists: a peer watching that one would not
    // wait for the recorder.
    const auto secondStart = appDataFolder.getChildFile ("second.start");
    peer.reset();
    connectKeys (secondStart);
    const auto silent = capture ("off", secondStart);
    // Without this check a missing recording would pass as silence, since peakDb gives minus
    // infinity when sox reports no peak.
    ASSERT_TRUE (silent.existsAsFile());
    EXPECT_LT (peakDb (silent), -80.0);
}
