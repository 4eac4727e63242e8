/*
 * Plays an insert through its three block calls by hand: fillReturnBuffer takes what came back
 * from the devices, applyToBuffer swaps the chain's block for it, and fillSendBuffer passes the
 * chain's former block on to the send device. The device list sits in the shared DeviceManager
 * instance, so the fixture rebuilds it before a test and empties it afterwards. The tests cover
 * device kinds, blocks at an offset, latency, devices that vanish and the device name lists. The
 * last one leaves the fixture aside and counts allocations through a probe.
 */
#include "fervaline_MixEffectTestSupport.h"
#include "fervaline_AllocationProbeCheck.h"
#include "fervaline_engine/plugins/fervaline_InsertFilter.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h"
#include "fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputDevice.h"
#include "fervaline_engine/playback/devices/fervaline_WaveOutputDevice.h"
#include "fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h"

using fervaline_engine::InsertFilter;
namespace fe = fervaline_engine;
namespace fxids = fervaline_engine::IDs;

/** An insert over a device list of the test's own: wave outputs "Out 1/2" and "Loop", a MIDI
    output "Synth", a wave input "In 3/4" and a MIDI input "Loop" (all enabled). */
class InsertFilterTest  : public fervaline_test::MixEffectTest
{
protected:
    static constexpr int blockSize = 64;

    // The manager is one shared instance, so its list is emptied first; the exact lists and bit
    // positions checked below depend on these devices alone, added in this order.
    void SetUp() override
    {
        MixEffectTest::SetUp();
        devices = fe::DeviceManager::getInstance();
        devices->clearAllDevices();
        devices->setCurrentAudioDeviceTypeName ("JACK");
        devices->addWaveOutputDevice (std::make_unique<fe::WaveOutputDevice> ("Out 1/2", "JACK", 0, 1, true));
        // Shares its name with the MIDI input below, so an insert set to "Loop" both ways must
        // look each name up in its own direction.
        loopOut = devices->addWaveOutputDevice (std::make_unique<fe::WaveOutputDevice> ("Loop", "JACK", 2, 3, true));
        synth = devices->addMidiOutputDevice (std::make_unique<fe::MidiOutputDevice> ("Synth", 0, &midiPorts));
        synth->setEnabled (true);
        // Inserts and the name lists find this input by "In 3/4", not by "in34".
        in34 = devices->addWaveInputDevice (std::make_unique<fe::WaveInputDevice> ("in34", "In 3/4", fe::InputDevice::waveDevice, 2, 3));
        loopIn = devices->addMidiInputDevice (std::make_unique<fe::PhysicalMidiInputDevice> ("Loop", 0, &midiPorts));
        in34->setEnabled (true);
        loopIn->setEnabled (true);
    }

    // The MIDI devices were given the address of midiPorts, a member of this fixture, so they are
    // removed here, before the members are destroyed.
    void TearDown() override
    {
        devices->clearAllDevices();
        MixEffectTest::TearDown();
    }

    // Devices are chosen by name alone; an unknown or empty name is how a test asks for an insert
    // without that device.
    juce::ReferenceCountedObjectPtr<InsertFilter> makeInsert (const juce::String& out, const juce::String& in, double ms = 0.0)
    {
        return makeEffect<InsertFilter> ("insert", { { fxids::outputDevice, out }, { fxids::inputDevice, in },
                                                     { fxids::manualAdjustMs, ms } });
    }

    // The context holds only pointers, so the buffer and the MIDI array must outlive the call it
    // is passed to. The start is an offset into the buffer, for blocks that do not begin at sample
    // 0.
    static fe::NodeRenderContext contextFor (juce::AudioBuffer<float>* b, juce::Array<juce::MidiMessage>* midi,
                                             int start = 0, int num = blockSize)
    {
        fe::NodeRenderContext rc;
        rc.destBuffer = b;
        rc.midiBuffer = midi;
        rc.bufferStartSample = start;
        rc.bufferNumSamples = num;
        return rc;
    }

    // The second channel lies 1.0 above the first, so swapped or doubled channels show: filled
    // (0.5f) holds 0.5 and 1.5.
    static juce::AudioBuffer<float> filled (float value, int num = blockSize)
    {
        juce::AudioBuffer<float> b (2, num);
        b.clear();

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), value + (float) c, num);

        return b;
    }

    // The manager owns the devices; these pointers are only good until clearAllDevices() is
    // called.
    fe::DeviceManager* devices = nullptr;
    fe::OutputDevice* loopOut = nullptr;
    fe::MidiOutputDevice* synth = nullptr;
    fe::WaveInputDevice* in34 = nullptr;
    fe::MidiInputDevice* loopIn = nullptr;
    // The port names match the MIDI input "Loop" and the MIDI output "Synth" made in SetUp.
    fe::LoopbackMidiPortBackend midiPorts { { "Loop" }, { "Synth" } };
};

