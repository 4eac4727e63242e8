#include "fervaline_MidiInputTestSupport.h"
#include "fervaline_engine/playback/devices/fervaline_RetrospectiveMidiBuffer.h"
#include "fervaline_engine/playback/audionodes/fervaline_AudioNode.h"

#include <atomic>
#include <thread>

namespace fervaline_test
{

using namespace fervaline_engine;

/** The port's delivery thread, an audio thread and the message thread all working the same input
    at once: run under ThreadSanitizer (build-tsan) this shows any unguarded hand-over. */
class MidiInputThreadingTest  : public MidiInputRecordingTest {};

TEST_F (MidiInputThreadingTest, PortAudioAndMessageThreadsShareTheInputAtOnce)
{
    keys->setReadingMidiTimecode (true);
    std::unique_ptr<AudioNode> node (instance().createInputAudioNode());
    NodePrepareInfo info;
    info.sampleRate = 48000.0;
    info.blockSizeSamples = 256;
    node->prepareAudioNodeToPlay (info);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, rendered { 0 };

    std::thread feeder ([&]
    {
        for (int i = 0; running; ++i)
        {
            ports.sendToInput ("Keys", juce::MidiMessage::noteOn (1, 40 + i % 40, (juce::uint8) 90));
            ports.sendToInput ("Keys", juce::MidiMessage::controllerEvent (1, 7, i % 128));
            ports.sendToInput ("Keys", juce::MidiMessage (0xf1, ((i % 8) << 4) | (i % 16)));
            ports.sendToInput ("Keys", juce::MidiMessage::noteOff (1, 40 + i % 40));
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    std::thread audio ([&]
    {
        juce::Array<juce::MidiMessage> midi;
        midi.ensureStorageAllocated (1024);
        auto& playHead = context().getPlayHead();
        double stream = 0.0;

        while (running)
        {
            keys->masterTimeUpdate (stream);
            NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.streamTime = { stream, stream + 256.0 / 48000.0 };
            rc.midiBuffer = &midi;
            midi.clearQuick();
            node->renderAdding (rc);
            rendered += midi.size();
            stream += 256.0 / 48000.0;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    // The message thread records takes, places the retrospective buffer and dispatches keys, for
    // 20 takes and until the other threads have worked beside it: on a crowded machine they can
    // get the CPU for only a few blocks in the time of 20 takes. (The limit only ends a broken run.)
    int takes = 0;
    auto othersHaveWorked = [&] { return blocks.load() > 20 && rendered.load() > 0; };

    while ((takes < 20 || ! othersHaveWorked()) && takes < 2000)
    {
        ASSERT_TRUE (context().beginRecording (0.0, 0.0));
        pumpFor (20);       // fixed: each take records a while
        context().recordingFinished ({ 0.0, 1000.0 }, (takes % 2) == 0);
        instance().applyRetrospectiveRecord (nullptr);
        keys->dispatchPressedKeysNow();
        ++takes;
    }

    running = false;
    feeder.join();
    audio.join();
    ports.waitForDelivery();
    node->releaseResources();

    EXPECT_GT (blocks.load(), 20);
    EXPECT_GT (rendered.load(), 0);
    EXPECT_FALSE (midiClips().isEmpty());
}

} // namespace fervaline_test
