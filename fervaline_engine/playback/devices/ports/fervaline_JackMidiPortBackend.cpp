#include "fervaline_JackMidiPortBackend.h"
#include "../fervaline_JackServerCall.h"
#include "../../../utilities/fervaline_RealtimeScheduling.h"
#include "../../../utilities/fervaline_WaitableWord.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <functional>
#include <cstring>
#include <vector>
#include "../../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{

    /** A single-reader byte ring of records; writers are serialised by the caller. */
    class ByteRing
    {
    public:
        explicit ByteRing (int capacity)  : fifo (capacity), bytes ((size_t) capacity) {}

        int getFreeSpace() const noexcept   { return fifo.getFreeSpace(); }
        int getNumReady() const noexcept    { return fifo.getNumReady(); }

        /** Writes a record's header and data as one: the reader never sees a header whose data
            is still on its way. */
        void write (const void* header, int headerSize, const void* data, int dataSize) noexcept
        {
            auto scope = fifo.write (headerSize + dataSize);
            int index = 0;

            auto copy = [&] (const void* from, int size)
            {
                auto* src = static_cast<const juce::uint8*> (from);
                const auto first = juce::jlimit (0, size, scope.blockSize1 - index);

                if (first > 0)      std::memcpy (bytes.data() + scope.startIndex1 + index, src, (size_t) first);
                if (size > first)   std::memcpy (bytes.data() + scope.startIndex2 + index + first - scope.blockSize1, src + first, (size_t) (size - first));

                index += size;
            };

            copy (header, headerSize);
            copy (data, dataSize);
        }

        void read (void* dest, int size) noexcept
        {
            auto scope = fifo.read (size);
            auto* dst = static_cast<juce::uint8*> (dest);

            if (scope.blockSize1 > 0)   std::memcpy (dst, bytes.data() + scope.startIndex1, (size_t) scope.blockSize1);
            if (scope.blockSize2 > 0)   std::memcpy (dst + scope.blockSize1, bytes.data() + scope.startIndex2, (size_t) scope.blockSize2);
        }

        /** Copies the next size bytes (at most what is ready) without reading them. */
        void peekBytes (void* dest, int size) const noexcept
        {
            int start1, size1, start2, size2;
            fifo.prepareToRead (size, start1, size1, start2, size2);
            auto* dst = static_cast<juce::uint8*> (dest);

            if (size1 > 0)  std::memcpy (dst, bytes.data() + start1, (size_t) size1);
            if (size2 > 0)  std::memcpy (dst + size1, bytes.data() + start2, (size_t) size2);
        }

        template <typename T>
        void peek (T& value) const noexcept     { peekBytes (&value, (int) sizeof (T)); }

    private:
        juce::AbstractFifo fifo;
        std::vector<juce::uint8> bytes;
    };

    struct RecordHeader
    {
        double time;        // output: the server frame time at sending, or the frame to play at;
                            // input: seconds of the hi-res counter
        juce::uint32 size;
    };

    /** Frames from b to a on the server's wrapping 32-bit frame clock. */
    inline int framesBetween (double a, jack_nframes_t b) noexcept
    {
        return (int) (std::int32_t) ((jack_nframes_t) a - b);
    }

    inline bool isNoteOff (const juce::uint8* data, juce::uint32 size) noexcept
    {
        return size == 3 && ((data[0] & 0xf0) == 0x80 || ((data[0] & 0xf0) == 0x90 && data[2] == 0));
    }

    constexpr int ringBytes = 1 << 16;
}

/** When the frames of a process cycle happen, in seconds of the hi-res counter. */
struct CycleClock
{
    double startSeconds, secondsPerFrame;

    double secondsOf (jack_nframes_t offset) const noexcept     { return startSeconds + offset * secondsPerFrame; }
};

//==============================================================================
/** One open port of our own client, connected to a peer port. */
struct JackMidiPort
{
    JackMidiPort (std::shared_ptr<JackMidiPortBackend::Client> c, const juce::String& peer)
        : client (std::move (c)), peerName (peer), ring (ringBytes) {}

    virtual ~JackMidiPort() = default;

    /** Process thread: the cycle of numFrames starting at frame cycleStart, which began at the
        clock's times of the cycle. */
    virtual void process (jack_nframes_t numFrames, jack_nframes_t cycleStart, const CycleClock&) noexcept = 0;
    virtual bool isOutput() const noexcept = 0;

    /** Unlogged, when the reason is in the log already. */
    void setError (const juce::String& text, bool logIt = true)
    {
        {
            const juce::ScopedLock sl (errorLock);

            if (error.isNotEmpty())
                return;

            error = text;
        }

        failed = true;

        if (logIt)
            logError (text);
    }

