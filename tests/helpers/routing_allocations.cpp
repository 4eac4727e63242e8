// Counts heap allocations made while warmed routing plug-ins render blocks, for a mono and a
// stereo source with MIDI notes in every block: a chain of an aux send, an audio insert (MIDI
// coming back) and a MIDI insert (audio coming back), the aux return on a graph of its own, and
// the inserts' send nodes under their devices' graphs; the devices' side of the returns is played
// as the return nodes would play it. Half-way the send level moves, so that blocks ramp.
// Replaces the global allocation functions of this process only; prints "mode count" lines.
// The "control" mode widens the mono block with AudioBuffer::setSize, which must be caught.

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_WaveOutputDevice.h>
#include <fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h>
#include <fervaline_engine/plugins/fervaline_AuxSendFilter.h>
#include <fervaline_engine/plugins/fervaline_FilterAudioNode.h>
#include <fervaline_engine/plugins/fervaline_InsertFilter.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>

#include <cstdio>
#include <cstdlib>
#include "fervaline_AllocationCounter.h"
#include "fervaline_ProbeChain.h"

using namespace fervaline_engine;

namespace
{
    // Matching filters are counted in list order: skip is lowered only when the type matches,
    // because && stops before it otherwise. With "insert" and skip 1, the first insert takes skip
    // to 0 and the second is returned. A miss ends the process, so null is never returned.
    AudioFilter* findFilter (AudioTrack& track, const juce::String& type, int skip = 0)
    {
        for (auto* f : track.getPluginList().getFilters())
            if (f->getPluginType() == type && skip-- == 0)
                return f;

        std::printf ("*** ERROR: the probe's track has no %s\n", type.toRawUTF8());
        std::exit (1);
    }

    // Builds the four graphs afresh on the shared edit, renders 700 blocks and returns the
    // allocations of the last 600. Everything the blocks need is made before counting starts, so
    // what remains is the rendering's own.
    long countFor (Edit& edit, OutputDevice& loop, OutputDevice& synth, int sourceChannels, bool control = false)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 512;

        auto tracks = collectAudioTracks (edit);
        auto* send = dynamic_cast<AuxSendFilter*> (findFilter (*tracks[0], "auxsend"));
        auto* audioInsert = dynamic_cast<InsertFilter*> (findFilter (*tracks[0], "insert", 0));
        auto* midiInsert = dynamic_cast<InsertFilter*> (findFilter (*tracks[0], "insert", 1));

        // The device types follow from the names in the edit. An insert that did not find its
        // devices would leave its paths idle, and a count of zero would then prove nothing.
        if (audioInsert->getSendDeviceType() != InsertFilter::audioDevice
             || audioInsert->getReturnDeviceType() != InsertFilter::midiDevice
             || midiInsert->getSendDeviceType() != InsertFilter::midiDevice
             || midiInsert->getReturnDeviceType() != InsertFilter::audioDevice)
        {
            std::printf ("*** ERROR: the inserts did not find their devices\n");
            std::exit (1);
        }

        AudioNode* node = new SteadyProbeSource (sourceChannels);

        // The widener sits straight behind the source, so the send and both inserts run after it.
        if (control)
            node = new SetSizeWidener (node);

        // Wrapping order is processing order: the send is innermost and comes first, the MIDI
        // insert is outermost and comes last.
        node = new FilterAudioNode (node, send, true);
        node = new FilterAudioNode (node, audioInsert, false);
        node = new FilterAudioNode (node, midiInsert, false);

        std::unique_ptr<AudioNode> chain (node);
        // This graph has no input node; the second track's aux return is all it holds.
        std::unique_ptr<AudioNode> returnGraph (new FilterAudioNode (nullptr, findFilter (*tracks[1], "auxreturn"), false));
        std::unique_ptr<AudioNode> audioSend (audioInsert->createSendAudioNode (loop));
        std::unique_ptr<AudioNode> midiSend (midiInsert->createSendAudioNode (synth));

        if (audioSend == nullptr || midiSend == nullptr)
        {
            std::printf ("*** ERROR: an insert made no send node\n");
            std::exit (1);
        }

        // All four graphs are prepared with the same list of roots. The array, the play head and
        // info are locals that must stay alive while the nodes use them.
        juce::Array<AudioNode*> roots { chain.get(), returnGraph.get(), audioSend.get(), midiSend.get() };
        PlayHead playHead;
        // The 700 blocks of 512 samples at 48000 Hz last about 7.5 s, far inside this range, so
        // playback does not reach its end.
        playHead.play (0.0, 1000.0, false);

        NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        info.playHead = &playHead;
        info.rootNodes = &roots;

        for (auto* r : roots)
            r->prepareAudioNodeToPlay (info);

