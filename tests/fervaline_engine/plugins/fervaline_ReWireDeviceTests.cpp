/*
 * Runs ReWire plug-ins against a fake library and checks what reaches the device and what comes
 * back. The fixture loads an Edit with two tracks, whose plug-ins a and b are borrowed from it: a
 * names the device "Rack", b names none. A test prepares a plug-in, then renders blocks through
 * prepareForNextBlock() and applyToBuffer(), moving streamTime on by hand between blocks. The fake
 * keeps the last drive's input and events for inspection. Events queued in the fake travel the
 * other way: a drive picks them up, and relayRequestsNow() passes tempo, signature, loop and
 * position requests on to the Edit without waiting for the timer.
 */
#include "../model/edit/fervaline_EditFileTestFixture.h"
#include "../../support/fervaline_FakeReWire.h"

#include "fervaline_engine/model/tempo/fervaline_TempoSequence.h"
#include "fervaline_engine/model/tempo/fervaline_TempoSetting.h"
#include "fervaline_engine/model/tempo/fervaline_TimeSigSetting.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/plugins/fervaline_FilterManager.h"
#include "fervaline_engine/plugins/rewire/fervaline_ReWireDevice.h"
#include "fervaline_engine/plugins/rewire/fervaline_ReWireFilter.h"

namespace fervaline_test
{

using namespace fervaline_engine;
namespace RE = fervaline_engine::ReWireEvents;

//==============================================================================
// Each field of each event type sits at the byte offset the library reads it from.
TEST (ReWireEvents, EachTypeCarriesItsFieldsAtTheLibrarysOffsets)
{
    // Copies the field into the low bytes of a zeroed 64-bit integer, which relies on a
    // little-endian machine and gives an unsigned reading.
    auto bytesAt = [] (const ReWireRecords::Event& e, int offset, int size)
    {
        int64_t v = 0;
        std::memcpy (&v, reinterpret_cast<const char*> (&e) + offset, (size_t) size);
        return v;
    };

    struct Field { int offset, size; int64_t value; };
    struct Case { ReWireRecords::Event event; int type; std::vector<Field> fields; };

    // The expected value of the move is -15360 spelled through its bit pattern: 0xffffc400 is
    // 4294951936, and taking away 2 to the power 32 leaves -15360.
    const Case cases[] =
    {
        { RE::makeMidi (77, 3, 9, 0x90, 60, 100), 10, { { 4, 4, 77 }, { 12, 2, 3 }, { 14, 2, 9 }, { 16, 2, 0x90 }, { 18, 2, 60 }, { 20, 2, 100 } } },
        { RE::makeMove (-15360),                  11, { { 4, 4, 0xffffc400 - 0x100000000LL } } },
        { RE::makeSignature (6, 8),               12, { { 4, 1, 6 }, { 5, 1, 8 } } },
        { RE::makeTempo (97500),                  13, { { 4, 4, 97500 } } },
        { RE::makeLoop (1000, 2000, true),        14, { { 4, 4, 1000 }, { 8, 4, 2000 }, { 12, 1, 1 } } },
        { RE::make (RE::play),                    15, {} },
        { RE::make (RE::stop),                    16, {} },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (bytesAt (c.event, 0, 2), c.type);

        for (auto& f : c.fields)
        {
            auto v = bytesAt (c.event, f.offset, f.size);

            // Four-byte fields are signed, so the sign lost in the zero-extended copy is restored
            // here: 4294951936 becomes -15360. Shorter fields stay unsigned, as with the status
            // 0x90.
            if (f.size == 4)
                v = (int32_t) v;

            EXPECT_EQ (v, f.value) << "type " << c.type << " offset " << f.offset;
        }
    }
}

//==============================================================================
namespace
{
    // At 44100 Hz a block of 512 frames lasts about 11.6 ms, the figure behind the times and
    // frames expected below.
    constexpr int blockSize = 512;
    constexpr double sampleRate = 44100.0;

