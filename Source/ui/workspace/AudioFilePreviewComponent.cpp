/*
 * Selecting a file, clicking the play button and a 150 ms timer all end in timerCallback, which
 * sets the button text and visibility from the player's state and the playable flag. No copy of
 * the playing state is kept here; the player is asked each time.
 */
#include "AudioFilePreviewComponent.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileInfo.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

AudioFilePreviewComponent::AudioFilePreviewComponent()
{
    TransportControl::stopAllTransports (false);

    for (auto* b : { &playButton, &autoPlayButton })
    {
        // Added hidden: timerCallback shows both buttons once a playable file is selected.
        addChildComponent (b);
        b->addListener (this);
    }

    autoPlayButton.setClickingTogglesState (true);
    // Restored without notification, so that loading the setting doesn't run buttonClicked and
    // write it back.
    autoPlayButton.setToggleState (GlobalFunctions::getUserSetting (SettingKeys::audioPreviewAutoPlay), juce::dontSendNotification);

    description.setFont (juce::Font (14.0f));
    description.setJustificationType (juce::Justification::centredBottom);
    addAndMakeVisible (description);

    setSize (50, 50);
    // Polling catches playback that ends without a click, so "Stop" turns back into "Play".
    startTimer (150);
}

AudioFilePreviewComponent::~AudioFilePreviewComponent()
{
    stopTimer();
}

bool AudioFilePreviewComponent::isPlaying() const
{
    return player.isPlaying();
}

void AudioFilePreviewComponent::selectedFileChanged (const juce::File& newFile)
{
    file = AudioFile (newFile);
    // A file of zero length counts as unplayable, which hides both buttons and skips auto-play.
    playable = file.getLengthInSeconds() > 0.0;
    description.setText (getAudioFileDescription (file.getInfo()), juce::dontSendNotification);

    if (playable && autoPlayButton.getToggleState())
        startPlaying();

    timerCallback();
}

void AudioFilePreviewComponent::buttonClicked (juce::Button* b)
{
    if (b == &playButton)
    {
        if (isPlaying())
            player.stop();
        else
            startPlaying();

        timerCallback();
    }
    else if (b == &autoPlayButton)
    {
        // The button has already toggled itself by now, so this stores the new state.
        GlobalFunctions::setUserSetting (SettingKeys::audioPreviewAutoPlay, autoPlayButton.getToggleState());
    }
}

void AudioFilePreviewComponent::startPlaying()
{
    // A new preview Edit plays from its start.
    if (file.getLengthInSeconds() > 0.0)
        player.loadFile (file.getFile(), false, nullptr, 0);
}

void AudioFilePreviewComponent::timerCallback()
{
    auto name = isPlaying() ? TRANS ("Stop") : TRANS ("Play");

    // Compared first so that an unchanged label causes no repaint on every tick.
    if (playButton.getButtonText() != name)
    {
        playButton.setButtonText (name);
        playButton.repaint();
    }

    autoPlayButton.setVisible (playable);
    playButton.setVisible (autoPlayButton.isVisible());
}

void AudioFilePreviewComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void AudioFilePreviewComponent::resized()
{
    auto area = getLocalBounds().reduced (6);
    // Caps the column at 300 pixels: a panel 400 wide leaves 388 after the margin, then 300
    // centred.
    area = area.withSizeKeepingCentre (juce::jmin (300, area.getWidth()), area.getHeight());

    autoPlayButton.setBounds (area.removeFromBottom (22));
    area.removeFromBottom (4);
    playButton.setBounds (area.removeFromBottom (22));
    area.removeFromBottom (4);
    description.setBounds (area);
}
