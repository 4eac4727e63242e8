/*
 * Drives the device manager without sound hardware. Some tests call its audio callback directly
 * with a FakeAudioDevice, others open a fake card through the toolkit, and the MIDI tests put a
 * loopback port backend in place. The results are read from the manager's lists, the saved
 * settings, the log and a RecordingContext that counts blocks, rebuilds, graph requests and
 * releases. Block tests use 441 samples at 44100 Hz, so one block moves the stream time by 0.01 s.
 * Contexts are removed before they go out of scope, as the manager is given plain pointers to
 * them.
 */
#include "fervaline_DeviceTestSupport.h"
#include "support/fervaline_LogCapture.h"
#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"

#include "fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h"
#include "fervaline_engine/playback/devices/fervaline_VirtualMidiInputDevice.h"
#include "fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h"

#include <thread>

using namespace fervaline_engine;
using namespace fervaline_test;

namespace
{
    /** A wave input that counts the blocks it is given. */
    struct CountingWaveInput  : public WaveInputDevice
    {
        // Takes channel 0 alone; the -1 says there is no right channel.
        CountingWaveInput()  : WaveInputDevice ("in", "in", waveDevice, 0, -1) {}

        // The counters are plain ints, which is enough here because the test calls the audio
        // callback on its own thread.
        void consumeNextAudioBlock (const float* const*, int, int numSamples, double time) noexcept override
        {
            ++blocks;
            samples += numSamples;
            lastStreamTime = time;
        }

        int blocks = 0, samples = 0;
        double lastStreamTime = -1.0;
    };

    /** A MIDI input that keeps the master times it is given. */
    struct TimedMidiInput  : public MidiInputDevice
    {
        // The instances in a test share one name, so they are told apart by pointer.
        TimedMidiInput()  : MidiInputDevice ("keys", "keys", physicalMidiDevice) {}
        void masterTimeUpdate (double time) noexcept override   { times.push_back (time); }
        std::vector<double> times;
    };

    using FakePorts = LoopbackMidiPortBackend;

    // Lists inputs before outputs, with a prefix to keep equal names apart: one enabled input and
    // one enabled output give "in:Keys" and "out:Synth".
    juce::StringArray enabledNames (DeviceManager& dm)
    {
        juce::StringArray names;

        for (int i = 0; i < dm.getNumMidiInputDevices(); ++i)
            if (dm.getMidiInputDevice (i)->isEnabled())
                names.add ("in:" + dm.getMidiInputDevice (i)->getName());

        for (int i = 0; i < dm.getNumMidiOutputDevices(); ++i)
            if (dm.getMidiOutputDevice (i)->isEnabled())
                names.add ("out:" + dm.getMidiOutputDevice (i)->getName());

        return names;
    }

    // Unlike a list with channel numbers, this shows just names and states, such as "out 1 + 2 on
    // | out 3 + 4 off". An empty list gives an empty string.
    juce::String describeWaveOutputs (DeviceManager& dm)
    {
        juce::StringArray parts;

        for (int i = 0; i < dm.getNumWaveOutputDevices(); ++i)
        {
            auto* d = dm.getWaveOutputDevice (i);
            parts.add (d->getName() + (d->isEnabled() ? " on" : " off"));
        }

        return parts.joinIntoString (" | ");
    }
}

