/*
 * Queues rendered MIDI per output instance and sends each message once the anchored clock reaches
 * its time stamp. renderDeviceBlocks and addMessagesToQueue append under listLock;
 * dispatchPendingMessages collects what is due under that lock, then sends after releasing it, so
 * a slow port does not hold up the audio thread. Sent entries stay in the vector behind a head
 * index until the queue empties or needs room.
 */
#include "fervaline_MidiNoteDispatcher.h"
#include "fervaline_PlayHead.h"
#include "devices/fervaline_MidiOutputDeviceInstance.h"
#include "devices/fervaline_MidiOutputDevice.h"
#include "../utilities/fervaline_RealtimeScheduling.h"

namespace fervaline_engine
{

MidiNoteDispatcher::MidiNoteDispatcher (Ticking t)  : ticking (t)
{
    toSend.reserve (queueCapacity);
    sendMessage = [] (MidiOutputDeviceInstance& instance, const juce::MidiMessage& m)
    {
        instance.getMidiOutput().sendMessageNow (m);
    };
}

MidiNoteDispatcher::~MidiNoteDispatcher()
{
    // Must come first: the timer callback uses the queues and locks, which are destroyed before
    // the timer base class.
    stopTimer();
}

void MidiNoteDispatcher::setMidiDeviceList (const juce::Array<MidiOutputDeviceInstance*>& instances)
{
    std::vector<std::unique_ptr<Entry>> newDevices;

    for (auto* i : instances)
    {
        auto e = std::make_unique<Entry>();
        e->instance = i;
        e->queue.reserve (queueCapacity);
        newDevices.push_back (std::move (e));
    }

    // Stopped before listLock is taken, since stopTimer can wait for a running callback and that
    // callback needs the same lock.
    if (newDevices.empty())
        stopTimer();

    bool hadNone;

    {
        const juce::ScopedLock sl (listLock);
        hadNone = devices.empty();
        std::swap (devices, newDevices);
    }

    // Started only on the change from no devices to some; when one list replaces another the timer
    // is already running.
    if (hadNone && ! devices.empty() && ticking == Ticking::byTimer)
        startTimer (1);

    // The old entries and what they still held go here, outside the lock.
}

void MidiNoteDispatcher::updateAnchor (const PlayHead& playHead, double streamTime)
{
    setAnchor (playHead.streamTimeToEditTime (streamTime), juce::Time::getMillisecondCounterHiRes());
}

void MidiNoteDispatcher::setAnchor (double editTime, double hiResMs)
{
    const juce::ScopedLock sl (timeLock);
    // Both halves change under one lock, so a reader cannot pair a new edit time with an old clock
    // reading.
    anchorEditTime = editTime;
    anchorHiResMs = hiResMs;
    anchored = true;
}

double MidiNoteDispatcher::getCurrentDispatchTime() const
{
    const juce::ScopedLock sl (timeLock);

    if (ticking == Ticking::byHand)
        return anchorEditTime;

    // An anchor of 10.0 s taken at 5000 ms reads as 10.003 s at 5003 ms.
    return anchorEditTime + (juce::Time::getMillisecondCounterHiRes() - anchorHiResMs) * 0.001;
}

void MidiNoteDispatcher::append (Entry& e, const juce::MidiMessage& m)
{
    // Move what is left to the front before the vector would have to grow.
    if (e.queue.size() == e.queue.capacity() && e.head > 0)
    {
        // With 4096 entries and head at 4000, the 96 unsent ones move to the front and nothing is
        // allocated. With head at 0 the push below has to grow the vector.
        e.queue.erase (e.queue.begin(), e.queue.begin() + (std::ptrdiff_t) e.head);
        e.head = 0;
    }

    e.queue.push_back (m);
}

void MidiNoteDispatcher::renderDeviceBlocks (PlayHead& playHead, juce::Range<double> streamTime, int numSamples)
{
    const juce::ScopedLock sl (listLock);

    for (auto& e : devices)
    {
        auto& out = e->instance->getMidiOutput();
        auto& messages = e->instance->renderBlock (playHead, streamTime - out.getDeviceDelay(), numSamples);

        if (onBlockMessages != nullptr)
            onBlockMessages (messages);

        // 480 samples over 0.01 s give 48000; the lower bound avoids dividing by an empty range.
        auto framesPerSecond = numSamples / juce::jmax (1.0e-9, streamTime.getLength());

        // Messages are queued only if the port did not take them for this block, so none goes out
        // twice.
        if (messages.isEmpty()
             || ! out.scheduleInAudioBlock (messages, e->instance->getLastBlockTimeBase(), framesPerSecond))
            for (auto& m : messages)
                append (*e, m);

        messages.clearQuick();
    }
}

void MidiNoteDispatcher::addMessagesToQueue (MidiOutputDeviceInstance& instance, const juce::Array<juce::MidiMessage>& messages)
{
    const juce::ScopedLock sl (listLock);

    for (auto& e : devices)
        if (e->instance == &instance)
            for (auto& m : messages)
                append (*e, m);
}

int MidiNoteDispatcher::getNumQueued() const
{
    const juce::ScopedLock sl (listLock);
    size_t n = 0;

    for (auto& e : devices)
        n += e->queue.size() - e->head;

    return (int) n;
}

void MidiNoteDispatcher::dispatchPendingMessages()
{
    // toSend is a member to keep its storage between ticks. It has no lock, so only one thread may
    // dispatch at a time.
    toSend.clear();

    if (! anchored)
        return;

    {
        const juce::ScopedLock sl (listLock);

        for (auto& e : devices)
        {
            auto& q = e->queue;

            while (e->head < q.size())
            {
                auto& m = q[e->head];

                // Tested before the time stamp, so a flush is sent whatever its time once it
                // reaches the head.
                if (m.getRawDataSize() == 1 && m.getRawData()[0] == 0xfd)
                {
                    toSend.emplace_back (e->instance, m);
                    e->head = q.size();
                    break;
                }

                auto now = getCurrentDispatchTime();
                auto due = m.getTimeStamp();

                // At 10.0 s, a message due at 10.25 is dropped, one at 10.1 waits and one at 9.9
                // goes out late.
                if (due > now + 0.2)
                {
                    ++e->head;      // left behind by a jump: never sent
                    continue;
                }

                // Stopping here relies on time order: whatever follows waits too.
                if (due > now)
                    break;

                toSend.emplace_back (e->instance, m);
                ++e->head;
            }

            if (e->head == q.size())
            {
                q.clear();
                e->head = 0;
            }
        }
    }

    for (auto& [instance, message] : toSend)
        sendMessage (*instance, message);
}

void MidiNoteDispatcher::hiResTimerCallback()
{
    // A late tick is a late note: the timer's thread runs with the audio threads, below them.
    if (! askedForRealtime)
    {
        // Set before asking, so a refusal is not retried on every tick. The static flag below is
        // shared by all dispatchers.
        askedForRealtime = true;

        if (auto error = RealtimeScheduling::requestForCurrentThread (RealtimeScheduling::midiTimerPriority))
        {
            static std::atomic<bool> logged { false };

            if (! logged.exchange (true))
                juce::Logger::writeToLog ("Real-time scheduling refused for the MIDI output timer ("
                                          + RealtimeScheduling::errorText (error) + "): its notes may come late on a busy machine");
        }
    }

    dispatchPendingMessages();
}

} // namespace fervaline_engine
