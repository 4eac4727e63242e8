/*
 * Gathers pushed samples in a FIFO and, for each full frame, transforms them in the work buffer
 * and shows the result to the listeners. The work buffer's size doubles as the prepared flag:
 * shrinking it stops the frames.
 */
#include "fervaline_BufferGenerator.h"

namespace fervaline
{

BufferGenerator::BufferGenerator()
{
    fifo.setSize (idleWorkLength);
    workBuffer.setSize (1, idleWorkLength);
}

void BufferGenerator::prepare (double rate, int blockSize)
{
    sampleRate = rate;
    // Up to 2047 samples may be left waiting from earlier pushes, and a whole block must still fit
    // behind them.
    fifo.setSize (juce::jmax (0, blockSize) + 2 * frameSize);

    const juce::ScopedLock sl (processingLock);
    workBuffer.setSize (1, 2 * frameSize);
    workBuffer.clear();
}

void BufferGenerator::releaseResources()
{
    const juce::ScopedLock sl (processingLock);
    workBuffer.setSize (1, idleWorkLength);
}

void BufferGenerator::pushSamples (const float* samples, int count) noexcept
{
    if (samples == nullptr || count <= 0)
        return;

    {
        const juce::ScopedLock sl (processingLock);

        if (count > workBuffer.getNumSamples())
            return;
    }

    fifo.write (&samples, 1, count);

    // Blocks of 512 give a frame on every fourth push; one of 4096 can give two.
    while (fifo.getNumReady() >= frameSize)
    {
        const juce::ScopedLock sl (processingLock);

        // The transform works in place over twice the frame: only while prepared.
        if (workBuffer.getNumSamples() < 2 * frameSize)
            return;

        fifo.read (workBuffer, frameSize);
        auto* data = workBuffer.getWritePointer (0);
        fft.performFrequencyOnlyForwardTransform (data);

        const juce::ScopedLock ll (listenerLock);

        // The magnitudes lie in the work buffer, which the next frame overwrites, so the pointer
        // holds good only during the call.
        for (int i = listeners.size(); --i >= 0;)
            listeners.getUnchecked (i)->spectrumReady (data, numBins, sampleRate);
    }
}

void BufferGenerator::addListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (l);
}

void BufferGenerator::removeListener (Listener* l)
{
    // Waits for a spectrum being handed out on another thread; afterwards the listener is not
    // called again.
    const juce::ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (l);
}

} // namespace fervaline
