/*
 * Connects the button column to the view state in two ways: the large-meter button shares its
 * toggle value with the stored property, while the width buttons write a width on a click and are
 * lit again from what is stored.
 */
#include "MixerViewButtons.h"
#include "MixerViewState.h"

MixerViewButtons::MixerViewButtons (MixerViewState& vs)
    : viewState (vs)
{
    bigButton.setTooltip (TRANS ("Show or hide the large meters"));
    smallButton.setTooltip (TRANS ("Narrow strips"));
    mediumButton.setTooltip (TRANS ("Medium strips"));
    largeButton.setTooltip (TRANS ("Wide strips"));

    for (auto* b : { &bigButton, &smallButton, &mediumButton, &largeButton })
    {
        b->setClickingTogglesState (true);
        b->addListener (this);
        addAndMakeVisible (b);
    }

    // The toggle and the property are one value from here on, so buttonClicked() has nothing to do
    // for this button.
    bigButton.getToggleStateValue().referTo (viewState.state.getPropertyAsValue (MixerViewState::bigMetersVisibleID, nullptr));
    updateWidthToggles();
}

MixerViewButtons::~MixerViewButtons() = default;

void MixerViewButtons::updateWidthToggles()
{
    const auto w = viewState.trackWidth.get();
    smallButton.setToggleState (w <= smallWidth, juce::dontSendNotification);
    mediumButton.setToggleState (w > smallWidth && w <= mediumWidth, juce::dontSendNotification);
    // The upper limit is 100, not the 90 that this button sets, so the default width of 100 lights
    // it too.
    largeButton.setToggleState (w > mediumWidth && w <= MixerViewState::maxTrackWidth, juce::dontSendNotification);
}

void MixerViewButtons::resized()
{
    const int s = getWidth();
    // Slots count up from the bottom; slot 1 stays empty as the gap.
    auto square = [&] (int fromBottom) { return juce::Rectangle<int> (0, getHeight() - (fromBottom + 1) * s, s, s).reduced (2); };

    bigButton.setBounds (square (0));
    smallButton.setBounds (square (2));
    mediumButton.setBounds (square (3));
    largeButton.setBounds (square (4));
}

void MixerViewButtons::buttonClicked (juce::Button* b)
{
    if (b == &smallButton)          viewState.setTrackWidth (smallWidth);
    else if (b == &mediumButton)    viewState.setTrackWidth (mediumWidth);
    else if (b == &largeButton)     viewState.setTrackWidth (largeWidth);
    else                            return;

    // A click on the lit button switches it off but leaves the width unchanged, so no tree change
    // would light it again.
    updateWidthToggles();
}