//==============================================================================
// One block through the chain side: what the chain sends, what comes back into the chain, and
// what the send device's block gets.
TEST_F (InsertFilterTest, TheChainSendsAndGetsBackWhatItsDeviceKindsSay)
{
    struct Case
    {
        const char* name;
        const char* out;
        const char* in;
        InsertFilter::InsertDeviceType sendType, returnType;
        bool sendsAudio, sendsMidi, returnsAudio, returnsMidi;
        // Whether createSendAudioNode() gives a node when asked with the device chosen in the
        // loop.
        bool makesNode;
    };

    // In the first row the input exists, yet nothing returns: without a send device the chain is
    // silenced. In the last row the chain is sent out and, with no return device, goes on silent
    // as well.
    const Case cases[] = {
        { "no such output",          "Nowhere", "In 3/4", InsertFilter::noDevice,    InsertFilter::audioDevice, false, false, false, false, false },
        { "MIDI out, audio in",      "Synth",   "In 3/4", InsertFilter::midiDevice,  InsertFilter::audioDevice, false, true,  true,  false, true },
        { "same name, each its own", "Loop",    "Loop",   InsertFilter::audioDevice, InsertFilter::midiDevice,  true,  false, false, true,  true },
        { "audio out, no input",     "Loop",    "",       InsertFilter::audioDevice, InsertFilter::noDevice,    true,  false, false, false, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto insert = makeInsert (c.out, c.in);
        ASSERT_NE (insert, nullptr) << "\"insert\" must be registered";
        // The kinds are already known before prepare() is called.
        EXPECT_EQ (insert->getSendDeviceType(), c.sendType);
        EXPECT_EQ (insert->getReturnDeviceType(), c.returnType);
        prepare (*insert, 48000.0, blockSize);

        // What came back from the devices in the block before.
        auto fromDevice = filled (0.5f);
        // Another note and channel than the chain's own message below, so the two can be told
        // apart.
        juce::Array<juce::MidiMessage> midiFromDevice { juce::MidiMessage::noteOn (2, 64, 0.5f) };
        // Comes before applyToBuffer(), which gives the chain what the latest call here stored.
        insert->fillReturnBuffer (contextFor (&fromDevice, &midiFromDevice));

        // The chain's block.
        auto chain = filled (0.25f);
        juce::Array<juce::MidiMessage> chainMidi { juce::MidiMessage::noteOn (1, 60, 0.8f) };
        chainMidi.ensureStorageAllocated (16);
        insert->applyToBuffer (contextFor (&chain, &chainMidi));

        // The chain's own 0.25 must be gone in every row, replaced by the returned 0.5 and 1.5 or
        // by silence.
        EXPECT_EQ (chain.getSample (0, 3), c.returnsAudio ? 0.5f : 0.0f);
        EXPECT_EQ (chain.getSample (1, 3), c.returnsAudio ? 1.5f : 0.0f);
        // The chain's note 60 never stays, even where it is sent nowhere; the one message that may
        // be left is the returned note 64.
        EXPECT_EQ (chainMidi.size(), c.returnsMidi ? 1 : 0);

        if (c.returnsMidi && chainMidi.size() == 1)
            EXPECT_EQ (chainMidi[0].getNoteNumber(), 64);

        // The send device's block.
        auto deviceBlock = filled (0.0f);
        // filled (0.0f) leaves 1.0 in the second channel, so the block is cleared to start silent.
        deviceBlock.clear();
        juce::Array<juce::MidiMessage> deviceMidi;
        deviceMidi.ensureStorageAllocated (16);
        // Expects the chain's block as it was before applyToBuffer() overwrote it: 0.25, not the
        // returned 0.5.
        insert->fillSendBuffer (contextFor (&deviceBlock, &deviceMidi));
        EXPECT_EQ (deviceBlock.getSample (0, 7), c.sendsAudio ? 0.25f : 0.0f);
        EXPECT_EQ (deviceMidi.size(), c.sendsMidi ? 1 : 0);

        // With no send device the insert is asked with loopOut, and must refuse it.
        std::unique_ptr<fe::AudioNode> node (insert->createSendAudioNode (c.sendType == InsertFilter::midiDevice ? *synth : *loopOut));
        EXPECT_EQ (node != nullptr, c.makesNode);
        // The node is deleted before the insert it came from is deinitialised.
        node = nullptr;
        // Device 0 is "Out 1/2", which no row sends to, so no node may be made for it.
        EXPECT_EQ (std::unique_ptr<fe::AudioNode> (insert->createSendAudioNode (*devices->getWaveOutputDevice (0))), nullptr);

        insert->baseClassDeinitialise();
    }
}

// The block covers samples 100 to 163 of 200, so the samples at 99 and 164 show a copy that starts
// early or runs on. No MIDI array is passed, and the calls must manage without one.
TEST_F (InsertFilterTest, ABlockInsideTheBufferCopiesExactlyItsSamplesBothWays)
{
    auto insert = makeInsert ("Loop", "In 3/4");
    prepare (*insert, 48000.0, blockSize);

    auto fromDevice = filled (0.5f, 200);
    insert->fillReturnBuffer (contextFor (&fromDevice, nullptr, 100, blockSize));

    auto chain = filled (0.25f, 200);
    insert->applyToBuffer (contextFor (&chain, nullptr, 100, blockSize));
    EXPECT_EQ (chain.getSample (0, 99), 0.25f);                 // before the block: untouched
    EXPECT_EQ (chain.getSample (0, 100), 0.5f);                 // the block: what came back
    EXPECT_EQ (chain.getSample (1, 100 + blockSize - 1), 1.5f);
    EXPECT_EQ (chain.getSample (0, 100 + blockSize), 0.25f);    // after it: untouched

    auto deviceBlock = filled (0.0f, 200);
    deviceBlock.clear();
    insert->fillSendBuffer (contextFor (&deviceBlock, nullptr, 100, blockSize));
    EXPECT_EQ (deviceBlock.getSample (0, 99), 0.0f);
    EXPECT_EQ (deviceBlock.getSample (0, 100), 0.25f);
    // The second channel of the chain's block: 0.25 + 1.
    EXPECT_EQ (deviceBlock.getSample (1, 100 + blockSize - 1), 1.25f);
    EXPECT_EQ (deviceBlock.getSample (0, 100 + blockSize), 0.0f);

    insert->baseClassDeinitialise();
}

TEST_F (InsertFilterTest, LatencyIsTheHardwareDelayAndTheHandOffBlockAndRestoringKeepsTheDelay)
{
    auto insert = makeInsert ("Loop", "In 3/4", 25.0);
    // Before prepare() no latency is reported, even with 25 ms set.
    EXPECT_EQ (insert->getLatencySeconds(), 0.0);
    prepare (*insert, 48000.0, 256);
    // 25 ms plus one block of 256 samples at 48 kHz, about 5.33 ms, gives about 30.33 ms.
    EXPECT_DOUBLE_EQ (insert->getLatencySeconds(), 0.025 + 256 / 48000.0);
    insert->baseClassDeinitialise();

    EXPECT_EQ (insert->getName(), "Insert Plugin");
    // The length asked for does not cut the short name.
    EXPECT_EQ (insert->getShortName (3), "Insert");

    // The preset carries a name and another delay but no devices: the name is taken over, while
    // the delay of 25 ms and both device names stay.
    juce::ValueTree preset (fxids::FILTER);
    preset.setProperty (fxids::name, "Tape", nullptr);
    preset.setProperty (fxids::manualAdjustMs, 3.0, nullptr);
    insert->restorePluginStateFromValueTree (preset);
    EXPECT_EQ (insert->getName(), "Tape");
    EXPECT_EQ (insert->outputDevice.get(), "Loop");
    EXPECT_EQ (insert->inputDevice.get(), "In 3/4");
    EXPECT_EQ (insert->manualAdjustMs.get(), 25.0);
}

// An early ("Early", negative) adjustment shortens the reported latency, and so what the graph
// delays the dry tracks by, as far as it can: down to none.
TEST_F (InsertFilterTest, AnEarlyAdjustmentShortensTheLatencyDownToNone)
{
    const double handOff = 256 / 48000.0;

    struct Case { double ms; double expected; };
    // With a hand-off of about 5.33 ms, -2 ms leaves about 3.33 ms. Minus 1000 times the hand-off
    // cancels it exactly, and anything earlier is held at 0 instead of going negative. NaN counts
    // as no adjustment.
    const Case cases[] = {
        { 10.0,   0.010 + handOff },     // the control: late adds
        { 0.0,    handOff },
        { -2.0,   handOff - 0.002 },
        { -1000.0 * handOff, 0.0 },
        { -50.0,  0.0 },
        { -300.0, 0.0 },
        { std::numeric_limits<double>::quiet_NaN(), handOff },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.ms);
        auto insert = makeInsert ("Loop", "In 3/4", c.ms);
        prepare (*insert, 48000.0, 256);
        EXPECT_NEAR (insert->getLatencySeconds(), c.expected, 1.0e-12);
        insert->baseClassDeinitialise();
    }
}

