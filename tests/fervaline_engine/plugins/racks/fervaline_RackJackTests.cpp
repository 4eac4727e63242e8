#include "fervaline_engine/model/fervaline_EditTestSupport.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterCache.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterList.h"
#include "fervaline_engine/plugins/fervaline_RackFilterTypeList.h"
#include "fervaline_engine/plugins/racks/fervaline_RackFilter.h"
#include "support/fervaline_JackTestServer.h"
#include "support/fervaline_LogCapture.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** The process's device manager on the JACK server that scripts/test starts. */
class RackJackTest  : public EditTest
{
protected:
    void TearDown() override
    {
        if (auto* dm = fe::DeviceManager::getInstanceWithoutCreating())
        {
            dm->shutdown();
            dm->clearAllDevices();
        }

        fe::MixerAudioNode::updateNumCPUs (1);
        EditTest::TearDown();
    }

    LogCapture log;
};

// Rack types join and leave the Edit (with rack plug-ins that play them) while the device
// callback marks the racks and renders them: the callback goes on and nothing breaks.
TEST_F (RackJackTest, RackTypesComeAndGoWhilePlaybackRuns)
{
    if (juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    auto* dm = fe::DeviceManager::getInstance();
    dm->initialise();
    ASSERT_NE (dm->getAudioDeviceManager().getCurrentAudioDevice(), nullptr) << log.getLines().joinIntoString ("\n");
    ASSERT_GT (dm->getNumWaveOutputDevices(), 0);
    auto* output = dm->getWaveOutputDevice (0);

    juce::String tracks;

    for (int i = 0; i < 4; ++i)
        tracks << "<TRACK mediaId=\"1234/" << (i + 1) << "\"><FILTER type=\"4bandEq\"/>"
               << "<OUTPUTDEVICES><DEVICE name=\"" << output->getName() << "\"/></OUTPUTDEVICES></TRACK>";

    auto edit = openEdit ("<EDIT>" + tracks + "</EDIT>", projectNumber, 0);
    auto audioTracks = fe::collectAudioTracks (*edit);

    {
        fe::EditPlaybackContext context (edit->getViewState());
        ASSERT_TRUE (context.isRegisteredWithDeviceManager());
        context.getPlayHead().play (0.0, 5.0, true);
        context.buildAndStart (0.0);
        const auto streamTimeAtStart = dm->getStreamTime();

        for (int i = 0; i < 60; ++i)
        {
            auto& racks = edit->getRackList();
            auto rack = racks.addNewRack();
            rack->addFilter (edit->getPluginCache().createNewFilter ("4bandEq", {}), true, 0.5f, 0.5f);

            // Two players share it now and then (one block late), else one plays it alone.
            for (int t = 0; t < (i % 3 == 0 ? 2 : 1); ++t)
                audioTracks[(i + t) % 4]->getPluginList().insertFilter (fe::RackFilter::createStateFor (rack.get()), 0);

            context.createAudioNodes (context.getPlayHead().getPosition(), false);

            if (i % 2 == 1)
                racks.removeRackType (racks.getRackType (0).get());

            pumpFor (5);    // fixed: lets the callback run amid the changes
        }

        EXPECT_TRUE (pumpUntil ([&] { return dm->getStreamTime() > streamTimeAtStart; }, 5000));
        context.clearNodes();
    }

    EXPECT_FALSE (log.hasErrorNotContaining (peerGoneAway)) << log.getLines().joinIntoString ("\n");
}

} // namespace fervaline_test