    juce::String getErrorText() const
    {
        const juce::ScopedLock sl (errorLock);
        return error;
    }

    std::shared_ptr<JackMidiPortBackend::Client> client;
    const juce::String peerName;
    jack_port_t* port = nullptr;
    ByteRing ring;
    std::atomic<bool> failed { false };
    juce::CriticalSection errorLock;
    juce::String error;
};

//==============================================================================
struct JackMidiPortBackend::Client  : private juce::Thread
{
    explicit Client (const juce::String& server)  : juce::Thread ("JACK MIDI input"), serverName (server) {}

    ~Client() override
    {
        stopDelivering();
    }

    void stopDelivering()
    {
        signalThreadShouldExit();
        inputWritten();
        stopThread (2000);
    }

    /** The last owner let go. libjack calls back into the client until its close has ended, so
        the client goes with the close, wherever and whenever that ends. */
    static void closeAndDelete (Client* c)
    {
        c->stopDelivering();

        // libjack cleans up a client whose server has stopped by itself; closing it then crashes.
        if (c->handle == nullptr || c->serverStopped)
        {
            delete c;
            return;
        }

        JackServerCall::close (c->serverName, "the JACK MIDI client", [c]
        {
            jack_client_close (c->handle);
            delete c;
        });
    }

    /** Null when there is no server or it did not answer; serverName empty: JACK's default. */
    static std::shared_ptr<Client> open (const juce::String& clientName, const juce::String& serverName)
    {
        auto c = std::shared_ptr<Client> (new Client (serverName.isNotEmpty() ? serverName : JackServerCall::getDefaultServerName()),
                                          closeAndDelete);

        // Left to a server that does not answer, the opening keeps the client, which closes
        // there if the opening ever ends.
        if (! JackServerCall::run (c->serverName, "the opening of the JACK MIDI client", [c, clientName, serverName]
                                   {
                                       jack_status_t status {};
                                       auto options = (int) JackNoStartServer;

                                       if (serverName.isNotEmpty())
                                           c->handle = jack_client_open (clientName.toRawUTF8(), (jack_options_t) (options | JackServerName),
                                                                         &status, serverName.toRawUTF8());
                                       else
                                           c->handle = jack_client_open (clientName.toRawUTF8(), (jack_options_t) options, &status);

                                       if (c->handle == nullptr)
                                           return;

                                       c->sampleRate = (double) jack_get_sample_rate (c->handle);
                                       jack_set_process_callback (c->handle, processCallback, c.get());
                                       jack_on_shutdown (c->handle, shutdownCallback, c.get());
                                       jack_set_port_registration_callback (c->handle, registrationCallback, c.get());
                                   },
                                   JackServerCall::Kind::opensOrClosesAClient)
             || c->handle == nullptr)
            return {};

        // Activated with its first port (see activate): a client without ports would only be
        // woken by the server in every cycle for nothing.
        c->alive = true;
        c->startThread();
        return c;
    }

    juce::String getName() const
    {
        return alive ? juce::String::fromUTF8 (jack_get_client_name (handle)) : juce::String();
    }

    /** True while the client is open on a running server that answered every call. */
    bool answers() const noexcept   { return alive && ! unanswered; }

    /** Message thread: asks the server for what the call does, waiting for it as long as a
        JackServerCall does. When the server does not answer, the client is given up (the ports
        are marked as not connected; the next listing opens a new client) and false comes back. */
    bool ask (const juce::String& call, std::function<void()> job)
    {
        if (! answers())
            return false;

        if (JackServerCall::run (serverName, call, std::move (job)))
            return true;

        unanswered = true;
        const juce::SpinLock::ScopedLockType sl (portsLock);

        for (auto* p : ports)
            p->setError ("The JACK server \"" + serverName + "\" does not answer (MIDI port " + p->peerName + ")", false);

        return false;
    }

    /** Message thread: the server runs the process callback from now on, as a port needs it
        to; false (and the error logged) when the server refuses or does not answer. Keeps the
        client while it asks. */
    bool activate (std::shared_ptr<Client> self)
    {
        if (active)
            return true;

        // The server may run the callback on a new thread after a deactivation.
        askedForRealtime = false;
        auto result = std::make_shared<std::atomic<int>> (-1);

        if (! ask ("the activation of the JACK MIDI client", [self, result] { *result = jack_activate (self->handle); }))
            return false;

        if (*result != 0)
        {
            logError ("Couldn't activate the JACK MIDI client");
            return false;
        }

        active = true;
        return true;
    }