//==============================================================================
TEST_F (DeviceManagerTest, OverloadedBlockIsSilentButKeepsInputsAndClockThenTheNextRenders)
{
    DeviceManager dm;
    FakeAudioDevice device ("card", 1, 2, 44100.0, 441);
    // Called by hand in place of the toolkit, this gives the manager its rate and block size
    // before the first block.
    dm.audioDeviceAboutToStart (&device);

    // The manager takes ownership; the returned pointer is kept to read the counters and is valid
    // while the manager keeps the device.
    auto* input = static_cast<CountingWaveInput*> (dm.addWaveInputDevice (std::make_unique<CountingWaveInput>()));
    RecordingContext context;
    dm.addContext (&context);

    juce::AudioBuffer<float> in (1, 441), out (2, 441);
    // The outputs are filled with 1.0 before the call, so silence afterwards shows that the
    // callback cleared them and did not merely leave them alone.
    auto runBlock = [&]
    {
        in.clear();
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (out.getWritePointer (c), 1.0f, 441);

        dm.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 1, out.getArrayOfWritePointers(), 2, 441, {});
    };

    // A usage of 0.96 makes the next block count as overloaded. That block sets the usage back to
    // 0.9, which is low enough for the block after it to render, so one overload cannot silence
    // the output for good.
    dm.setCpuUsage (0.96);
    runBlock();

    EXPECT_EQ (context.numBlocks(), 0);
    EXPECT_EQ (out.getMagnitude (0, 441), 0.0f);
    EXPECT_DOUBLE_EQ (dm.getCpuUsage(), 0.9);
    EXPECT_EQ (input->blocks, 1);
    // The input still gets the skipped block, stamped with the block's start time of 0.0, not its
    // end.
    EXPECT_DOUBLE_EQ (input->lastStreamTime, 0.0);
    EXPECT_NEAR (dm.getStreamTime(), 0.01, 1e-12);

    runBlock();

    ASSERT_EQ (context.numBlocks(), 1);
    EXPECT_TRUE (context.outputsWereCleared);
    // The rendered block covers 0.01 to 0.02 s: the time of the skipped one has passed and is not
    // handed out again.
    EXPECT_NEAR (context.ranges[0].getStart(), 0.01, 1e-12);
    EXPECT_NEAR (context.ranges[0].getEnd(), 0.02, 1e-12);
    EXPECT_EQ (input->blocks, 2);
    EXPECT_NEAR (input->lastStreamTime, 0.01, 1e-12);
    EXPECT_NEAR (dm.getStreamTime(), 0.02, 1e-12);

    dm.removeContext (&context);
    // A block after the removal must leave the context's count at 1.
    runBlock();
    EXPECT_EQ (context.numBlocks(), 1);
}

TEST_F (DeviceManagerTest, EnabledMidiInputsGetTheStreamTimeOfEachBlock)
{
    DeviceManager dm;
    FakeAudioDevice device ("card", 0, 2, 44100.0, 441);
    dm.audioDeviceAboutToStart (&device);

    // Both inputs are in the list, and being enabled is the one difference between them.
    auto* enabled = static_cast<TimedMidiInput*> (dm.addMidiInputDevice (std::make_unique<TimedMidiInput>()));
    auto* disabled = static_cast<TimedMidiInput*> (dm.addMidiInputDevice (std::make_unique<TimedMidiInput>()));
    enabled->setEnabled (true);

    juce::AudioBuffer<float> out (2, 441);

    for (int i = 0; i < 3; ++i)
        dm.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, 441, {});

    ASSERT_EQ (enabled->times.size(), 3u);
    // Times are block starts: three blocks begin at 0, 0.01 and 0.02 s, so the third entry is
    // 0.02.
    EXPECT_NEAR (enabled->times[2], 0.02, 1e-12);
    EXPECT_TRUE (disabled->times.empty());
}

TEST_F (DeviceManagerTest, SpeedCompensationStretchesTheBlocksStreamTime)
{
    struct Case { int compensation; double expectedLength; };
    // One step changes the length of a block by one per cent, 0.01 s becoming 0.0101 or 0.0099. A
    // value of 7 gives the same as 1, so the setting is limited to one step.
    const Case cases[] = { { 1, 0.0101 }, { 0, 0.01 }, { -1, 0.0099 }, { 7, 0.0101 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.compensation);
        // A new manager for each case starts the stream time from zero, so after one block the
        // time is that block's length.
        DeviceManager dm;
        FakeAudioDevice device ("card", 0, 2, 44100.0, 441);
        dm.audioDeviceAboutToStart (&device);
        dm.setSpeedCompensation (c.compensation);

        juce::AudioBuffer<float> out (2, 441);
        dm.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, 441, {});

        EXPECT_NEAR (dm.getStreamTime(), c.expectedLength, 1e-12);
    }
}

TEST_F (DeviceManagerTest, InternalBufferMultiplierIsClampedAndRebuildsContexts)
{
    DeviceManager dm;
    RecordingContext context;
    dm.addContext (&context);

    struct Case { int asked, stored; };
    // Values are held between 1 and 10: 0 and -3 become 1, and 25 becomes 10.
    const Case cases[] = { { 0, 1 }, { 25, 10 }, { 4, 4 }, { -3, 1 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.asked);
        dm.setInternalBufferMultiplier (c.asked);
        EXPECT_EQ (dm.getInternalBufferMultiplier(), c.stored);
    }

    // Four calls give four clears and four requests for a graph, one pair for each call, whether
    // or not the asked value had to be clamped.
    EXPECT_EQ (context.nodeClears, 4);
    EXPECT_EQ (context.graphRequests, 4);
    dm.removeContext (&context);

    // A manager made after the setting was written reports the saved multiplier without
    // initialise() being called.
    settings().setValue ("internalBuffer", 3);
    EXPECT_EQ (DeviceManager().getInternalBufferMultiplier(), 3);
}

