/*
 * Checks how plug-in calls cross shared memory, with texts, XML, MIDI and audio in pool blocks and
 * the blocks' indices in the call's arguments. A call goes from PluginCallSender through the
 * master's segment to FakeChild::handleCall, which finds the blocks, replies in them or in the
 * arguments, and returns whether it served the opcode. Later tests take away blocks, pools or the
 * answering child and check what the caller gets instead. The master must exist before its child,
 * which attaches by the segment's name.
 */
#include <fervaline_engine/plugins/vst/fervaline_CallMarshalling.h>

#include <support/fervaline_TestSupport.h>

#include <cstring>
#include <support/fervaline_SilentCallHandler.h>

namespace fe = fervaline_engine;

namespace
{
using Role = fe::SharedMemoryManager::Role;
using Manager = fe::FervalineArgsSharedMemoryManager;
using Op = fe::MasterCallOpcode;


/** A child in this process that answers as a plug-in would, through the receiving side's readers:
    its gain halves audio and echoes MIDI one sample later. */
struct FakeChild  : public Manager
{
    explicit FakeChild (const juce::String& name)  : Manager (Role::slave, name)  { startCallThreads(); }
    // Ends the call threads here rather than leaving it to the base, since handleCall and the
    // members it writes are gone once this destructor has finished.
    ~FakeChild() override   { deleteCallThreads(); }

    // The argument at this byte offset is a block's index, not a pointer, so each side looks the
    // block up in its own pool object.
    fe::SharedMemoryManager::PoolBlock* memoryBlock (const fe::FervalineArgs& r, int offset) const
    {
        return getMemoryPool()->findBlock (r.get<juce::int32> (offset));
    }

    bool handleCall (fe::FervalineArgs& r) override
    {
        // Noted before the opcode is looked at, so it is a block index just for calls that carry
        // one at offset 12, such as getParameterText; for getParameter the same bytes are the
        // result's place.
        lastBlockArgument = r.get<juce::int32> (12);

        switch ((Op) r.opcode)
        {
            case Op::createPlugin:
            {
                // The description comes in at offset 8 and the reply text goes out in a second
                // block at 28. An empty reply means success; another name, or XML that can't be
                // read, gives the error text.
                auto xml = fe::BlockContents::readXml (memoryBlock (r, 8));
                fe::BlockContents::writeString (memoryBlock (r, 28),
                                                xml != nullptr && xml->getStringAttribute ("name") == "Gain" ? "" : "no such plug-in");
                return true;
            }
            case Op::getPluginDescription:
            {
                juce::PluginDescription d;
                // Putting the call's plug-in ID in the reply shows that the ID crossed too: a
                // sender made with 7 must get "Gain 7".
                d.name = "Gain " + juce::String (r.getPluginID());
                fe::BlockContents::writeXml (memoryBlock (r, 8), *d.createXml());
                return true;
            }
            case Op::getName:
                fe::BlockContents::writeString (memoryBlock (r, 8), "Name " + juce::String (r.getPluginID()));
                return true;
            case Op::getParameterText:
                fe::BlockContents::writeString (memoryBlock (r, 12), juce::String (r.get<juce::int32> (8)) + " dB");
                return true;
            case Op::changeProgramName:
                programName = fe::BlockContents::readString (memoryBlock (r, 12));
                return true;
            case Op::getParameter:
                // A result that fits the arguments is set in place, with no block: index 2 gives
                // 0.25 * 2 = 0.5.
                r.set<float> (12, 0.25f * (float) r.get<juce::int32> (8));
                return true;
            case Op::acceptsMidi:
                r.set<juce::uint8> (8, 1);
                return true;
            case Op::getLatencySamples:
                r.set<juce::int32> (8, 64);
                return true;
            case Op::processBlock:
            {
                fe::SharedAudioBuffer audio (getAudioPool()->findBlock (r.get<juce::int32> (8)));
                audioBlockBytes = audio.getBlock() != nullptr ? (int) audio.getBlock()->size : -1;

                // Growing the block moves its data: the sender must map its channels again.
                if (growAudioBlock && audio.getBlock() != nullptr)
                {
                    auto& b = *audio.getBlock();
                    auto oldSize = b.size;
                    juce::HeapBlock<char> copy (oldSize);
                    std::memcpy (copy, b.getData(), oldSize);
                    // More than four times the old capacity, so the block needs new storage. The
                    // bytes are saved before and copied back after, so the code doesn't rely on
                    // setSize to keep them.
                    b.setSize (b.capacity * 4 + 16);
                    std::memcpy (b.getData(), copy, oldSize);
                    b.size = oldSize;
                    // Until this call the channel pointers lead to the old storage, and the gain
                    // below would miss the moved samples.
                    audio.mapChannels();
                }

                audio.getBuffer().applyGain (0.5f);

                juce::MidiBuffer midi;
                fe::BlockContents::readMidi (memoryBlock (r, 12), midi);
                juce::MidiBuffer later;

                // Moving each event by one sample, as from 5 to 6, lets a test tell the child's
                // reply from its own MIDI left untouched.
                for (const auto m : midi)
                    later.addEvent (m.getMessage(), m.samplePosition + 1);

                fe::BlockContents::writeMidi (memoryBlock (r, 12), later);
                return true;
            }
            default:
                // False marks the call as not served; the sender then gives its empty result, such
                // as 0 from getNumPrograms.
                return false;
        }
    }

