/*
 * Moves recorded blocks between two linked lists that share one Block::next pointer:
 * addBlockToRecord takes a spare, fills it and appends it to the queue, while run pops, writes and
 * recycles. A block sits on one list or is held by one thread, so its samples are copied and
 * written without a lock. Share drives the lifetime through restart and stop. Closing a writer
 * relies on waitForWriterToFinish, which checks the queue and the writer marked by popForWriting.
 */
#include "fervaline_WaveInputRecordingThread.h"
#include "../fervaline_TransportControl.h"
#include "../../audio_files/fervaline_AudioFileWriter.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

WaveInputRecordingThread::Block::Block()
{
    // Sized through setSize, not the constructor: the constructor reserves a few bytes less than
    // setSize asks for the same size, so the block's first full-size use would allocate again.
    buffer.setSize (blockChannels, blockFrames, false, false, true);
}

WaveInputRecordingThread::WaveInputRecordingThread()
    : juce::Thread ("WaveInputRecordingThread")
{
    makeSpareBlocks (numInitialBlocks);
}

WaveInputRecordingThread::~WaveInputRecordingThread()
{
    cancelPendingUpdate();
    stopAndEmpty();
    clearSingletonInstance();
}

//==============================================================================
WaveInputRecordingThread::Block* WaveInputRecordingThread::takeSpareBlock() noexcept
{
    const juce::SpinLock::ScopedLockType sl (freeLock);
    auto* b = freeList;

    if (b != nullptr)
    {
        freeList = b->next;
        b->next = nullptr;
        --freeCount;
    }

    return b;
}

// The caller must hold the block outright, on neither list, which is why its writer can be cleared
// before the lock is taken. Blocks return to the front and are taken from there, so the one used
// last is reused first.
void WaveInputRecordingThread::recycle (Block* b) noexcept
{
    b->writer = nullptr;
    const juce::SpinLock::ScopedLockType sl (freeLock);
    b->next = freeList;
    freeList = b;
    ++freeCount;
}

void WaveInputRecordingThread::addBlockToRecord (AudioFileWriter& writer, const juce::AudioBuffer<float>& source,
                                                 int startSample, int numSamples) noexcept
{
    if (threadShouldExit() || ! isThreadRunning())
        return;

    auto numChannels = juce::jmin (source.getNumChannels(), blockChannels);
    startSample = juce::jmax (0, startSample);
    numSamples = juce::jmin (numSamples, source.getNumSamples() - startSample);

    // Every wave input is mono or stereo, so blockChannels covers it and no buffer grows here.
    while (numSamples > 0)
    {
        // With startSample 0, a 1200-frame call takes blocks of 512, 512 and 176 frames,
        // startSample moving to 512 and then 1024. If the second take finds no spare, the first
        // 512 frames stay queued and the other 688 are lost, counted as one drop.
        auto* b = takeSpareBlock();

        if (b == nullptr)
        {
            ++numDroppedBlocks;
            fellBehind = true;
            break;
        }

        auto n = juce::jmin (numSamples, blockFrames);
        b->writer = &writer;
        b->numFrames = n;
        b->buffer.setSize (numChannels, n, false, false, true);

        if (source.hasBeenCleared())
            b->buffer.clear();
        else
            for (int ch = 0; ch < numChannels; ++ch)
                b->buffer.copyFrom (ch, 0, source, ch, startSample, n);

        {
            const juce::SpinLock::ScopedLockType sl (queueLock);

            if (queueTail != nullptr)
                queueTail->next = b;
            else
                queueHead = b;

            queueTail = b;

            if (++queueCount > cantKeepUpQueueLength)
                fellBehind = true;
        }

        startSample += n;
        numSamples -= n;
    }

    wakeUp.signal();
}

// Unlinking the block and marking its writer share one hold of queueLock. Otherwise
// waitForWriterToFinish could look between the two steps, find the writer in neither place and
// return too early.
WaveInputRecordingThread::Block* WaveInputRecordingThread::popForWriting()
{
    const juce::SpinLock::ScopedLockType sl (queueLock);
    auto* b = queueHead;

    if (b != nullptr)
    {
        queueHead = b->next;

        if (queueHead == nullptr)
            queueTail = nullptr;

        b->next = nullptr;
        --queueCount;
        writerBeingWritten = b->writer;
    }

    return b;
}

void WaveInputRecordingThread::makeSpareBlocks (int numSpares)
{
    const juce::ScopedLock sl (blockListLock);

    // The count is read afresh on each pass because the audio thread may take spares meanwhile.
    // The new Block is allocated with freeLock released, so that thread doesn't spin during an
    // allocation.
    while (getNumSpareBlocks() < numSpares)
    {
        auto* b = allBlocks.add (new Block());
        ++numBlocksMade;
        recycle (b);
    }
}

void WaveInputRecordingThread::reserveSpareBlocks (int numSpares)
{
    makeSpareBlocks (numSpares);
}