TEST_F (DeviceManagerTest, WithoutADeviceQueriesGiveTheDefaults)
{
    DeviceManager dm;

    EXPECT_EQ (dm.getSampleRate(), 44100.0);
    EXPECT_EQ (dm.getBlockSize(), 16);
    // With the default 16 samples at 44100 Hz this is about 0.36 ms, so code that divides by the
    // block size or the rate has non-zero values even with no device.
    EXPECT_DOUBLE_EQ (dm.getBlockSizeMs(), 16 * 1000.0 / 44100.0);
    EXPECT_EQ (dm.getBitDepth(), 16);
    EXPECT_EQ (dm.getDeviceLatencyMs(), 0.0);
    EXPECT_EQ (dm.getNumWaveOutputDevices(), 0);
}

TEST_F (DeviceManagerTest, DefaultOutputNamesResolveInBothForms)
{
    EXPECT_EQ (DeviceManager::getDefaultAudioOutputName (false), "(default audio output)");
    EXPECT_EQ (DeviceManager::getDefaultMidiOutputName (false), "(default MIDI output)");
    EXPECT_EQ (DeviceManager::getDefaultAudioOutputName (true), "(Default audio output)");

    DeviceManager dm;
    // This output bears the very text that stands for the default. It shows that the lookup
    // resolves the default before it compares names: the text leads to the output at the default
    // index, Speakers, and not to this one.
    auto* literal = dm.addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("(default audio output)", "Fake"));
    auto* speakers = dm.addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Speakers", "Fake"));
    auto* synth = dm.addMidiOutputDevice (std::make_unique<MidiOutputDevice> ("Synth"));
    dm.setDefaultWaveOutputIndex (1);

    EXPECT_EQ (dm.findOutputDeviceWithName ("(default audio output)"), speakers);
    EXPECT_EQ (dm.findOutputDeviceWithName ("Default audio output"), speakers);
    // No default MIDI output has been set at this point, and the first one in the list is what the
    // name leads to.
    EXPECT_EQ (dm.findOutputDeviceWithName ("(default MIDI output)"), synth);
    EXPECT_EQ (dm.findOutputDeviceWithName ("Default MIDI output"), synth);
    EXPECT_EQ (dm.findOutputDeviceWithName ("Synth"), synth);
    EXPECT_EQ (dm.findOutputDeviceWithName ("Nothing"), nullptr);

    EXPECT_EQ (dm.getNumOutputDevices(), 3);
    // Indices run over the wave outputs first and the MIDI outputs after them: 0 and 1 are wave, 2
    // is the synth, and 3 is past the end and gives nullptr.
    EXPECT_EQ (dm.getOutputDeviceAt (0), literal);
    EXPECT_EQ (dm.getOutputDeviceAt (2), synth);
    EXPECT_EQ (dm.getOutputDeviceAt (3), nullptr);

    // Index 4 is kept though there is one MIDI output. The default name then finds nothing and
    // does not fall back to the first output.
    dm.setDefaultMidiOutputIndex (4);
    EXPECT_EQ (dm.findOutputDeviceWithName ("(default MIDI output)"), nullptr);
}

TEST_F (DeviceManagerTest, OutputsByNameMatchExactlyAndKnowNoDefaults)
{
    DeviceManager dm;
    auto* speakers = dm.addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Speakers", "Fake"));
    dm.addMidiOutputDevice (std::make_unique<MidiOutputDevice> ("Speakers"));
    auto* synth = dm.addMidiOutputDevice (std::make_unique<MidiOutputDevice> ("Synth"));
    dm.setDefaultWaveOutputIndex (0);
    // Both defaults point at real devices, so a nullptr for the default names below comes from the
    // lookup itself and not from a missing default.
    dm.setDefaultMidiOutputIndex (1);

    struct Case { const char* name; OutputDevice* expected; };

    const Case cases[] =
    {
        { "Speakers", speakers },           // the wave output before the MIDI one of that name
        { "Synth", synth },
        { "speakers", nullptr },            // letter case counts
        { "SYNTH", nullptr },
        { "Synth ", nullptr },
        { "(default audio output)", nullptr },
        { "Default MIDI output", nullptr },
        { "", nullptr },
    };

    for (auto& c : cases)
        EXPECT_EQ (dm.findOutputDeviceByName (c.name), c.expected) << c.name;

    // The same text does resolve through findOutputDeviceWithName(), so the two lookups cannot
    // stand in for each other.
    EXPECT_EQ (dm.findOutputDeviceWithName ("(default audio output)"), speakers);
}

