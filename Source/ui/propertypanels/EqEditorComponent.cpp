/*
 * Draws an equaliser's response curve and keeps the band handles in step with the parameters.
 * Layout derives two shared scales, pixels per decibel and graph width, from the component's size;
 * the curve, the grid and the handles depend on them. Changes arrive by a drag on a handle, which
 * calls refresh(), or by a timer that polls the parameters; both routes lay out again and repaint.
 */
#include "EqEditorComponent.h"
#include "EqPoint.h"
#include "SelectedObjects.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"

using namespace fervaline_engine;

namespace
{
    const PropertyId editorRow ("Equaliser");

    constexpr float graphDecibels = 40.0f;     // -20 .. +20 dB over the height

    void drawDashedLine (juce::Graphics& g, juce::Line<float> line)
    {
        const float dashes[] = { 2.0f, 5.0f, 3.0f, 5.0f };
        g.drawDashedLine (line, dashes, juce::numElementsInArray (dashes), 1.0f);
    }
}

//==============================================================================
EqEditorComponent::EqEditorComponent (const SelectableList& selection)
    : PropertyComp (editorRow, TRANS ("Editor for equaliser parameters"), selection),
      equaliser (getFirstSelectedObjectAs<EqualiserFilter> (selection))
{
    // Highest band first, so that the low shelf lies on top where handles overlap.
    for (int band = EqualiserFilter::numBands; --band >= 0;)
    {
        points[(size_t) band] = std::make_unique<EqPoint> (*this, band);
        addAndMakeVisible (*points[(size_t) band]);
    }

    // Playback moves the parameters without telling anyone, so the editor looks at them.
    startTimerHz (20);
}

EqEditorComponent::~EqEditorComponent()
{
    // The points are destroyed before the Timer base class, so the callbacks that walk them end
    // here first.
    stopTimer();
}

float EqEditorComponent::xToFrequency (float x, int width)
{
    // The graph has a 2 pixel margin on either side, hence 2 and 4. With a width of 350, x = 175
    // gives u = 0.5 and about 4061 Hz.
    const auto u = (x - 2.0f) / (float) (width - 4);

    // Written as a negated test so that NaN also ends here.
    if (width <= 4 || ! (u > 0.0f))
        return 20.0f;

    // The natural log inside a power of ten bends the axis; frequencyToProportion() undoes it with
    // exp and log10, so change both together.
    return std::pow (10.0f, (20.0f * std::log (u) + 6.0f) * 0.05f) * 0.5f * 19980.0f + 20.0f;
}

float EqEditorComponent::frequencyToProportion (float frequency)
{
    const auto v = (frequency - 20.0f) / 9980.0f;
    // At 20 Hz v is 0 and has no finite logarithm, so it goes to the left edge. 1 kHz gives about
    // 0.27, 10 kHz about 0.74.
    return v > 0.0f ? std::exp ((20.0f * std::log10 (v) - 6.0f) * 0.05f) : 0.0f;
}

float EqEditorComponent::getResponseY (float x) const
{
    const auto height = (float) getHeight();
    auto dB = 0.0f;

    if (auto* eq = getEqualiser())
        dB = eq->getResponseGainDb (xToFrequency (x));

    if (! std::isfinite (dB))
        dB = 0.0f;

    // A height of 200 gives 5 pixels per dB, so +6 dB lies at 100 - 30 = 70. The inner jmax keeps
    // the upper limit from falling below the lower one in a tiny editor.
    return juce::jlimit (2.0f, juce::jmax (2.0f, height - 2.0f), height * 0.5f - pixelsPerDecibel * dB);
}

void EqEditorComponent::setStatusText (const juce::String& text)
{
    if (text != statusText)
    {
        statusText = text;
        repaint();
    }
}

//==============================================================================
void EqEditorComponent::layOut()
{
    // Both scales come first: isBigEnough() reads the width and updatePosition() reads both.
    pixelsPerDecibel = (float) getHeight() / graphDecibels;
    graphWidth = juce::roundToInt ((float) getWidth() * 0.7f);

    for (auto& p : points)
    {
        p->setVisible (isBigEnough());
        p->updatePosition();
    }
}

void EqEditorComponent::resized()
{
    layOut();
}

void EqEditorComponent::refresh()
{
    layOut();
    repaint();
}