        // The chain's block has the source's channel count, while the devices' side is stereo in
        // every mode.
        juce::AudioBuffer<float> out (sourceChannels, blockSize), device (2, blockSize);
        juce::Array<juce::MidiMessage> midi, deviceMidi;
        // Room is reserved ahead so that adding notes does not grow the arrays while counting.
        midi.ensureStorageAllocated (256);
        deviceMidi.ensureStorageAllocated (256);

        ChainBlocks blocks { *chain, playHead, out, midi, rate, sourceChannels, blockSize, 200 };

        // Block numbers are absolute, so the three calls (0 to 99, 100 to 399, 400 to 699) form
        // one unbroken stream.
        auto renderBlocks = [&] (int first, int count)
        {
            for (int b = first; b < first + count; ++b)
            {
                NodeRenderContext rc;
                rc.playHead = &playHead;
                rc.destBuffer = &device;
                rc.bufferNumSamples = blockSize;
                rc.midiBuffer = &deviceMidi;
                // Block 3 covers 1536 to 2048 samples, or 0.032 to 0.0427 s. One block's end and
                // the next one's start come from the same product, so no gap can appear.
                rc.streamTime = { b * blockSize / rate, (b + 1) * blockSize / rate };

                // The return graph is prepared before the chain renders and rendered after it, so
                // the chain's send runs between the two within each block.
                returnGraph->prepareForNextBlock (rc);
                blocks.render (b, 1);
                returnGraph->renderOver (rc);

                for (auto* sendNode : { audioSend.get(), midiSend.get() })
                {
                    sendNode->prepareForNextBlock (rc);
                    sendNode->renderOver (rc);
                }

                // What the return nodes hand back: audio for the MIDI insert, notes for the audio one.
                deviceMidi.clearQuick();
                // clearQuick keeps the array's storage, and a three-byte message is held inside
                // MidiMessage itself, so this step adds nothing to the count.
                deviceMidi.add (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90));
                // The chain has already rendered this block, so what is handed back here can reach
                // it in the next one at the earliest.
                midiInsert->fillReturnBuffer (rc);
                audioInsert->fillReturnBuffer (rc);
            }
        };

        renderBlocks (0, 100);   // warm-up
        // The counter is shared by all modes; without this, stereo would include mono's result.
        allocations = 0;
        counting = true;
        renderBlocks (100, 300);
        counting = false;

        // Counting is off during the change itself, so only the blocks after it matter. The
        // counter is not reset, and the result sums both stretches.
        send->setGainDb (-12.0f);

        counting = true;
        renderBlocks (400, 300);
        counting = false;

        for (auto* r : roots)
            r->releaseResources();

        return allocations.load();
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI init;
    SelectableUpdateTimer::getInstance();

    // The MIDI devices are given this object's address, so it must outlive them; clearAllDevices
    // at the end runs while it still exists.
    LoopbackMidiPortBackend midiPorts { { "Loop" }, { "Synth" } };
    auto* dm = DeviceManager::getInstance();
    dm->clearAllDevices();
    // These names must match those in the edit text below. "Loop" is both a wave output and a MIDI
    // input, which gives the first insert audio out and MIDI back.
    auto* loop = dm->addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Loop", "JACK", 2, 3, true));
    auto* synth = dm->addMidiOutputDevice (std::make_unique<MidiOutputDevice> ("Synth", 0, &midiPorts));
    synth->setEnabled (true);
    dm->addWaveInputDevice (std::make_unique<WaveInputDevice> ("in34", "In 3/4", InputDevice::waveDevice, 2, 3))->setEnabled (true);
    dm->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> ("Loop", 0, &midiPorts))->setEnabled (true);

    // The random number keeps runs at the same time out of each other's folder.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("fervaline_routing_allocations_" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    auto file = folder.getChildFile ("routing.fervalineedit");
    file.replaceWithText ("<EDIT><TRACK mediaId=\"1234/1\">"
                          "<FILTER type=\"auxsend\" busNum=\"2\"/>"
                          "<FILTER type=\"insert\" outputDevice=\"Loop\" inputDevice=\"Loop\"/>"
                          "<FILTER type=\"insert\" outputDevice=\"Synth\" inputDevice=\"In 3/4\"/>"
                          "</TRACK><TRACK mediaId=\"1234/2\"><FILTER type=\"auxreturn\" busNum=\"2\"/></TRACK></EDIT>");

    {
        // The inner block destroys the edit before the devices are cleared and its folder is
        // deleted.
        Edit edit (Edit::noPlayback, nullptr, 1, ProjectItemID (77, 0x1234), file);

        std::printf ("mono %ld\n", countFor (edit, *loop, *synth, 1));
        std::printf ("stereo %ld\n", countFor (edit, *loop, *synth, 2));
        std::printf ("control %ld\n", countFor (edit, *loop, *synth, 1, true));
    }

    dm->clearAllDevices();
    folder.deleteRecursively();
    // The exit code says nothing about the counts; whoever runs this must read the printed lines.
    return 0;
}