TEST_F (DeviceManagerTest, MidiOutputNamesFallBackForBanksProgramsAndNotesOutOfRange)
{
    MidiOutputDevice synth ("Synth");
    synth.setProgramNameSet ("General MIDI");     // no stored set: General MIDI names
    ASSERT_EQ (synth.getProgramSetIndex(), 0);

    // Bank numbers count from 0 and the names from 1, so bank 0 is "Bank 1".
    EXPECT_EQ (synth.getBankName (0), "Bank 1");
    EXPECT_EQ (synth.getBankName (15), "Bank 16");
    EXPECT_EQ (synth.getBankName (20), "Bank 21");      // beyond the sixteen a set holds
    EXPECT_EQ (synth.getProgramName (0, 0), juce::MidiMessage::getGMInstrumentName (0));
    // Programs run from 0 to 127, so 128 is the first one out of range and gives an empty name.
    EXPECT_EQ (synth.getProgramName (128, 0), "");
    EXPECT_EQ (synth.getNameForMidiNote (36, 10), "Bass Drum 1");
    // Channel 10 is the drum channel. Note 36 has a General MIDI drum name, but the drum names end
    // at 81, so 82 falls back to its ordinary note name in the user's octave numbering.
    EXPECT_EQ (synth.getNameForMidiNote (82, 10), juce::MidiMessage::getMidiNoteName (82, true, true, GlobalFunctions::getMiddleCOctave()));
    // Notes outside 0 to 127 give an empty name on drum and other channels alike.
    EXPECT_EQ (synth.getNameForMidiNote (-1, 1), "");
    EXPECT_EQ (synth.getNameForMidiNote (128, 10), "");
}

//==============================================================================
TEST_F (DeviceManagerTest, MidiScanNumbersDuplicatesAndEnablesDefaultsOnTheFirstRunOnly)
{
    // Empty entries and entries of white space alone are dropped, so this text makes two virtual
    // inputs, A and B.
    settings().setValue ("virtualmididevices", "A;;  ;B;\t\n;");

    DeviceManager dm;
    dm.setMidiPortBackend (std::make_unique<FakePorts> (juce::StringArray { "Keys", "keys", "Pads" },
                                                        juce::StringArray { "Synth", "Synth" }));
    dm.initialiseMidi();

    // Names are compared without regard to letter case, so "keys" counts as a second "Keys" and
    // gets the number, but it keeps its own spelling.
    EXPECT_EQ (dm.getMidiInputNames().joinIntoString (","), "Keys,keys (2),Pads");
    EXPECT_EQ (dm.getMidiOutputNames().joinIntoString (","), "Synth,Synth (2)");

    juce::StringArray inputs;

    for (int i = 0; i < dm.getNumMidiInputDevices(); ++i)
        inputs.add (dm.getMidiInputDevice (i)->getName() + "/" + juce::String ((int) dm.getMidiInputDevice (i)->getDeviceType()));

    // The number after the slash is the device type, 2 for the ports and 3 for the virtual inputs,
    // which come after the ports in the list.
    EXPECT_EQ (inputs.joinIntoString (","), "Keys/2,keys (2)/2,Pads/2,A/3,B/3");
    // The port index ties a renamed device to its port: "keys (2)" is still port 1 of the backend,
    // which knows nothing of the added number.
    EXPECT_EQ (static_cast<PhysicalMidiInputDevice*> (dm.getMidiInputDevice (1))->getPortIndex(), 1);
    EXPECT_EQ (dm.getMidiOutputDevice (1)->getPortIndex(), 1);

    // The first run enables the first input and the first output and leaves the others off. The
    // saved flag checked next marks that run as done.
    EXPECT_EQ (enabledNames (dm).joinIntoString (","), "in:Keys,out:Synth");
    EXPECT_TRUE ((bool) settings().getBoolValue ("hasEnabledMidiDefaultDevs", false));

    // A later start with every device disabled enables nothing (outputs keep their saved state).
    dm.getMidiOutputDevice (0)->setEnabled (false);
    dm.getMidiInputDevice (0)->setEnabled (false);
    // With the flag saved, the second start must not turn the defaults on again. The device lists
    // are read afresh afterwards instead of through pointers taken before the start.
    dm.initialiseMidi();
    EXPECT_TRUE (enabledNames (dm).isEmpty());
}