    /** Message thread: the port joins the process callback's table; false when it is full. */
    bool addPort (JackMidiPort* p)
    {
        auto slot = std::find_if (processPorts.begin(), processPorts.end(), [p] (auto& s)
        {
            JackMidiPort* expected = nullptr;
            return s.compare_exchange_strong (expected, p);
        });

        if (slot == processPorts.end())
            return false;

        if (p->isOutput())
            numOutputPorts.fetch_add (1);

        const juce::ScopedLock dl (deliveryLock);
        const juce::SpinLock::ScopedLockType sl (portsLock);
        ports.push_back (p);
        return true;
    }

    /** Message thread: the port leaves the process callback, then the server. */
    void removePort (JackMidiPort* p)
    {
        auto* port = p->port;
        auto self = p->client;

        // The peer stops reading the port before the process callback stops clearing it: JACK
        // keeps a port's buffer from cycle to cycle, so a buffer nobody clears any more would be
        // heard again in every cycle until the port is gone.
        if (answers() && port != nullptr && jack_port_connected (port) > 0
              && ask ("the disconnection of the MIDI port from " + p->peerName,
                      [self, port] { jack_port_disconnect (self->handle, port); }))
            waitForCycles (2);

        for (auto& s : processPorts)
        {
            auto* expected = p;

            if (s.compare_exchange_strong (expected, nullptr) && p->isOutput())
                numOutputPorts.fetch_sub (1);
        }

        waitUntilCallbacksLeave();

        {
            const juce::ScopedLock dl (deliveryLock);
            const juce::SpinLock::ScopedLockType sl (portsLock);
            ports.erase (std::remove (ports.begin(), ports.end(), p), ports.end());
        }

        // The last port gone: the server stops waking the client until another comes.
        const bool deactivate = ports.empty() && answers() && active && ! serverStopped;

        if (answers() && (port != nullptr || deactivate)
              && ask ("the removal of the MIDI port for " + p->peerName, [self, port, deactivate]
                      {
                          if (port != nullptr)
                              jack_port_unregister (self->handle, port);

                          if (deactivate)
                              jack_deactivate (self->handle);
                      })
              && deactivate)
            active = false;
    }

    /** Audio thread, at the end of each audio block of a device on this server: the block's MIDI
        is all scheduled, and the outputs may be written for the cycle it belongs to. */
    void audioBlockFinished() noexcept
    {
        if (! alive || ! audioClocked)
            return;

        const auto cycle = (juce::uint32) jack_last_frame_time (handle);

        // Our process callback went through this cycle before the audio block was done: JACK runs
        // the audio device's client after ours (a connection from our MIDI to its inputs, or a
        // server that runs clients one after another). Waiting would only eat the cycle, so after
        // a run of such blocks the MIDI goes out a cycle later, still at its offset. The run is
        // long (about 170 ms at 256 frames): a loaded machine holds single blocks back past our
        // wait, and that must not put every later note a period late.
        if (processedCycle.load() == cycle && ! audioRunsAfterUs)
            if (++blocksAfterUs >= blocksBeforeFollowingLate)
                audioRunsAfterUs = true;

        if (processedCycle.load() != cycle)
            blocksAfterUs = 0;

        finishedAudioCycle.value.store (cycle);

        if (waitingForAudio.load())
            finishedAudioCycle.wakeAll();
    }

    /** Process thread (or closing): wakes the delivery thread for what the input rings now hold. */
    void inputWritten() noexcept
    {
        inputArrived.value.fetch_add (1);
        inputArrived.wakeAll();
    }

    /** Message thread: the audio device now running is (or is no longer) a JACK device on this
        server. */
    void setClockedByAudio (bool clocked) noexcept
    {
        audioRunsAfterUs = false;
        blocksAfterUs = 0;
        audioClocked = clocked;
    }

    /** Frames by which the scheduled messages are late: a cycle when the audio blocks run after
        our process callback. */
    jack_nframes_t getScheduledDelay (jack_nframes_t numFrames) const noexcept
    {
        return audioRunsAfterUs ? numFrames : 0;
    }

    const juce::String serverName;
    jack_client_t* handle = nullptr;
    bool active = false;        // message thread, or a call it waits for
    double sampleRate = 48000.0;
    std::atomic<bool> alive { false }, serverStopped { false }, unanswered { false };