    class ReWireDeviceTest  : public EditFileTest
    {
    protected:
        void SetUp() override
        {
            EditFileTest::SetUp();
            // The fake library and its devices are in place before the manager is initialised and
            // the Edit is loaded.
            fake = std::make_unique<FakeReWire>();
            ASSERT_TRUE (fake->isLoaded());
            fake->addDevice ("Rack", { "Mix L", "Mix R", "Aux" });
            fake->addDevice ("Mono", { "Out" });
            fake->addDevice ("Empty");
            FilterManager::getInstance()->initialise();

            // Only the first plug-in stores a device name, which gives the tests one plug-in with
            // a device to open and one without.
            edit = open (writeFile ("<EDIT mediaId=\"1234/77\">"
                                    "<TRACK mediaId=\"1234/1\" name=\"A\"><FILTER type=\"ReWire\" id=\"1234/3\" device=\"Rack\"/></TRACK>"
                                    "<TRACK mediaId=\"1234/2\" name=\"B\"><FILTER type=\"ReWire\" id=\"1234/4\"/></TRACK>"
                                    "</EDIT>"));
            auto tracks = collectAudioTracks (*edit);
            ASSERT_EQ (tracks.size(), 2);
            // The Edit owns the plug-ins, and these raw pointers are good only while it lives. The
            // cast gives null if the first plug-in of a track is of another type, which the
            // assertion below catches.
            a = dynamic_cast<ReWireFilter*> (tracks[0]->getPluginList().getFilters().getFirst());
            b = dynamic_cast<ReWireFilter*> (tracks[1]->getPluginList().getFilters().getFirst());
            ASSERT_TRUE (a != nullptr && b != nullptr);
        }

        void TearDown() override
        {
            // The order matters: the borrowed pointers are dropped first, then the Edit with its
            // plug-ins, and the fake library last, so that it is still there while the plug-ins
            // are destroyed.
            a = b = nullptr;
            edit.reset();
            fake.reset();
            EditFileTest::TearDown();
        }

        static void prepare (ReWireFilter& f)
        {
            NodePrepareInfo info;
            info.sampleRate = sampleRate;
            info.blockSizeSamples = blockSize;
            f.initialiseFilter (info);
        }

        // Describes the block that starts at streamTime without moving it, so a test that wants
        // the next block adds blockSize / sampleRate itself. The context holds plain pointers to
        // the caller's buffers, which must outlive it. A null audio buffer is replaced by scratch,
        // while null MIDI is passed on as null.
        NodeRenderContext makeContext (juce::Array<juce::MidiMessage>* midi, juce::AudioBuffer<float>* audio)
        {
            NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.streamTime = { streamTime, streamTime + blockSize / sampleRate };
            rc.destBuffer = audio != nullptr ? audio : &scratch;
            rc.bufferNumSamples = blockSize;
            rc.midiBuffer = midi;
            return rc;
        }

        /** One block at the play head's position through both steps of the plug-in. */
        void render (ReWireFilter& f, juce::Array<juce::MidiMessage>* midi = nullptr, juce::AudioBuffer<float>* audio = nullptr)
        {
            const auto rc = makeContext (midi, audio);
            f.prepareForNextBlock (rc);
            f.applyToBuffer (rc);
        }

        /** One block of two plug-ins as the graph runs it: both prepare, then both render. */
        void renderBoth (juce::Array<juce::MidiMessage>* midiA, juce::Array<juce::MidiMessage>* midiB, juce::AudioBuffer<float>* audioB)
        {
            const auto rcA = makeContext (midiA, nullptr), rcB = makeContext (midiB, audioB);
            // Calling render() for each plug-in in turn would let a render before b had prepared,
            // which is not the order a shared device is tested for.
            a->prepareForNextBlock (rcA);
            b->prepareForNextBlock (rcB);
            a->applyToBuffer (rcA);
            b->applyToBuffer (rcB);
        }

