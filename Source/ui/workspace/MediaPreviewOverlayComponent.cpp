/*
 * Turns mouse positions over a waveform into positions of a preview player, and the player's
 * position back into a drawn marker. A press or drag moves the transport through moveTransportTo,
 * and a release loads the file if there is no preview yet and then plays. While the timer runs,
 * each tick takes the time from the mouse or the player and repaints only the strips that changed.
 * A markerPosition of -1 means that no marker is shown.
 */
#include "MediaPreviewOverlayComponent.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>

using namespace fervaline_engine;

MediaPreviewOverlayComponent::MediaPreviewOverlayComponent (ProjectItem::Ptr projectItem, Clip* clip,
                                                            double start, double end)
    : item (std::move (projectItem)), viewStart (start), viewEnd (end)
{
    setWantsKeyboardFocus (true);
    player.addChangeListener (this);

    if (item != nullptr)
        file = item->getSourceFile();

    if (auto* audioClip = dynamic_cast<AudioClipBase*> (clip))
    {
        // A clip with takes uses its playback file in any case; without takes the item's source
        // gives way only to a valid playback file that differs from it. A null clip fails the cast
        // and leaves the source file.
        auto playback = audioClip->getPlaybackFile();

        if (audioClip->hasAnyTakes() || (! playback.isNull() && playback.getFile() != file))
            file = playback.getFile();
    }
}

MediaPreviewOverlayComponent::~MediaPreviewOverlayComponent()
{
    stopTimer();
    player.removeChangeListener (this);
}

//==============================================================================
void MediaPreviewOverlayComponent::startPreview()
{
    player.loadFile (file, false, nullptr, 0);
    markerPosition = lowestTime;
    startTimer (timerIntervalMs);
}

void MediaPreviewOverlayComponent::stopPreview()
{
    // The marker is left alone here: the next tick or change message that finds no preview Edit
    // clears it.
    player.unloadFile();
    repaint();
}

void MediaPreviewOverlayComponent::togglePlayback()
{
    if (player.isPlaying())
        stopPreview();
    else
        startPreview();
}

void MediaPreviewOverlayComponent::setPlayRange (double lowest, double highest)
{
    lowestTime = lowest;
    highestTime = highest;
}

void MediaPreviewOverlayComponent::setHighlightRange (double start, double end)
{
    if (start != highlightStart || end != highlightEnd)
    {
        highlightStart = start;
        highlightEnd = end;
        repaint();
    }
}

double MediaPreviewOverlayComponent::xToTime (int x) const
{
    // A width of 0 is taken as 1 to avoid dividing by zero. With a view of 0 to 10 s and 200
    // pixels, x = 50 gives 2.5 s.
    return viewStart + (viewEnd - viewStart) * x / juce::jmax (1, getWidth());
}

float MediaPreviewOverlayComponent::timeToX (double time) const
{
    return viewEnd > viewStart ? (float) ((time - viewStart) / (viewEnd - viewStart) * getWidth()) : 0.0f;
}

juce::String MediaPreviewOverlayComponent::getTooltip()
{
    return TRANS ("Click and drag to preview this clip") + "$clippreviewwindow";
}

//==============================================================================
void MediaPreviewOverlayComponent::moveTransportTo (double time)
{
    // setPosition tells the player's listeners.
    if (player.getTransport() != nullptr)
        player.setPosition (time);
}

void MediaPreviewOverlayComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isShiftDown())
        setHighlightRange (xToTime (e.x), xToTime (e.x));

    // A press counts as the first drag step; the position is sent again after the stop, so the
    // pressed time is the last thing the player is told.
    mouseDrag (e);
    player.stop();
    dragPosition = xToTime (e.x);
    moveTransportTo (dragPosition);
}

void MediaPreviewOverlayComponent::mouseDrag (const juce::MouseEvent& e)
{
    juce::Thread::yield();
    dragPosition = xToTime (e.x);
    moveTransportTo (dragPosition);
}

void MediaPreviewOverlayComponent::mouseUp (const juce::MouseEvent& e)
{
    if (player.getPreviewEdit() == nullptr)
    {
        player.loadFile (file, false, nullptr, 0);
        markerPosition = lowestTime;
        startTimer (timerIntervalMs);
    }

    // The limit is applied on release and not while dragging: with a play range of 0 to 10 s, a
    // drag to 12 s starts playing at 10 s.
    dragPosition = limitToPlayRange (xToTime (e.x));
    moveTransportTo (dragPosition);
    player.play();
}

void MediaPreviewOverlayComponent::timerCallback()
{
    const bool pressed = isMouseButtonDown();

    if (! pressed && player.getPreviewEdit() == nullptr)
    {
        if (markerPosition >= 0.0)
            repaintMarkerStrip (markerPosition);

        markerPosition = -1.0;
        return;
    }

    auto position = limitToPlayRange (pressed ? dragPosition : player.getPosition());

    if (position > viewEnd)
    {
        stopPreview();
        return;
    }

    if (position != markerPosition)
    {
        // Both places need a repaint, or the previous marker would stay on screen.
        repaintMarkerStrip (position);
        repaintMarkerStrip (markerPosition);
        markerPosition = position;
    }
}

void MediaPreviewOverlayComponent::repaintMarkerStrip (double time)
{
    // Six pixels cover the marker's 2.2 even after the cast drops the fraction: at x = 100.7 the
    // strip is 97 to 103 and the marker 99.6 to 101.8.
    repaint ((int) timeToX (time) - 3, 0, 6, getHeight());
}

void MediaPreviewOverlayComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &player && player.getPreviewEdit() == nullptr)
    {
        stopTimer();
        markerPosition = -1.0;
        repaint();
    }
}

//==============================================================================
void MediaPreviewOverlayComponent::paint (juce::Graphics& g)
{
    if (highlightStart != highlightEnd)
    {
        auto x1 = timeToX (getHighlightStart()), x2 = timeToX (getHighlightEnd());
        g.setColour (juce::Colours::red.withAlpha (0.3f));
        g.fillRect (juce::Rectangle<float> (x1, 0.0f, x2 - x1, (float) getHeight()));
    }

    if (markerPosition >= 0.0)
    {
        g.setColour (glow.withAlpha (0.8f));
        g.fillRect (juce::Rectangle<float> (timeToX (markerPosition) - 1.1f, 0.0f, 2.2f, (float) getHeight()));
    }
}
