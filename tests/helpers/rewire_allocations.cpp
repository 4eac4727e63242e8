// Counts heap allocations made while a ReWire device, over the fake library, renders blocks:
// one plug-in with MIDI in every block, two plug-ins sharing the device (their MIDI waiting for
// the next drive), and playback stopping and starting with notes sounding. Replaces the global
// allocation functions of this process only; prints "mode count" lines. The "control" mode has
// the device send MIDI back into an array with no room reserved, which must be caught.

#include <fervaline_engine/plugins/rewire/fervaline_ReWireDevice.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSection.h>

#include <cstdio>
#include <cstdlib>
#include "fervaline_AllocationCounter.h"

using namespace fervaline_engine;

namespace
{
    constexpr int blockSize = 512;
    constexpr double rate = 48000.0;

    enum class Mode { single, shared, stopping, control };

    long countFor (ReWireLibrary& library, Mode mode, void (*queueOutput) (const void*))
    {
        ReWireLibrary::Handle handle = 0;

        if (library.openDevice (0, &handle) != 1)
        {
            std::printf ("*** ERROR: the fake device did not open\n");
            std::exit (1);
        }

        auto device = std::make_unique<ReWireDevice> (library, handle, "Rack", 0);
        device->addUser();

        if (mode == Mode::shared)
            device->addUser();

        if (! device->prepareToPlay (blockSize, 0, 1, nullptr, rate) || ! device->prepareToPlay (blockSize, 2, 2, nullptr, rate))
        {
            std::printf ("*** ERROR: the fake device refused its audio info\n");
            std::exit (1);
        }

        juce::AudioBuffer<float> out (2, blockSize);
        juce::Array<juce::MidiMessage> midi;

        if (mode != Mode::control)
            midi.ensureStorageAllocated (256);

        TempoSection section;
        auto outputEvent = ReWireEvents::makeMidi (0, 0, 1, 0x90, 60, 100);

        auto renderBlock = [&] (int i)
        {
            PlayHead playHead;   // a value on the stack: no allocation

            if (mode != Mode::stopping || (i / 7) % 2 == 0)
                playHead.playSection (0.0, 1000.0);

            for (int n = 0; n < 8; ++n)
                midi.add (juce::MidiMessage::noteOn (1, (i + n) % 128, (juce::uint8) ((n % 2) * 100)).withTimeStamp (n * 0.001));

            NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.streamTime = { i * blockSize / rate, (i + 1) * blockSize / rate };
            rc.destBuffer = &out;
            rc.bufferNumSamples = blockSize;
            rc.midiBuffer = &midi;

            device->updateTempoAndPosition (section, i * 0.5);

            for (int user = 0; user < device->getUserCount(); ++user)
            {
                if (mode == Mode::control && user == 0)
                {
                    midi.clear();   // lets go of the storage, so the device's MIDI must allocate
                    queueOutput (&outputEvent);
                }

                device->process (rc, user == 0 ? 0 : 2, user == 0 ? 1 : 2, 0, 0);
            }

            midi.clearQuick();
        };

        for (int i = 0; i < 50; ++i)    // warm-up
            renderBlock (i);

        allocations = 0;
        counting = true;

        for (int i = 50; i < 1050; ++i)
            renderBlock (i);

        counting = false;
        device->closeIfPossible();
        return allocations.load();
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI init;

    const auto path = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                        .getParentDirectory().getParentDirectory().getChildFile ("fakes/fervaline_fake_rewire.so").getFullPathName();
    int code = 0;
    auto library = ReWireLibrary::load (path, code);

    juce::DynamicLibrary script;
    script.open (path);
    auto addDevice = (void (*) (const char*, const char*)) script.getFunction ("FakeReWireAddDevice");
    auto queueOutput = (void (*) (const void*)) script.getFunction ("FakeReWireQueueOutputEvent");
    auto setCallLog = (void (*) (int)) script.getFunction ("FakeReWireSetCallLog");

    if (library == nullptr || addDevice == nullptr || queueOutput == nullptr || setCallLog == nullptr)
    {
        std::printf ("*** ERROR: the fake ReWire library did not load from %s (%d)\n", path.toRawUTF8(), code);
        return 1;
    }

    setCallLog (0);
    char name[32] = "Rack";
    addDevice (name, "L\0R\0Aux\0");
    auto open = ReWireRecords::make<ReWireRecords::Open>();

    if (library->open (ReWireLibrary::version, &open) != 1)
    {
        std::printf ("*** ERROR: the fake ReWire library did not open\n");
        return 1;
    }

    std::printf ("single %ld\n", countFor (*library, Mode::single, queueOutput));
    std::printf ("shared %ld\n", countFor (*library, Mode::shared, queueOutput));
    std::printf ("stopping %ld\n", countFor (*library, Mode::stopping, queueOutput));
    std::printf ("control %ld\n", countFor (*library, Mode::control, queueOutput));
    return 0;
}