TEST_F (DeviceManagerTest, FirstRunSkipsTheSoftwareSynth)
{
    DeviceManager dm;
    dm.setMidiPortBackend (std::make_unique<FakePorts> (juce::StringArray { "Keys" },
                                                        juce::StringArray { "Microsoft GS Wavetable SW Synth", "Synth" }));
    dm.initialiseMidi();

    // The software synth is the first output and is left off. The second output does not take its
    // place, so no output is enabled at all.
    EXPECT_EQ (enabledNames (dm).joinIntoString (","), "in:Keys");
    EXPECT_FALSE (dm.isMicrosoftGSSynthEnabled());
    dm.getMidiOutputDevice (0)->setEnabled (true);
    EXPECT_TRUE (dm.isMicrosoftGSSynthEnabled());
}

TEST_F (DeviceManagerTest, RescanRebuildsOnlyWhenThePortsChange)
{
    auto ports = std::make_unique<FakePorts> (juce::StringArray { "Keys" }, juce::StringArray {});
    // The backend is about to be moved into the manager, so this plain pointer is how the test can
    // still change the ports later.
    auto* portList = ports.get();

    DeviceManager dm;
    dm.setMidiPortBackend (std::move (ports));
    dm.initialiseMidi();
    auto* keys = dm.getMidiInputDevice (0);

    dm.rescanMidiDeviceList (false);
    // The same pointer as before means the device object was kept. A needless rebuild would
    // replace it and leave holders of the old one with a dangling pointer.
    EXPECT_EQ (dm.getMidiInputDevice (0), keys);

    // The added port carries a name that is already there, so the rescan has to notice the new
    // count and number the newcomer.
    portList->addPort ("Keys", true);
    dm.rescanMidiDeviceList (false);
    EXPECT_EQ (dm.getMidiInputNames().joinIntoString (","), "Keys,Keys (2)");
}

TEST_F (DeviceManagerTest, VirtualMidiInputsAreMadeOnceAndListed)
{
    EXPECT_EQ (DeviceManager::parseVirtualMidiDeviceNames ("A;;  ;B;").joinIntoString ("|"), "A|B");
    // Spaces around a real name are kept, while a vertical tab alone is white space and is
    // dropped.
    EXPECT_EQ (DeviceManager::parseVirtualMidiDeviceNames (" A ;\x0b;").joinIntoString ("|"), " A ");
    EXPECT_TRUE (DeviceManager::parseVirtualMidiDeviceNames ("").isEmpty());

    settings().setValue ("virtualmididevices", "A; B ;");
    DeviceManager dm;
    dm.initialiseMidi();
    ASSERT_EQ (dm.getNumMidiInputDevices(), 2);

    RecordingContext context;
    dm.addContext (&context);

    // The saved name is " B " with spaces, yet "B" is refused, so outer spaces do not make a name
    // different. The refusal adds no device and causes no rebuild.
    EXPECT_EQ (dm.createVirtualMidiDevice ("B"), "Name is already in use!");
    EXPECT_EQ (dm.getNumMidiInputDevices(), 2);
    EXPECT_EQ (context.rebuilds, 0);

    EXPECT_EQ (dm.createVirtualMidiDevice ("C"), "");
    ASSERT_EQ (dm.getNumMidiInputDevices(), 3);
    EXPECT_TRUE (dm.getMidiInputDevice (2)->isEnabled());
    // An empty result means success. The new name is appended and the text already saved keeps its
    // spaces.
    EXPECT_EQ (settings().getValue ("virtualmididevices"), "A; B ;C;");
    EXPECT_EQ (context.rebuilds, 1);

    settings().setValue ("virtualmidiin_A", "<SETTINGS/>");
    // Deleting takes away the device, its name in the saved list and its own settings key, so a
    // later device called A does not inherit old settings. The pointer passed in must not be used
    // afterwards.
    dm.deleteVirtualMidiDevice (dm.getMidiInputDevice (0));
    EXPECT_EQ (settings().getValue ("virtualmididevices"), " B ;C;");
    EXPECT_FALSE (settings().containsKey ("virtualmidiin_A"));
    EXPECT_EQ (dm.getNumMidiInputDevices(), 2);

    dm.removeContext (&context);
}

