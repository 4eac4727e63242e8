#pragma once

#include "fervaline_ReverbAudioProcessor.h"

#include <effects/dsp/fervaline_BufferGenerator.h>
#include <effects/editor/fervaline_FervalineAudioProcessorEditor.h>
#include <effects/editor/fervaline_GainMeter.h>

namespace fervaline
{

//==============================================================================
/**
    Spanhall8's editor (1000 x 400): its nine knobs, input and output meters, and two pictures of
    the reverb's present impulse response (a waterfall of spectra and the decaying waveform),
    which a ReverbSampleWave renders in the background after every change of the parameters.
    Message thread only.
*/
class ReverbAudioProcessorEditor  : public FervalineAudioProcessorEditor
{
public:
    explicit ReverbAudioProcessorEditor (ReverbAudioProcessor&);
    ~ReverbAudioProcessorEditor() override;

    //==============================================================================
    /** What one render gives: the mono waveform (up to 20 s at 44.1 kHz, shortened to a whole
        5 s once the tail is below -90 dB there), its spectra, 2048 samples apart, and the first
        whole second at which the tail was below -50 dB (0 when it never was). */
    struct Results
    {
        juce::AudioBuffer<float> waveform;
        juce::OwnedArray<juce::AudioBuffer<float>> spectra;
        int decaySamples = 0;
        std::array<float, ReverbEngine::numParameters> parameters {};
    };

    //==============================================================================
    /**
        Renders the reverb's impulse response on a thread of its own, 15 ms after the last of a
        burst of parameter changes, and hands the result to the message thread (a change
        message tells the views).

        The message thread never waits on a render: a new render tells the running one to stop
        and queues behind it; a render tests its stop flag every 512 samples; its results travel
        through an asynchronous call holding a weak reference, which does nothing once the wave
        is gone. Deleting the wave waits only for the running render's next flag test.
        Shared by the views (reference counted); made, changed and deleted on the message thread.
    */
    class ReverbSampleWave  : public juce::ReferenceCountedObject,
                              public juce::ChangeBroadcaster,
                              private juce::Value::Listener,
                              private juce::Timer
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<ReverbSampleWave>;

        explicit ReverbSampleWave (ReverbAudioProcessor&);
        ~ReverbSampleWave() override;

        /** The displayed render (empty before the first one ends). */
        const Results& getDisplayed() const noexcept    { return displayed; }

        /** The whole render on the calling thread, stopping (with false) once shouldStop says so. */
        static bool render (const std::array<float, ReverbEngine::numParameters>&, Results&,
                            const std::function<bool()>& shouldStop);

        static constexpr int debounceMilliseconds = 15;
        static constexpr double renderRate = 44100.0;
        static constexpr int burstSamples = 22050, waveformSamples = 882000, flagTestSamples = 512;

        /** Makes the results the displayed ones (swapping them in) and tells the views. Message
            thread; finished renders arrive here. */
        void publishResults (Results&);

        /** Renders started, the most that ever ran at once, results published: for tests. */
        int getNumRendersStarted() const noexcept       { return rendersStarted.load(); }
        int getMostRendersAtOnce() const noexcept       { return mostAtOnce.load(); }
        int getNumPublished() const noexcept            { return published; }

    private:
        //==============================================================================
        class RenderJob;

        ReverbAudioProcessor& processor;
        juce::ThreadPool pool { 1 };
        std::array<juce::Value, ReverbEngine::numParameters> values;
        Results displayed;
        int published = 0;
        std::atomic<int> rendersStarted { 0 }, rendersRunning { 0 }, mostAtOnce { 0 };

        void valueChanged (juce::Value&) override;
        void timerCallback() override;

        JUCE_DECLARE_WEAK_REFERENCEABLE (ReverbSampleWave)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbSampleWave)
    };

    //==============================================================================
    /** The waterfall of the displayed spectra, 500 Hz to 20 kHz, later ones lower and further
        left. */
    class ReverbFreqResponseComponent  : public juce::Component,
                                         private juce::ChangeListener
    {
    public:
        explicit ReverbFreqResponseComponent (ReverbSampleWave&);
        ~ReverbFreqResponseComponent() override;

        void paint (juce::Graphics&) override;

        static constexpr float minimumFrequency = 500.0f, maximumFrequency = 20000.0f;

    private:
        ReverbSampleWave::Ptr wave;
        void changeListenerCallback (juce::ChangeBroadcaster*) override     { repaint(); }
        void drawSpectrum (juce::Graphics&, juce::Colour, juce::Rectangle<float>, const juce::AudioBuffer<float>&) const;
    };

    /** The displayed waveform up to its decay point, over three guide lines. */
    class ReverbResponseComponent  : public juce::Component,
                                     private juce::ChangeListener
    {
    public:
        explicit ReverbResponseComponent (ReverbSampleWave&);
        ~ReverbResponseComponent() override;

        void paint (juce::Graphics&) override;

    private:
        ReverbSampleWave::Ptr wave;
        void changeListenerCallback (juce::ChangeBroadcaster*) override     { repaint(); }
    };

    //==============================================================================
    ReverbSampleWave& getSampleWave() noexcept      { return *wave; }

    /** @internal */
    void resized() override;

private:
    //==============================================================================
    ReverbAudioProcessor& reverb;
    juce::OwnedArray<GainMeter> inputMeters, outputMeters;
    ReverbSampleWave::Ptr wave;
    std::unique_ptr<ReverbFreqResponseComponent> frequencyView;
    std::unique_ptr<ReverbResponseComponent> waveformView;
    std::unique_ptr<GainMarks> inputMarks, outputMarks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbAudioProcessorEditor)
};

} // namespace fervaline