bool WaveInputRecordingThread::writeBlock (AudioFileWriter& writer, juce::AudioBuffer<float>& buffer, int numFrames)
{
    return writer.appendBuffer (buffer, numFrames);
}

void WaveInputRecordingThread::run()
{
    juce::FloatVectorOperations::disableDenormalisedNumberSupport();

    for (;;)
    {
        // As many spares as blocks waiting, so that a stall in the next write has room.
        makeSpareBlocks (juce::jmax ((int) numInitialBlocks, getNumQueuedBlocks()));

        if (! cantKeepUpReported && fellBehind.exchange (false))
        {
            cantKeepUpReported = true;
            logError ("Audio recording can't keep up!");
        }

        auto* b = popForWriting();

        if (b == nullptr)
        {
            // The exit flag is looked at once the queue is empty, so a stop first writes what is
            // already queued.
            if (threadShouldExit())
                return;

            wakeUp.wait (401);
            continue;
        }

        auto written = writeBlock (*b->writer, b->buffer, b->numFrames);

        {
            // Cleared after the write has returned; from here waitForWriterToFinish may let the
            // writer be closed, so nothing below may dereference b->writer.
            const juce::SpinLock::ScopedLockType sl (queueLock);
            writerBeingWritten = nullptr;
        }

        if (! written && ! failedToWriteReported)
        {
            failedToWriteReported = true;
            logError ("Audio recording failed to write to disk!");
            triggerAsyncUpdate();
        }

        recycle (b);
    }
}

void WaveInputRecordingThread::handleAsyncUpdate()
{
    for (auto* t : TransportControl::getAllTransports())
        t->stop ({ .canSendMMCStop = true });
}

void WaveInputRecordingThread::waitForWriterToFinish (const AudioFileWriter& writer)
{
    auto refersToWriter = [this, &writer]
    {
        const juce::SpinLock::ScopedLockType sl (queueLock);

        if (writerBeingWritten == &writer)
            return true;

        for (auto* b = queueHead; b != nullptr; b = b->next)
            if (b->writer == &writer)
                return true;

        return false;
    };

    // Polls instead of holding queueLock, which the writing thread needs to make progress. The
    // isThreadRunning check ends the wait when no thread is left to drain the queue.
    while (isThreadRunning() && refersToWriter())
        juce::Thread::sleep (2);
}

//==============================================================================
int WaveInputRecordingThread::getNumQueuedBlocks() const
{
    const juce::SpinLock::ScopedLockType sl (queueLock);
    // A block being written has already left this count.
    return queueCount;
}

int WaveInputRecordingThread::getNumSpareBlocks() const
{
    const juce::SpinLock::ScopedLockType sl (freeLock);
    return freeCount;
}

void WaveInputRecordingThread::stopAndEmpty()
{
    // The flag is set before the signal: run may be waiting on wakeUp for up to 401 ms, and the
    // signal makes it see the flag at once.
    signalThreadShouldExit();
    wakeUp.signal();
    stopThread (30000);

    // Blocks the thread left behind go back to the free list unwritten. popForWriting marks a
    // writer on each pass, hence the reset below.
    while (auto* b = popForWriting())
        recycle (b);

    const juce::SpinLock::ScopedLockType sl (queueLock);
    writerBeingWritten = nullptr;
}

void WaveInputRecordingThread::stop()
{
    stopAndEmpty();
    fellBehind = false;
    // The two report flags are plain bools that run also uses, so they are reset after the thread
    // has been stopped.
    cantKeepUpReported = false;
    failedToWriteReported = false;
}

void WaveInputRecordingThread::restart()
{
    stop();
    juce::Thread::sleep (2);
    startThread (juce::Thread::Priority::normal);
}

//==============================================================================
WaveInputRecordingThread::Share::Share (TransportControl& tc, WaveInputRecordingThread& t)
    : thread (t), transport (tc)
{
    bool first;

    {
        const juce::ScopedLock sl (thread.shareLock);
        first = thread.shares.isEmpty();
        thread.shares.add (&transport);
    }

    // Done after releasing shareLock, since stopping can wait for disk writes and would block the
    // getters for that long.
    if (first)
        thread.restart();
}

WaveInputRecordingThread::Share::~Share()
{
    bool last;

    {
        const juce::ScopedLock sl (thread.shareLock);
        // Removes a single entry: two recordings on one transport list it twice, and the entry
        // that remains keeps the thread running.
        thread.shares.removeFirstMatchingValue (&transport);
        last = thread.shares.isEmpty();
    }

    if (last)
        thread.stop();
}

int WaveInputRecordingThread::getNumShares() const
{
    const juce::ScopedLock sl (shareLock);
    return shares.size();
}

juce::Array<TransportControl*> WaveInputRecordingThread::getRecordingTransports() const
{
    const juce::ScopedLock sl (shareLock);
    return shares;
}

} // namespace fervaline_engine
