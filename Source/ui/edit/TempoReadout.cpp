/*
 * Turns the cursor position of an Edit's view into three short texts, and clicks on them into a
 * selection. A cursor move lands in valueChanged, which starts a short timer; timerCallback then
 * has updateTexts read the tempo and pitch sequences and repaint if a text differs. resized asks
 * the virtual area and font methods once and keeps the results for paint, so a subclass changes
 * the layout by overriding those and not paint. mouseDown ignores the texts and looks the setting
 * up again at the cursor's present time.
 */
#include "TempoReadout.h"
#include "TransportComponent.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/RenderingHelpers.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_PitchSequence.h>
#include <fervaline_engine/model/tempo/fervaline_PitchSetting.h>
#include <fervaline_engine/model/tempo/fervaline_TempoPosition.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSetting.h>
#include <fervaline_engine/model/tempo/fervaline_TimeSigSetting.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

TempoReadout::TempoReadout (fervaline_engine::EditViewState& vs)
    : viewState (vs), font (juce::Font (15.0f).withHorizontalScale (0.96f))
{
    // The listener is added after referTo, so switching to the view's value doesn't count as a
    // cursor move. The direct timerCallback call fills the texts at once, without the 50 ms wait.
    cursorPosition.referTo (viewState.getCursorPositionAsValue());
    cursorPosition.addListener (this);
    timerCallback();
}

TempoReadout::~TempoReadout()
{
    cursorPosition.removeListener (this);
    stopTimer();
}

//==============================================================================
void TempoReadout::valueChanged (juce::Value&)
{
    // A running timer is left alone: a burst of cursor moves gives one update.
    if (! isTimerRunning())
        startTimer (50);
}

void TempoReadout::timerCallback()
{
    // Makes the timer one-shot. valueChanged does nothing while it runs, so it must stop before
    // the next cursor move can start a new wait.
    stopTimer();
    updateTexts();
}

bool TempoReadout::updateTexts()
{
    auto& edit = viewState.edit;
    const auto t = viewState.cursorPosition.get();

    fervaline_engine::TempoPosition position (edit.getTempoSequence());
    position.setTempoPositionTime (t);
    const auto& section = position.getTempoPositionSection();

    const auto newTempo = juce::String (section.bpm, 2);
    const auto newTimeSig = juce::String (section.numerator) + "/" + juce::String (section.denominator);

    juce::String newKey;

    if (auto* pitch = edit.getPitchSequence().getPitchAt (t))
        newKey = pitch->getName();

    // Compares the rounded texts: going from 120.001 to 120.004 BPM gives "120.00" twice and no
    // repaint. On the first call tempoText is still empty, so the code goes on and sets the label
    // too.
    if (newTempo == tempoText && newTimeSig == timeSigText && newKey == keyText)
        return false;

    label = "BPM";
    tempoText = newTempo;
    timeSigText = newTimeSig;
    keyText = newKey;
    repaint();
    return true;
}

juce::String TempoReadout::getTooltip()
{
    return TRANS ("Shows the tempo settings at the cursor position. Click to select the current tempo section.");
}

//==============================================================================
juce::Rectangle<int> TempoReadout::getTempoArea() const
{
    // At 200 wide the tempo takes 0 to 120, the time signature 120 to 160 and the key 160 to 200;
    // getTimeSigArea is the key's area moved left by its own width.
    return getLocalBounds().removeFromLeft (juce::roundToInt (0.6f * (float) getWidth()));
}

juce::Rectangle<int> TempoReadout::getKeyArea() const
{
    return getLocalBounds().removeFromRight (juce::roundToInt (0.2f * (float) getWidth()));
}

juce::Rectangle<int> TempoReadout::getTimeSigArea() const
{
    return getKeyArea().translated (-juce::roundToInt (0.2f * (float) getWidth()), 0);
}

juce::Font TempoReadout::createFont()
{
    const auto cell = TransportComponent::getTransportGridCell (*this, 0, 0, 2, 1, 6, 0, 0, 0);
    return getFontForRowHeight (juce::roundToInt (0.9f * (float) cell.getHeight()));
}

void TempoReadout::resized()
{
    tempoArea = getTempoArea();
    timeSigArea = getTimeSigArea();
    keyArea = getKeyArea();
    font = createFont();
}

void TempoReadout::drawBackground (juce::Graphics& g)
{
    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
        lookAndFeel->drawInsetBox (g, tempoArea.getUnion (keyArea), true, false);
}

void TempoReadout::paint (juce::Graphics& g)
{
    drawBackground (g);

    g.setColour (textColour);
    g.setFont (font);
    g.drawText (keyText, keyArea, juce::Justification::centred, true);
    g.drawText (timeSigText, timeSigArea, juce::Justification::centred, true);

    // removeFromLeft cuts the label's half off the rectangle, so the tempo is drawn in what
    // remains: a 120 wide area leaves 108 inside the margins, 54 for each.
    auto tempo = tempoArea.reduced (6);
    g.drawFittedText (label, tempo.removeFromLeft (tempo.getWidth() / 2), juce::Justification::centredLeft, 1, 0.6f);
    g.drawFittedText (tempoText, tempo, juce::Justification::centredRight, 1, 0.6f);
}

void TempoReadout::mouseDown (const juce::MouseEvent& e)
{
    auto* manager = fervaline_engine::SelectionManager::findSelectionManager (this);

    if (manager == nullptr)
        return;

    auto& edit = viewState.edit;
    const auto t = viewState.cursorPosition.get();
    // The split goes by quarters of the width. At 200 wide q is 50: up to 100 picks the tempo, 101
    // to 150 the time signature, 151 and up the key.
    const auto q = getWidth() / 4;
    const auto x = e.getPosition().x;

    fervaline_engine::Selectable* setting = nullptr;

    if (x > 3 * q)
        setting = edit.getPitchSequence().getPitchAt (t);
    else if (x > 2 * q)
        setting = edit.getTempoSequence().getTimeSigAt (t);
    else
        setting = edit.getTempoSequence().getTempoAt (t);

    manager->select (setting, false);
}

//==============================================================================
juce::Rectangle<int> TransportBarTempoReadout::getTempoArea() const
{
    return getLocalBounds().removeFromTop (getHeight() / 2);
}

juce::Rectangle<int> TransportBarTempoReadout::getTimeSigArea() const
{
    auto lower = getLocalBounds().withTrimmedTop (getHeight() / 2);
    return lower.removeFromLeft (lower.getWidth() / 2);
}

juce::Rectangle<int> TransportBarTempoReadout::getKeyArea() const
{
    auto lower = getLocalBounds().withTrimmedTop (getHeight() / 2);
    return lower.withTrimmedLeft (lower.getWidth() / 2);
}

juce::Font TransportBarTempoReadout::createFont()
{
    TempoReadout::createFont();
    // A height of 40 gives a font height of 15. The lower limit keeps the font height above zero
    // while the component has no size.
    return juce::Font (juce::jlimit (0.1f, 10000.0f, 0.375f * (float) getHeight()));
}

void TransportBarTempoReadout::drawBackground (juce::Graphics& g)
{
    if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
        for (auto area : { getTempoArea(), getTimeSigArea(), getKeyArea() })
            lookAndFeel->drawInsetBox (g, area, true, false);
}
