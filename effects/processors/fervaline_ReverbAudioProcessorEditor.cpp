/*
 * Draws the reverb editor and its two pictures of the impulse response. Both views share one
 * reference-counted wave: they listen for its change messages, repaint, and read the displayed
 * results in paint without starting any work themselves. The constructor creates meters, wave,
 * views and marks before setSize, which runs the full layout. Everything drawn from the results
 * assumes 44.1 kHz, the wave's render rate.
 */
#include "fervaline_ReverbAudioProcessorEditor.h"

#include <effects/editor/fervaline_PluginLookAndFeel.h>

namespace fervaline
{

namespace
{
    // Logarithmic scale from 500 Hz at 0 to 20 kHz at the full width: with a width of 600, 2 kHz
    // lands near 225, since log 4 / log 40 is about 0.376. The frequency must be above zero.
    float frequencyToX (float f, float width) noexcept
    {
        using View = ReverbAudioProcessorEditor::ReverbFreqResponseComponent;
        return (std::log10 (f) - std::log10 (View::minimumFrequency))
             / (std::log10 (View::maximumFrequency) - std::log10 (View::minimumFrequency)) * width;
    }
}

//==============================================================================
ReverbAudioProcessorEditor::ReverbAudioProcessorEditor (ReverbAudioProcessor& p)
    : FervalineAudioProcessorEditor (p), reverb (p)
{
    createTitlebar();

    for (int k = 0; k < ReverbEngine::numParameters; ++k)
        addRotarySlider (k);

    // The meter reads its level through a reference to the processor's measurer, so the processor
    // must outlive the editor. The caller's OwnedArray takes ownership of the returned pointer.
    auto makeMeter = [this] (LevelMeasurer& source)
    {
        auto* meter = new GainMeter ([&source] { return source.getLevel(); }, -60.0f, 0.0f, 0.0f, 1.0f, GainMeter::levelStyle);
        addAndMakeVisible (meter);
        return meter;
    };

    for (int c = 0; c < reverb.getMainBusNumInputChannels(); ++c)
        inputMeters.add (makeMeter (reverb.getInputMeasurer (c)));

    for (int c = 0; c < reverb.getMainBusNumOutputChannels(); ++c)
        outputMeters.add (makeMeter (reverb.getOutputMeasurer (c)));

    wave = new ReverbSampleWave (reverb);
    frequencyView = std::make_unique<ReverbFreqResponseComponent> (*wave);
    waveformView = std::make_unique<ReverbResponseComponent> (*wave);
    addAndMakeVisible (*frequencyView);
    addAndMakeVisible (*waveformView);

    // The marks are built from the last meter on their side, so a side without channels gets none,
    // and resized tests for that. They are declared after the meter arrays and so are destroyed
    // before them.
    if (! inputMeters.isEmpty())
        addAndMakeVisible (*(inputMarks = std::make_unique<GainMarks> (*inputMeters.getLast())));

    if (! outputMeters.isEmpty())
        addAndMakeVisible (*(outputMarks = std::make_unique<GainMarks> (*outputMeters.getLast())));

    setSize (1000, 400);
}

ReverbAudioProcessorEditor::~ReverbAudioProcessorEditor()
{
    // The views go first; the wave goes with its last holder.
    frequencyView.reset();
    waveformView.reset();
    wave = nullptr;
}

void ReverbAudioProcessorEditor::resized()
{
    FervalineAudioProcessorEditor::resized();

    if (frequencyView == nullptr)   // the title bar's making lays out before the rest exists
        return;

    auto area = getContentArea();

    area.removeFromRight (5);

    // Counting down puts the last channel at the outer edge, which keeps the channels in
    // left-to-right order.
    for (int i = outputMeters.size(); --i >= 0;)
        outputMeters[i]->setBounds (area.removeFromRight (14).reduced (2, 10));

    if (inputMarks != nullptr)
        inputMarks->setBounds (area.removeFromRight (25));

    area.removeFromRight (5);
    area.removeFromLeft (5);

    for (auto* meter : inputMeters)
        meter->setBounds (area.removeFromLeft (14).reduced (2, 10));

    if (outputMarks != nullptr)
        outputMarks->setBounds (area.removeFromLeft (25));

    area.removeFromLeft (5);

    // The second split works on what the first one leaves: of a height of 360, the waterfall gets
    // 180, the waveform 60 at the bottom, and the knobs the 120 between them.
    frequencyView->setBounds (area.removeFromTop (area.getHeight() / 2));
    waveformView->setBounds (area.removeFromBottom (area.getHeight() / 3));

    // Integer division: a width of 905 gives nine columns of 100 and 5 spare pixels.
    const int columnWidth = area.getWidth() / ReverbEngine::numParameters;

    for (int k = 0; k < ReverbEngine::numParameters; ++k)
        setBoundsForParameterControl (getParameterComponent (k), columnWidth, area);
}

//==============================================================================
ReverbAudioProcessorEditor::ReverbFreqResponseComponent::ReverbFreqResponseComponent (ReverbSampleWave& w)
    : wave (&w)
{
    wave->addChangeListener (this);
}

ReverbAudioProcessorEditor::ReverbFreqResponseComponent::~ReverbFreqResponseComponent()
{
    // The view's own reference keeps the wave alive at least until this call is done.
    wave->removeChangeListener (this);
}

void ReverbAudioProcessorEditor::ReverbFreqResponseComponent::paint (juce::Graphics& g)
{
    const auto& shown = wave->getDisplayed();

    if (shown.spectra.isEmpty())
        return;

    // One spectrum's panel takes two thirds of each dimension, starting at the top right; the
    // remaining third is the room for shifting later spectra. A view of 900 x 180 gives dx 300, dy
    // 60 and a first panel of 600 x 120.
    const int dx = getWidth() / 3, dy = getHeight() / 3;
    auto front = getLocalBounds().toFloat().withTrimmedLeft ((float) dx).withTrimmedBottom ((float) dy);

    g.setColour (findColour (PluginLookAndFeel::foregroundColourId));

    if (auto* look = dynamic_cast<PluginLookAndFeel*> (&getLookAndFeel()))
        g.setFont (look->getDefaultFont().withHeight (8.0f));

    for (float f : { 500.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f })
    {
        const int x = (int) (front.getX() + frequencyToX (f, front.getWidth()));
        const auto q = front.getY() + 0.25f * front.getHeight();

        if (q < front.getBottom())
            g.fillRect (juce::Rectangle<float> ((float) x - 1.0f, q, 1.0f, front.getBottom() - q));

        g.drawText (juce::String::formatted ("%d Hz", (int) f), juce::Rectangle<float> ((float) x - 100.0f, q - 12.0f, 100.0f, 12.0f),
                    juce::Justification::centredRight);
    }

    const int frontRight = (int) front.getRight(), frontBottom = (int) front.getBottom();
    g.drawText ("0 s", frontRight - 50, frontBottom, 50, 12, juce::Justification::centredRight);
    // Whole seconds by integer division: 220500 samples read as 5 s, 882000 as 20 s.
    g.drawText (juce::String::formatted ("%d s", (int) (shown.waveform.getNumSamples() / 44100)),
                frontRight - dx + 30, frontBottom + dy - 10, 50, 12, juce::Justification::bottomLeft);

    const int n = shown.spectra.size();
    auto area = front;
    // These starting values let the first spectrum pass the distance test below in any panel
    // larger than a pixel.
    auto lastX = front.getRight(), lastBottom = front.getY();
    const auto base = findColour (PluginLookAndFeel::backgroundTopColourId);
    const auto overlay = findColour (PluginLookAndFeel::waterfallColourId);

    for (int j = 0; j < n; ++j)
    {
        // A spectrum is drawn only when its panel has moved more than a pixel both ways since the
        // last one drawn. With 430 spectra, dx 300 and dy 60, a step is about 0.7 by 0.14 pixels,
        // so every eighth is drawn.
        if (area.getX() < lastX - 1.0f && area.getBottom() > lastBottom + 1.0f)
        {
            const auto colour = base.overlaidWith (overlay.withRotatedHue ((float) j / (float) n));
            drawSpectrum (g, colour, area, *shown.spectra[j]);
            lastX = area.getX();
            lastBottom = area.getBottom();
        }

        // The panel moves on for skipped spectra too, so its position keeps matching the time.
        // Later panels are painted over earlier ones.
        area = area.translated (-(float) dx / (float) n, (float) dy / (float) n);
    }
}

void ReverbAudioProcessorEditor::ReverbFreqResponseComponent::drawSpectrum (juce::Graphics& g, juce::Colour colour,
                                                                            juce::Rectangle<float> area,
                                                                            const juce::AudioBuffer<float>& spectrum) const
{
    juce::Path path;
    float prevX = 0.0f;
    bool started = false;
    juce::Point<float> first;
    const int numBins = spectrum.getNumSamples();
    const auto* v = spectrum.getReadPointer (0);

    for (int i = 0; i < numBins; ++i)
    {
        // Bins spread evenly from 0 to 22050 Hz: with 1024 bins, bin 512 is 11025 Hz.
        const auto f = (float) i / (float) numBins * 22050.0f;

        if (f < minimumFrequency || f >= maximumFrequency)
            continue;

        const auto x = frequencyToX (f, area.getWidth());

        // Keeps points at least a pixel apart, which thins out the crowded high bins on the
        // logarithmic scale.
        if (x - prevX < 1.0f)
            continue;

        // -100 dB lies on the panel's bottom edge and 0 dB on its top: a magnitude of 0.1 is -20
        // dB, 80% of the way up. The cap at 2, about +6 dB, lets a peak rise some 6% above the
        // panel at most.
        const auto level = v[i] <= 0.0f ? -100.0f : juce::jmax (-100.0f, 20.0f * std::log10 (juce::jmin (v[i], 2.0f)));
        const auto y = area.getBottom() - (level + 100.0f) / 100.0f * area.getHeight();

        if (! std::isfinite (x) || ! std::isfinite (y))
            continue;

        const juce::Point<float> point (area.getX() + x, y);

        if (! started)
        {
            path.startNewSubPath (point);
            first = point;
            started = true;
        }
        else
        {
            path.lineTo (point);
        }

        prevX = x;
    }

    if (! started)
        return;

    // Closing along the bottom edge turns the curve into an area that can be filled down to the
    // baseline.
    path.lineTo (area.getBottomRight());
    path.lineTo (first.x, area.getBottom());
    path.closeSubPath();

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.0f));

    // Shrinks each component's distance from 255 by 1.4, so 115 becomes 155 and 255 stays. The
    // fill goes on after the outline and covers its inner half.
    auto brighten = [] (juce::uint8 c) { return (juce::uint8) (255.0f - (255.0f - (float) c) / 1.4f); };
    g.setColour (juce::Colour (brighten (colour.getRed()), brighten (colour.getGreen()), brighten (colour.getBlue()), colour.getAlpha()));
    g.fillPath (path);
}

