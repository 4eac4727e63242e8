/*
 * Lends out audio buffers from a fixed table of slots shared by the whole process. The constructor
 * claims a slot and sizes its buffer, and the destructor frees the slot but leaves the memory in
 * place for the next borrower. When every slot is taken, a heap-allocated slot serves that one
 * borrow. Reserving ahead grows the first slots, the ones a claim tries first.
 */
#include "fervaline_NodeScratchBuffer.h"

namespace fervaline_engine
{

struct NodeScratchBuffer::Slot
{
    std::atomic<bool> inUse { false };
    juce::AudioBuffer<float> buffer;
    bool isOverflow = false;
};

//==============================================================================
/** The slots; deleted at shut-down with the other process-wide objects, so that the toolkit's leak
    check sees its buffers gone. */
class NodeScratchBuffer::Pool  : private juce::DeletedAtShutdown
{
public:
    static Pool& getInstance()
    {
        // Once the pool exists this load is the whole cost, and the lock is reached only while
        // there is none. The pointer is tested again under the lock because another thread may
        // have created the pool in between.
        if (auto* p = instance.load (std::memory_order_acquire))
            return *p;

        static juce::CriticalSection creationLock;
        const juce::ScopedLock sl (creationLock);

        if (instance.load() == nullptr)
            instance = new Pool();

        return *instance.load();
    }

    // Resetting the pointer lets a later getInstance build a new pool instead of returning a
    // deleted one.
    ~Pool() override    { instance = nullptr; }

    Slot* claimSlot()
    {
        for (auto& s : slots)
        {
            bool expected = false;

            // The exchange succeeds for one thread only, so no two borrowers share a slot. Its
            // acquire pairs with the release store on return, which makes the previous borrower's
            // writes to the buffer visible here.
            if (s.inUse.compare_exchange_strong (expected, true, std::memory_order_acquire))
                return &s;
        }

        // More borrowers at once than the pool has slots: serve this one on its own.
        auto* s = new Slot();
        s->isOverflow = true;
        return s;
    }

    void reserve (int numChannels, int numSamples)
    {
        for (int i = 0; i < numReservedSlots; ++i)
        {
            auto& s = slots[i];
            bool expected = false;

            if (! s.inUse.compare_exchange_strong (expected, true, std::memory_order_acquire))
                continue;   // borrowed right now: it already has a size of its own

            // Each dimension grows separately and neither shrinks: a 2 x 1024 buffer asked for 8 x
            // 256 becomes 8 x 1024.
            if (s.buffer.getNumChannels() < numChannels || s.buffer.getNumSamples() < numSamples)
                s.buffer.setSize (juce::jmax (numChannels, s.buffer.getNumChannels()),
                                  juce::jmax (numSamples, s.buffer.getNumSamples()), false, false, true);

            s.inUse.store (false, std::memory_order_release);
        }
    }

private:
    Pool() = default;

    static inline std::atomic<Pool*> instance { nullptr };
    Slot slots[64];
};

//==============================================================================
NodeScratchBuffer::Slot* NodeScratchBuffer::claimSlot()
{
    return Pool::getInstance().claimSlot();
}

juce::AudioBuffer<float>& NodeScratchBuffer::prepare (Slot* s, int numChannels, int numSamples)
{
    // The last argument keeps the existing allocation when it is large enough. Nothing is cleared,
    // so a borrower may find old samples and must overwrite or clear them. Sizes of zero or less
    // become 1.
    s->buffer.setSize (juce::jmax (1, numChannels), juce::jmax (1, numSamples), false, false, true);
    return s->buffer;
}

void NodeScratchBuffer::reserve (int numChannels, int numSamples)
{
    Pool::getInstance().reserve (juce::jmax (1, numChannels), juce::jmax (1, numSamples));
}

NodeScratchBuffer::NodeScratchBuffer (int numChannels, int numSamples)
    : slot (claimSlot()), buffer (prepare (slot, numChannels, numSamples))
{
}

NodeScratchBuffer::~NodeScratchBuffer()
{
    // An overflow slot is not in the pool's table, so this object is its only owner and must
    // delete it.
    if (slot->isOverflow)
        delete slot;
    else
        slot->inUse.store (false, std::memory_order_release);
}

} // namespace fervaline_engine