    // While a JACK audio device of this process plays on the same server, its blocks schedule
    // their MIDI at frames of the cycle, and the outputs are written once that cycle's audio
    // block is through (the audio device's client and this one run side by side in a cycle).
    std::atomic<bool> audioClocked { false }, waitingForAudio { false }, audioRunsAfterUs { false };
    std::atomic<juce::uint32> processedCycle { 0 };
    bool askedForRealtime = false;          // process thread
    std::atomic<int> realtimeRefusal { 0 };
    int blocksAfterUs = 0;      // audio thread
    static constexpr int blocksBeforeFollowingLate = 32;
    WaitableWord finishedAudioCycle;

    // Moved by the process callback when input arrived: the delivery thread sleeps on it rather
    // than looking every millisecond, and hands a note on as soon as the cycle that brought it ends.
    WaitableWord inputArrived;

    // The process callback's ports: a fixed table it reads without a lock. A port leaves it
    // before it is deleted, and the message thread then waits for a callback that may still see
    // it (callbacksBegun and callbacksEnded count the callbacks, the process thread's alone).
    static constexpr int maxPorts = 128;
    std::array<std::atomic<JackMidiPort*>, maxPorts> processPorts {};
    std::atomic<juce::uint32> callbacksBegun { 0 }, callbacksEnded { 0 };
    std::atomic<int> numOutputPorts { 0 };

    // The ports for the other threads: libjack's notification threads take portsLock, the
    // delivery thread and closing take deliveryLock.
    juce::SpinLock portsLock;
    juce::CriticalSection deliveryLock;
    std::vector<JackMidiPort*> ports;

    std::function<void (JackMidiPort&)> deliver;

private:
    static int processCallback (jack_nframes_t numFrames, void* arg)
    {
        auto& c = *static_cast<Client*> (arg);

        // The MIDI of the audio blocks goes out here: this thread keeps pace with theirs.
        if (! c.askedForRealtime)
        {
            c.askedForRealtime = true;
            c.realtimeRefusal = RealtimeScheduling::requestForCurrentThread (RealtimeScheduling::audioThreadPriority);
        }

        c.callbacksBegun.fetch_add (1);
        const auto cycleStart = jack_last_frame_time (c.handle);
        const auto clock = c.getCycleClock (cycleStart, numFrames);

        // Only outputs take MIDI from the audio blocks; with none there is nothing to wait for.
        if (c.audioClocked && ! c.audioRunsAfterUs && c.numOutputPorts.load() > 0)
            c.waitForAudioBlock (cycleStart, numFrames);

        for (auto& slot : c.processPorts)
            if (auto* p = slot.load())
                p->process (numFrames, cycleStart, clock);

        c.processedCycle = (juce::uint32) cycleStart;
        c.callbacksEnded.fetch_add (1);
        return 0;
    }

    /** Process thread: the times of this cycle's frames in seconds of the hi-res counter. The
        server's own times (its frame clock, as jack_frames_to_time gives them), not the moment
        this callback runs: a callback held back by a busy machine stamps its input as late as it
        ran otherwise. The server's timer can be a cycle or more away from the cycle this callback
        is for (a synchronous server that a busy machine holds back), so the times are reckoned
        from the timer's own frame, as jack_frames_to_time does. */
    CycleClock getCycleClock (jack_nframes_t cycleStart, jack_nframes_t numFrames) const noexcept
    {
        const auto nowSeconds = juce::Time::getMillisecondCounterHiRes() * 0.001;
        CycleClock clock { nowSeconds, 1.0 / sampleRate };
        jack_nframes_t timerFrames = 0;
        jack_time_t timerUsecs = 0, nextUsecs = 0;
        float periodUsecs = 0.0f;

        if (jack_get_cycle_times (handle, &timerFrames, &timerUsecs, &nextUsecs, &periodUsecs) != 0 || numFrames == 0)
            return clock;

        if (nextUsecs > timerUsecs)
            clock.secondsPerFrame = (double) (nextUsecs - timerUsecs) * 1.0e-6 / numFrames;

        const auto framesAfterTimer = (double) (std::int32_t) (cycleStart - timerFrames);
        const auto sinceTimerSeconds = (double) (std::int64_t) (jack_get_time() - timerUsecs) * 1.0e-6;
        clock.startSeconds = nowSeconds - sinceTimerSeconds + framesAfterTimer * clock.secondsPerFrame;
        return clock;
    }

    /** Message thread: until the process callback has run that many times more (while the
        client runs, at most 200 ms). */
    void waitForCycles (int numCycles)
    {
        const auto start = callbacksEnded.load();

        for (int i = 0; i < 200 && alive && (int) (callbacksEnded.load() - start) < numCycles; ++i)
            juce::Thread::sleep (1);
    }