//==============================================================================
ReverbAudioProcessorEditor::ReverbResponseComponent::ReverbResponseComponent (ReverbSampleWave& w)
    : wave (&w)
{
    wave->addChangeListener (this);
}

ReverbAudioProcessorEditor::ReverbResponseComponent::~ReverbResponseComponent()
{
    wave->removeChangeListener (this);
}

void ReverbAudioProcessorEditor::ReverbResponseComponent::paint (juce::Graphics& g)
{
    // Leaves 3 pixels free above and below: a sample of 1 maps to y = 3, 0 to the middle and -1 to
    // 3 + h.
    const int h = getHeight() - 6;
    g.setColour (findColour (PluginLookAndFeel::lineColourId));
    g.fillRect (0, (int) (3 + h * 0.5f), getWidth(), 1);
    g.setColour (findColour (PluginLookAndFeel::faintLineColourId));
    g.fillRect (0, (int) (3 + h * 0.25f), getWidth(), 1);
    g.fillRect (0, (int) (3 + h * 0.75f), getWidth(), 1);

    const auto& shown = wave->getDisplayed();
    // Zero before the first render and when no decay point was found; then just the guide lines
    // show.
    const int n = juce::jmin (shown.decaySamples, shown.waveform.getNumSamples());

    if (n <= 0 || getWidth() <= 0)
        return;

    g.setColour (findColour (PluginLookAndFeel::accentColourId));
    const auto seconds = (float) n / 44100.0f;
    const auto columnSeconds = seconds / (float) getWidth();
    const auto* samples = shown.waveform.getReadPointer (0);
    float columnTime = 0.0f;

    for (int x = 0; x < getWidth(); ++x)
    {
        // Each column covers an equal stretch of time: 88200 samples over 900 pixels make 98 per
        // column. The start comes from the running time, so rounding the count does not add up
        // across the view.
        const int start = juce::roundToInt (columnTime * 44100.0f);
        const int count = juce::roundToInt (columnSeconds * 44100.0f);
        columnTime += columnSeconds;
        float lowest = 0.0f, highest = 0.0f;

        if (! shown.waveform.hasBeenCleared() && start < shown.waveform.getNumSamples() && count > 0)
        {
            // The count is cut at the waveform's end, since the rounded start and count could
            // otherwise reach past it.
            const auto range = juce::FloatVectorOperations::findMinAndMax (samples + start, juce::jmin (count, shown.waveform.getNumSamples() - start));
            lowest = range.getStart();
            highest = range.getEnd();
        }

        const int top = juce::roundToInt (3.0f + (1.0f - highest) * 0.5f * (float) h);
        const int bottom = juce::roundToInt (3.0f + (1.0f - lowest) * 0.5f * (float) h);
        // A column whose lowest and highest values meet has no height, so silence leaves the
        // middle guide line visible.
        g.fillRect (x, top, 1, juce::jmax (0, bottom - top));
    }

    // The caption's font comes from the plug-in's own look, so under another look and feel the
    // caption is left out.
    if (auto* look = dynamic_cast<PluginLookAndFeel*> (&getLookAndFeel()))
    {
        g.setColour (findColour (PluginLookAndFeel::foregroundColourId));
        g.setFont (look->getDefaultFont());
        g.drawText (juce::String::formatted ("%.0f s", seconds), getLocalBounds().reduced (3), juce::Justification::bottomRight);
    }
}

} // namespace fervaline