void EqEditorComponent::timerCallback()
{
    if (getEqualiser() == nullptr)
        return;

    for (auto& p : points)
    {
        // Copied first, as updatePosition() overwrites the values. It stores finite numbers only;
        // a NaN would differ from itself and force a repaint on each tick.
        const auto before = std::make_tuple (p->getFrequency(), p->getGain(), p->getQ());
        p->updatePosition();

        if (std::make_tuple (p->getFrequency(), p->getGain(), p->getQ()) != before)
        {
            refresh();
            return;
        }
    }
}

//==============================================================================
void EqEditorComponent::paint (juce::Graphics& g)
{
    const auto height = (float) getHeight();

    if (! isBigEnough())
        return;

    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
        lookAndFeel->drawPanelBox (g, { 0, 0, graphWidth, getHeight() });

    if (getEqualiser() == nullptr)
        return;

    const auto right = (float) graphWidth - 2.0f;
    juce::Path response;
    // The outline starts along the bottom edge, so that closing it yields a fillable area under
    // the curve.
    response.startNewSubPath (right, height - 2.0f);
    response.lineTo (2.0f, height - 2.0f);
    response.lineTo (2.0f, getResponseY (2.0f));

    for (int x = 4; (float) x < right; x += 3)
        response.lineTo ((float) x, getResponseY ((float) x));

    // The loop steps by 3 and can stop short of the edge, so the last sample is taken exactly
    // there.
    response.lineTo (right, getResponseY (right));
    response.closeSubPath();

    if (! g.getClipBounds().isEmpty() && ! response.isEmpty())
    {
        g.setGradientFill (juce::ColourGradient::vertical (glow.withAlpha (0.4f), 0.0f, glow.withAlpha (0.16f), height));
        g.fillPath (response);
    }

    paintGrid (g);

    g.setColour (juce::Colours::white);
    // Floored as in paintGrid(), so the stems from the handles end on the 0 dB line.
    const auto zeroY = std::floor (height * 0.5f);

    for (auto& p : points)
    {
        const auto centre = p->getBounds().toFloat().getCentre();
        g.drawLine (centre.x - 0.5f, centre.y, centre.x - 0.5f, zeroY);
    }

    g.setFont (14.0f);
    g.drawMultiLineText (statusText, graphWidth + (getWidth() - graphWidth) / 3, 14, getWidth() - graphWidth);
}

void EqEditorComponent::paintGrid (juce::Graphics& g) const
{
    const auto height = (float) getHeight();
    g.setFont (12.0f);

    for (auto dB : { 18, 12, 3, 0, -3, -12, -18 })
    {
        const auto y = std::floor (height * 0.5f - (float) dB * pixelsPerDecibel) - 0.5f;
        g.setColour (glow.withAlpha (0.2f));

        if (dB == 0)
            g.fillRect (0.0f, std::floor (height * 0.5f), (float) graphWidth + 4.0f, 1.0f);
        else
            drawDashedLine (g, { 0.0f, y, (float) graphWidth, y });

        g.setColour (textColour);
        g.drawSingleLineText ((dB > 0 ? "+" : "") + juce::String (dB) + " dB", graphWidth + 8, juce::roundToInt (y + 4.0f));
    }

    struct Mark { float hz; const char* label; };
    const Mark marks[] = { { 18000.0f, "18 kHz" }, { 10000.0f, "10 kHz" }, { 5000.0f, "5 kHz" }, { 1000.0f, "1 kHz" }, { 100.0f, "100 Hz" } };

    for (auto& m : marks)
    {
        // Same mapping as EqPoint::updatePosition(), so a stem meets its mark: with a graph width
        // of 350, 1 kHz gives 94 + 2 - 0.5 = 95.5.
        const auto x = (float) juce::roundToInt ((float) (graphWidth - 4) * frequencyToProportion (m.hz)) + 2.0f - 0.5f;
        g.setColour (glow.withAlpha (0.2f));
        drawDashedLine (g, { x, 2.0f, x, height - 4.0f });
        g.setColour (textColour);
        g.drawText (m.label, juce::Rectangle<int> (0, juce::roundToInt (height / 4.0f), juce::roundToInt (x) - 2, 20),
                    juce::Justification::centredRight, false);
    }
}