        juce::AudioBuffer<float> scratch { 2, blockSize };

        // Declared before the Edit, so that even without TearDown() the Edit would be destroyed
        // first.
        std::unique_ptr<FakeReWire> fake;
        std::unique_ptr<Edit> edit;
        ReWireFilter* a = nullptr;
        ReWireFilter* b = nullptr;
        PlayHead playHead;
        double streamTime = 0.0;
    };

    // Writes each event as hexadecimal status, data bytes, frame, bus and channel: "80:60/0@44 b2
    // c5" is a note-off for note 60 with velocity 0 at frame 44 on bus 2, channel 5. No events
    // give an empty string.
    juce::String describe (const std::vector<ReWireRecords::Event>& events)
    {
        juce::StringArray s;

        for (auto& e : events)
            s.add (juce::String::toHexString (RE::getStatus (e)) + ":" + juce::String (RE::getData1 (e)) + "/"
                    + juce::String (RE::getData2 (e)) + "@" + juce::String (RE::getFrame (e)) + " b" + juce::String (RE::getBus (e))
                    + " c" + juce::String (RE::getChannel (e)));

        return s.joinIntoString (" ");
    }
}

// The stored device opens when the Edit gets ready to play; preparing sends the audio info.
TEST_F (ReWireDeviceTest, TheStoredDeviceOpensWhenTheEditPreparesAndTheDeviceGetsItsAudioInfo)
{
    // Loading the Edit does not open the device yet.
    EXPECT_FALSE (a->hasDevice());
    edit->prepareFiltersToPlay();
    ASSERT_TRUE (a->hasDevice());
    EXPECT_FALSE (b->hasDevice()) << "names no device";
    // The file names no channels, so opening the device filled in its first two.
    EXPECT_EQ (a->channelL.get() + "|" + a->channelR.get(), "Mix L|Mix R");

    prepare (*a);
    const auto* info = fake->getAudioInfo();
    EXPECT_EQ (juce::String (info[0]) + " " + juce::String (info[1]) + " " + juce::String (info[2]), "12 44100 1024");

    const auto& in = a->getDevice()->getDriveInput();
    EXPECT_EQ (in.size, (int32_t) sizeof (ReWireRecords::DriveInput));
    EXPECT_EQ (in.events.capacity, 200);
    // A bit mask: 3 is binary 11, so channels 0 and 1 (Mix L and Mix R) are requested. That is why
    // buffer 0 is set and buffer 2, for Aux, is null.
    EXPECT_EQ (in.requestedChannels[0], 3u);
    EXPECT_NE (in.audioBuffers[0], nullptr);
    EXPECT_EQ (in.audioBuffers[2], nullptr);

    // A refused audio info says so.
    fake->setAudioInfoCode (204);
    prepare (*a);
    int shown = 0;

    // Counts matching messages among whatever else was shown: the refused attempt must report
    // once, and the successful one before it not at all.
    for (auto& item : services.getShownItems())
        shown += item.text == TRANS ("Couldn't start ReWire plugin") + ": Audio info invalid" ? 1 : 0;

    EXPECT_EQ (shown, 1);
    EXPECT_EQ (a->getDevice()->getDriveInput().audioBuffers[0], nullptr) << "no pointer into buffers that may have moved";
}

// The device's channels reach the plug-in's two outputs; a channel name it lacks plays channel 0,
// and a channel it did not render leaves the output as it was.
TEST_F (ReWireDeviceTest, ChosenChannelsPlayOnTheTwoOutputs)
{
    playHead.playSection (0.0, 100.0);

    // silent is the index of the channel the fake leaves unrendered, or -1 for none. The fake's
    // channels can be told apart by level: channel 0 plays 0.01, channel 1 plays 0.02 and channel
    // 2 plays 0.03.
    struct Case { const char* device; const char* left; const char* right; int silent; float expectL, expectR; };
    const Case cases[] =
    {
        { "Rack",  "Mix L", "Aux",   -1, 0.01f, 0.03f },
        { "Rack",  "Nope",  "Mix R", -1, 0.01f, 0.02f },    // unknown left: channel 0
        { "Rack",  "Mix L", "Aux",    2, 0.01f, 0.5f  },    // Aux silent: the input stays
        { "Mono",  nullptr, nullptr, -1, 0.01f, 0.01f },    // one channel on both sides
        { "Empty", nullptr, nullptr, -1, 0.01f, 0.01f },    // no channels: both empty, index 0
    };

    for (auto& c : cases)
    {
        fake->setSilentChannel (c.silent);
        // An empty string means success; a failure would return its reason.
        ASSERT_EQ (b->openDevice (c.device), juce::String());

        // Null names leave the choice that opening the device made, as the last two cases need.
        if (c.left != nullptr)
        {
            b->channelL = c.left;
            b->channelR = c.right;
        }

        prepare (*b);
        juce::AudioBuffer<float> audio (2, blockSize);
        audio.clear();
        audio.applyGain (0.0f);
        // The left side starts at 0 and the right at 0.5, which tells the outcomes apart: Aux
        // gives 0.03 where it replaces the input, would give 0.53 if it were added, and leaves 0.5
        // where it is silent.
        juce::FloatVectorOperations::fill (audio.getWritePointer (1), 0.5f, blockSize);
        render (*b, nullptr, &audio);

        // "Empty" has no channel 0: the fake renders what is requested, which is channel 0.
        EXPECT_FLOAT_EQ (audio.getSample (0, blockSize - 1), c.expectL) << c.device << " " << (c.left ? c.left : "");
        // The left side is read at the last sample and the right at the first, so between them
        // both ends of the block are covered.
        EXPECT_FLOAT_EQ (audio.getSample (1, 0), c.expectR) << c.device << " " << (c.left ? c.left : "");
        b->deinitialiseFilter();
        streamTime += blockSize / sampleRate;
    }

    // The last case opened "Empty", which has no channels, so both names were cleared and not left
    // over from "Mono".
    EXPECT_EQ (b->channelL.get() + "|" + b->channelR.get(), "|");
}

// One user: the block's MIDI by time, at most 200, on the plug-in's bus and channel.
TEST_F (ReWireDeviceTest, MidiFromOnePluginReachesTheDeviceInItsOwnBlock)
{
    ASSERT_EQ (a->openDevice ("Rack"), juce::String());
    // Every event sent must carry this bus and channel, whatever channel its message had: the
    // messages below use 1 and 3.
    a->bus = 2;
    a->channel = 5;
    prepare (*a);
    playHead.playSection (0.0, 100.0);

    juce::Array<juce::MidiMessage> midi;
    midi.add (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90).withTimeStamp (1.0));       // after the end: last frame
    midi.add (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 0).withTimeStamp (0.001));      // velocity 0: off
    midi.add (juce::MidiMessage::controllerEvent (1, 7, 99).withTimeStamp (-1.0));           // before: frame 0
    midi.add (juce::MidiMessage::createSysExMessage ("ab", 2).withTimeStamp (0.0));          // not a channel message
    render (*a, &midi);

    // Sorted by time, not by order of arrival: the controller at -1 s is held at frame 0, 0.001 s
    // is 44.1 frames and becomes 44, and 1 s is held at the last frame, 511. The system exclusive
    // message is missing.
    EXPECT_EQ (describe (fake->getLastDriveEvents()), "b0:7/99@0 b2 c5 80:60/0@44 b2 c5 90:64/90@511 b2 c5");
    // The plug-in takes the messages out of the block's array, including the one it could not
    // send.
    EXPECT_TRUE (midi.isEmpty());

    // Later entries get earlier times: i = 249 is at 0 and i = 0 at 0.00249 s. Steps of 0.00001 s
    // are 0.441 frames, so the two earliest notes both fall on frame 0 and only their times put
    // them in order.
    for (int i = 0; i < 250; ++i)
        midi.add (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 1).withTimeStamp ((249 - i) * 0.00001));

    streamTime += blockSize / sampleRate;
    render (*a, &midi);
    const auto events = fake->getLastDriveEvents();
    // The 200 earliest are i = 249 down to i = 50, so the first note is 249 % 128 = 121 and the
    // last is 50. The 50 latest are dropped.
    ASSERT_EQ (events.size(), 200u);
    EXPECT_EQ (RE::getData1 (events.front()), 249 % 128) << "the earliest first";
    EXPECT_EQ (RE::getData1 (events.back()), 50 % 128);
}