    /** Message thread: until a process callback that began before the call has ended (at most
        2 s: a server gone during a callback never ends it). */
    void waitUntilCallbacksLeave()
    {
        const auto begun = callbacksBegun.load();

        for (int i = 0; i < 2000 && (std::int32_t) (begun - callbacksEnded.load()) > 0; ++i)
            juce::Thread::sleep (1);
    }

    /** Waits for the audio block of this cycle to hand over its MIDI, at most three quarters of
        the cycle: an audio block that overruns leaves its MIDI to the next cycle, late. */
    void waitForAudioBlock (jack_nframes_t cycleStart, jack_nframes_t numFrames) noexcept
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 750.0 * numFrames / sampleRate;
        waitingForAudio = true;

        for (;;)
        {
            const auto finished = finishedAudioCycle.value.load();

            if (framesBetween ((double) finished, cycleStart) >= 0)
                break;

            const auto leftMs = deadline - juce::Time::getMillisecondCounterHiRes();

            if (leftMs <= 0.0)
                break;

            finishedAudioCycle.waitWhileEqual (finished, juce::jmax (1L, (long) (leftMs * 1000.0)));
        }

        waitingForAudio = false;
    }

    static void shutdownCallback (void* arg)
    {
        auto& c = *static_cast<Client*> (arg);
        c.serverStopped = true;
        c.alive = false;

        const juce::SpinLock::ScopedLockType sl (c.portsLock);

        for (auto* p : c.ports)
            p->setError ("The JACK server has stopped (MIDI port " + p->peerName + ")");
    }

    static void registrationCallback (jack_port_id_t id, int registered, void* arg)
    {
        if (registered != 0)
            return;

        auto& c = *static_cast<Client*> (arg);
        auto* gone = jack_port_by_id (c.handle, id);

        if (gone == nullptr)
            return;

        auto name = juce::String::fromUTF8 (jack_port_name (gone));
        const juce::SpinLock::ScopedLockType sl (c.portsLock);

        for (auto* p : c.ports)
            if (p->peerName == name)
                p->setError ("The MIDI port " + name + " has gone away");
    }

    void run() override
    {
        bool refusalLogged = false;

        // Input stamped as it arrives (the clock timing) is as late as this thread wakes.
        if (auto refusal = RealtimeScheduling::requestForCurrentThread (RealtimeScheduling::midiInputDeliveryPriority))
            juce::Logger::writeToLog ("Real-time scheduling refused for the JACK MIDI input ("
                                      + RealtimeScheduling::errorText (refusal) + "): its notes may be stamped late on a busy machine");

        while (! threadShouldExit())
        {
            if (auto refusal = realtimeRefusal.load(); refusal != 0 && ! refusalLogged)
            {
                refusalLogged = true;
                juce::Logger::writeToLog ("Real-time scheduling refused for the JACK MIDI client ("
                                          + RealtimeScheduling::errorText (refusal) + "): its MIDI may come late on a busy machine");
            }

            const auto arrivedBefore = inputArrived.value.load();

            {
                const juce::ScopedLock dl (deliveryLock);

                for (auto* p : ports)
                    if (deliver != nullptr)
                        deliver (*p);
            }

            // The time limit only bounds how late the refusal above is logged.
            inputArrived.waitWhileEqual (arrivedBefore, 100 * 1000);
        }
    }
};

//==============================================================================
namespace
{
    struct JackOutputPort  : public MidiOutputPort, public JackMidiPort
    {
        using JackMidiPort::JackMidiPort;

        ~JackOutputPort() override
        {
            // What was sent just before closing (a flush's note-offs) goes out first. A cycle
            // takes it; a busy machine can hold the process thread back for some hundred ms.
            for (int i = 0; i < 1000 && client->answers() && ! failed && ring.getNumReady() > 0; ++i)
                juce::Thread::sleep (1);

            client->removePort (this);
        }

        juce::String getName() const override   { return peerName; }
        juce::String getError() const override  { return getErrorText(); }

        void sendMessageNow (const juce::MidiMessage& m) override
        {
            if (failed || ! client->alive)
                return;

            RecordHeader header { (double) jack_frame_time (client->handle), (juce::uint32) m.getRawDataSize() };
            const juce::ScopedLock sl (writeLock);

            if (ring.getFreeSpace() < (int) (sizeof (header) + header.size))
                return;     // a full buffer drops the message rather than block the sender

            ring.write (&header, (int) sizeof (header), m.getRawData(), (int) header.size);
        }

        bool isOutput() const noexcept override             { return true; }

        bool isClockedByAudioBlocks() const noexcept override
        {
            return client->audioClocked && client->alive && ! failed;
        }

