#pragma once

#include "../model/fervaline_EditTestSupport.h"
#include "support/fervaline_JackTestServer.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h"
#include "fervaline_engine/playback/devices/ports/fervaline_JackMidiPortBackend.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "fervaline_engine/utilities/fervaline_PropsFileHolder.h"

namespace fervaline_test
{

using namespace fervaline_engine;

/** The engine's devices on a JACK server of the test's own, with a python3-jack-client peer
    playing a control surface. The server is synchronous: the shared one drops a cycle that a
    loaded machine holds a client back for, and the messages in it with it. */
class SurfaceJackTest  : public EditServicesTest
{
protected:
    std::unique_ptr<OwnJackServer> server;
    std::unique_ptr<Edit> edit;
    std::unique_ptr<SelectionManager> selection;
    std::unique_ptr<JackMidiPeer> peer;

    void SetUp() override
    {
        EditServicesTest::SetUp();

        server = startOwnJackServer();

        if (server == nullptr)
            FERVALINE_SKIP_UNLESS_PROMISED ("needs jackd and scripts/start-jack");

        GlobalFunctions::PropsFileHolder::deleteInstance();
        ExternalControllerManager::deleteInstance();
    }

    void TearDown() override
    {
        ExternalControllerManager::deleteInstance();
        selection.reset();
        edit.reset();

        if (auto* dm = DeviceManager::getInstanceWithoutCreating())
        {
            dm->shutdown();
            dm->clearAllDevices();
            dm->setMidiPortBackend (nullptr);
            dm->getAudioDeviceManager().closeAudioDevice();
        }

        server = nullptr;
        GlobalFunctions::PropsFileHolder::deleteInstance();
        EditServicesTest::TearDown();
    }

    /** The peer's output as an enabled MIDI input of the device manager, which plays on the
        test server; null when it cannot be opened. */
    PhysicalMidiInputDevice* startPeerAndDevices (const juce::StringArray& peerArgs)
    {
        auto ports = std::make_unique<JackMidiPortBackend> (uniqueClientName ("FervalineSurfaceTest"));
        peer = std::make_unique<JackMidiPeer> ("knobs" + juce::String (juce::Random::getSystemRandom().nextInt (1000000)),
                                               5.0, juce::StringArray(), peerArgs);

        if (! peer->started || ! peer->waitUntilListed (*ports))
            return nullptr;

        auto* dm = DeviceManager::getInstance();
        dm->shutdown();
        dm->getAudioDeviceManager().closeAudioDevice();
        dm->setMidiPortBackend (std::move (ports));

        for (int attempt = 0; attempt < 5 && dm->getAudioDeviceManager().getCurrentAudioDevice() == nullptr; ++attempt)
        {
            dm->initialise();

            if (dm->getAudioDeviceManager().getCurrentAudioDevice() == nullptr)
                juce::Thread::sleep (300);
        }

        for (int i = 0; i < dm->getNumMidiInputDevices(); ++i)
            if (auto* d = dynamic_cast<PhysicalMidiInputDevice*> (dm->getMidiInputDevice (i)))
                if (d->getName() == peer->name + ":out")
                    return d;

        return nullptr;
    }

    struct Event { juce::int64 frame; juce::String hex; };

    /** The peer's "<frame> <hex>" lines, after it ended. */
    static std::vector<Event> receivedEvents (const juce::String& output)
    {
        juce::StringArray lines;
        lines.addLines (output);
        std::vector<Event> events;

        for (auto& l : lines)
        {
            auto frame = l.upToFirstOccurrenceOf (" ", false, false);
            auto hex = l.fromFirstOccurrenceOf (" ", false, false);

            if (frame.isNotEmpty() && frame.containsOnly ("0123456789") && hex.isNotEmpty() && hex.containsOnly ("0123456789abcdef"))
                events.push_back ({ frame.getLargeIntValue(), hex });
        }

        return events;
    }

    static void openPort (PhysicalMidiInputDevice& device)
    {
        // A peer that has just appeared can refuse the connection for a moment.
        for (int i = 0; i < 50 && ! device.isPortOpen(); ++i)
        {
            device.setEnabled (false);
            device.setEnabled (true);

            if (! device.isPortOpen())
                juce::Thread::sleep (20);
        }
    }
};

} // namespace fervaline_test
