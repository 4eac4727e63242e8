/*
 * Shows which channels the first selected audio clip uses and switches them on a click. The clip
 * holds the state: refresh() copies it into the two buttons, and a click changes the clip and then
 * refreshes. The clip is looked up on every call, so no pointer to it is kept between calls.
 */
#include "ChannelChooserComponent.h"
#include "SelectedObjects.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>

namespace
{
    fervaline_engine::AudioClipBase* firstAudioClip (const fervaline_engine::SelectableList& selection)
    {
        return getSelectedObjectsOfType<fervaline_engine::AudioClipBase> (selection).getFirst();
    }

    // Sends no notification, because a notifying change would reach buttonClicked() and switch the
    // channel that is merely being displayed. An unchanged button is not repainted.
    void show (StandardButton& b, bool isOn)
    {
        if (b.getToggleState() != isOn)
        {
            b.setToggleState (isOn, juce::dontSendNotification);
            b.setHighlighted (isOn);
            b.repaint();
        }
    }
}

ChannelChooserComponent::ChannelChooserComponent (const fervaline_engine::SelectableList& s)
    : LabeledPropertyComp ({}, TRANS ("Selects which channels are used from the file") + "$audioclipchannelselector", s, 0.0f),
      leftButton (TRANS ("Left Ch"), StandardButton::plainButton,
                  TRANS ("Whether to use the left channel from this audio clip") + "$audioclipchannelselector"),
      rightButton (TRANS ("Right Ch"), StandardButton::plainButton,
                   TRANS ("Whether to use the right channel from this audio clip") + "$audioclipchannelselector")
{
    for (auto* b : { &leftButton, &rightButton })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }
}

ChannelChooserComponent::~ChannelChooserComponent() = default;

void ChannelChooserComponent::refresh()
{
    if (auto* clip = firstAudioClip (getSelection()))
    {
        show (leftButton, clip->isLeftChannelActive());
        show (rightButton, clip->isRightChannelActive());
    }
}

void ChannelChooserComponent::resized()
{
    auto area = getLocalBounds();
    // An odd width gives its spare pixel to the right button: 101 splits into 50 and 51.
    leftButton.setBounds (area.removeFromLeft (area.getWidth() / 2));
    rightButton.setBounds (area);
}

void ChannelChooserComponent::buttonClicked (juce::Button* b)
{
    auto* clip = firstAudioClip (getSelection());

    if (clip == nullptr)
        return;

    PropertyComp::startUndoTimerForUserChange (*this);

    // Switching a channel off leaves the other alone in use (the clip's own rule).
    if (b == &leftButton)
        clip->setLeftChannelActive (! clip->isLeftChannelActive());
    else
        clip->setRightChannelActive (! clip->isRightChannelActive());

    // Both buttons are reread since one click can change both: with only left in use, clicking it
    // turns left off and right on.
    refresh();
}