//==============================================================================
TEST_F (DeviceManagerTest, InitialiseOpensTheCardAndBuildsTheWaveLists)
{
    FakeAudioDeviceType* type = nullptr;
    // The helper fills in type, which later gives access to the last device made. The manager must
    // stay alive while the pointer is used.
    auto dm = makeWithFakeCard (2, 2, &type);
    LogCapture log;
    dm->initialise();

    EXPECT_EQ (dm->getCurrentAudioDeviceTypeName(), "Fake");
    EXPECT_EQ (describeWaveOutputs (*dm), "Output 1 + 2 on");
    ASSERT_EQ (dm->getNumWaveInputDevices(), 2);
    EXPECT_EQ (dm->getWaveInputDevice (1)->getName(), "Input 2");
    EXPECT_EQ (dm->getWaveInputDevice (1)->getLeftChannel(), 1);
    EXPECT_EQ (dm->getDefaultWaveOutputDevice(), dm->getWaveOutputDevice (0));
    // In base 2 the text "11" stands for channels 0 and 1, both active.
    EXPECT_EQ (dm->getChannelSets().activeOutChannels.toString (2), "11");

    EXPECT_TRUE (log.contains ("Audio block size: 441  Rate: 44100"));
    EXPECT_TRUE (log.contains ("Wave Out: Output 1 + 2 (enabled) 0, 1"));
    EXPECT_TRUE (log.contains ("Default Wave: Output 1 + 2"));
    EXPECT_FALSE (log.hasError());

    // The callback is registered: a block reaches a context.
    RecordingContext context;
    // The fake card has no driver of its own, so a second thread renders the blocks. It stops once
    // one has reached the context or after 400 tries about 1 ms apart, so a callback that was not
    // registered fails the test and does not hang it. The join comes before the count is read and
    // before the context is removed.
    std::thread blocks ([&] { for (int i = 0; i < 400 && context.numBlocks() == 0; ++i) { type->lastMade->renderBlock(); juce::Thread::sleep (1); } });
    dm->addContext (&context);
    blocks.join();
    EXPECT_GT (context.numBlocks(), 0);
    dm->removeContext (&context);

    // The channel sets are saved for the driver type.
    auto saved = settings().getXmlValue ("audiosettings_Fake");
    ASSERT_NE (saved, nullptr);
    // The key ends in the driver type's name, so the channel choices of one type do not overwrite
    // those of another.
    EXPECT_EQ (saved->getStringAttribute ("outEnabled"), "11");
}

TEST_F (DeviceManagerTest, EnablingOneChannelOfAPairEnablesTheStereoOutput)
{
    // Two inputs and four outputs. The default outputs are the first pair, and the second starts
    // off.
    auto dm = makeWithFakeCard (2, 4);
    dm->initialise();
    EXPECT_EQ (describeWaveOutputs (*dm), "out 1 + 2 on | out 3 + 4 off");

    dm->setWaveOutChannelsEnabled (3, -1, true);
    EXPECT_EQ (describeWaveOutputs (*dm), "out 1 + 2 on | out 3 + 4 on");
    // Channel 3 was asked for alone, but its partner 2 is set as well, which gives four bits.
    EXPECT_EQ (dm->getChannelSets().outEnabledChannels.toString (2), "1111");

    // Splitting the pair makes two mono outputs, and both keep the enabled state the stereo one
    // had.
    dm->setStereoOutputChannels (2, false);
    EXPECT_EQ (describeWaveOutputs (*dm), "out 1 + 2 on | out 3 on | out 4 on");

    dm->setWaveOutChannelsEnabled (0, 1, false);
    EXPECT_EQ (describeWaveOutputs (*dm), "out 1 + 2 off | out 3 on | out 4 on");
    // The default was output 0, which has just been turned off, so it moves to the next enabled
    // one, "out 3" at index 1.
    EXPECT_EQ (dm->getDefaultWaveOutputIndex(), 1);

    // Only channel 1 of the pair: both channels of the stereo output come back.
    dm->setWaveOutChannelsEnabled (1, -1, true);
    EXPECT_EQ (describeWaveOutputs (*dm), "out 1 + 2 on | out 3 on | out 4 on");
    // Bit 0 is set though channel 1 was named: the enabled bits must agree for both halves of a
    // stereo output.
    EXPECT_TRUE (dm->getChannelSets().outEnabledChannels[0]);

    // Channel 1 is the right half of the pair 0 and 1, and naming either half selects the pair.
    // Two mono inputs become one stereo input.
    dm->setStereoInputChannels (1, true);
    ASSERT_EQ (dm->getNumWaveInputDevices(), 1);
    EXPECT_EQ (dm->getWaveInputDevice (0)->getName(), "Input 1 + 2");
}

