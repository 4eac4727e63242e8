/*
 * Checks how MIDI messages queued per output instance are released against an edit-time clock.
 * Messages enter either directly or by rendering a block, wait in their instance's queue, and
 * leave through the sendMessage callback, which here records them instead of playing them. An
 * anchor pairs an edit time with the hi-res counter, and nothing goes out until one is set. Most
 * tests step the dispatch by hand after moving the anchor, so their results don't depend on timer
 * ticks; one lets the real timer run and measures lateness. An instance must be in the device list
 * before messages for it are queued.
 */
#include "devices/fervaline_DeviceTestSupport.h"
#include "audionodes/fervaline_TestNodes.h"
#include "fervaline_engine/playback/fervaline_MidiNoteDispatcher.h"
#include "fervaline_engine/playback/devices/fervaline_MidiOutputDeviceInstance.h"
#include "fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h"

using namespace fervaline_engine;

namespace
{
    /** What the dispatcher sent, to which instance, and when (hi-res ms). */
    struct DispatchRecord
    {
        MidiOutputDeviceInstance* instance;
        juce::MidiMessage message;
        // Read from the same counter that setAnchor takes, so the two can be subtracted directly.
        double sentAtMs;
    };
}

class MidiNoteDispatcherTest  : public fervaline_test::DeviceManagerTest
{
protected:
    void SetUp() override
    {
        DeviceManagerTest::SetUp();

        // Made after the fixture's settings file is in place: devices read their settings.
        deviceA = std::make_unique<MidiOutputDevice> ("A", 0, &ports);
        deviceB = std::make_unique<MidiOutputDevice> ("B", 1, &ports);
        instanceA = std::make_unique<MidiOutputDeviceInstance> (*deviceA, nullptr, nullptr);
        instanceB = std::make_unique<MidiOutputDeviceInstance> (*deviceB, nullptr, nullptr);

        // Both dispatchers get their recorder while their device lists are still empty, so no
        // timer tick can run while sendMessage is being assigned.
        record (dispatcher);
        record (timedDispatcher);
    }

    void record (MidiNoteDispatcher& d)
    {
        d.sendMessage = [this] (MidiOutputDeviceInstance& i, const juce::MidiMessage& m)
        {
            // The timer may send while a test is reading the records, so every access to sent
            // takes this lock.
            const juce::ScopedLock sl (lock);
            sent.push_back ({ &i, m, juce::Time::getMillisecondCounterHiRes() });
        };
    }

    // Order matters: emptying the lists stops the timer and lets go of the instance pointers, then
    // the instances go before the devices they refer to. The lock and the records are destroyed
    // before the dispatchers, so no tick may remain by then.
    void TearDown() override
    {
        dispatcher.setMidiDeviceList ({});
        timedDispatcher.setMidiDeviceList ({});
        instanceA.reset();
        instanceB.reset();
        deviceA.reset();
        deviceB.reset();
        DeviceManagerTest::TearDown();
    }

    // Gives the sent notes in sending order, such as "60 FD"; a one-byte message has no note
    // number and shows as FD. With an instance given, the other instances' messages are left out.
    juce::String sentNotes (MidiOutputDeviceInstance* only = nullptr)
    {
        const juce::ScopedLock sl (lock);
        juce::StringArray parts;

        for (auto& r : sent)
            if (only == nullptr || r.instance == only)
                parts.add (r.message.getRawDataSize() == 1 ? juce::String ("FD")
                                                           : juce::String (r.message.getNoteNumber()));

        return parts.joinIntoString (" ");
    }

    // Queues on the hand-stepped dispatcher in the order given, which need not be time order. A
    // negative note stands for the one-byte 0xfd flush marker.
    void queue (MidiOutputDeviceInstance& i, std::initializer_list<std::pair<int, double>> notesAndTimes)
    {
        juce::Array<juce::MidiMessage> messages;

        for (auto [note, time] : notesAndTimes)
            messages.add (note < 0 ? juce::MidiMessage (0xfd, time)
                                   : juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (time));

        dispatcher.addMessagesToQueue (i, messages);
    }

