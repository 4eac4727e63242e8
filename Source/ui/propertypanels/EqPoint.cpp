/*
 * Turns mouse gestures on one band's handle into parameter changes, and parameter values into the
 * handle's place and look. The last mouse move before a press decides whether a drag moves the
 * centre or turns the ring. A drag writes to the parameters first, then has the editor refresh,
 * which calls updatePosition() to read the values back, and last renews the status text from them.
 */
#include "EqPoint.h"
#include "EqEditorComponent.h"
#include "PluginRowSetters.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;
using Kind = EQAutomatableParameter::Kind;

namespace
{
    /** A band value read for drawing: NaN or infinity (a damaged file) shows as the fallback. */
    float finiteOr (float value, float fallback)     { return std::isfinite (value) ? value : fallback; }

    /** A drag this far past the top or bottom edge sets the gain to 0 dB. */
    constexpr float flatteningDistance = 30.0f;
}

//==============================================================================
EqPoint::EqPoint (EqEditorComponent& e, int b)
    : editor (e), band (b)
{
    setSize (size, size);
}

void EqPoint::updatePosition()
{
    using namespace PluginRowSetters;

    if (auto* eq = editor.getEqualiser())
    {
        // Non-finite values are replaced before the limit, since jlimit would let NaN through.
        // Without an equaliser the last values stay.
        frequency = juce::jlimit (eqMinFrequency, eqMaxFrequency, finiteOr (eq->getParameter (band, Kind::hertz)->getCurrentValue(), 1000.0f));
        gain = juce::jlimit (eqMinGainDb, eqMaxGainDb, finiteOr (eq->getParameter (band, Kind::decibel)->getCurrentValue(), 0.0f));
        q = juce::jlimit (eqMinQ, eqMaxQ, finiteOr (eq->getParameter (band, Kind::q)->getCurrentValue(), 0.5f));
    }

    const auto x = juce::roundToInt ((float) (editor.getGraphWidth() - 4) * EqEditorComponent::frequencyToProportion (frequency));
    const auto y = juce::roundToInt ((float) editor.getHeight() * 0.5f - editor.getPixelsPerDecibel() * gain);
    // The handle is 44 pixels wide, so x - 20 puts its centre at x + 2, allowing for the graph's
    // left margin; y - 22 centres it vertically. With a 350 pixel graph, 1 kHz gives x = 94 and a
    // centre at 96.
    setBounds (x - 20, y - 22, size, size);
}

std::optional<float> EqPoint::getQForRingOffset (float currentQ, juce::Point<float> offset)
{
    using namespace PluginRowSetters;

    // This near the centre a tiny movement swings the angle widely, so the Q is left alone.
    if (offset.x * offset.x + offset.y * offset.y <= 50.0f)
        return std::nullopt;

    // The quarter turn moves zero from nine to twelve o'clock, with y pointing down. Right of the
    // centre gives 0.5 - 0.25 = 0.25 and Q 1.075; straight below gives 0.5 and Q 2.05.
    auto turn = (std::atan2 (offset.y, offset.x) + juce::MathConstants<float>::pi) / juce::MathConstants<float>::twoPi - 0.25f;

    // Only the quarter between nine and twelve o'clock falls below 0: up and left at 45 degrees
    // gives -0.125, which becomes 0.875 and about Q 3.51.
    if (turn < 0.0f)
        turn += 1.0f;

    auto newQ = turn * 3.9f + 0.1f;

    // Turning past twelve o'clock would jump from one end of the range to the other.
    if (currentQ > 3.5f && newQ < 2.0f)
        newQ = eqMaxQ;
    else if (currentQ < 0.5f && newQ > 2.0f)
        newQ = eqMinQ;

    return juce::jlimit (eqMinQ, eqMaxQ, newQ);
}

juce::String EqPoint::getStatusText() const
{
    if (! (hovered || dragging))
        return {};

    const auto name = band == 0 ? TRANS ("Low Shelf") : band == 3 ? TRANS ("High Shelf") : TRANS ("Mid Band");

    return name + "\n" + TRANS ("Frequency") + " = " + juce::String (juce::roundToInt (frequency)) + "Hz\n"
             + TRANS ("Gain") + " = " + juce::String (gain, 2) + "dB\nq = " + juce::String (q, 2);
}

void EqPoint::updateInfoText()
{
    editor.setStatusText (getStatusText());
}

juce::String EqPoint::getTooltip()
{
    return TRANS ("Equaliser Parameter") + "$equaliserpoint";
}