TEST_F (DeviceManagerTest, ADeviceStartingWithOtherChannelsRebuildsTheListsOnce)
{
    FakeAudioDeviceType* type = nullptr;
    auto dm = makeWithFakeCard (2, 2, &type);
    dm->initialise();
    ASSERT_EQ (describeWaveOutputs (*dm), "Output 1 + 2 on");

    RecordingContext context;
    dm->addContext (&context);

    // The card comes back with four outputs: its start rebuilds the lists.
    type->numOuts = 4;
    auto& toolkit = dm->getAudioDeviceManager();
    // Closing and restarting makes the toolkit build a new device with four outputs and start it.
    // Devices made earlier must not be used after this, which is why lastMade is read again.
    toolkit.closeAudioDevice();
    toolkit.restartLastAudioDevice();
    ASSERT_NE (type->lastMade, nullptr);
    EXPECT_EQ (type->lastMade->outputNames.size(), 4);

    // The first pair keeps its state and the new channels come up off. The layout no longer counts
    // as changed, so the next start does not rebuild again.
    EXPECT_EQ (describeWaveOutputs (*dm), "out 1 + 2 on | out 3 + 4 off");
    EXPECT_FALSE (dm->hasChannelLayoutChanged());
    EXPECT_GT (context.starts, 0);

    // Registered once as the callback: one device block, one context block.
    auto before = context.numBlocks();
    type->lastMade->renderBlock();
    // If the rebuild had registered the callback a second time, one device block would have added
    // two here.
    EXPECT_EQ (context.numBlocks(), before + 1);

    dm->removeContext (&context);
}

TEST_F (DeviceManagerTest, ADeviceChangeWithTheSameLayoutAsksTheContextsForNewGraphs)
{
    auto dm = makeWithFakeCard (2, 2);
    dm->initialise();

    RecordingContext context;
    dm->addContext (&context);
    // Adding the context may itself count, so the check is against the number at this point and
    // not against zero.
    auto rebuildsBefore = context.rebuilds;

    // The synchronous form calls the listeners before it returns, so the counts can be read
    // without running the message loop.
    dm->getAudioDeviceManager().sendSynchronousChangeMessage();

    // With the layout unchanged the wave lists stay, and the contexts are asked just for a new
    // graph.
    EXPECT_EQ (context.graphRequests, 1);
    EXPECT_EQ (context.rebuilds, rebuildsBefore);
    dm->removeContext (&context);
}

// A device that stops by itself says so on its driver's thread (a JACK server that went away),
// while the message thread may be building graphs over the contexts' device instances: those
// are let go of on the message thread, and at once when it is the message thread that stops.
TEST_F (DeviceManagerTest, AStoppedDeviceLetsTheListsGoOnTheMessageThreadOnly)
{
    for (bool onDriverThread : { false, true })
    {
        SCOPED_TRACE (onDriverThread ? "stopped on the driver's thread" : "stopped on the message thread");
        auto dm = makeWithFakeCard (2, 2);
        dm->initialise();
        RecordingContext context;
        dm->addContext (&context);
        auto* device = dm->getAudioDeviceManager().getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        // A device that was not playing would have nothing to report when stopped, and the test
        // would prove nothing.
        ASSERT_TRUE (device->isPlaying());

        if (onDriverThread)
            std::thread ([device] { device->stop(); }).join();
        else
            device->stop();

        // The join has waited for stop() to finish, but the message loop has not run since. A stop
        // on the driver's thread has therefore released nothing yet, while a stop on the message
        // thread has done so within the call.
        EXPECT_EQ (context.releases, onDriverThread ? 0 : 1) << "right after the stop";
        EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return context.releases == 1; }));
        // The condition is never met, so this runs the message loop for the full 50 ms and gives a
        // second, unwanted release time to show up.
        fervaline_test::pumpUntil ([] { return false; }, 50);
        EXPECT_EQ (context.releases, 1) << "once";
        dm->removeContext (&context);
    }
}