TEST_F (InsertFilterTest, DevicesRenamedOrGoneWhilePlayingSilenceTheChain)
{
    auto insert = makeInsert ("Loop", "In 3/4");
    prepare (*insert, 48000.0, blockSize);

    auto fromDevice = filled (0.5f);
    insert->fillReturnBuffer (contextFor (&fromDevice, nullptr));
    auto chain = filled (0.25f);
    insert->applyToBuffer (contextFor (&chain, nullptr));
    // The control: the insert did pass on the returned audio, so the silence below comes from the
    // missing device.
    ASSERT_EQ (chain.getSample (0, 0), 0.5f);

    // Another name in the state: the kinds follow it at once.
    insert->state.setProperty (fxids::outputDevice, "Gone", nullptr);
    EXPECT_EQ (insert->getSendDeviceType(), InsertFilter::noDevice);
    chain = filled (0.25f);
    insert->applyToBuffer (contextFor (&chain, nullptr));
    // The return device is still there; losing the send device alone silences the chain, over all
    // channels.
    EXPECT_EQ (chain.getMagnitude (0, blockSize), 0.0f);

    // The device list emptied under it.
    insert->state.setProperty (fxids::outputDevice, "Loop", nullptr);
    EXPECT_EQ (insert->getSendDeviceType(), InsertFilter::audioDevice);
    devices->clearAllDevices();
    // Emptying the list changes nothing in the insert's state, so the kinds are looked up again
    // explicitly.
    insert->updateDeviceTypes();
    EXPECT_EQ (insert->getSendDeviceType(), InsertFilter::noDevice);
    EXPECT_EQ (insert->getReturnDeviceType(), InsertFilter::noDevice);

    juce::StringArray names, aliases;
    juce::BigInteger audioBits, midiBits;
    InsertFilter::getDeviceNames (names, aliases, audioBits, midiBits, false);
    EXPECT_TRUE (names.isEmpty());

    insert->baseClassDeinitialise();
}

