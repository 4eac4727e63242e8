/*
 * Turns incoming magnitude spectra into a line of decaying peaks. spectrumReady scales a spectrum
 * and merges it into the held peaks under a spin lock; the timer calls rebuildPath, which copies
 * the peaks out under the same lock and does the slower path work outside it, and paint strokes
 * the finished path. The atomic newData flag joins the two sides: spectra and axis or range
 * changes set it, a rebuild clears it.
 */
#include "fervaline_Spectroscope.h"

#include <effects/framework/fervaline_SuiteServices.h>

#include <cmath>

namespace fervaline
{

namespace
{
    constexpr juce::uint32 holdMilliseconds = 50;
    constexpr float fallDecibelsPerSecond = 24.0f;

    /** The held peak's factor at that age: 1 for the hold, then down 24 dB a second, 0 from -100 dB. */
    float decayAt (juce::uint32 now, juce::uint32 peakTime)
    {
        // Unsigned subtraction stays right when the millisecond counter wraps; the signed cast
        // turns a time slightly ahead of now into a negative age, which the next line treats as
        // zero.
        const auto age = (float) (juce::int32) (now - peakTime);
        // At an age of 550 ms the fall has lasted 500 ms, giving -12 dB and a factor of about
        // 0.25.
        const auto d = -fallDecibelsPerSecond * juce::jmax (0.0f, age - (float) holdMilliseconds) / 1000.0f;
        return d <= -100.0f ? 0.0f : std::pow (10.0f, d / 20.0f);
    }

    float toDecibels (float gain)
    {
        return gain > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;
    }
}

Spectroscope::Spectroscope (BufferGenerator& s)
    : source (s),
      incoming ((size_t) BufferGenerator::numBins), peaks ((size_t) BufferGenerator::numBins),
      drawn ((size_t) BufferGenerator::numBins), peakTimes ((size_t) BufferGenerator::numBins),
      drawnTimes ((size_t) BufferGenerator::numBins)
{
    setColour (spectroscopeColourId, juce::Colours::black.withAlpha (0.5f));
    // Registered once the arrays have their size, since spectra may arrive from here on.
    source.addListener (this);
    startTimer (66);
}

Spectroscope::~Spectroscope()
{
    source.removeListener (this);
    stopTimer();
}

void Spectroscope::setFrequencyRange (float minimumHz, float maximumHz)
{
    minFrequency = minimumHz;
    maxFrequency = maximumHz;
    // Set although no spectrum came, or the next tick would keep the path made for the old range.
    newData = 1;
    repaint();
}

void Spectroscope::setGainRange (float minimumGain, float maximumGain)
{
    minGain = minimumGain;
    maxGain = maximumGain;
    newData = 1;
    repaint();
}

void Spectroscope::setAxes (bool decibels, bool logFrequency)
{
    decibelAxis = decibels;
    logFrequencyAxis = logFrequency;
    newData = 1;
    repaint();
}

void Spectroscope::spectrumReady (const float* magnitudes, int count, double rate)
{
    // Never more bins than the arrays made for the generator's: nothing is allocated here.
    count = juce::jlimit (0, (int) incoming.size(), count);
    const auto scale = count > 0 ? 1.0f / (float) count : 0.0f;

    // Filled outside the lock, as rebuildPath never reads this array.
    for (int i = 0; i < count; ++i)
        incoming[(size_t) i] = magnitudes[i] * scale;

    const auto now = SuiteServices::get().getMillisecondCounter();
    const juce::SpinLock::ScopedLockType sl (lock);

    // With another count an index means another frequency, so old peaks are dropped. The initial
    // -1 makes the first spectrum pass here too.
    if (count != numBins)
    {
        std::fill (peaks.begin(), peaks.end(), 0.0f);
        std::fill (peakTimes.begin(), peakTimes.end(), 0u);
        numBins = count;
    }

    sampleRate = rate;

    for (size_t i = 0; i < (size_t) count; ++i)
    {
        // Compared with what the peak has decayed to: a 0.8 set 550 ms ago counts as about 0.2, so
        // 0.3 replaces it and starts a new hold.
        if (incoming[i] >= peaks[i] * decayAt (now, peakTimes[i]))
        {
            peaks[i] = incoming[i];
            peakTimes[i] = now;
        }
    }

    newData = 1;
}

bool Spectroscope::rebuildPath()
{
    // Cleared before the copy, so a spectrum arriving during the rebuild sets it again for the
    // next tick.
    if (newData.exchange (0) == 0)
        return false;

    int bins;
    double rate;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        bins = numBins;
        rate = sampleRate;
        std::copy (peaks.begin(), peaks.end(), drawn.begin());
        std::copy (peakTimes.begin(), peakTimes.end(), drawnTimes.begin());
    }

    const auto now = SuiteServices::get().getMillisecondCounter();
    const auto minDb = toDecibels (minGain), maxDb = toDecibels (maxGain);
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto logMin = std::log10 (juce::jmax (1.0e-3f, minFrequency)), logMax = std::log10 (juce::jmax (1.0e-3f, maxFrequency));

    juce::Path newPath;
    float lastX = 0.0f;
    bool started = false;

    for (int i = 0; i < bins; ++i)
    {
        // With 1024 bins at 48 kHz a bin spans 23.4375 Hz, so bin 64 is 1500 Hz.
        const auto f = (float) ((double) i / bins * rate / 2.0);

        if (f < minFrequency || f >= maxFrequency)
            continue;

        // On the logarithmic axis from 20 to 20000 Hz, 200 Hz lies a third of the way across.
        const auto x = logFrequencyAxis ? w * (std::log10 (f) - logMin) / (logMax - logMin)
                                        : w * (f - minFrequency) / (maxFrequency - minFrequency);

        // Written as a negation so that a NaN is skipped as well.
        if (! (x - lastX >= 1.0f))
            continue;

        const auto level = drawn[(size_t) i] * decayAt (now, drawnTimes[(size_t) i]);
        // p is 0 at the bottom and 1 at the top. An empty range divides by zero, and the finite
        // test below drops those points.
        const auto p = decibelAxis ? (toDecibels (juce::jmin (level, 2.0f)) - minDb) / (juce::jmax (maxDb, minDb) - minDb)
                                   : (level - minGain) / (maxGain - minGain);
        const auto y = h - p * h;

        if (! std::isfinite (x) || ! std::isfinite (y))
            continue;

        lastX = x;

        if (! started)
            newPath.startNewSubPath (x, y);
        else
            newPath.lineTo (x, y);

        started = true;
    }

    if (newPath == path)
        return false;

    path.swapWithPath (newPath);
    return true;
}

void Spectroscope::timerCallback()
{
    if (! rebuildPath())
        return;

    // The margin covers the stroke's width around the path.
    const auto newBounds = path.getBounds().expanded (2.0f);

    // Before the first paint there is no old area to go by; afterwards the union also erases the
    // old line.
    if (lastPaintedBounds.isEmpty())
        repaint();
    else
        repaint (lastPaintedBounds.getUnion (newBounds).getSmallestIntegerContainer());
}

void Spectroscope::paint (juce::Graphics& g)
{
    // Recorded here, not in the timer, because several rebuilds may pass between two paints.
    lastPaintedBounds = path.getBounds().expanded (2.0f);
    paintSpectrum (g, path, stroke);
}

void Spectroscope::paintSpectrum (juce::Graphics& g, const juce::Path& p, const juce::PathStrokeType& s)
{
    g.setColour (findColour (spectroscopeColourId));
    g.strokePath (p, s);
}

} // namespace fervaline