        bool scheduleInAudioBlock (const juce::MidiMessage& m, int frameOffset) noexcept override
        {
            if (failed || ! client->alive || frameOffset < 0)
                return false;

            // The audio thread is the only writer of this queue.
            const auto frame = jack_last_frame_time (client->handle) + (jack_nframes_t) frameOffset;
            RecordHeader header { (double) frame, (juce::uint32) m.getRawDataSize() };

            if (scheduled.getFreeSpace() < (int) (sizeof (header) + header.size))
                return false;

            scheduled.write (&header, (int) sizeof (header), m.getRawData(), (int) header.size);
            scheduledBytesWritten.store (scheduledBytesWritten.load (std::memory_order_relaxed) + sizeof (header) + header.size,
                                         std::memory_order_release);
            return true;
        }

        /** Marks what is scheduled by now; the process thread drops it as it comes to it. What the
            audio blocks schedule after this call (a rebuilt graph's first block) stays. */
        void dropScheduledMessages() noexcept override
        {
            const auto upTo = scheduledBytesWritten.load (std::memory_order_acquire);
            auto current = dropUpTo.load();

            while (current < upTo && ! dropUpTo.compare_exchange_weak (current, upTo))
            {}
        }

        void process (jack_nframes_t numFrames, jack_nframes_t cycleStart, const CycleClock&) noexcept override
        {
            auto* buffer = jack_port_get_buffer (port, numFrames);
            jack_midi_clear_buffer (buffer);
            jack_nframes_t previous = 0;

            auto write = [&] (ByteRing& from, int frame, juce::uint32 size)
            {
                // JACK takes a cycle's events in time order.
                auto f = (jack_nframes_t) juce::jlimit (0, (int) numFrames - 1, frame);
                f = std::max (f, previous);
                previous = f;

                if (auto* dest = jack_midi_event_reserve (buffer, f, size))
                    from.read (dest, (int) size);
                else
                    skip (from, (int) size);
            };

            // Takes the scheduled message at the head and plays it at that frame, or skips it.
            auto takeScheduled = [&] (bool play, int frame)
            {
                RecordHeader header;
                scheduled.read (&header, (int) sizeof (header));

                if (play)
                    write (scheduled, frame, header.size);
                else
                    skip (scheduled, (int) header.size);

                scheduledBytesRead += sizeof (RecordHeader) + header.size;
            };

            const auto delay = client->getScheduledDelay (numFrames);
            const auto dropLimit = dropUpTo.load();

            for (;;)
            {
                RecordHeader sent {}, due {};
                int sentFrame = 0, dueFrame = 0;
                const bool haveSent = ring.getNumReady() >= (int) sizeof (RecordHeader);
                bool haveDue = scheduled.getNumReady() >= (int) sizeof (RecordHeader);

                // Sent during the last period: played at the same offset of this one.
                if (haveSent)
                {
                    ring.peek (sent);
                    sentFrame = framesBetween (sent.time, cycleStart) + (int) numFrames;
                }

                // Scheduled by an audio block: played at its frame, once its cycle has come.
                if (haveDue)
                {
                    scheduled.peek (due);
                    dueFrame = framesBetween (due.time, cycleStart) + (int) delay;

                    if (scheduledBytesRead < dropLimit)
                    {
                        const auto fate = classifyDropped (due.size);

                        if (fate == Dropped::skip)
                        {
                            takeScheduled (false, 0);
                            continue;
                        }

                        if (fate == Dropped::playNow)
                            dueFrame = 0;
                    }

                    haveDue = dueFrame < (int) numFrames;
                }

                if (haveDue && (! haveSent || dueFrame <= sentFrame))
                {
                    takeScheduled (true, dueFrame);
                }
                else if (haveSent)
                {
                    ring.read (&sent, (int) sizeof (sent));
                    write (ring, sentFrame, sent.size);
                }
                else
                {
                    break;
                }
            }
        }

        /** What becomes of a scheduled message that a drop covers: its note-offs play at once, the
            rest of what sounds (notes, controllers, programs) is dropped, and the system messages
            (clock, timecode, SysEx) keep their frames: the peer's sync must not lose a tick. */
        enum class Dropped { skip, playNow, keep };

        Dropped classifyDropped (juce::uint32 size) const noexcept
        {
            juce::uint8 head[sizeof (RecordHeader) + 3] = {};
            scheduled.peekBytes (head, (int) sizeof (RecordHeader) + (int) std::min (size, (juce::uint32) 3));
            const auto* data = head + sizeof (RecordHeader);

            if (size == 0 || data[0] >= 0xf0)
                return Dropped::keep;

            return isNoteOff (data, size) ? Dropped::playNow : Dropped::skip;
        }

