/*
 * Writes a two-track song as XML, opens it as an Edit, puts the second track's plug-ins into a
 * rack and measures what a live JACK client plays. Each measurement runs from capture, which
 * records to a WAV file, to peakOf, which reduces that file to one level. The setup order is
 * fixed: server, device manager, XML (which needs the output's name), Edit, rack, playback
 * context. Server, project and edit are fixture members, so TearDown releases them in its own
 * order even when an ASSERT ends the test early.
 */
#include "fervaline_engine/model/edit/fervaline_EditFileTestFixture.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/audio_files/fervaline_AudioFileManager.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterList.h"
#include "fervaline_engine/plugins/fervaline_RackFilterTypeList.h"
#include "fervaline_engine/plugins/racks/fervaline_RackFilter.h"
#include "fervaline_engine/utilities/fervaline_Identifiers.h"
#include "fervaline_engine/utilities/fervaline_LevelHelpers.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_LogCapture.h"
#include "../../playback/fervaline_JackCapture.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** Two tracks play one tone on a dummy JACK server of the test's own: one through an equaliser
    and a compressor, the other through a wrapper rack around the same two with the equaliser's
    polarity switched. The engine's output ports, recorded by tests/helpers/jack_audio_capture.py,
    hold their sum: silence when the rack sounds as the plug-ins unwrapped. */
class RackJackNullTest  : public EditFileTest
{
protected:
    void TearDown() override
    {
        closeDeviceManager();   // the client goes before its server

        fe::MixerAudioNode::updateNumCPUs (1);
        // From here on the members may still be null, as after a skip or an early ASSERT;
        // resetting an empty pointer does nothing. The edit goes before the project whose file it
        // was opened from.
        server = nullptr;
        edit = nullptr;
        project = nullptr;
        fe::AudioFileManager::getInstance().clearFiles();
        EditFileTest::TearDown();
    }

    // The name becomes the WAV file's name, so each capture in a test needs its own. The text left
    // in talk is what the assertions print when they fail.
    juce::File capture (const juce::String& name, juce::String& talk)
    {
        return captureEngineOutput (appDataFolder.getChildFile (name + ".wav"), 1.0, {}, talk);
    }

    /** The largest absolute sample of the file, from sox (0 for silence). */
    static double peakOf (const juce::File& f)
    {
        int exitCode = -1;
        auto text = runProgram ({ "sox", f.getFullPathName(), "-n", "stat" }, exitCode, 20000);
        // A failed run without statistics would also return 0, the value for silence, so this
        // check is what tells the two apart.
        EXPECT_EQ (exitCode, 0) << text;
        double peak = 0.0;

        // Both extremes count, since a wave can reach further below zero than above: a maximum of
        // 0.25 and a minimum of -0.31 give 0.31.
        for (auto& line : juce::StringArray::fromLines (text))
            if (line.startsWith ("Maximum amplitude") || line.startsWith ("Minimum amplitude"))
                peak = juce::jmax (peak, std::abs (line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue()));

        return peak;
    }

    std::unique_ptr<OwnJackServer> server;
    fe::Project::Ptr project;
    std::unique_ptr<fe::Edit> edit;
};

