/*
 * Checks that AudioScratchBuffer borrows from a shared pool that grows on demand, gives entries
 * back at the end of scope and reuses their memory. The pool outlives each test, so expectations
 * are relative to its size at the time, and a test that counts free entries needs the others to
 * have returned theirs. Allocation counts come from a helper program's output, and the last test
 * borrows from several threads while another reserves.
 */
#include <gtest/gtest.h>

#include "fervaline_engine/utilities/fervaline_AudioScratchBuffer.h"
#include "support/fervaline_TestSupport.h"

#include <optional>

using namespace fervaline_engine;

namespace
{
    AudioScratchBuffer::BufferList& pool()   { return *AudioScratchBuffer::BufferList::getInstance(); }
}

TEST (AudioScratchBuffer, SteadyBorrowingAllocatesNothing)
{
    int exitCode = -1;
    auto output = fervaline_test::runProgram ({ fervaline_test::getHelperProgram ("scratch_buffer_allocations").getFullPathName() },
                                              exitCode);
    ASSERT_EQ (exitCode, 0) << output;

    if (output.contains ("skipped: sanitizer build"))
        GTEST_SKIP() << "allocations cannot be counted under the address sanitizer";

    // Reads the number after the colon, so "steady allocations: 0" gives 0. A missing line gives
    // -1, which fails the equal-to-zero check as well as the greater-than-zero ones.
    auto countOf = [&output] (const juce::String& what)
    {
        for (auto& line : juce::StringArray::fromLines (output))
            if (line.startsWith (what + " allocations: "))
                return line.fromFirstOccurrenceOf (": ", false, false).getIntValue();

        return -1;
    };

    EXPECT_EQ (countOf ("steady"), 0) << output;

    // The controls show that the counter sees both operator new and malloc.
    EXPECT_GT (countOf ("growth"), 0) << output;
    EXPECT_GT (countOf ("resize"), 0) << output;
}

TEST (AudioScratchBuffer, PoolGrowsWhenEveryBufferIsBorrowed)
{
    // Earlier tests may have grown the pool, so its current size is the baseline. All entries must
    // be free, or the loop below would add more than one.
    auto before = pool().getNumBuffers();
    ASSERT_GE (before, AudioScratchBuffer::BufferList::initialNumBuffers);
    ASSERT_EQ (pool().getNumFreeBuffers(), before);

    {
        std::vector<std::unique_ptr<AudioScratchBuffer>> held;

        // One more than the pool holds: the first borrows use up the free entries and the last one
        // forces a new entry.
        for (int i = 0; i < before + 1; ++i)
            held.push_back (std::make_unique<AudioScratchBuffer> (2, 256));

        EXPECT_EQ (pool().getNumBuffers(), before + 1);
        EXPECT_EQ (pool().getNumFreeBuffers(), 0);

        for (auto& a : held)
            for (auto& b : held)
                if (a != b)
                    EXPECT_NE (&a->buffer, &b->buffer);
    }

    // Returned entries stay in the pool, so the growth is permanent.
    EXPECT_EQ (pool().getNumFreeBuffers(), before + 1);

    AudioScratchBuffer next (2, 16);
    EXPECT_EQ (&next.entry, pool().getEntry (0));       // the first free entry is taken
}

TEST (AudioScratchBuffer, ResizingReusesTheAllocation)
{
    const float* firstData;

    {
        AudioScratchBuffer six (6, 128);
        EXPECT_EQ (six.buffer.getNumChannels(), 6);
        EXPECT_EQ (six.buffer.getNumSamples(), 128);
        // Kept beyond the borrow only to compare addresses; it is never read through. The match
        // relies on the same entry being handed out again, with a shape that needs no new memory.
        firstData = six.buffer.getReadPointer (0);
        six.buffer.setSample (5, 127, 1.0f);             // the last channel is usable
    }

    {
        AudioScratchBuffer again (6, 128);
        EXPECT_EQ (again.buffer.getReadPointer (0), firstData);
    }

    {
        AudioScratchBuffer stereo (2, AudioScratchBuffer::BufferList::defaultNumSamples);
        EXPECT_EQ (stereo.buffer.getNumSamples(), AudioScratchBuffer::BufferList::defaultNumSamples);
    }
}

TEST (AudioScratchBuffer, CopyTakesTheSourceShapeAndSamples)
{
    juce::AudioBuffer<float> source (3, 100);

    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 100; ++i)
            source.setSample (ch, i, (float) (ch * 1000 + i));

    // Samples hold channel * 1000 + index, so 2099 can only be channel 2, sample 99, and a
    // mixed-up channel or offset shows.
    AudioScratchBuffer copy (source);
    EXPECT_EQ (copy.buffer.getNumChannels(), 3);
    EXPECT_EQ (copy.buffer.getNumSamples(), 100);
    // JUCE treats a buffer flagged as cleared as silent and may skip its samples, so the flag must
    // be off after a copy.
    EXPECT_FALSE (copy.buffer.hasBeenCleared());
    EXPECT_EQ (copy.buffer.getSample (2, 99), 2099.0f);
    EXPECT_EQ (copy.buffer.getSample (0, 0), 0.0f);

    juce::AudioBuffer<float> empty (4, 0);
    AudioScratchBuffer emptyCopy (empty);
    EXPECT_EQ (emptyCopy.buffer.getNumChannels(), 4);
    EXPECT_EQ (emptyCopy.buffer.getNumSamples(), 0);

    // Negative sizes are taken as 0.
    AudioScratchBuffer degenerate (-1, -5);
    EXPECT_EQ (degenerate.buffer.getNumChannels(), 0);
    EXPECT_EQ (degenerate.buffer.getNumSamples(), 0);
}

TEST (AudioScratchBuffer, ThreadsNeverShareABuffer)
{
    // Borrowers hold three buffers each, so the pool runs dry and grows while others walk it,
    // and a fifth thread reserves more at the same time.
    std::atomic<int> clashes { 0 };
    std::atomic<bool> borrowing { true };
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&clashes, t]
        {
            for (int i = 0; i < 2000; ++i)
            {
                AudioScratchBuffer a (1, 64), b (1, 64), c (1, 64);
                // Thread 2 writes 6, 7 and 8, so the twelve buffers in use carry distinct marks
                // from 0 to 11. Such small whole numbers are exact in a float, which makes !=
                // reliable.
                const auto mark = (float) (t * 3);
                a.buffer.setSample (0, 0, mark);
                b.buffer.setSample (0, 0, mark + 1.0f);
                c.buffer.setSample (0, 0, mark + 2.0f);
                // Gives other threads a chance to write between the marking and the check.
                std::this_thread::yield();

                if (a.buffer.getSample (0, 0) != mark || b.buffer.getSample (0, 0) != mark + 1.0f
                     || c.buffer.getSample (0, 0) != mark + 2.0f)
                    ++clashes;
            }
        });

    std::thread reserver ([&borrowing]
    {
        for (int n = pool().getNumBuffers(); borrowing.load(); ++n)
        {
            // The request rises by one each round but is capped at 64, however long the borrowers
            // take.
            AudioScratchBuffer::reserve (juce::jmin (n, 64), 1, 64);
            std::this_thread::yield();
        }
    });

    for (auto& t : threads)
        t.join();

    // The reserver loops until this flag drops, so it must be cleared before the join, and only
    // after the borrowers are done so that reserving overlaps all their work.
    borrowing = false;
    reserver.join();

    EXPECT_EQ (clashes.load(), 0);
    EXPECT_EQ (pool().getNumFreeBuffers(), pool().getNumBuffers());
}
