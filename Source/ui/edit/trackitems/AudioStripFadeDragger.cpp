/*
 * Draws a fade handle and turns its mouse gestures into fade changes on the selected audio clips.
 * A press holds the transport, opens an undo transaction and records the present fades. Each drag
 * step takes back the one before and applies the whole mouse movement to the recorded fades, which
 * are matched to the selected clips by index. A popup click stays out of this path and opens the
 * menu of fade behaviours.
 */
#include "AudioStripFadeDragger.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

using namespace fervaline_engine;

AudioStripBase::FadeDragger::FadeDragger (AudioStripBase& s, bool fadeIn)
    : strip (s), clip (s.getAudioClip()), isFadeIn (fadeIn)
{
    setRepaintsOnMouseActivity (true);
}

AudioStripBase::FadeDragger::~FadeDragger() = default;

juce::String AudioStripBase::FadeDragger::getTooltip()
{
    return TRANS ("Changes the length of the fade in/out") + "$fadeinoutdragger";
}

juce::Array<AudioClipBase*> AudioStripBase::FadeDragger::getSelectedAudioClips() const
{
    return strip.getSelectionManager().getSelectedObjectsOf<AudioClipBase>();
}

double AudioStripBase::FadeDragger::getFade (const AudioClipBase& c) const
{
    return isFadeIn ? c.getFadeIn() : c.getFadeOut();
}

juce::Path AudioStripBase::FadeDragger::createHandleShape (int width, int height, bool fadeIn)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    const auto w = bounds.getWidth(), h = bounds.getHeight();

    juce::Path p;
    p.addRectangle (bounds);
    p.addRectangle (bounds.reduced (1.0f));
    // Even-odd filling leaves the overlap of the two rectangles empty, so a frame one pixel wide
    // remains. With non-zero winding the whole handle would be filled.
    p.setUsingNonZeroWinding (false);

    juce::Path diagonal;

    if (fadeIn)
        diagonal.addLineSegment ({ w - 1.5f, 1.5f, 1.5f, h - 1.5f }, 1.0f);
    else
        diagonal.addLineSegment ({ 1.5f, 1.5f, w - 1.5f, h - 1.5f }, 1.0f);

    p.addPath (diagonal);
    return p;
}

void AudioStripBase::FadeDragger::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (isMouseOver() ? 1.0f : 0.8f));
    g.fillRect (getLocalBounds());
    g.setColour (juce::Colours::black);
    g.fillPath (createHandleShape (getWidth(), getHeight(), isFadeIn));
}

void AudioStripBase::FadeDragger::mouseEnter (const juce::MouseEvent&)    { repaint(); }

void AudioStripBase::FadeDragger::mouseExit (const juce::MouseEvent&)
{
    transportHold = nullptr;
    repaint();
}

void AudioStripBase::FadeDragger::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        showFadeMenu();
        return;
    }

    // Assigning the new hold directly would construct it while an old one still exists, so the old
    // one goes first.
    transportHold = nullptr;
    transportHold = std::make_unique<TransportControl::ScopedRebuildHold> (clip.edit.getTransport());
    anyChanged = false;
    // The undo in mouseDrag() takes back the current transaction, so it must begin here to hold
    // this gesture alone.
    clip.edit.getUndoManager().beginNewTransaction();
    // Adding getX() gives a position in the parent's coordinates. The handle moves with the fade
    // it sets, so its own coordinates would shift under the mouse.
    mouseDownX = e.x + getX();
    fadesAtMouseDown.clearQuick();

    for (auto* c : getSelectedAudioClips())
        fadesAtMouseDown.add (getFade (*c));
}

void AudioStripBase::FadeDragger::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || strip.getWidth() <= 0)
        return;

    auto& um = clip.edit.getUndoManager();

    // Each step starts again from the fades at the press, so a gesture is one undo step.
    if (anyChanged && um.getNumActionsInCurrentTransaction() > 0)
        um.undoCurrentTransactionOnly();

    // Pixels become seconds at the strip's scale: with 10 s shown across 500 pixels, 25 pixels to
    // the right are 0.5 s. That lengthens a fade-in by 0.5 s and shortens a fade-out by as much.
    const double delta = (e.x + getX() - mouseDownX)
                           * (strip.getVisibleEndTime() - strip.getVisibleStartTime()) / strip.getWidth();
    const auto clips = getSelectedAudioClips();

    for (int i = 0; i < clips.size(); ++i)
    {
        auto& c = *clips.getUnchecked (i);
        const double before = getFade (c);
        const double wanted = fadesAtMouseDown[i] + (isFadeIn ? delta : -delta);

        if (isFadeIn)
            c.setFadeIn (wanted);
        else
            c.setFadeOut (wanted);

        // The fade is read back, so a setter that leaves it as it was does not count as a change.
        if (getFade (c) != before)
            anyChanged = true;
    }
}

void AudioStripBase::FadeDragger::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    transportHold = nullptr;
    clip.edit.startUndoTransactionTimer();
    fadesAtMouseDown.clear();
}

void AudioStripBase::FadeDragger::showFadeMenu()
{
    const auto behaviour = isFadeIn ? clip.getFadeInBehaviour() : clip.getFadeOutBehaviour();

    MenuModel m;
    m.addItem (1, isFadeIn ? TRANS ("Volume Fade In") : TRANS ("Volume Fade Out"), true, behaviour == AudioClipBase::gainFade);
    m.addItem (2, isFadeIn ? TRANS ("Speed Up") : TRANS ("Slow Down"), true, behaviour != AudioClipBase::gainFade);

    // The handle can be deleted while the menu is open, so no member may be touched before this
    // pointer is checked. A result other than 1 or 2 changes nothing.
    juce::Component::SafePointer<FadeDragger> self (this);
    const int r = ApplicationServices::get().runMenu (m);

    if (self == nullptr || (r != 1 && r != 2))
        return;

    const auto chosen = r == 1 ? AudioClipBase::gainFade : AudioClipBase::speedRamp;

    for (auto* c : getSelectedAudioClips())
    {
        if (isFadeIn && c->getFadeInBehaviour() != chosen)
            c->setFadeInBehaviour (chosen);
        else if (! isFadeIn && c->getFadeOutBehaviour() != chosen)
            c->setFadeOutBehaviour (chosen);
    }
}
