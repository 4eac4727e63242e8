#include "AudioFileThumbnailPlayer.h"
#include "../ColourVariables.h"

#include <fervaline_engine/playback/fervaline_TransportControl.h>

juce::Path AudioFileThumbnailPlayer::createPlayShape()
{
    juce::Path p;
    p.addTriangle (0.0f, 0.0f, 0.0f, 100.0f, 100.0f, 50.0f);
    return p.createPathWithRoundedCorners (10.0f);
}

juce::Path AudioFileThumbnailPlayer::createStopShape()
{
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 100.0f, 100.0f);
    return p.createPathWithRoundedCorners (10.0f);
}

AudioFileThumbnailPlayer::AudioFileThumbnailPlayer()
{
    playButton.setBorderSize (juce::BorderSize<int> (4));
    updatePlayShape();

    juce::Path circle;
    circle.addEllipse (0.0f, 0.0f, 100.0f, 100.0f);
    backgroundButton.setShape (circle, false, true, false);
    backgroundButton.setInterceptsMouseClicks (false, false);

    addMouseListener (this, true);
    playButton.addListener (this);
    addAndMakeVisible (thumbnail);
    addChildComponent (backgroundButton);
    addChildComponent (playButton);

    player.addChangeListener (this);
    lookAndFeelChanged();
}

AudioFileThumbnailPlayer::~AudioFileThumbnailPlayer()
{
    stopTimer();
    player.removeChangeListener (this);
    removeMouseListener (this);
}

void AudioFileThumbnailPlayer::lookAndFeelChanged()
{
    const auto normal = light.withMultipliedAlpha (0.9f);
    const auto over = normal.brighter (0.4f);
    playButton.setColours (normal, over, over);

    const auto back = dark.withMultipliedAlpha (0.6f);
    backgroundButton.setColours (back, back, back);
    backgroundButton.setOutline (normal, 1.0f);
}

void AudioFileThumbnailPlayer::showButtonsIfMouseOver (const juce::MouseEvent& e)
{
    // The local bounds rather than contains(), which also asks the window (none in tests).
    const bool visible = getLocalBounds().contains (e.getEventRelativeTo (this).getPosition());
    backgroundButton.setVisible (visible);
    playButton.setVisible (visible);
}

void AudioFileThumbnailPlayer::resized()
{
    thumbnail.setBounds (getLocalBounds());
    playButton.setBounds (getLocalBounds().withSizeKeepingCentre (getHeight(), getHeight()).reduced (1));
    backgroundButton.setBounds (playButton.getBounds());
}

void AudioFileThumbnailPlayer::updatePlayShape()
{
    showingStop = player.getTransport() != nullptr && player.isPlaying();
    playButton.setShape (showingStop ? stopShape : playShape, false, true, true);
    playButton.repaint();
}

void AudioFileThumbnailPlayer::buttonClicked (juce::Button*)
{
    if (player.getTransport() != nullptr && player.isPlaying())
    {
        player.stop();
    }
    else
    {
        player.loadFile (thumbnail.getFile().getFile(), false, nullptr, 0);
        startTimer (endCheckIntervalMs);
    }

    updatePlayShape();
}

void AudioFileThumbnailPlayer::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &player)
        updatePlayShape();
}

void AudioFileThumbnailPlayer::timerCallback()
{
    const double proportion = player.getPreviewEdit() != nullptr ? player.getProportion() : -1.0;

    if (proportion < 0.0)
        return;

    if (juce::jmin (proportion, 1.0) >= 1.0)
    {
        stopTimer();
        player.stop();
        player.setPosition (0.0);
        updatePlayShape();
    }
}
