#include "AudioFilePreviewComponent.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileInfo.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

AudioFilePreviewComponent::AudioFilePreviewComponent()
{
    TransportControl::stopAllTransports (false);

    for (auto* b : { &playButton, &autoPlayButton })
    {
        addChildComponent (b);
        b->addListener (this);
    }

    autoPlayButton.setClickingTogglesState (true);
    autoPlayButton.setToggleState (GlobalFunctions::getUserSetting (SettingKeys::audioPreviewAutoPlay), juce::dontSendNotification);

    description.setFont (juce::Font (14.0f));
    description.setJustificationType (juce::Justification::centredBottom);
    addAndMakeVisible (description);

    setSize (50, 50);
    startTimer (150);
}

AudioFilePreviewComponent::~AudioFilePreviewComponent()
{
    stopTimer();
    freePreviewEdit();
}

bool AudioFilePreviewComponent::isPlaying() const
{
    return previewEdit != nullptr && previewEdit->getTransport().isPlaying();
}

void AudioFilePreviewComponent::selectedFileChanged (const juce::File& newFile)
{
    file = AudioFile (newFile);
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
            previewEdit->getTransport().stop (TransportControl::StopOptions {});
        else
            startPlaying();

        timerCallback();
    }
    else if (b == &autoPlayButton)
    {
        GlobalFunctions::setUserSetting (SettingKeys::audioPreviewAutoPlay, autoPlayButton.getToggleState());
    }
}

void AudioFilePreviewComponent::startPlaying()
{
    if (! (file.getLengthInSeconds() > 0.0))
        return;

    freePreviewEdit();
    previewEdit = Edit::createEditForPreviewingFile (file.getFile(), nullptr, false, false, nullptr);

    if (previewEdit == nullptr)
        return;

    // The side panel's preview level joins once its plug-in exists.
    auto& transport = previewEdit->getTransport();
    transport.updatePlaybackContext (false);
    transport.setCurrentPosition (0.0, false, false);
    transport.play (false);
}

void AudioFilePreviewComponent::freePreviewEdit()
{
    if (previewEdit != nullptr)
        previewEdit->getTransport().freePlaybackContext();

    previewEdit = nullptr;
}

void AudioFilePreviewComponent::timerCallback()
{
    auto name = isPlaying() ? TRANS ("Stop") : TRANS ("Play");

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
    area = area.withSizeKeepingCentre (juce::jmin (300, area.getWidth()), area.getHeight());

    autoPlayButton.setBounds (area.removeFromBottom (22));
    area.removeFromBottom (4);
    playButton.setBounds (area.removeFromBottom (22));
    area.removeFromBottom (4);
    description.setBounds (area);
}