// The bits are positions in the names list: for outputs 0b011 marks "Out 1/2" and "Loop" as audio,
// and 0b100 marks "Synth" as MIDI. The last argument picks the direction, true for inputs.
TEST_F (InsertFilterTest, TheDeviceListsNameEveryEnabledDeviceOfTheirDirection)
{
    juce::StringArray names, aliases;
    juce::BigInteger audioBits, midiBits;
    InsertFilter::getDeviceNames (names, aliases, audioBits, midiBits, false);
    EXPECT_EQ (names, juce::StringArray ({ "Out 1/2", "Loop", "Synth" }));
    EXPECT_EQ (audioBits.toInteger(), 0b011);
    EXPECT_EQ (midiBits.toInteger(), 0b100);

    // Emptied so that the second call's results stand by themselves, with positions counted from 0
    // again.
    names.clear(); aliases.clear(); audioBits.clear(); midiBits.clear();
    InsertFilter::getDeviceNames (names, aliases, audioBits, midiBits, true);
    EXPECT_EQ (names, juce::StringArray ({ "In 3/4", "Loop" }));
    EXPECT_EQ (audioBits.toInteger(), 0b01);
    EXPECT_EQ (midiBits.toInteger(), 0b10);
    EXPECT_EQ (aliases.size(), names.size());
}

//==============================================================================
// The helper renders a warmed chain of an aux send and two inserts (audio out with MIDI back,
// MIDI out with audio back), the return and the inserts' device nodes beside it, with the send
// level moved half-way; its control widens through AudioBuffer::setSize and must be caught.
TEST (RoutingRendering, SendsReturnsAndInsertsAllocateNothingPerBlock)
{
    fervaline_test::expectTheProbeSeesNoAllocationsButItsControls ("routing_allocations", 120000, { "mono", "stereo" });
}
