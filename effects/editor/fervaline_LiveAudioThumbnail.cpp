/*
 * Keeps a rolling window of output samples and draws it as min/max columns. The audio side writes
 * blocks into a FIFO, dropping the oldest samples to make room. Painting peeks the whole window
 * into a buffer of its own without consuming it, then draws each channel from that copy. The FIFO
 * is shared by both threads, so both sides rely on the processor's output lock.
 */
#include "fervaline_LiveAudioThumbnail.h"
#include "fervaline_PluginLookAndFeel.h"

namespace fervaline
{

namespace
{
    /** Clamped to the picture; a NaN draws as silence. */
    float inPicture (float v)   { return std::isfinite (v) ? juce::jlimit (-1.0f, 1.0f, v) : (std::isnan (v) ? 0.0f : (v > 0 ? 1.0f : -1.0f)); }
}

LiveAudioThumbnail::LiveAudioThumbnail (juce::SpinLock& lock)  : outputLock (lock)
{
    fifo.setSize (numChannels, length + 1);
    setInterceptsMouseClicks (false, false);
    startTimer (50);
}

void LiveAudioThumbnail::pushSamples (const juce::AudioBuffer<float>& block) noexcept
{
    auto n = block.getNumSamples();

    if (n <= 0 || block.getNumChannels() <= 0)
        return;

    // Only the last samples of a block longer than the whole picture count.
    const auto skip = juce::jmax (0, n - length);
    // A block of 50000 samples skips its first 5900 and writes 44100, so n never exceeds the
    // length of the picture.
    n -= skip;

    if (fifo.getFreeSpace() < n)
        fifo.discard (n - fifo.getFreeSpace());

    const float* channels[numChannels];

    // A mono block feeds both stripes from its one channel; channels beyond the second are
    // ignored.
    for (int c = 0; c < numChannels; ++c)
        channels[c] = block.getReadPointer (juce::jmin (c, block.getNumChannels() - 1), skip);

    fifo.write (channels, numChannels, n);
}

void LiveAudioThumbnail::paint (juce::Graphics& g)
{
    {
        // Held for the copy alone, so the audio thread does not wait for the drawing. A failed
        // peek clears the copy, which draws as flat lines.
        const juce::SpinLock::ScopedLockType sl (outputLock);

        if (! fifo.peek (shown, length))
            shown.clear();
    }

    const auto id = PluginLookAndFeel::waveformColourId;
    // Falls back to white when neither the component nor its look-and-feel defines the colour, as
    // a look-and-feel's findColour asserts on an unknown ID.
    g.setColour (isColourSpecified (id) || getLookAndFeel().isColourSpecified (id) ? findColour (id) : juce::Colours::white);
    const auto stripeHeight = getHeight() / numChannels;

    for (int c = 0; c < numChannels; ++c)
        drawChannel (g, shown.getReadPointer (c), { 0, c * stripeHeight, getWidth(), stripeHeight });
}

void LiveAudioThumbnail::drawChannel (juce::Graphics& g, const float* samples, juce::Rectangle<int> stripe)
{
    const auto w = stripe.getWidth();

    if (w <= 0)
        return;

    const auto perColumn = (double) length / w;
    const auto h = (float) stripe.getHeight();

    for (int i = 0; i < w; ++i)
    {
        // At a width of 441 each column covers 100 samples. When the meter is wider than the
        // sample count, some columns get no samples and draw as silence.
        const auto from = juce::jlimit (0, length, juce::roundToInt (i * perColumn));
        const auto to = juce::jlimit (from, length, juce::roundToInt ((i + 1) * perColumn));
        auto range = to > from ? juce::FloatVectorOperations::findMinAndMax (samples + from, to - from) : juce::Range<float>();
        const auto low = inPicture (range.getStart()), high = inPicture (range.getEnd());

        // Leaves 3 pixels free above and below. In a stripe 56 high, full scale spans 3 to 53 from
        // its top, and silence sits at 28, where the minimum height of 1 keeps it visible.
        const auto top = juce::roundToInt ((1.0f - high) * 0.5f * (h - 6.0f) + 3.0f + (float) stripe.getY());
        const auto bottom = juce::roundToInt ((1.0f - low) * 0.5f * (h - 6.0f) + 3.0f + (float) stripe.getY());
        g.fillRect (stripe.getX() + i, top, 1, juce::jmax (1, bottom - top));
    }
}

} // namespace fervaline