        static void skip (ByteRing& from, int numBytes) noexcept
        {
            juce::uint8 scratch[64];

            while (numBytes > 0)
            {
                auto n = std::min (numBytes, (int) sizeof (scratch));
                from.read (scratch, n);
                numBytes -= n;
            }
        }

        ByteRing scheduled { ringBytes };
        // Bytes of records put in and taken from the scheduled ring since the port opened (the
        // audio thread writes, the process thread reads); a drop covers the records before dropUpTo.
        std::atomic<juce::uint64> scheduledBytesWritten { 0 }, dropUpTo { 0 };
        juce::uint64 scheduledBytesRead = 0;
        juce::CriticalSection writeLock;
    };

    struct JackInputPort  : public MidiInputPort, public JackMidiPort
    {
        JackInputPort (std::shared_ptr<JackMidiPortBackend::Client> c, const juce::String& peer, Callback& cb)
            : JackMidiPort (std::move (c), peer), callback (cb) {}

        ~JackInputPort() override  { client->removePort (this); }

        juce::String getName() const override   { return peerName; }
        juce::String getError() const override  { return getErrorText(); }
        void start() override                   { running = true; }
        void stop() override                    { running = false; }

        bool isOutput() const noexcept override             { return false; }

        void process (jack_nframes_t numFrames, jack_nframes_t, const CycleClock& clock) noexcept override
        {
            auto* buffer = jack_port_get_buffer (port, numFrames);
            auto numEvents = jack_midi_get_event_count (buffer);
            bool wroteAny = false;

            for (jack_nframes_t i = 0; i < numEvents; ++i)
            {
                jack_midi_event_t event;

                if (jack_midi_event_get (&event, buffer, i) != 0 || event.size == 0)
                    continue;

                RecordHeader header { clock.secondsOf (event.time), (juce::uint32) event.size };

                if (ring.getFreeSpace() < (int) (sizeof (header) + event.size))
                    break;

                ring.write (&header, (int) sizeof (header), event.buffer, (int) event.size);
                wroteAny = true;
            }

            if (wroteAny)
                client->inputWritten();
        }

        /** Delivery thread. */
        void deliver()
        {
            while (ring.getNumReady() >= (int) sizeof (RecordHeader))
            {
                RecordHeader header;
                ring.read (&header, (int) sizeof (header));
                juce::HeapBlock<juce::uint8> data (header.size);
                ring.read (data.get(), (int) header.size);

                if (running)
                {
                    juce::MidiMessage m (data.get(), (int) header.size, header.time);
                    callback.handleIncomingMidiMessage (*this, m);
                }
            }
        }

        Callback& callback;
        std::atomic<bool> running { false };
    };

    juce::String describeStatus (const juce::String& peer, bool connected)
    {
        return connected ? juce::String() : "Couldn't connect to the JACK MIDI port " + peer;
    }
}

//==============================================================================
JackMidiPortBackend::JackMidiPortBackend (const juce::String& c, const juce::String& s)
    : clientName (c), serverName (s)
{
}

JackMidiPortBackend::~JackMidiPortBackend() = default;

JackMidiPortBackend::Client* JackMidiPortBackend::getClient()
{
    if (client == nullptr || ! client->answers())
    {
        // The audio thread may still be telling the old client about a block: it stays allocated
        // as long as the backend.
        if (client != nullptr)
            retiredClients.push_back (client);

        client = Client::open (clientName, serverName);

        if (client != nullptr)
            client->setClockedByAudio (audioOnSameServer);

        clockClient = client.get();

        // The delivery thread already runs: it reads the function under the same lock.
        if (client != nullptr)
        {
            const juce::ScopedLock dl (client->deliveryLock);
            client->deliver = [] (JackMidiPort& p)
            {
                if (auto* in = dynamic_cast<JackInputPort*> (&p))
                    in->deliver();
            };
        }
    }

    return client.get();
}

void JackMidiPortBackend::setAudioDeviceType (const juce::String& typeName)
{
    // JUCE's JACK device opens its client on JACK's default server.
    auto defaultServer = juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", "default");
    auto ourServer = serverName.isNotEmpty() ? serverName : defaultServer;
    audioOnSameServer = typeName == "JACK" && ourServer == defaultServer;

    if (client != nullptr)
        client->setClockedByAudio (audioOnSameServer);
}

void JackMidiPortBackend::audioBlockFinished() noexcept
{
    if (auto* c = clockClient.load())
        c->audioBlockFinished();
}