//==============================================================================
void EqPoint::paint (juce::Graphics& g)
{
    const auto outer = getLocalBounds().toFloat().reduced (2.0f);
    const auto lively = (hovered || dragging) && ! centreGrabbed;

    g.setColour (juce::Colours::white.withAlpha (lively ? 0.8f : 0.4f));
    g.fillEllipse (outer);

    const auto bandColour = band == 0 ? red : band == 3 ? green : blue;
    g.setColour (bandColour.withAlpha (0.6f));
    g.drawEllipse (getLocalBounds().toFloat().reduced (1.0f), 2.0f);

    juce::Path sector;
    // Inverse of the mapping in getQForRingOffset(): Q 2.05 fills half the ring.
    sector.addPieSegment (outer, 0.0f, (q - 0.1f) / 3.9f * juce::MathConstants<float>::twoPi, 0.0f);
    g.setColour (red.withAlpha (0.7f));
    g.fillPath (sector);

    // The square is drawn 10 pixels wide, while mouseMove() takes the centre within 10 pixels in
    // any direction.
    const auto square = juce::Rectangle<float> (centreRadius, centreRadius).withCentre (getCentre());
    g.setColour (centreGrabbed ? juce::Colours::black : juce::Colours::white);
    g.fillRect (square);
    g.setColour (centreGrabbed ? juce::Colours::white : juce::Colours::black);
    g.drawRect (square, 1.0f);

    if (isAutoParamCurrentlyOver)
    {
        g.setColour (red);
        g.drawRect (getLocalBounds().toFloat(), 2.0f);
    }
}

//==============================================================================
void EqPoint::mouseMove (const juce::MouseEvent& e)
{
    // JUCE sends no mouseMove while a button is down, so the choice made here holds for the whole
    // drag.
    centreGrabbed = e.position.getDistanceFrom (getCentre()) < centreRadius;
    repaint();
}

void EqPoint::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    updateInfoText();
    repaint();
}

void EqPoint::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    centreGrabbed = false;
    updateInfoText();
    repaint();
}

void EqPoint::mouseDown (const juce::MouseEvent& e)
{
    pressPosition = e.position;
    dragging = true;
    toFront (false);
}

void EqPoint::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    updateInfoText();
    repaint();
}

void EqPoint::mouseDrag (const juce::MouseEvent& e)
{
    auto* eq = editor.getEqualiser();

    // The equaliser can go during a drag, and without any height there would be zero pixels per
    // decibel, which dragCentre() divides by.
    if (eq == nullptr || ! editor.isBigEnough())
        return;

    eq->edit.startUndoTransactionTimer();

    if (centreGrabbed)
        dragCentre (e);
    else
        turnRing (e);

    editor.refresh();
    updateInfoText();
}

void EqPoint::dragCentre (const juce::MouseEvent& e)
{
    using namespace PluginRowSetters;
    auto* eq = editor.getEqualiser();
    // Positions are relative to the handle, which itself moves during the drag; subtracting the
    // press position keeps the mouse on the spot it took hold of.
    const auto centre = getPosition().toFloat() + getCentre() + (e.position - pressPosition);
    const auto height = (float) editor.getHeight();

    const auto newFrequency = juce::jlimit (eqMinFrequency, eqMaxFrequency, editor.xToFrequency (centre.x));
    auto newGain = juce::jlimit (eqMinGainDb, eqMaxGainDb, (height * 0.5f - centre.y) / editor.getPixelsPerDecibel());

    // Up to 30 pixels outside the editor the limited gain above still holds; further out the band
    // snaps to 0 dB.
    if (centre.y < -flatteningDistance || centre.y > height + flatteningDistance)
        newGain = 0.0f;

    eq->getParameter (band, Kind::hertz)->applyNewValue (newFrequency, false);
    eq->getParameter (band, Kind::decibel)->applyNewValue (newGain, false);
}

void EqPoint::turnRing (const juce::MouseEvent& e)
{
    auto* eq = editor.getEqualiser();
    auto* qParameter = eq->getParameter (band, Kind::q);

    if (const auto newQ = getQForRingOffset (qParameter->getCurrentValue(), e.position - getCentre()))
        qParameter->applyNewValue (*newQ, false);
}

//==============================================================================
bool EqPoint::hasAnAutomatableParameter()
{
    return editor.getEqualiser() != nullptr;
}

AutomatableParameter::Ptr EqPoint::chooseDropParameter()
{
    auto* eq = editor.getEqualiser();

    if (eq == nullptr)
        return {};

    juce::PopupMenu m;
    m.addItem (1, TRANS ("Frequency"));
    m.addItem (2, TRANS ("Gain"));
    m.addItem (3, "Q");

    // The numbers are the item ids given above; any other result yields a null pointer.
    switch (ApplicationServices::get().showMenu (m))
    {
        case 1:  return eq->getParameter (band, Kind::hertz);
        case 2:  return eq->getParameter (band, Kind::decibel);
        case 3:  return eq->getParameter (band, Kind::q);
        default: return {};
    }
}
