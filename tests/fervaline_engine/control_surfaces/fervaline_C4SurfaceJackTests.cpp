#include "fervaline_SurfaceJackTestSupport.h"
#include "support/fervaline_SurfaceTestEdit.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalController.h"
#include "fervaline_engine/control_surfaces/types/fervaline_MackieC4.h"
#include "fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h"

namespace fervaline_test
{

using namespace fervaline_engine;

/** A python3-jack-client peer plays a C4: it answers the identity request as the device does. */
class C4SurfaceJackTest  : public SurfaceJackTest
{
};

TEST_F (C4SurfaceJackTest, TheDeviceAnswersTheIdentityRequestAndThenGetsItsFirstLcdText)
{
    const juce::String request = "f07e000601f7", reply = "f07e0006020000660100170001020304f7";
    juce::TemporaryFile done ("done");
    auto* input = startPeerAndDevices ({ "--until", done.getFile().getFullPathName(), "--answer", request + "=" + reply });
    ASSERT_NE (input, nullptr);

    auto* dm = DeviceManager::getInstance();
    MidiOutputDevice* output = nullptr;

    for (int i = 0; i < dm->getNumMidiOutputDevices(); ++i)
        if (dm->getMidiOutputDevice (i)->getName() == peer->name + ":in")
            output = dm->getMidiOutputDevice (i);

    ASSERT_NE (output, nullptr);
    output->setEnabled (true);
    ASSERT_TRUE (output->isPortOpen());

    edit = openEdit (SurfaceTestEdit().withNames ({ "Kick", "Snare" }).toXml(), projectNumber, 0);
    selection = std::make_unique<SelectionManager>();
    selection->setEditViewState (&edit->getViewState(), edit.get());
    services.setActiveEdit (edit.get());

    // Made as the program makes it: a built-in type of the manager.
    auto* manager = ExternalControllerManager::getInstance();
    manager->addBuiltInType ([manager] { return std::make_unique<MackieC4> (*manager); });
    manager->initialise();
    manager->setCurrentEdit (&edit->getViewState(), selection.get());

    auto* controller = manager->getControllers()[0];
    auto* c4 = dynamic_cast<MackieC4*> (controller->getSurface());
    ASSERT_NE (c4, nullptr);
    EXPECT_EQ (controller->getName(), "Mackie C4");

    // The input first, so that the answer to the request the output brings finds it open.
    controller->setMidiInputDevice (input->getName());
    openPort (*input);
    ASSERT_TRUE (input->isPortOpen());
    ASSERT_EQ (input->getExternalController(), controller);
    controller->setBackChannelDevice (output->getName());

    const bool online = pumpUntil ([c4] { return c4->isDeviceOnline(); }, 20000);
    pumpFor (500);
    ASSERT_TRUE (done.getFile().create());
    peer->finishAndGetReceived();
    ASSERT_TRUE (online) << peer->describeEnd();

    // After the last request the peer answered: the LCD of row 0 with the track names.
    const auto events = receivedEvents (peer->output);
    juce::int64 requestFrame = -1;
    bool namesAfterRequest = false;
    const auto names = juce::String::toHexString (juce::String (" Kick   Snare ").toRawUTF8(), 14, 0);

    for (auto& e : events)
    {
        if (e.hex == request)
            requestFrame = e.frame;

        if (requestFrame >= 0 && e.hex.startsWith ("f000006617300" "0") && e.hex.contains (names))
            namesAfterRequest = true;
    }

    EXPECT_GE (requestFrame, 0) << peer->describeEnd();
    EXPECT_TRUE (namesAfterRequest) << peer->describeEnd();

    services.setActiveEdit (nullptr);
}

} // namespace fervaline_test
