#pragma once

#include "../../utilities/fervaline_SingletonHolder.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>

namespace fervaline_engine
{

class AudioFileWriter;
class TransportControl;

//==============================================================================
/**
    Writes recorded audio to disk off the audio thread. Wave input instances hand each block
    they record to addBlockToRecord on the audio thread; the block is copied into a spare
    block and queued, and this thread writes the queue, oldest first, into the blocks'
    writers (which flush every 288000 frames).

    The audio thread never allocates here: it takes only spare blocks from the free list, which
    this thread keeps topped up (32 spares of 2 channels × 512 frames), and splits longer
    blocks over several; the spares grow with the queue. With no spare left the block is
    dropped and counted (getNumDroppedBlocks). More than 500 queued blocks, or a dropped
    block, log "can't keep up" once per run; a
    failed write logs once per run and stops every transport from the message thread.

    The thread runs while at least one recording holds a Share; between recordings it is
    stopped and its queue is empty. One process-wide instance (getInstance, deleted at
    shut-down); tests make their own. addBlockToRecord: audio thread; everything else: message thread.
*/
class WaveInputRecordingThread  : private juce::Thread,
                                  private juce::AsyncUpdater,
                                  private juce::DeletedAtShutdown
{
public:
    WaveInputRecordingThread();
    ~WaveInputRecordingThread() override;

    FERVALINE_DECLARE_SINGLETON (WaveInputRecordingThread, SingletonPolicy::createdOnce)

    static constexpr int numInitialBlocks = 32;
    static constexpr int blockChannels = 2;
    static constexpr int blockFrames = 512;
    static constexpr int cantKeepUpQueueLength = 500;

    /** Audio thread: queues numSamples frames of the buffer from startSample for the writer.
        Ignored while the thread is stopped. A buffer flagged as cleared queues silence. */
    void addBlockToRecord (AudioFileWriter&, const juce::AudioBuffer<float>&, int startSample, int numSamples) noexcept;

    /** Returns once no queued block refers to the writer and none of its blocks is being
        written (or the thread is not running): call it before closing the writer. */
    void waitForWriterToFinish (const AudioFileWriter&);

    //==============================================================================
    /** One recording's claim on the thread: the first share restarts it (queue emptied, reports
        re-armed), the last one to go stops it. Made by each recording with its Edit's
        transport; message thread. */
    class Share
    {
    public:
        Share (TransportControl&, WaveInputRecordingThread&);
        ~Share();

    private:
        WaveInputRecordingThread& thread;
        TransportControl& transport;

        JUCE_DECLARE_NON_COPYABLE (Share)
    };

    int getNumShares() const;
    juce::Array<TransportControl*> getRecordingTransports() const;

    //==============================================================================
    bool isRunning() const                      { return isThreadRunning(); }
    int getNumQueuedBlocks() const;
    int getNumSpareBlocks() const;
    int getNumBlocksMade() const noexcept       { return numBlocksMade.load(); }
    int getNumDroppedBlocks() const noexcept    { return numDroppedBlocks.load(); }

    /** Makes spare blocks until at least that many are free (a recording that expects long
        stalls asks ahead). Message thread. */
    void reserveSpareBlocks (int numSpares);

    /** Stops and empties, clears both reports, starts again. */
    void restart();

    /** Stops and empties the queue. */
    void stop();

protected:
    /** Writes one block; false when it failed. A subclass overriding it calls stop() in its own
        destructor. */
    virtual bool writeBlock (AudioFileWriter&, juce::AudioBuffer<float>&, int numFrames);

private:
    struct Block
    {
        Block();

        AudioFileWriter* writer = nullptr;
        juce::AudioBuffer<float> buffer;
        int numFrames = 0;
        Block* next = nullptr;
    };

    // Locks: blockListLock (this thread and the message thread, while making spares) is taken
    // before freeLock; queueLock and freeLock (the audio thread, this thread and the message
    // thread, for a few pointer moves) are never held together; shareLock (message thread) is
    // never held with another.
    juce::OwnedArray<Block> allBlocks;          // guarded by blockListLock; freed only when stopped
    juce::CriticalSection blockListLock;
    juce::SpinLock queueLock, freeLock;         // held for a few pointer moves only
    Block* queueHead = nullptr;
    Block* queueTail = nullptr;
    int queueCount = 0;                         // guarded by queueLock
    Block* freeList = nullptr;
    int freeCount = 0;                          // guarded by freeLock
    const AudioFileWriter* writerBeingWritten = nullptr;   // guarded by queueLock
    juce::WaitableEvent wakeUp;

    std::atomic<int> numBlocksMade { 0 };       // counted under blockListLock (this thread, or the message thread reserving)
    std::atomic<int> numDroppedBlocks { 0 };    // counted by the audio thread
    std::atomic<bool> fellBehind { false };    // set by the audio thread, reported by this one
    bool cantKeepUpReported = false, failedToWriteReported = false;

    mutable juce::CriticalSection shareLock;
    juce::Array<TransportControl*> shares;

    void run() override;
    void handleAsyncUpdate() override;

    void makeSpareBlocks (int numSpares);
    Block* takeSpareBlock() noexcept;
    void recycle (Block*) noexcept;
    Block* popForWriting();
    void stopAndEmpty();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveInputRecordingThread)
};

} // namespace fervaline_engine
