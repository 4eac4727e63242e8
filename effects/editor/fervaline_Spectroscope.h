#pragma once

#include <effects/dsp/fervaline_BufferGenerator.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

namespace fervaline
{

//==============================================================================
/**
    A live spectrum drawn as a line with peak hold: each bin's peak is held 50 ms, then falls
    24 dB a second. The generator hands spectra in on the audio thread (copied under a short lock,
    nothing allocated: the per-bin arrays are sized for the generator's 1024 bins at
    construction); every 66 ms the message thread rebuilds the path, one point per pixel column,
    and repaints only where it changed. Time comes from SuiteServices.
*/
class Spectroscope  : public juce::Component,
                      private juce::Timer,
                      private BufferGenerator::Listener
{
public:
    explicit Spectroscope (BufferGenerator& source);
    ~Spectroscope() override;

    enum ColourIds { spectroscopeColourId = 0x4000000 };

    void setFrequencyRange (float minimumHz, float maximumHz);
    /** Linear gains; a change redraws. */
    void setGainRange (float minimumGain, float maximumGain);
    float getMinGain() const noexcept       { return minGain; }
    float getMaxGain() const noexcept       { return maxGain; }
    void setAxes (bool decibels, bool logFrequency);

    /** Makes the path from the held peaks when new data came; true when it changed. */
    bool rebuildPath();
    const juce::Path& getPath() const noexcept  { return path; }

    /** @internal */
    void paint (juce::Graphics&) override;

protected:
    virtual void paintSpectrum (juce::Graphics&, const juce::Path&, const juce::PathStrokeType&);

private:
    BufferGenerator& source;
    juce::SpinLock lock;
    int numBins = -1;
    std::vector<float> incoming, peaks, drawn;
    std::vector<juce::uint32> peakTimes, drawnTimes;
    double sampleRate = 44100.0;
    float minFrequency = 20.0f, maxFrequency = 20000.0f, minGain = 0.00125f, maxGain = 1.5f;
    juce::Path path;
    juce::PathStrokeType stroke { 1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    std::atomic<int> newData { 1 };
    juce::Rectangle<float> lastPaintedBounds;
    bool decibelAxis = true, logFrequencyAxis = true;

    void spectrumReady (const float* magnitudes, int numBins, double sampleRate) override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Spectroscope)
};

} // namespace fervaline
