#include "fervaline_SurfaceJackTestSupport.h"
#include "support/fervaline_SurfaceTestEdit.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalController.h"
#include "fervaline_engine/control_surfaces/types/fervaline_MackieMCU.h"
#include "fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"

namespace fervaline_test
{

using namespace fervaline_engine;

/** A python3-jack-client peer plays a Mackie Control unit on the MCU's port pair. */
class MackieSurfaceJackTest  : public SurfaceJackTest
{
};

TEST_F (MackieSurfaceJackTest, TheUnitComesOnlineSeesItsBannerAndItsFaderMovesTheFirstTrack)
{
    // The online report, then fader 1 to 8120 of 16240 (half way), timed from when the row is
    // set up (the go file); the peer listens until the test has seen the track move.
    juce::TemporaryFile go ("go"), done ("done");
    auto* input = startPeerAndDevices ({ "--start-file", go.getFile().getFullPathName(),
                                         "--until", done.getFile().getFullPathName(),
                                         "--at", "0.2:f000006614010000f7", "1.0:e0383f" });
    ASSERT_NE (input, nullptr);

    auto* dm = DeviceManager::getInstance();
    MidiOutputDevice* output = nullptr;

    for (int i = 0; i < dm->getNumMidiOutputDevices(); ++i)
        if (dm->getMidiOutputDevice (i)->getName() == peer->name + ":in")
            output = dm->getMidiOutputDevice (i);

    ASSERT_NE (output, nullptr);
    output->setEnabled (true);
    ASSERT_TRUE (output->isPortOpen());

    edit = openEdit (SurfaceTestEdit().withTracks (2).toXml(), projectNumber, 0);
    selection = std::make_unique<SelectionManager>();
    selection->setEditViewState (&edit->getViewState(), edit.get());
    services.setActiveEdit (edit.get());

    auto* manager = ExternalControllerManager::getInstance();
    manager->setMackieTypes (MackieMCU::createTypes (*manager));
    manager->initialise();
    manager->setCurrentEdit (&edit->getViewState(), selection.get());

    auto* controller = manager->getControllers()[0];
    ASSERT_NE (dynamic_cast<MackieMCU*> (controller->getSurface()), nullptr);
    controller->setBackChannelDevice (output->getName());
    controller->setMidiInputDevice (input->getName());
    openPort (*input);
    ASSERT_TRUE (input->isPortOpen());
    ASSERT_EQ (input->getExternalController(), controller);
    ASSERT_TRUE (pumpUntil ([&] { return ! dynamic_cast<MackieMCU*> (controller->getSurface())->isSettling(); }));
    ASSERT_TRUE (go.getFile().create());

    auto* volume = collectAudioTracks (*edit)[0]->getVolumeAndPanFilter();
    const bool moved = pumpUntil ([&] { return std::abs (volume->getVolume() - 0.5f) < 1.0e-4f; }, 20000);
    // The echo leaves in a later cycle of the server: a loaded machine may take a while.
    pumpFor (1000);
    ASSERT_TRUE (done.getFile().create());
    peer->finishAndGetReceived();
    ASSERT_TRUE (moved) << volume->getVolume() << "\n" << peer->describeEnd();

    const auto sent = peer->getSent();
    ASSERT_EQ (sent.size(), 2u) << peer->describeEnd();
    const auto events = receivedEvents (peer->output);

    // After the report: the whole LCD from offset 0 with the banner on line 1, then the fader's
    // message back as it came.
    const auto banner = (juce::String::repeatedString (" ", 13) + "- Mackie Control Universal - ").paddedRight (' ', 112);
    const auto bannerHex = "f0000066141200" + juce::String::toHexString (banner.toRawUTF8(), 112, 0) + "f7";
    bool bannerAfterReport = false, echoed = false;

    for (auto& e : events)
    {
        bannerAfterReport = bannerAfterReport || (e.frame >= sent[0].frame && e.hex == bannerHex);
        echoed = echoed || (e.frame >= sent[1].frame && e.hex == "e0383f");
    }

    EXPECT_TRUE (bannerAfterReport) << peer->describeEnd();
    EXPECT_TRUE (echoed) << peer->describeEnd();

    services.setActiveEdit (nullptr);
}

} // namespace fervaline_test