TEST_F (DeviceManagerTest, ARebuildAskedForDuringARebuildRunsAfterIt)
{
    auto dm = makeWithFakeCard (2, 4);
    dm->initialise();

    RecordingContext context;
    dm->addContext (&context);

    // A context that changes the channels while the lists are being rebuilt.
    bool changedOnce = false;
    // The exchange lets the change happen in the first rebuild alone. Without it the rebuild that
    // this change asks for would call back here and ask for another, without end.
    context.onRebuild = [&]
    {
        if (! std::exchange (changedOnce, true))
            dm->setWaveOutChannelsEnabled (2, 3, true);
    };

    // Turning one input off starts the first rebuild, and the callback asks for the second from
    // inside it. Both have finished when this call returns, so the outputs turned on in the
    // callback are already in the list.
    dm->setWaveInChannelsEnabled (1, -1, false);

    EXPECT_TRUE (changedOnce);
    EXPECT_EQ (describeWaveOutputs (*dm), "out 1 + 2 on | out 3 + 4 on");
    EXPECT_FALSE (dm->hasChannelLayoutChanged());
    dm->removeContext (&context);
}

TEST_F (DeviceManagerTest, SettingsRoundTripAndReset)
{
    {
        auto dm = makeWithFakeCard (4, 4);
        dm->initialise();
        // Channel 3 belongs to the pair with index 1. The stereo set holds one bit for each pair
        // and not for each channel, so it is saved as "10" in base 2: pair 1 stereo, pair 0 mono.
        dm->setStereoInputChannels (3, true);
        dm->setDefaultWaveOutDevice (0);
        dm->saveSettings();
    }

    auto saved = settings().getXmlValue ("audiosettings_Fake");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("stereoChansIn"), "10");

    {
        auto dm = makeWithFakeCard (4, 4);
        dm->initialise();
        EXPECT_TRUE (dm->getChannelSets().isStereoInputPair (1));
        // The new manager reads back what the first one saved: two mono inputs and one stereo
        // input from four channels.
        ASSERT_EQ (dm->getNumWaveInputDevices(), 3);
        EXPECT_EQ (dm->getWaveInputDevice (2)->getName(), "in 3 + 4");

        // Set to the opposite of the default, so the reset has something to undo.
        settings().setValue ("use64Bit", true);
        dm->resetToDefaults ({});

        EXPECT_FALSE (dm->getChannelSets().isStereoInputPair (1));
        // The default goes through a float before it is saved: 5.8 as a float is written out as
        // 5.800000190734863. A comparison with "5.8" would fail.
        EXPECT_EQ (settings().getValue ("lowLatencyBuffer"), "5.800000190734863");
        EXPECT_EQ (settings().getValue ("maxLatency"), "5.0");
        EXPECT_EQ (settings().getIntValue ("internalBuffer"), 1);
        // The fallback is true, so the check passes just when false is really stored; a missing
        // key would fail it.
        EXPECT_FALSE (settings().getBoolValue ("use64Bit", true));
        EXPECT_EQ (settings().getIntValue ("cpu"), juce::SystemStats::getNumCpus());
    }
}

TEST_F (DeviceManagerTest, ASavedSetUpNamingAMissingDeviceOpensTheDefault)
{
    juce::XmlElement setup ("DEVICESETUP");
    // The driver type exists and the device does not, so the failure comes from the device name.
    setup.setAttribute ("deviceType", "Fake");
    setup.setAttribute ("audioOutputDeviceName", "Gone Card");
    setup.setAttribute ("audioInputDeviceName", "Gone Card");
    settings().setValue ("audio_device_setup", &setup);

    auto dm = makeWithFakeCard (2, 2);
    LogCapture log;
    dm->initialise();

    // The failure is logged and start-up goes on: the type's default device is opened with its
    // usual channels in place of the missing one.
    EXPECT_TRUE (log.contains ("*** ERROR: AudioDeviceManager init: "));
    ASSERT_NE (dm->getAudioDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (dm->getAudioDeviceManager().getCurrentAudioDevice()->getName(), "Fake Card");
    EXPECT_EQ (describeWaveOutputs (*dm), "Output 1 + 2 on");
}

TEST_F (DeviceManagerTest, AntiDenormalNoiseSettingIsCachedUntilSet)
{
    DeviceManager dm;
    dm.setAddAntiDenormalNoise (false);
    EXPECT_FALSE (shouldAddAntiDenormalNoise());

    // Writing the setting directly leaves the cached value alone. The value changes through
    // setAddAntiDenormalNoise(), so code that edits the setting by itself will see no effect here.
    settings().setValue ("addAntiDenormalNoise", true);
    EXPECT_FALSE (shouldAddAntiDenormalNoise());

    dm.setAddAntiDenormalNoise (true);
    EXPECT_TRUE (shouldAddAntiDenormalNoise());
    // The flag is read through a free function and does not belong to this manager, so it is
    // turned off again for the tests that follow.
    dm.setAddAntiDenormalNoise (false);
}
