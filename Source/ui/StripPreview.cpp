/*
 * Plays a clip through a private preview Edit and keeps an arrow at the play position. Each drag
 * step calls startPreviewAt, which moves the transport and calls timerCallback directly to place
 * the arrow; endDrag then starts the timer, which makes the same call. The running timer therefore
 * also means that the mouse is up, and only then may a tick have the manager delete the preview.
 */
#include "StripPreview.h"
#include "PreviewVolume.h"
#include "edit/StripWindow.h"
#include "edit/TrackComponentHolder.h"
#include "edit/trackitems/AudioStripBase.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>

using namespace fervaline_engine;

PreviewManager::StripPreview::StripPreview (juce::Component& s)
    : strip (s)
{
    if (auto* audioStrip = dynamic_cast<AudioStripBase*> (&strip))
        clip = &audioStrip->getAudioClip();

    // A clip whose file has no hash, sample rate or length gets no preview Edit. The transport
    // then stays null, and startPreviewAt and endDrag do nothing useful with it.
    if (clip != nullptr)
    {
        auto file = clip->getAudioFile();

        if (file.getHash() != 0 && file.getSampleRate() > 0.0 && file.getLengthInSeconds() > 0.0)
        {
            previewEdit = Edit::createEditForPreviewingClip (*clip);
            insertPreviewVolumeFilter (*previewEdit, 0);
            previewEdit->performPendingGraphRebuild();
            transport = &previewEdit->getTransport();
            transport->updatePlaybackContext (false);
        }
    }

    if (auto* window = strip.findParentComponentOfClass<StripWindow>())
        cursorPosition.referTo (window->getEditViewState().getCursorPositionAsValue());

    cursorPosition.addListener (this);
}

PreviewManager::StripPreview::~StripPreview()
{
    stopTimer();
    cursorPosition.removeListener (this);

    // The transport belongs to the preview Edit, so it must stop and give up its playback context
    // before the Edit goes.
    if (transport != nullptr)
    {
        transport->stop (TransportControl::StopOptions {});
        transport->freePlaybackContext();
    }

    arrow = nullptr;
    previewEdit = nullptr;
}

//==============================================================================
void PreviewManager::StripPreview::startPreviewAt (double t)
{
    // Stopped first so that the direct timerCallback below sees no running timer and cannot delete
    // this object in the middle of a drag.
    stopTimer();

    if (transport == nullptr || clip == nullptr)
        return;

    // For a clip from 2 s to 5 s, a drag at 5.005 s still plays, while one at 5.02 s stops the
    // sound and removes the arrow.
    if (clip->getStart() <= t && t < clip->getEnd() + endMargin)
    {
        transport->stop (TransportControl::StopOptions {});
        transport->setCurrentPosition (t, false, false);

        if (! transport->isPlaying())
            transport->play (false);

        transport->setUserDragging (true);
        // Renewed at each step inside the clip, giving valueChanged the position to compare with.
        cursorAtDrag = cursorPosition.getValue();
        timerCallback();
    }
    else
    {
        transport->stop (TransportControl::StopOptions {});
        arrow = nullptr;
    }
}

void PreviewManager::StripPreview::endDrag()
{
    if (transport == nullptr)
        return;

    transport->setUserDragging (false);
    startTimer (timerIntervalMs);
}

void PreviewManager::StripPreview::timerCallback()
{
    if (previewEdit == nullptr)
    {
        stopTimer();
        return;
    }

    auto* track = collectAudioTracks (*previewEdit).getFirst();

    if (track == nullptr || clip == nullptr)
        return;

    // The strip's clip may be moved or trimmed during the preview, so the copy takes over its
    // position each time.
    if (auto* copy = track->getClips().getFirst())
        copy->setPosition (clip->getStart(), clip->getLength(), clip->getOffset());

    auto* holder = strip.findParentComponentOfClass<TrackComponentHolder>();

    if (holder == nullptr)
        return;

    if (arrow == nullptr)
    {
        arrow = std::make_unique<ArrowComponent>();
        holder->getTopLevelComponent()->addAndMakeVisible (*arrow);
    }

    auto x = holder->timeToX (transport->getPosition());
    auto* parent = arrow->getParentComponent();
    // One pixel wide and as high as the strip, in the holder's coordinates; converted next to
    // those of the arrow's parent.
    auto line = holder->getLocalArea (&strip, strip.getLocalBounds()).withWidth (1).withX (x);
    auto area = parent->getLocalArea (holder, line).toFloat();
    arrow->setArrowArea (area);

    // Only once the mouse is up: a drag moves the arrow itself.
    if (isTimerRunning())
    {
        // Widened by 2 pixels on each side, so an arrow right at the strip's edge doesn't end the
        // preview.
        auto inStrip = strip.getLocalArea (parent, area).expanded (2.0f, 0.0f);

        if (! inStrip.intersects (strip.getLocalBounds().toFloat()) || ! strip.isShowing())
            if (auto* manager = PreviewManager::getInstanceWithoutCreating())
                manager->deleteStripPreview();  // deletes this
    }
}

void PreviewManager::StripPreview::valueChanged (juce::Value&)
{
    // The notice comes asynchronously: a move made by the press that started the audition (the
    // first click of the double-click) may arrive after the release, and is no move away.
    if (! strip.isMouseButtonDown() && cursorPosition.getValue() != cursorAtDrag)
        if (auto* manager = PreviewManager::getInstanceWithoutCreating())
            manager->deleteStripPreview();
}

//==============================================================================
PreviewManager::StripPreview::ArrowComponent::ArrowComponent()
{
    setInterceptsMouseClicks (false, false);
}

void PreviewManager::StripPreview::ArrowComponent::setArrowArea (juce::Rectangle<float> area)
{
    if (area != arrowArea)
    {
        arrowArea = area;
        repaint();
    }

    // The margins leave room for the triangles and their outline: a line at x 100 gives bounds
    // starting at 91, which is 8 for the half width and 1 more.
    setBounds (area.getSmallestIntegerContainer()
                   .expanded (arrowHalfWidth, arrowHeight)
                   .expanded (1));
}

void PreviewManager::StripPreview::ArrowComponent::paint (juce::Graphics& g)
{
    // Back to local coordinates, keeping any fraction: a line at 100.5 with bounds from 91 is
    // drawn at 9.5.
    const auto x = arrowArea.getX() - (float) getX();
    const auto h = (float) getHeight();
    const auto w = (float) arrowHalfWidth, a = (float) arrowHeight;

    juce::Path p;
    p.addTriangle (x - w, 0.0f, x + w, 0.0f, x, a);
    p.addTriangle (x - w, h, x + w, h, x, h - a);

    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.fillPath (p);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (p, juce::PathStrokeType (1.0f));
}