TEST_F (RackJackNullTest, AWrapperRackAroundAnEqAndACompressorNullsAgainstTheTwoUnwrapped)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    server = std::make_unique<OwnJackServer> (juce::StringArray());
    ASSERT_TRUE (server->started);

    project = makeListedProject ("RackNull");
    auto toneFile = project->getDirectory().getChildFile ("tone.wav");
    int exitCode = -1;
    runProgram ({ "sox", "-n", "-r", "48000", "-c", "2", "-b", "24", toneFile.getFullPathName(),
                  "synth", "30", "sine", "300", "gain", "-6" }, exitCode, 20000);
    ASSERT_EQ (exitCode, 0);
    auto tone = project->createNewItem (toneFile, "wave", "tone", {}, 5, false);
    ASSERT_NE (tone, nullptr);

    auto* dm = fe::DeviceManager::getInstance();
    ASSERT_TRUE (openDeviceManagerOnTestServer());
    ASSERT_GT (dm->getNumWaveOutputDevices(), 0);
    // Both tracks name this one device, so their signals are summed there; on separate outputs
    // nothing could cancel.
    auto* output = dm->getWaveOutputDevice (0);
    LogCapture log;

    // The tracks differ only in mediaId and phaseInvert; any other difference would show up as a
    // residue in the sum. The equaliser comes first, so it is filter 0 and the compressor filter
    // 1. The compressor thus receives the switched signal, and the null also relies on it treating
    // both polarities alike.
    auto trackWith = [&] (int n, bool inverted)
    {
        return "<TRACK mediaId=\"1/" + juce::String (n) + "\">"
               "<CLIP type=\"wave\" name=\"tone\" start=\"0\" length=\"30\" source=\"" + tone->getID().toString() + "\"/>"
               "<FILTER type=\"4bandEq\" midGain1=\"9\" midFreq1=\"300\" loGain=\"-6\" phaseInvert=\""
               + juce::String (inverted ? 1 : 0) + "\"/>"
               "<FILTER type=\"compressor\" threshold=\"0.2\" ratio=\"0.25\" attack=\"5\" release=\"50\"/>"
               "<OUTPUTDEVICES><DEVICE name=\"" + output->getName() + "\"/></OUTPUTDEVICES></TRACK>";
    };

    auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
    editFile.replaceWithText ("<EDIT><MASTERVOLUME><FILTER type=\"volume\" volume=\""
                              + juce::String (fe::decibelsToFaderPosition (0.0f), 7) + "\"/></MASTERVOLUME>"
                              + trackWith (1, false) + trackWith (2, true) + "</EDIT>");
    edit = std::make_unique<fe::Edit> (0, nullptr, 1, fe::ProjectItemID (77, project->getProjectId()), editFile);

    auto tracks = collectAudioTracks (*edit);
    ASSERT_EQ (tracks.size(), 2);
    // The second track is the one written with phaseInvert="1", so the switched equaliser is the
    // one that ends up in the rack.
    auto& wrappedChain = tracks[1]->getPluginList();
    juce::ReferenceCountedArray<fe::AudioFilter> pair;
    pair.add (wrappedChain.getFilters()[0]);
    pair.add (wrappedChain.getFilters()[1]);
    auto rack = fe::RackFilterType::createWrapperRack (pair, *edit);
    wrappedChain.insertFilter (fe::RackFilter::createStateFor (rack.get()), 0);
    // Two unwrapped chains of opposite polarity would cancel just as well, so a null proves
    // something about racks only once the rack is known to head the chain and to hold both
    // plug-ins.
    ASSERT_EQ (wrappedChain.getFilters()[0]->getPluginType(), "rack");
    ASSERT_EQ (rack->getFilters().size(), 2);
    ASSERT_EQ (edit->getRackList().size(), 1);

    fe::EditPlaybackContext context (edit->getViewState());
    ASSERT_TRUE (context.isRegisteredWithDeviceManager());
    context.getPlayHead().play (0.0, 30.0, false);
    context.buildAndStart (0.0);

    // Neither plug-in adds latency, so the two tracks line up sample for sample.
    EXPECT_EQ (wrappedChain.getFilters()[0]->getLatencySeconds(), 0.0);

    juce::String talk;
    auto nulled = capture ("nulled", talk);
    ASSERT_TRUE (nulled.existsAsFile()) << talk;
    // The floor of -200 gives complete silence a finite level. The limit of -90 dB is a peak of
    // about 0.00003, so a peak of 0.00001 (-100 dB) passes and one of 0.0001 (-80 dB) fails.
    EXPECT_LT (juce::Decibels::gainToDecibels (peakOf (nulled), -200.0), -90.0) << talk;

    // Control: the equaliser inside the rack back to its normal polarity (the rack rebuilds its
    // graph while it plays) doubles the sound instead of cancelling it.
    rack->getFilters()[0]->state.setProperty (fe::IDs::phaseInvert, false, nullptr);

    auto doubled = capture ("doubled", talk);
    // Playback stops before the ASSERT below, which may leave the test early.
    context.clearNodes();
    ASSERT_TRUE (doubled.existsAsFile()) << talk;
    // A peak of 0.1 is -20 dB, so the sum has to exceed that. It also shows that the silence
    // before came from cancelling and not from a dead output.
    EXPECT_GT (juce::Decibels::gainToDecibels (peakOf (doubled), -200.0), -20.0) << talk;
    EXPECT_FALSE (log.hasErrorNotContaining (peerGoneAway)) << log.getLines().joinIntoString ("\n");
}

} // namespace fervaline_test
