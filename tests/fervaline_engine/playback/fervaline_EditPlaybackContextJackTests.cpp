#include "fervaline_engine/model/fervaline_EditTestSupport.h"
#include "fervaline_engine/model/edit/fervaline_EditViewState.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h"
#include "support/fervaline_LogCapture.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** The process's device manager on the JACK server that scripts/test starts. */
class EditPlaybackContextJackTest  : public EditTest
{
protected:
    void TearDown() override
    {
        if (auto* dm = fe::DeviceManager::getInstanceWithoutCreating())
        {
            dm->shutdown();
            dm->clearAllDevices();
        }

        // initialise starts the mixer threads; the rest of the test binary expects none.
        fe::MixerAudioNode::updateNumCPUs (1);
        EditTest::TearDown();
    }

    /** A sine of the amplitude at 48 kHz as the Edit's freeze file for the device. */
    static void writeSineFreezeFile (fe::Edit& e, const fe::OutputDevice& d, double seconds, float amplitude)
    {
        auto f = e.getTempDirectory (true).getChildFile ("freeze_" + e.getProjectItemID().toFileNameString()
                                                           + "_" + d.getDeviceID() + ".wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), 48000.0, 2, 24, {}, 0));
        juce::AudioBuffer<float> b (2, (int) (seconds * 48000.0));

        for (int i = 0; i < b.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                b.setSample (ch, i, amplitude * std::sin ((float) i * juce::MathConstants<float>::twoPi * 440.0f / 48000.0f));

        w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }
};

TEST_F (EditPlaybackContextJackTest, GraphsRebuiltWhileTheCallbackRunsKeepPlaying)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        GTEST_SKIP() << "needs the JACK server that scripts/test starts";

    auto* dm = fe::DeviceManager::getInstance();
    LogCapture log;
    dm->initialise();
    ASSERT_NE (dm->getAudioDeviceManager().getCurrentAudioDevice(), nullptr) << log.getLines().joinIntoString ("\n");
    ASSERT_GT (dm->getNumWaveOutputDevices(), 0);
    auto* output = dm->getWaveOutputDevice (0);

    // Frozen tracks play the freeze file (a real wave source); the others are plain tracks.
    juce::String tracks;

    for (int i = 0; i < 8; ++i)
        tracks << "<TRACK mediaId=\"1234/" << (i + 1) << "\"" << (i < 2 ? " frozen=\"1\"" : "") << ">"
               << "<OUTPUTDEVICES><DEVICE name=\"" << output->getName() << "\"/></OUTPUTDEVICES></TRACK>";

    auto edit = openEdit ("<EDIT>" + tracks + "</EDIT>", projectNumber, 0);
    writeSineFreezeFile (*edit, *output, 5.0, 0.5f);

    fe::LevelMeasurer::Client meter;

    {
        fe::EditPlaybackContext context (edit->getViewState());
        ASSERT_TRUE (context.isRegisteredWithDeviceManager());
        ASSERT_NE (context.getOutputInstanceFor (*output), nullptr);
        context.getLevelMeasurer().addClient (meter);

        context.getPlayHead().play (0.0, 5.0, true);
        context.buildAndStart (0.0);
        ASSERT_NE (context.getOutputInstanceFor (*output)->getAudioNode(), nullptr);

        const auto streamTimeAtStart = dm->getStreamTime();

        for (int i = 0; i < 200; ++i)
        {
            context.createAudioNodes (context.getPlayHead().getPosition(), false);

            // Now and then the device list goes and comes back (graphs with it), as a device
            // change does.
            if (i % 20 == 0)
            {
                context.releaseDeviceList();
                context.rebuildDeviceList();
                pumpFor (5);
            }
        }

        // The callback went on through the swaps and the freeze file reaches the meter.
        EXPECT_TRUE (pumpUntil ([&] { return meter.levels[0].levelDb.load() > -12.0f; }, 5000))
            << "level " << meter.levels[0].levelDb.load();
        EXPECT_GT (dm->getStreamTime(), streamTimeAtStart);
        EXPECT_TRUE (context.areGraphsBuilt());

        context.clearNodes();
        context.getLevelMeasurer().removeClient (meter);
    }

    EXPECT_FALSE (log.hasError()) << log.getLines().joinIntoString ("\n");
}

} // namespace fervaline_test