// The play mode of each block, the tempo and signature it is sent with.
TEST_F (ReWireDeviceTest, PlayModesFollowThePlayHeadAndBadTemposAreMended)
{
    ASSERT_EQ (a->openDevice ("Rack"), juce::String());
    prepare (*a);
    auto* device = a->getDevice();
    const auto block = blockSize / sampleRate;

    struct Case { double start; bool playing; int mode; };
    // Each start is judged against the case before it, so the order of the rows matters. The limit
    // is 11.6 + 60 = 71.6 ms. The fourth row starts 61.6 ms after the third and still counts as
    // running on, mode 1. The fifth starts 80 ms after the fourth and is a jump, mode 2. Mode 0 is
    // stopped.
    const Case cases[] =
    {
        { 0.0,                false, 0 },
        { 0.0,                true,  1 },
        { block,              true,  1 },
        { block * 2 + 0.05,   true,  1 },  // within a block + 60 ms
        { block * 2 + 0.13,   true,  2 },  // beyond it
        { 0.01,               true,  2 },  // backwards
        { 0.01,               false, 0 },
    };

    for (auto& c : cases)
    {
        if (c.playing)
            playHead.playSection (0.0, 1000.0);
        else
            playHead.stop();

        streamTime = c.start;
        render (*a);
        EXPECT_EQ (fake->getLastDriveInput().playMode, c.mode) << c.start << (c.playing ? " playing" : " stopped");
    }

    // Tempo is sent in thousandths of a beat per minute, so 120000 is 120 BPM.
    EXPECT_EQ (fake->getLastDriveInput().tempo, 120000);
    EXPECT_EQ (fake->getLastDriveInput().framesToRender, blockSize);

    // A tempo of 9.9 and a signature of 0/0 are unusable, so 120 BPM and 4/4 are sent in their
    // place.
    TempoSection slow;
    slow.bpm = 9.9;
    slow.numerator = 0;
    slow.denominator = 0;
    // Called directly, past the Edit, because the values are meant to be out of range. The
    // position is in quarter notes, sent as 15360 units each: -2.5 * 15360 = -38400, so a negative
    // position is kept.
    device->updateTempoAndPosition (slow, -2.5);
    juce::AudioBuffer<float> audio (2, blockSize);
    NodeRenderContext rc;
    rc.destBuffer = &audio;
    rc.bufferNumSamples = blockSize;
    device->process (rc, 0, 1, 0, 0);
    const auto& in = fake->getLastDriveInput();
    EXPECT_EQ (juce::String (in.tempo) + " " + juce::String (in.numerator) + "/" + juce::String (in.denominator) + " " + juce::String (in.playPosition),
               "120000 4/4 -38400");

    TempoSection fast;
    fast.bpm = 97.5;
    fast.numerator = 7;
    fast.denominator = 8;
    // Usable values pass unchanged, but this position times 15360 does not fit in 32 bits and is
    // held at the largest value, 2147483647.
    device->updateTempoAndPosition (fast, 1.0e12);
    device->process (rc, 0, 1, 0, 0);
    EXPECT_EQ (juce::String (fake->getLastDriveInput().tempo) + " " + juce::String (fake->getLastDriveInput().numerator) + "/"
                + juce::String (fake->getLastDriveInput().denominator) + " " + juce::String (fake->getLastDriveInput().playPosition),
               "97500 7/8 2147483647");
}

