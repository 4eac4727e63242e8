#include "../model/fervaline_EditTestSupport.h"
#include "fervaline_SurfaceJackTestSupport.h"
#include "support/fervaline_SurfaceTestEdit.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalController.h"
#include "fervaline_engine/control_surfaces/fervaline_CustomControlSurface.h"
#include "fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "fervaline_engine/utilities/fervaline_PropsFileHolder.h"

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    /** A custom surface that also keeps every message it is handed, in order. */
    struct KeepingCustomSurface  : public CustomControlSurface
    {
        using CustomControlSurface::CustomControlSurface;

        void acceptMidiMessage (const juce::MidiMessage& m) override
        {
            received.add (m);
            CustomControlSurface::acceptMidiMessage (m);
        }

        juce::Array<juce::MidiMessage> received;
    };
}

/** A python3-jack-client peer as a MIDI controller bound to a custom surface that follows an Edit. */
class CustomSurfaceJackTest  : public SurfaceJackTest
{
};

TEST_F (CustomSurfaceJackTest, AControllersKnobMovesTheMasterAndItsPadStartsTheTransport)
{
    // CC 7 = 100 on channel 1, a pad (note 36 on channel 10), then a burst of 100 CC 1 values
    // a millisecond apart. Timed from when the surface is ready (the go file), not from the
    // first connection to the peer: a loaded machine can take seconds to open the Edit and map
    // the controls, and the first messages would pass before anything listened.
    juce::TemporaryFile go ("go");
    juce::StringArray args { "--start-file", go.getFile().getFullPathName(), "--at", "0.6:b00764", "0.8:99247f" };

    for (int i = 0; i < 100; ++i)
        args.add (juce::String (1.0 + i * 0.001, 3) + ":b001" + juce::String::toHexString (i).paddedLeft ('0', 2));

    auto* device = startPeerAndDevices (args);
    ASSERT_NE (device, nullptr);
    ASSERT_NE (DeviceManager::getInstance()->getAudioDeviceManager().getCurrentAudioDevice(), nullptr);

    edit = openEdit (SurfaceTestEdit().withTracks (1).toXml(), projectNumber, 0);
    selection = std::make_unique<SelectionManager>();
    selection->setEditViewState (&edit->getViewState(), edit.get());
    services.setActiveEdit (edit.get());

    auto* manager = ExternalControllerManager::getInstance();
    manager->setCurrentEdit (&edit->getViewState(), selection.get());
    auto* controller = manager->addController (std::make_unique<KeepingCustomSurface> (*manager, "Knobs"));
    auto& surface = *dynamic_cast<KeepingCustomSurface*> (controller->getSurface());
    surface.addMapping ({ 0x10007, -1, 1, CustomControlSurface::masterVolume });
    surface.addMapping ({ 0, 36, 10, CustomControlSurface::play });
    surface.addMapping ({ 0x10001, -1, 1, CustomControlSurface::volTrack });
    controller->setMidiInputDevice (device->getName());

    openPort (*device);
    ASSERT_TRUE (device->isPortOpen());
    ASSERT_EQ (device->getExternalController(), controller);
    ASSERT_TRUE (go.getFile().create());

    auto* master = edit->getMasterVolumeFilter();
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (master->getVolume() - 100.0f / 127.0f) < 1.0e-4f; }, 10000))
        << master->getVolume();
    ASSERT_TRUE (pumpUntil ([&] { return edit->getTransport().isPlaying(); }, 10000));

    ASSERT_TRUE (pumpUntil ([&] { return surface.received.size() >= 102; }, 10000)) << surface.received.size();
    EXPECT_EQ (surface.received.size(), 102);

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (surface.received[i + 2].getControllerValue(), i) << i;

    EXPECT_FLOAT_EQ (collectAudioTracks (*edit)[0]->getVolumeAndPanFilter()->getVolume(), 99.0f / 127.0f);

    edit->getTransport().stop ({});
    peer->finishAndGetReceived();
    services.setActiveEdit (nullptr);
}

} // namespace fervaline_test
