#include "fervaline_engine/model/clips/fervaline_WaveClipTestSupport.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_TestSupport.h"

#include <jack/jack.h>
#include "ui/ColourScheme.h"
#include "ui/edit/MasterLevelMeter.h"
#include "ui/edit/TransportComponent.h"
#include "ui/meters/LevelMeterComponentManager.h"
#include "../support/ComponentTestHelpers.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>

namespace
{
    /** Every output port that feeds system:playback_1 or _2. */
    juce::StringArray findPortsFeedingThePlaybackPorts()
    {
        juce::StringArray found;
        jack_status_t status {};
        auto* client = jack_client_open ("meter-reference", JackNoStartServer, &status);

        if (client == nullptr)
            return found;

        for (auto* sink : { "system:playback_1", "system:playback_2" })
            if (auto* port = jack_port_by_name (client, sink))
                if (auto** connections = jack_port_get_all_connections (client, port))
                {
                    for (int i = 0; connections[i] != nullptr; ++i)
                        found.add (connections[i]);

                    jack_free (connections);
                }

        jack_client_close (client);
        return found;
    }

    class MasterLevelMeterJackTest  : public fervaline_test::WaveClipEditTest
    {
    protected:
        void TearDown() override
        {
            panel = nullptr;
            edit = nullptr;

            fervaline_test::closeDeviceManager();
            server = nullptr;   // after its clients

            WaveClipEditTest::TearDown();
        }

        std::unique_ptr<TransportComponent> panel;
        std::unique_ptr<fervaline_test::OwnJackServer> server;
    };
}

// The main road's meter: a track playing a sox-made -6 dBFS sine through the playback graph on
// JACK shows on the transport panel's master meter, within a pixel, at the level the server
// receives (recorded by jack_rec, read by sox); a stop empties it.
TEST_F (MasterLevelMeterJackTest, APlayingMinus6dBSineShowsAtItsScalePositionOnTheMasterMeterJack)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the test run's JACK server");

    applyColourScheme (ColourScheme());
    // On the shared server a test running beside this one can open its device after ours, and
    // the server offers no client's pid to tell them apart: the test plays on a server of its
    // own. Ports that were there before its device opened are still left out.
    server = fervaline_test::startOwnJackServer();
    ASSERT_NE (server, nullptr) << "no JACK server of the test's own";
    fervaline_engine::DeviceManager::resetForTests();
    const auto othersBefore = findPortsFeedingThePlaybackPorts();
    ASSERT_TRUE (fervaline_test::openDeviceManagerOnTestServer());

    auto sine = makeItem ("sine", { "synth", "30", "sine", "440", "gain", "-6" }, { "-r", "48000" });
    ASSERT_NE (open ("<TRACK name=\"t\" mediaId=\"1234/1\">" + clipOf (sine, "start=\"0\" length=\"30\"") + "</TRACK>", 0), nullptr);

    auto& transport = edit->getTransport();
    transport.updatePlaybackContext (false);
    ASSERT_TRUE (transport.isPlaybackContextAllocated());

    panel = std::make_unique<TransportComponent> (edit->getViewState(), transport);
    panel->setBounds (0, 0, 400, 300);
    auto* meter = dynamic_cast<MasterLevelMeter*> (panel->getMasterLevelMeter());
    ASSERT_NE (meter, nullptr);
    ASSERT_GT (meter->getHeight(), 20);

    transport.play (false);
    LevelMeterComponentManager::setPlaying (true);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return meter->getLevelPosition (0) > 0; }, 10000)) << "nothing on the meter";

    // The reference: what this process sends to the server, recorded by jack_rec from its ports
    // that feed the playback ports and read by sox.
    auto sources = findPortsFeedingThePlaybackPorts();
    for (auto& other : othersBefore)
        sources.removeString (other);
    ASSERT_EQ (sources.size(), 2) << sources.joinIntoString (", ");
    int exitCode = -1;
    const auto take = project->getDirectory().getChildFile ("master.wav");
    fervaline_test::runProgram ({ "jack_rec", "-f", take.getFullPathName(), "-d", "1", sources[0], sources[1] }, exitCode);
    ASSERT_TRUE (take.existsAsFile());
    juce::StringArray stat;
    stat.addLines (fervaline_test::runProgram ({ "sox", take.getFullPathName(), "-n", "stat" }, exitCode));
    float referencePeak = 0.0f;

    for (auto& line : stat)
        if (line.startsWith ("Maximum amplitude:"))
            referencePeak = line.fromFirstOccurrenceOf (":", false, false).trim().getFloatValue();

    ASSERT_GT (referencePeak, 0.1f) << stat.joinIntoString ("\n");
    const auto referenceDb = juce::Decibels::gainToDecibels (referencePeak);
    const int expected = meter->dbToMeterPosition (referenceDb);
    ASSERT_GT (expected, meter->dbToMeterPosition (referenceDb - 3.0f) + 1);     // the scale tells 3 dB apart

    const bool reached = fervaline_test::pumpUntil ([&]
    {
        return std::abs (meter->getLevelPosition (0) - expected) <= 1 && std::abs (meter->getLevelPosition (1) - expected) <= 1;
    }, 10000);

    EXPECT_TRUE (reached) << meter->getShownLevelDb (0) << " dB shown; left " << meter->getLevelPosition (0)
                          << ", right " << meter->getLevelPosition (1) << ", expected " << expected
                          << " (" << referenceDb << " dB on the server)";

    if (auto dir = juce::SystemStats::getEnvironmentVariable ("FERVALINE_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("master-meter-playing.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (fervaline_test::paintToImage (*panel), out);
    }

    transport.stop (fervaline_engine::TransportControl::StopOptions {});
    LevelMeterComponentManager::setPlaying (false);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return meter->getLevelPosition (0) == 0 && meter->getLevelPosition (1) == 0; }, 5000));
}
