/*
 * Keeps a two-channel sample store that is replaced by a larger one when a longer delay needs it.
 * requestSize offers the new store and takeRequestedSize swaps it in, carrying over samples and
 * write position.
 */
#include "fervaline_DelayLine.h"

namespace fervaline_engine
{

DelayLine::Storage::Storage (int c)
    : capacity (c), samples (2, c + 8)
{
    samples.clear();
}

int DelayLine::capacityFor (int numSamples) noexcept
{
    // A line of one sample at least, so that the modulo of the delay has something to work on.
    return juce::jlimit (1, maxDelaySamples, numSamples) + 1;
}

void DelayLine::prepare (int numSamples)
{
    // A larger line still waiting is taken first, so it can serve this size and cannot turn up
    // after the clear.
    takeRequestedSize();
    const int needed = capacityFor (numSamples);

    if (getCapacity() < needed)
        storage.set (std::make_unique<Storage> (needed));

    if (writePosition >= getCapacity())
        writePosition = 0;

    clear();
}

void DelayLine::free()
{
    storage.clear();
    writePosition = 0;
}

void DelayLine::requestSize (int numSamples)
{
    auto* current = storage.getNewest();
    const int needed = capacityFor (numSamples);

    // Without a line nothing is made; prepare creates the first one.
    if (current != nullptr && current->capacity < needed)
        storage.offer (std::make_unique<Storage> (needed));
}

void DelayLine::takeRequestedSize() noexcept
{
    storage.take ([this] (Storage& bigger, Storage* old)
    {
        // Samples keep their indices, so the write position stays valid; the room beyond them is
        // already silent.
        if (old != nullptr)
            for (int c = 0; c < 2; ++c)
                bigger.samples.copyFrom (c, 0, old->samples, c, 0, old->capacity);

        if (writePosition >= bigger.capacity)
            writePosition = 0;
    });
}

void DelayLine::clear() noexcept
{
    if (auto* s = storage.get())
        s->samples.clear();
}

int DelayLine::getCapacity() const noexcept
{
    auto* s = storage.get();
    return s != nullptr ? s->capacity : 0;
}

float* DelayLine::getChannel (int channel) noexcept
{
    return storage.get()->samples.getWritePointer (channel);
}

} // namespace fervaline_engine