// Notes still sounding when the transport stops are let go; the stopping block's own MIDI is not sent.
TEST_F (ReWireDeviceTest, StoppingReleasesTheNotesTheDeviceWasSent)
{
    ASSERT_EQ (a->openDevice ("Rack"), juce::String());
    prepare (*a);
    playHead.playSection (0.0, 100.0);

    // Note 61 is released within the block, which leaves 60 and 72 sounding; only these two may be
    // let go when playback stops.
    juce::Array<juce::MidiMessage> midi;
    midi.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    midi.add (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100));
    midi.add (juce::MidiMessage::noteOff (1, 61));
    midi.add (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100));
    render (*a, &midi);

    playHead.stop();
    streamTime += blockSize / sampleRate;
    // Arrives in the very block that sees the stop, and must not appear among the releases
    // expected below.
    midi.add (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100));
    render (*a, &midi);
    EXPECT_EQ (describe (fake->getLastDriveEvents()), "80:60/0@0 b0 c0 80:72/0@0 b0 c0");

    // Stopped, live MIDI goes through and is not released behind the player's back.
    streamTime += blockSize / sampleRate;
    midi.add (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100));
    render (*a, &midi);
    streamTime += blockSize / sampleRate;
    // A second stopped block with no new MIDI: an empty drive shows that note 62, played live, got
    // no automatic note-off.
    render (*a, &midi);
    EXPECT_EQ (describe (fake->getLastDriveEvents()), "");
}

