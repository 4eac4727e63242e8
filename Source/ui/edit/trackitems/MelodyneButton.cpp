#include "MelodyneButton.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>

using namespace fervaline_engine;

MelodyneButton::MelodyneButton (AudioClipBase& c)
    : juce::Button ({}), clip (c)
{
    setWantsKeyboardFocus (false);
    setTooltip (TRANS ("Click to show the Melodyne editor for this clip"));
}

MelodyneButton::~MelodyneButton() = default;

void MelodyneButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colours::white.withAlpha (isMouseOver || isButtonDown ? 0.6f : 0.4f));
    g.fillRoundedRectangle (bounds.reduced (2.0f), 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.drawRoundedRectangle (bounds.reduced (1.5f), 3.0f, 1.0f);

    g.setColour (juce::Colours::black);
    g.setFont (g.getCurrentFont().withHeight (getHeight() * 0.7f));
    g.drawFittedText (TRANS ("Melodyne") + "...", getLocalBounds().reduced (5, 2), juce::Justification::centred, 1);
}

void MelodyneButton::clicked()
{
    // Without an ARA player nothing opens (the clip says why once).
    clip.showAraPluginWindow();
}