bool JackMidiPortBackend::isClockedByAudioBlocks() const
{
    return client != nullptr && client->alive && client->audioClocked;
}

bool JackMidiPortBackend::isConnected() const
{
    return client != nullptr && client->answers();
}

juce::String JackMidiPortBackend::getClientName() const
{
    return isConnected() ? client->getName() : juce::String();
}

juce::StringArray JackMidiPortBackend::listPeerPorts (bool peerOutputs)
{
    juce::StringArray names;
    auto* c = getClient();

    if (c == nullptr)
        return names;

    auto ownPrefix = c->getName() + ":";

    if (auto** ports = jack_get_ports (c->handle, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                       peerOutputs ? JackPortIsOutput : JackPortIsInput))
    {
        for (auto** p = ports; *p != nullptr; ++p)
        {
            auto name = juce::String::fromUTF8 (*p);

            if (! name.startsWith (ownPrefix))
                names.add (name);
        }

        jack_free (ports);
    }

    return names;
}

juce::StringArray JackMidiPortBackend::getInputPortNames()
{
    lastInputNames = listPeerPorts (true);
    return lastInputNames;
}

juce::StringArray JackMidiPortBackend::getOutputPortNames()
{
    lastOutputNames = listPeerPorts (false);
    return lastOutputNames;
}

namespace
{
    template <typename PortType, typename... Extra>
    std::unique_ptr<PortType> openJackPort (std::shared_ptr<JackMidiPortBackend::Client> client, const juce::String& peer,
                                            bool isOutput, juce::String& error, Extra&... extra)
    {
        static std::atomic<int> counter { 0 };
        auto shortName = juce::String (isOutput ? "midi_out_" : "midi_in_") + juce::String (++counter);
        auto port = std::make_unique<PortType> (client, peer, extra...);
        const auto noAnswer = "The JACK server \"" + client->serverName + "\" does not answer: the MIDI port " + peer + " is not connected";

        // What the server's threads write, a port given up on may no longer be there to take.
        auto registered = std::make_shared<std::atomic<jack_port_t*>> (nullptr);

        if (! client->ask ("the making of a MIDI port for " + peer, [client, registered, shortName, isOutput]
                           {
                               *registered = jack_port_register (client->handle, shortName.toRawUTF8(), JACK_DEFAULT_MIDI_TYPE,
                                                                 isOutput ? JackPortIsOutput : JackPortIsInput, 0);
                           }))
        {
            error = noAnswer;
            return {};
        }

        port->port = registered->load();

        if (port->port == nullptr || ! client->activate (client))
        {
            error = client->answers() ? "Couldn't make a JACK MIDI port for " + peer : noAnswer;
            return {};
        }

        if (! client->addPort (port.get()))
        {
            error = "Couldn't make a JACK MIDI port for " + peer + ": too many ports are open";
            return {};     // the port's destructor unregisters it
        }

        const juce::String ownName (jack_port_name (port->port));
        auto result = std::make_shared<std::atomic<int>> (-1);

        if (! client->ask ("the connection of a MIDI port to " + peer, [client, result, ownName, peer, isOutput]
                           {
                               *result = isOutput ? jack_connect (client->handle, ownName.toRawUTF8(), peer.toRawUTF8())
                                                  : jack_connect (client->handle, peer.toRawUTF8(), ownName.toRawUTF8());
                           }))
        {
            error = noAnswer;
            return {};
        }

        if (*result != 0 && *result != EEXIST)
        {
            error = describeStatus (peer, false);
            return {};     // the port's destructor unregisters it
        }

        return port;
    }
}

std::unique_ptr<MidiOutputPort> JackMidiPortBackend::openOutputPort (int index, juce::String& error)
{
    auto peer = lastOutputNames[index];

    if (peer.isEmpty())
    {
        error = "No JACK MIDI output port " + juce::String (index);
        return {};
    }

    if (getClient() == nullptr)
    {
        error = "No JACK server is running";
        return {};
    }

    return openJackPort<JackOutputPort> (client, peer, true, error);
}

std::unique_ptr<MidiInputPort> JackMidiPortBackend::openInputPort (int index, MidiInputPort::Callback& callback,
                                                                   juce::String& error)
{
    auto peer = lastInputNames[index];

    if (peer.isEmpty())
    {
        error = "No JACK MIDI input port " + juce::String (index);
        return {};
    }

    if (getClient() == nullptr)
    {
        error = "No JACK server is running";
        return {};
    }

    return openJackPort<JackInputPort> (client, peer, false, error, callback);
}

} // namespace fervaline_engine
