/*
 * Draws the waveform of a chosen file and turns mouse positions into play positions. The player's
 * change messages start or stop a 40 ms timer; ticks, changes and new files all run
 * updatePlayHead(), which shows, hides or moves the line. The mouse methods write to the player
 * and leave the play head alone, since it follows the player's own position.
 */
#include "Thumbnail.h"
#include "../../ColourVariables.h"
#include "../../FilePreviewPlayer.h"
#include "../../LookAndFeelInstances.h"

#include <fervaline_engine/audio_files/fervaline_SmartThumbnail.h>

Thumbnail::Thumbnail (FilePreviewPlayer& p)
    : player (p)
{
    playHead.setFill (juce::FillType (glow));
    // A press on the line itself must reach the thumbnail beneath it.
    playHead.setInterceptsMouseClicks (false, false);
    addChildComponent (playHead);
    player.addChangeListener (this);
}

Thumbnail::~Thumbnail()
{
    player.removeChangeListener (this);
    // The waveform was handed this component, so it goes while the component is still whole.
    waveform = nullptr;
}

void Thumbnail::setFile (const fervaline_engine::AudioFile& file)
{
    if (file.getHash() == 0)
        waveform = nullptr;
    else if (waveform != nullptr)
        waveform->setNewFile (file);
    else
        waveform = std::make_unique<fervaline_engine::SmartThumbnail> (file, *this, nullptr);

    updatePlayHead();
    repaint();
}

fervaline_engine::AudioFile Thumbnail::getFile() const
{
    return waveform != nullptr ? waveform->getAudioFile() : fervaline_engine::AudioFile();
}

void Thumbnail::paint (juce::Graphics& g)
{
    g.setColour (meterBackground);
    g.fillRect (getLocalBounds());

    g.setColour (textColour);

    if (waveform != nullptr)
    {
        waveform->drawChannels (g, getLocalBounds().reduced (1), 0.0, waveform->getTotalLength(), 1.0f);
        return;
    }

    auto height = 12.0f;
    auto* instances = LookAndFeelInstances::getInstanceWithoutCreating();

    if (instances != nullptr && instances->isUsingBuiltInTypeface())
        height *= 1.2f;

    g.setFont (height);
    g.drawText (TRANS ("No File Selected"), getLocalBounds(), juce::Justification::centred, false);
}

void Thumbnail::updatePlayHead()
{
    // The player may be playing another file than the one shown, and then the line stays hidden.
    const bool show = waveform != nullptr && player.isPlaying()
                       && player.getCurrentFile() == waveform->getAudioFile().getFile();

    playHead.setVisible (show);

    if (! show)
        return;

    const juce::Parallelogram<float> area (getPlayHeadArea (player.getProportion(), getWidth(), getHeight()));

    if (playHead.getRectangle() != area)
    {
        playHead.setRectangle (area);
        repaint();
    }
}

juce::Rectangle<float> Thumbnail::getPlayHeadArea (double proportion, int width, int height)
{
    const auto x = (float) (proportion * width);
    // The line is centred on x: a proportion of 0.5 at 200 x 50 gives x = 100 and a 1.5 x 49
    // rectangle at (99.25, 0.5).
    return { x - 0.75f, 0.5f, 1.5f, (float) height - 1.0f };
}

void Thumbnail::moveTo (const juce::MouseEvent& e)
{
    // At a width of 200, x = 150 gives 0.75, and a drag out to x = 260 is held at 1.0.
    if (getWidth() > 0)
        player.setPositionAsProportion (juce::jmin (1.0, e.position.x / (double) getWidth()));
}

void Thumbnail::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != this || getWidth() <= 0)
        return;

    player.setUserDragging (true);
    moveTo (e);
}

void Thumbnail::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        moveTo (e);
}

void Thumbnail::mouseUp (const juce::MouseEvent&)
{
    player.setUserDragging (false);
}

void Thumbnail::lookAndFeelChanged()
{
    playHead.setFill (juce::FillType (glow));
}

void Thumbnail::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (player.isPlaying())
        startTimer (40);
    else
        stopTimer();

    // Once the timer has stopped no tick follows, so this call is what hides the line.
    updatePlayHead();
}

void Thumbnail::timerCallback()
{
    updatePlayHead();
}