// Two plug-ins share the device: the union of their channels, their MIDI one block late with
// a note's off before its on at one frame.
TEST_F (ReWireDeviceTest, TwoPluginsOnOneDeviceShareItsDriveAndSendTheirMidiABlockLate)
{
    ASSERT_EQ (a->openDevice ("Rack"), juce::String());
    ASSERT_EQ (b->openDevice ("Rack"), juce::String());
    // Both sides of b use Aux, a channel that a does not ask for, so the union differs from what
    // either plug-in wants alone.
    b->channelL = "Aux";
    b->channelR = "Aux";
    prepare (*a);
    prepare (*b);
    // Read in binary: a adds bits 0 and 1 for Mix L and Mix R, b adds bit 2 for Aux.
    EXPECT_EQ (a->getDevice()->getRequestedChannels().toString (2), "111");
    playHead.playSection (0.0, 100.0);
    // Taken after preparing, so only drives made by the rendered block are counted.
    const auto drives = fake->getDriveCount();

    juce::Array<juce::MidiMessage> midiA, midiB;
    // Both messages fall on frame 44, and the note-on comes from the plug-in that runs first, so
    // merely joining the two lists would put it ahead of the note-off.
    midiA.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (0.001));
    midiB.add (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 30).withTimeStamp (0.001));
    juce::AudioBuffer<float> audioB (2, blockSize);
    renderBoth (&midiA, &midiB, &audioB);

    EXPECT_EQ (fake->getDriveCount(), drives + 1) << "one drive per block";
    // The MIDI of this block is held back, while its audio is not: b already has Aux at 0.03.
    EXPECT_EQ (describe (fake->getLastDriveEvents()), "");
    EXPECT_FLOAT_EQ (audioB.getSample (0, 0), 0.03f);

    streamTime += blockSize / sampleRate;
    renderBoth (nullptr, nullptr, &audioB);
    // The held messages go out with this otherwise empty block at their old frame. The off comes
    // first, since the other order would end the new note as soon as it began.
    EXPECT_EQ (describe (fake->getLastDriveEvents()), "80:60/30@44 b0 c0 90:60/100@44 b0 c0");
}

