#include "TapTempoComp.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

TempoSettingSelectableClass::TapTempoComp::TapTempoComp (fervaline_engine::TempoSetting& s)
    : PropertyComp (PropertyId (TRANS ("Tap Tempo")), TRANS ("Allows a tempo to be set by 'tapping'"), {}),
      clock ([] { return juce::Time::currentTimeMillis(); }),
      apply (TRANS ("Apply"), 3, TRANS ("Click to use the tempo you've just tapped out")),
      setting (&s)
{
    // A standard button makes itself visible; Apply waits for a tapped tempo.
    addChildComponent (apply);
    apply.setVisible (false);
    apply.addListener (this);
}

TempoSettingSelectableClass::TapTempoComp::~TapTempoComp()
{
    apply.removeListener (this);
}

juce::String TempoSettingSelectableClass::TapTempoComp::getText() const
{
    if (counter.getTappedTempo() > 0.0)
        return TRANS ("Tapped tempo") + " = " + juce::String (counter.getTappedTempo(), 2) + " bpm";

    if (counter.getNumTaps() > 0)
        return TRANS ("Keep tapping!");

    return TRANS ("Click here to tap out a tempo!");
}

void TempoSettingSelectableClass::TapTempoComp::mouseDown (const juce::MouseEvent&)
{
    if (counter.tap (clock()))
        apply.setVisible (counter.getTappedTempo() > 0.0);

    repaint();
}

void TempoSettingSelectableClass::TapTempoComp::mouseUp (const juce::MouseEvent&)
{
    repaint();
}

void TempoSettingSelectableClass::TapTempoComp::paint (juce::Graphics& g)
{
    auto background = textColour.withMultipliedAlpha (0.6f);

    if (isMouseButtonDown())
        background = background.overlaidWith (red.withAlpha (0.4f));

    g.fillAll (background);

    g.setFont (g.getCurrentFont().withHeight (juce::jmin (0.6f * (float) getHeight(), 15.0f)));
    g.setColour (textColour.withAlpha (1.0f));
    const auto width = juce::roundToInt ((float) getWidth() * (apply.isVisible() ? 0.9f : 1.0f));
    g.drawText (getText(), 0, 0, width, getHeight(), juce::Justification::centred, false);
}

void TempoSettingSelectableClass::TapTempoComp::resized()
{
    apply.setBoundsRelative (0.8f, 0.05f, 0.19f, 0.9f);
}

void TempoSettingSelectableClass::TapTempoComp::buttonClicked (juce::Button*)
{
    const auto tempo = counter.getTappedTempo();

    if (tempo <= 20.0 || tempo >= 300.0)
        return;

    if (auto* edit = setting->getEdit())
        edit->startUndoTransactionTimer();

    setting->setValues (setting->getStartBeat(), true, tempo, setting->getCurve());
}
