/*
 * Swaps the item on show and keeps the waveform, the overlay and the play button in step with it.
 * setItem tears the old set down, builds a new one only for a playable wave file and then lays out
 * again; overlay, thumbnail and item are set or null together. The player's change messages drive
 * the button's text, so it also follows playback started with the mouse.
 */
#include "MediaPreviewView.h"
#include "../ColourVariables.h"

#include <fervaline_engine/audio_files/fervaline_SmartThumbnail.h>

using namespace fervaline_engine;

MediaPreviewView::MediaPreviewView()
{
    addChildComponent (playButton);
    playButton.onClick = [this]
    {
        if (overlay != nullptr)
            overlay->togglePlayback();
    };
}

MediaPreviewView::~MediaPreviewView()
{
    setItem (nullptr);
}

void MediaPreviewView::setItem (ProjectItem::Ptr newItem)
{
    if (newItem == item)
        return;

    // The player lives inside the overlay, so this view must leave its listeners before the
    // overlay is destroyed.
    if (overlay != nullptr)
        overlay->getPlayer().removeChangeListener (this);

    overlay = nullptr;
    thumbnail = nullptr;
    item = nullptr;

    if (newItem != nullptr && newItem->getType() == "wave")
    {
        AudioFile file (newItem->getSourceFile());

        if (file.isValid() && file.getLengthInSeconds() > 0.0)
        {
            item = newItem;
            thumbnail = std::make_unique<SmartThumbnail> (file, *this, nullptr);
            overlay = std::make_unique<MediaPreviewOverlayComponent> (item, nullptr, 0.0, file.getLengthInSeconds());
            overlay->setPlayRange (0.0, file.getLengthInSeconds());
            overlay->getPlayer().addChangeListener (this);
            addAndMakeVisible (*overlay);
        }
    }

    playButton.setVisible (item != nullptr);
    updatePlayButton();
    // The view's own size has not changed, so a new overlay gets its bounds only through this
    // call.
    resized();
    repaint();
}

juce::Rectangle<int> MediaPreviewView::getWaveformArea() const
{
    // The 64 pixels are the button's 56 and a gap of 8. Both resized and paint use this area, so a
    // time under the mouse matches the drawing.
    return getLocalBounds().reduced (4).withTrimmedLeft (64);
}

void MediaPreviewView::resized()
{
    auto r = getLocalBounds().reduced (4);
    playButton.setBounds (r.removeFromLeft (56).withSizeKeepingCentre (56, juce::jmin (22, r.getHeight())));

    if (overlay != nullptr)
        overlay->setBounds (getWaveformArea());
}

void MediaPreviewView::paint (juce::Graphics& g)
{
    if (thumbnail == nullptr)
        return;

    auto area = getWaveformArea();
    g.setColour (background);
    g.fillRect (area);
    g.setColour (glowMedium);
    thumbnail->drawChannels (g, area, 0.0, thumbnail->getTotalLength(), 1.0f);
}

void MediaPreviewView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updatePlayButton();
}

void MediaPreviewView::updatePlayButton()
{
    const bool playing = overlay != nullptr && overlay->getPlayer().isPlaying();
    playButton.setButtonText (playing ? TRANS ("Stop") : TRANS ("Play"));
}