// Requests from the device reach the Edit on the timer; a signature or tempo only in an Edit
// with one tempo; positions from the library are kept within the Edit.
TEST_F (ReWireDeviceTest, TheDevicesRequestsReachTheEdit)
{
    ASSERT_EQ (a->openDevice ("Rack"), juce::String());
    prepare (*a);
    auto* device = a->getDevice();
    auto& sequence = edit->getTempoSequence();
    auto& view = edit->getTransport().getEditViewState();

    // Queued events are only picked up by a drive, so each round needs a render before
    // relayRequestsNow().
    fake->queueOutputEvent (RE::makeTempo (90000));
    fake->queueOutputEvent (RE::makeSignature (3, 4));
    render (*a);
    device->relayRequestsNow();
    EXPECT_DOUBLE_EQ (sequence.getTempo (0)->bpm.get(), 90.0);
    EXPECT_EQ (sequence.getTimeSig (0)->getName(), "3/4");

    // The ends are given in reverse, 4 quarter notes before 2, and must arrive sorted. At the 90
    // BPM set above, 2 quarter notes are 1.333 s and 4 are 2.667 s.
    fake->queueOutputEvent (RE::makeLoop (4 * 15360, 2 * 15360, true));
    fake->queueOutputEvent (RE::makeMove (3 * 15360));
    // Channels count from 0 in the event and from 1 in a JUCE message, so channel 3 comes out as
    // 4. MIDI from the device lands in the array given to the render, not in the Edit.
    fake->queueOutputEvent (RE::makeMidi (7, 0, 3, 0x90, 64, 80));
    juce::Array<juce::MidiMessage> midi;
    streamTime += blockSize / sampleRate;
    render (*a, &midi);
    device->relayRequestsNow();

    EXPECT_TRUE (view.loopPlayback.get());
    EXPECT_NEAR (view.markIn.get(), 2 * 60.0 / 90.0, 1.0e-9);
    EXPECT_NEAR (view.markOut.get(), 4 * 60.0 / 90.0, 1.0e-9);
    EXPECT_NEAR (edit->getTransport().getPosition(), 3 * 60.0 / 90.0, 1.0e-9);
    ASSERT_EQ (midi.size(), 1);
    EXPECT_TRUE (midi[0].isNoteOn() && midi[0].getChannel() == 4 && midi[0].getNoteNumber() == 64 && midi[0].getVelocity() == 80);

    // A position before the start or far beyond anything.
    for (auto ppq : { -15360 * 1000, std::numeric_limits<int32_t>::max() })
    {
        // The first position lies 1000 quarter notes before the start, about -667 s at 90 BPM, so
        // it has to be raised to stay within the Edit.
        fake->queueOutputEvent (RE::makeMove (ppq));
        streamTime += blockSize / sampleRate;
        render (*a);
        device->relayRequestsNow();
        EXPECT_GE (edit->getTransport().getPosition(), 0.0);
        EXPECT_LE (edit->getTransport().getPosition(), 48.0 * 3600.0);
    }

    // With a tempo change the Edit keeps its tempo and signature.
    sequence.insertTempo (8.0);
    ASSERT_EQ (sequence.getNumTempos(), 2);
    fake->queueOutputEvent (RE::makeTempo (150000));
    fake->queueOutputEvent (RE::makeSignature (6, 8));
    streamTime += blockSize / sampleRate;
    render (*a);
    device->relayRequestsNow();
    // Still the values relayed at the start of the test, not the 150 BPM and 6/8 just requested.
    EXPECT_DOUBLE_EQ (sequence.getTempo (0)->bpm.get(), 90.0);
    EXPECT_EQ (sequence.getTimeSig (0)->getName(), "3/4");
}

// Without audio the timer drives the device itself, stopped.
TEST_F (ReWireDeviceTest, TheTimerDrivesADeviceThatGetsNoBlocks)
{
    ASSERT_EQ (a->openDevice ("Rack"), juce::String());
    prepare (*a);
    // Nothing is rendered after this count, so the one further drive can come only from
    // relayRequestsNow().
    const auto drives = fake->getDriveCount();
    a->getDevice()->relayRequestsNow();
    EXPECT_EQ (fake->getDriveCount(), drives + 1);
    EXPECT_EQ (fake->getLastDriveInput().playMode, 0);
}