    // Atomic, as they are shared between the test's thread and the child's call threads.
    std::atomic<int> lastBlockArgument { 0 }, audioBlockBytes { 0 };
    std::atomic<bool> growAudioBlock { false };
    juce::String programName;
};

// The order of the members matters: the master needs the handler, the child needs the name of the
// master's segment, and the sender uses the master. Destruction runs the other way, so the child
// stops its threads before the master goes.
struct MasterAndChild
{
    fervaline_test::SilentCallHandler handler;
    fe::MasterSharedMemoryManager master { handler };
    FakeChild child { master.getSegmentName() };
    fe::PluginCallSender sender { master, 7 };
};

// Fills a block directly, past the writers, so that a test can leave contents they wouldn't
// produce. The caller gives the block back with releaseBlock.
fe::SharedMemoryManager::PoolBlock* takeBlock (fe::SharedMemoryManager::MemoryBlockPool& pool, const void* bytes, juce::uint32 size, juce::uint32 capacity)
{
    auto* block = pool.getBlock();
    block->setSize (capacity);
    std::memcpy (block->getData(), bytes, std::min (size, capacity));
    block->size = size;
    return block;
}
} // namespace

//==============================================================================
TEST (CallMarshalling, TextAndXmlBlocksRoundTripAndReadsStopAtTheBlocksBound)
{
    fervaline_test::SilentCallHandler handler;
    fe::MasterSharedMemoryManager master (handler);
    auto& pool = *master.getMemoryPool();

    {
        fe::PoolBlockHandle empty (&pool);
        empty.writeString ({});
        EXPECT_EQ (empty.getBlock()->size, 1u);
        EXPECT_EQ (*(const char*) empty.getData(), 0);
        EXPECT_EQ (empty.readString(), "");

        fe::PoolBlockHandle text (&pool);
        text.writeString (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e"));
        // Five letters, two of which take two UTF-8 bytes each, make 7 bytes; the closing zero is
        // the eighth.
        EXPECT_EQ (text.getBlock()->size, 8u);
        EXPECT_EQ (text.readString(), juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")));

        juce::XmlElement element ("PLUGIN");
        element.setAttribute ("name", "Gain");
        fe::PoolBlockHandle xml (&pool);
        xml.writeXml (element);
        EXPECT_TRUE (juce::String::fromUTF8 ((const char*) xml.getData(), (int) xml.getBlock()->size).startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        auto back = xml.readXml();
        ASSERT_NE (back, nullptr);
        EXPECT_TRUE (back->isEquivalentTo (&element, false));
    }

    // What the other process left: a text without its zero, a size beyond the block, not XML.
    auto* noZero = takeBlock (pool, "abcdefgh", 8, 8);
    EXPECT_EQ (fe::BlockContents::readString (noZero), "abcdefgh");
    noZero->size = 5000;
    EXPECT_EQ (fe::BlockContents::readString (noZero), "abcdefgh") << "the capacity bounds a lying size";

    auto* notXml = takeBlock (pool, "not <xml", 8, 8);
    EXPECT_EQ (fe::BlockContents::readXml (notXml), nullptr);
    EXPECT_EQ (fe::BlockContents::readXml (nullptr), nullptr);
    EXPECT_EQ (fe::BlockContents::readString (nullptr), "");

    // Control: a block holding MIDI with a last event cut short keeps only the whole ones.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 9);
    auto* midiBlock = takeBlock (pool, midi.data.begin(), (juce::uint32) midi.data.size(), 64);
    juce::MidiBuffer read;
    fe::BlockContents::readMidi (midiBlock, read);
    EXPECT_EQ (read.getNumEvents(), 2);
    // One byte less cuts into the note-off at 9, so just the note-on at 3 is whole. A count of 1
    // also shows that readMidi drops what the first pass left in read.
    midiBlock->size -= 1;
    fe::BlockContents::readMidi (midiBlock, read);
    EXPECT_EQ (read.getNumEvents(), 1);
    EXPECT_EQ (read.getFirstEventTime(), 3);

    for (auto* b : { noZero, notXml, midiBlock })
        pool.releaseBlock (*b);
}

TEST (CallMarshalling, AudioBlocksMapOnlyHeadersThatFitTheBlock)
{
    fervaline_test::SilentCallHandler handler;
    fe::MasterSharedMemoryManager master (handler);
    auto& pool = *master.getAudioPool();

    {
        fe::SharedAudioBuffer stereo (&pool, 2, 512);
        // The header is two 32-bit counts, then come 2 * 512 floats: 8 + 4096 = 4104. Channel 1
        // starts behind channel 0, at byte 2056.
        EXPECT_EQ (stereo.getBlock()->size, 4104u);
        EXPECT_EQ (stereo.getBuffer().getNumChannels(), 2);
        EXPECT_EQ (stereo.getBuffer().getNumSamples(), 512);
        EXPECT_EQ ((const char*) stereo.getBuffer().getReadPointer (1) - (const char*) stereo.getBlock()->getData(), 8 + 512 * 4);
    }

    struct Case { const char* what; juce::int32 channels, samples; juce::uint32 blockBytes; int expectedChannels, expectedSamples; };

    // 31 channels of 4 samples fill their 504 bytes exactly. 40 channels would fit their 648 bytes
    // but are too many, and 2 * 512 samples need 4104 bytes, not 4000. The product 31 * 0x7fffffff
    // * 4 is beyond 32 bits, so a wrapped result could pass for one that fits. A refused header
    // gives an empty buffer, not a shortened one.
    const Case cases[] =
    {
        { "3 channels of 0 samples", 3, 0, 8, 3, 0 },
        { "31 channels fit", 31, 4, 8 + 31 * 16, 31, 4 },
        { "40 channels", 40, 4, 8 + 40 * 16, 0, 0 },
        { "samples beyond the block", 2, 512, 4000, 0, 0 },
        { "negative samples", 2, -1, 64, 0, 0 },
        { "overflowing product", 31, 0x7fffffff, 64, 0, 0 },
    };

    for (auto& c : cases)
    {
        const juce::int32 header[2] { c.channels, c.samples };
        auto* block = takeBlock (pool, header, c.blockBytes, c.blockBytes);
        fe::SharedAudioBuffer mapped (block);
        EXPECT_EQ (mapped.getBuffer().getNumChannels(), c.expectedChannels) << c.what;
        EXPECT_EQ (mapped.getBuffer().getNumSamples(), c.expectedSamples) << c.what;
        pool.releaseBlock (*block);
    }

    // One channel more than the widest case accepted above; the index of -1 is also what a call
    // carries when it has no block.
    fe::SharedAudioBuffer tooWide (&pool, 32, 16);
    EXPECT_EQ (tooWide.getIndex(), -1);
    EXPECT_EQ (tooWide.getBuffer().getNumChannels(), 0);
}

TEST (CallMarshalling, SendersCarryValuesTextsAndDescriptionsToTheChild)
{
    MasterAndChild both;
    auto& s = both.sender;

    EXPECT_EQ (s.getName(), "Name 7");
    EXPECT_EQ (s.getParameterText (3), "3 dB");
    EXPECT_FLOAT_EQ (s.getParameter (2), 0.5f);
    EXPECT_TRUE (s.acceptsMidi());
    EXPECT_EQ (s.getLatencySamples(), 64);
    EXPECT_EQ (s.getNumPrograms(), 0) << "an opcode the child does not serve gives the empty result";
    EXPECT_EQ (s.getProgramName (0), "") << "and no stale text of the block's last holder";

    s.changeProgramName (1, "Warm");
    EXPECT_EQ (both.child.programName, "Warm");

    EXPECT_EQ (s.getPluginDescription().name, "Gain 7");

    juce::PluginDescription gain, other;
    gain.name = "Gain";
    other.name = "Other";
    EXPECT_EQ (s.createPlugin (gain, 48000.0, 256), "");
    EXPECT_EQ (s.createPlugin (other, 48000.0, 256), "no such plug-in");
}

TEST (CallMarshalling, ProcessBlockRunsTheChildsAudioAndMidiAndKeepsAudioWhenItCannot)
{
    MasterAndChild both;

    // In the second round the child moves the audio block while the sender waits, so the results
    // must be read from the new storage.
    for (bool grow : { false, true })
    {
        both.child.growAudioBlock = grow;
        juce::AudioBuffer<float> audio (2, 512);
        audio.clear();
        // A sample in channel 0 and the very last one of channel 1, so a wrong channel offset or a
        // short copy would show. Halved, they give 0.5 and -0.25.
        audio.setSample (0, 10, 1.0f);
        audio.setSample (1, 511, -0.5f);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 5);

        both.sender.processBlock (audio, midi, 10000.0);

        EXPECT_EQ (both.child.audioBlockBytes, 4104) << grow;
        EXPECT_EQ (audio.getSample (0, 10), 0.5f) << grow;
        EXPECT_EQ (audio.getSample (1, 511), -0.25f) << grow;
        EXPECT_EQ (midi.getNumEvents(), 1);
        EXPECT_EQ (midi.getFirstEventTime(), 6);
    }

    // Every memory block held: the call carries -1, audio comes back as it was, MIDI empty.
    juce::Array<fe::SharedMemoryManager::PoolBlock*> held;

    while (auto* b = both.master.getMemoryPool()->getBlock())
        held.add (b);

    EXPECT_EQ (held.size(), 32);
    EXPECT_EQ (both.sender.getParameterText (4), "");
    EXPECT_EQ (both.child.lastBlockArgument.load(), -1);

    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();
    audio.setSample (1, 3, 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 5);
    // The child does answer here, as 1.0 comes back as 0.5. Its MIDI reply has no block to travel
    // in, so the caller's note is cleared rather than handed back.
    both.sender.processBlock (audio, midi, 10000.0);
    EXPECT_EQ (audio.getSample (1, 3), 0.5f) << "audio still crosses in its own pool";
    EXPECT_TRUE (midi.isEmpty());

    for (auto* b : held)
        both.master.getMemoryPool()->releaseBlock (*b);
}

TEST (CallMarshalling, WithoutAChildOrPoolsSendersGiveTheirFallbacks)
{
    // A segment nobody can make: no pools at all.
    Manager nothing (Role::slave, "SharedMemoryManagerMemory_0_1");
    fe::PluginCallSender noPools (nothing, 1);
    juce::PluginDescription gain;
    gain.name = "Gain";

    EXPECT_EQ (noPools.createPlugin (gain, 44100.0, 128), "Unable to create plugin");
    EXPECT_EQ (noPools.getName(), "");
    EXPECT_EQ (noPools.getPluginDescription().name, "");
    EXPECT_EQ (noPools.getNumParameters(), 0);

    juce::AudioBuffer<float> audio (1, 16);
    audio.clear();
    audio.setSample (0, 0, 0.75f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 5);
    // No call gets through, so the audio and the note both stay, unlike a served call without a
    // MIDI block, which empties the MIDI.
    noPools.processBlock (audio, midi, 50.0);
    EXPECT_EQ (audio.getSample (0, 0), 0.75f);
    EXPECT_EQ (midi.getNumEvents(), 1);

    // A master no child ever opened: calls without a time-out return at once, with their defaults.
    fervaline_test::SilentCallHandler handler;
    fe::MasterSharedMemoryManager master (handler);
    fe::PluginCallSender alone (master, 1);
    EXPECT_EQ (alone.getName(), "");
    EXPECT_EQ (alone.createPlugin (gain, 44100.0, 128), "Unable to create plugin");
    EXPECT_EQ (alone.getLatencySamples(), 0);

    // A child that is attached but never answers: the block's time-out leaves the audio as it was.
    Manager silent (Role::slave, master.getSegmentName());
    alone.processBlock (audio, midi, 50.0);
    EXPECT_EQ (audio.getSample (0, 0), 0.75f);
    EXPECT_EQ (midi.getNumEvents(), 1);
}