    // The clock runs on from this moment, so a message stamped exactly editTime is already due at
    // the next dispatch.
    void setNow (double editTime)   { dispatcher.setAnchor (editTime, juce::Time::getMillisecondCounterHiRes()); }

    // The devices' indices 0 and 1 follow the order of the names in the second list.
    LoopbackMidiPortBackend ports { {}, { "A", "B" } };
    std::unique_ptr<MidiOutputDevice> deviceA, deviceB;
    std::unique_ptr<MidiOutputDeviceInstance> instanceA, instanceB;
    // Stepped by the tests, so that no timer tick comes between setting the clock and looking.
    MidiNoteDispatcher dispatcher { MidiNoteDispatcher::Ticking::byHand };
    MidiNoteDispatcher timedDispatcher;
    juce::CriticalSection lock;
    std::vector<DispatchRecord> sent;
};

TEST_F (MidiNoteDispatcherTest, WithoutOutputsTheTimerStaysOffAndNothingQueues)
{
    EXPECT_FALSE (timedDispatcher.isDispatching());
    // No list holds instanceA yet, so its message is discarded, not kept until the instance is
    // added.
    timedDispatcher.addMessagesToQueue (*instanceA, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    EXPECT_EQ (timedDispatcher.getNumQueued(), 0);

    timedDispatcher.setMidiDeviceList ({ instanceA.get() });
    EXPECT_TRUE (timedDispatcher.isDispatching());
    timedDispatcher.setMidiDeviceList ({});
    EXPECT_FALSE (timedDispatcher.isDispatching());

    dispatcher.setMidiDeviceList ({ instanceA.get() });
    EXPECT_FALSE (dispatcher.isDispatching()) << "a dispatcher stepped by hand has no timer";
}

TEST_F (MidiNoteDispatcherTest, NothingIsSentBeforeTheFirstAnchor)
{
    // Before any block the clock has no time: the hi-res counter since boot is no edit time.
    dispatcher.setMidiDeviceList ({ instanceA.get() });
    EXPECT_FALSE (dispatcher.hasAnchor());
    queue (*instanceA, { { 60, 0.0 }, { 61, 1.0 } });
    dispatcher.dispatchPendingMessages();
    EXPECT_EQ (sentNotes(), "");
    EXPECT_EQ (dispatcher.getNumQueued(), 2);

    // Note 60 is now half a second overdue and goes, while 61 is still half a second ahead and
    // must not be sent.
    setNow (0.5);
    dispatcher.dispatchPendingMessages();
    EXPECT_EQ (sentNotes(), "60");
}

TEST_F (MidiNoteDispatcherTest, DueMessagesGoWaitingOnesWaitAndFarOnesAreDropped)
{
    dispatcher.setMidiDeviceList ({ instanceA.get() });
    setNow (100.0);
    // Note 4 is too far ahead to be kept, but survives the first tick because note 3, 0.15 s
    // ahead, waits in front of it.
    queue (*instanceA, { { 1, 99.9 }, { 2, 100.0 }, { 3, 100.15 }, { 4, 100.5 } });
    dispatcher.dispatchPendingMessages();
    EXPECT_EQ (sentNotes(), "1 2") << "a message due now goes in the same tick";
    EXPECT_EQ (dispatcher.getNumQueued(), 2) << "the scan stops at the first waiting message";

    setNow (100.16);
    dispatcher.dispatchPendingMessages();
    EXPECT_EQ (sentNotes(), "1 2 3") << "note 4, 0.34 s ahead when it reaches the head, is dropped";
    EXPECT_EQ (dispatcher.getNumQueued(), 0);
}

TEST_F (MidiNoteDispatcherTest, AFlushSendsTheMarkerAndDropsTheRestOfThatQueueOnly)
{
    dispatcher.setMidiDeviceList ({ instanceA.get(), instanceB.get() });
    setNow (10.0);
    // The marker goes at once although stamped 2 s ahead, and 61 and 62 are dropped although
    // already due: position in the queue decides, not time.
    queue (*instanceA, { { 60, 9.0 }, { -1, 12.0 }, { 61, 9.0 }, { 62, 9.5 } });
    queue (*instanceB, { { 70, 9.0 }, { 71, 10.1 } });
    dispatcher.dispatchPendingMessages();

    EXPECT_EQ (sentNotes (instanceA.get()), "60 FD");
    EXPECT_EQ (sentNotes (instanceB.get()), "70");
    EXPECT_EQ (dispatcher.getNumQueued(), 1);

    // A new list drops what the old entries still held.
    dispatcher.setMidiDeviceList ({ instanceB.get() });
    EXPECT_EQ (dispatcher.getNumQueued(), 0);
}

TEST_F (MidiNoteDispatcherTest, TheTimerSendsEachMessageAtItsDueTimeNeverEarly)
{
    // Hides the fixture's hand-stepped dispatcher of the same name, which would never tick here.
    auto& dispatcher = timedDispatcher;
    dispatcher.setMidiDeviceList ({ instanceA.get() });
    auto startMs = juce::Time::getMillisecondCounterHiRes();
    dispatcher.setAnchor (0.0, startMs);

    juce::Array<juce::MidiMessage> messages;

    for (int i = 1; i <= 10; ++i)
        messages.add (juce::MidiMessage::noteOn (1, i, (juce::uint8) 100).withTimeStamp (i * 0.015));

    dispatcher.addMessagesToQueue (*instanceA, messages);
    EXPECT_TRUE (fervaline_test::pumpUntil ([this] { const juce::ScopedLock sl (lock); return sent.size() >= 10; }, 2000));

    const juce::ScopedLock sl (lock);
    ASSERT_EQ (sent.size(), 10u);

    for (auto& r : sent)
    {
        // Edit time 0 is startMs, so note 4, stamped 0.06, is due at startMs + 60; sent at startMs
        // + 61.2 it is 1.2 ms late.
        auto lateMs = r.sentAtMs - startMs - r.message.getTimeStamp() * 1000.0;
        SCOPED_TRACE (r.message.getNoteNumber());
        EXPECT_GE (lateMs, 0.0);
        // Only a gross delay is a fault here (a timer that ticks far too slowly, or a send that
        // waits for the whole queue): a loaded machine may hold a 1 ms timer back for a while.
        EXPECT_LT (lateMs, 500.0);
    }
}

TEST_F (MidiNoteDispatcherTest, RenderedBlocksAreQueuedLaterByTheDeviceDelay)
{
    deviceA->setEnabled (true);
    deviceA->setPreDelayMs (15);
    auto node = std::make_unique<fervaline_test::ConstantNode> (0.0f, 64, false);
    // The instance takes ownership of the node, so this pointer is kept to inspect the render
    // afterwards.
    auto* nodePtr = node.get();
    instanceA->replaceAudioNode (std::move (node));
    instanceA->prepareToPlay (false);
    dispatcher.setMidiDeviceList ({ instanceA.get() });

    juce::Array<juce::MidiMessage> seenByMeter;
    dispatcher.onBlockMessages = [&] (const juce::Array<juce::MidiMessage>& m) { seenByMeter.addArray (m); };

    PlayHead playHead;
    playHead.playSection (0.0, 100.0);

    // The clock stands 100 ms before the note; nothing ticks between the steps below.
    setNow (0.9);
    // The block is rendered from 1.0 - 0.015 = 0.985, and the delay is added back to the stamps
    // before the messages reach the meter callback and the queue.
    dispatcher.renderDeviceBlocks (playHead, { 1.0, 1.01 }, 480);

    EXPECT_NEAR (nodePtr->lastAddingContext.streamTime.getStart(), 0.985, 1.0e-9) << "rendered 15 ms early";
    ASSERT_EQ (seenByMeter.size(), 1);
    EXPECT_NEAR (seenByMeter[0].getTimeStamp(), 1.0, 1.0e-9) << "and stamped to sound 15 ms later";
    EXPECT_EQ (dispatcher.getNumQueued(), 1);

    // Not at the time it was rendered for (0.985), only at the time it sounds.
    for (auto [now, expected] : { std::pair { 0.99, "" }, std::pair { 0.999, "" }, std::pair { 1.0005, "64" } })
    {
        SCOPED_TRACE (now);
        setNow (now);
        dispatcher.dispatchPendingMessages();
        EXPECT_EQ (sentNotes(), expected);
    }

    EXPECT_EQ (dispatcher.getNumQueued(), 0);
}