//==============================================================================
// The bus and channel lists, rebuilt as the device's buses come and go; note names from the library.
TEST_F (ReWireDeviceTest, BusAndChannelListsFollowTheDevice)
{
    // Bus 1 is never set up, which leaves a gap: entries are numbered by bus index plus one, so
    // the list reads 1 and 3. A name made of spaces counts as unnamed. In the channel list an
    // empty name is left out, while "-" keeps its number with no text.
    fake->setBus (0, 0, "Synth", { "Lead", "", "-" });
    fake->setBus (0, 2, "  ");
    fake->setNoteName (36, "Kick");
    ASSERT_EQ (a->openDevice ("Rack"), juce::String());

    EXPECT_EQ (a->busNames.joinIntoString ("|"), "1. Synth|3. (" + TRANS ("Unnamed") + ")");
    EXPECT_EQ (a->midiChannelNames.joinIntoString ("|"), "1. Lead|3. ");
    EXPECT_FALSE (a->buildChannelNameLists()) << "nothing changed";

    fake->removeBus (0, 0);
    // Returns true only when a list changed. The plug-in is still on bus 0, which has gone, so it
    // has no channels left to list, and the remaining bus keeps its number 3.
    EXPECT_TRUE (a->buildChannelNameLists());
    EXPECT_EQ (a->busNames.joinIntoString ("|"), "3. (" + TRANS ("Unnamed") + ")");
    EXPECT_TRUE (a->midiChannelNames.isEmpty());

    // Moved to bus 2 first, so that the 0 found below must come from the negative index being
    // raised to the lowest bus.
    a->setBus (2);
    a->setBus (-4);
    EXPECT_EQ (a->bus.get(), 0);

    // Launching the device's program shows in the flag; a refusal says why.
    EXPECT_FALSE (a->panelRunning);
    a->openDeviceInterface();
    EXPECT_TRUE (a->panelRunning);
    fake->setLaunchCode (5);
    a->openDeviceInterface();
    int shown = 0;

    for (auto& item : services.getShownItems())
        shown += item.text == TRANS ("ReWire error opening interface") + ": Unable to open device" ? 1 : 0;

    // One message for two launches: the first succeeded and must show nothing.
    EXPECT_EQ (shown, 1);

    juce::String name ("unchanged");
    EXPECT_TRUE (a->getNameForMidiNote (36, 0, name));
    EXPECT_EQ (name, "Kick");
    // Set back before the lookup that fails, to show that the string is written only when a name
    // is found.
    name = "unchanged";
    EXPECT_FALSE (a->getNameForMidiNote (37, 0, name));
    EXPECT_EQ (name, "unchanged");
    EXPECT_FALSE (b->getNameForMidiNote (36, 0, name)) << "no device";
}

// Without a device the plug-in leaves its input as it came.
TEST_F (ReWireDeviceTest, WithoutADeviceThePluginPassesItsInputOn)
{
    ASSERT_FALSE (b->hasDevice());
    EXPECT_TRUE (b->isUnavailable());
    // Preparing has to work with no device behind the plug-in.
    prepare (*b);
    juce::AudioBuffer<float> audio (2, blockSize);
    // Opposite values on the two sides, so that silence, a swap or a mix of the channels would
    // each be noticed.
    juce::FloatVectorOperations::fill (audio.getWritePointer (0), 0.25f, blockSize);
    juce::FloatVectorOperations::fill (audio.getWritePointer (1), -0.25f, blockSize);
    render (*b, nullptr, &audio);
    EXPECT_FLOAT_EQ (audio.getSample (0, 7), 0.25f);
    EXPECT_FLOAT_EQ (audio.getSample (1, 7), -0.25f);
}

} // namespace fervaline_test
