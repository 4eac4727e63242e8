/*
 * Shows, places and hides the pop-out keyboard and carries the helpers that act on every live one.
 * mouseEnteredStrip shows it and builds the toolbar; from then on a repeating timer asks
 * shouldStay and calls hidePopup when the answer is no. The toolbar is a child of the pop-out's
 * parent rather than of the pop-out, so moved has to place it and deleteToolbar has to delete it.
 * All instances share the list of live pop-outs and the pointer to the current one, and the
 * destructor takes the object out of both.
 */
#include "MidiPopoutKeyboard.h"
#include "KeyboardComp.h"
#include "KeyboardResizerComp.h"
#include "MidiStripToolbar.h"
#include "MidiToolStatus.h"
#include "../ColourVariables.h"
#include "../edit/StripWindow.h"
#include "../edit/TrackComponent.h"
#include "../edit/trackitems/MidiStrip.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    // Not an owner. Painting and gaining a parent set it; the destructor and the timer's
    // row-is-gone branch reset it, so that it does not outlive its target.
    MidiPopoutKeyboard* currentKeyboard = nullptr;

    // Every pop-out alive, so that the process-wide helpers reach them without walking windows.
    juce::Array<MidiPopoutKeyboard*>& livePopouts()
    {
        static juce::Array<MidiPopoutKeyboard*> popouts;
        return popouts;
    }

    // Empty until the first read or write. After that the stored setting is not read again, so a
    // change has to go through setPopupOnLeft to be noticed.
    std::optional<bool> popupOnLeftCache;
}

MidiPopoutKeyboard::MidiPopoutKeyboard (TrackComponent& r, MidiToolStatus& status)
    : row (&r), toolStatus (&status)
{
    // Made first, because both resizers are handed a pointer to it.
    keyboard = std::make_unique<KeyboardComp> (&r, status);
    topResizer = std::make_unique<KeyboardResizerComp> (true, keyboard.get());
    bottomResizer = std::make_unique<KeyboardResizerComp> (false, keyboard.get());

    addAndMakeVisible (*keyboard);
    addAndMakeVisible (*topResizer);
    addAndMakeVisible (*bottomResizer);

    livePopouts().add (this);
    startTimer (timerIntervalMs);
}

MidiPopoutKeyboard::~MidiPopoutKeyboard()
{
    stopTimer();
    // Comes while the row and the children are still usable: it silences the guide notes and
    // deletes the toolbar, which was given a pointer to this object.
    hidePopup();
    livePopouts().removeFirstMatchingValue (this);

    if (currentKeyboard == this)
        currentKeyboard = nullptr;

    topResizer = nullptr;
    bottomResizer = nullptr;
    keyboard = nullptr;
}

TrackComponent* MidiPopoutKeyboard::getTrackComponent() const noexcept    { return row.getComponent(); }
MidiStripToolbar* MidiPopoutKeyboard::getToolbar() const noexcept         { return toolbar.getComponent(); }

MidiPopoutKeyboard* MidiPopoutKeyboard::getCurrent() noexcept
{
    return currentKeyboard;
}

void MidiPopoutKeyboard::makeCurrent()
{
    currentKeyboard = this;
}

//==============================================================================
void MidiPopoutKeyboard::mouseEnteredStrip()
{
    setVisible (true);
    repaint();

    auto* parent = getParentComponent();

    // Later entries reuse the toolbar until hidePopup deletes it. With no parent yet there is
    // nowhere to put one, and the next entry tries again.
    if (toolbar == nullptr && row != nullptr && parent != nullptr)
    {
        auto* t = new MidiStripToolbar (this, &row->getSelectionManager());
        parent->addChildComponent (t);
        toolbar = t;
        t->setVisible ((bool) GlobalFunctions::getUserSetting (SettingKeys::autoShowMidiToolbar));
        // Places the new toolbar, which works only now that it has a parent and the member points
        // to it.
        moved();
    }

    if (toolbar != nullptr)
        toolbar->toFront (false);

    startTimer (timerIntervalMs);
}

void MidiPopoutKeyboard::hidePopup()
{
    if (isVisible())
    {
        if (auto* track = row != nullptr ? dynamic_cast<AudioTrack*> (&row->getTrack()) : nullptr)
        {
            auto* strip = findMidiStripForClip (track);
            // The take count is checked before the current take's list is fetched; without a strip
            // or a take, channel 1 is used.
            const bool hasTake = strip != nullptr && strip->getMidiClip().getNumTakes (true) > 0;
            track->turnOffGuideNotes (hasTake ? strip->getMidiClip().getCurrentTakeList().getMidiChannel() : 1);
        }

        setVisible (false);
    }

    deleteToolbar();
}

void MidiPopoutKeyboard::toggleToolbarVisibility()
{
    if (isVisible() && toolbar != nullptr)
        toolbar->setVisible (! toolbar->isVisible());
}

void MidiPopoutKeyboard::deleteToolbar()
{
    if (toolbar != nullptr)
        delete toolbar.getComponent();

    toolbar = nullptr;
}

void MidiPopoutKeyboard::setHighlightedNotes (const juce::Array<int>& notes, const juce::Array<int>& velocities,
                                              int value, const juce::String& name)
{
    // Repeating the same note numbers costs no repaint.
    if (notes == highlightedNotes)
        return;

    keyboard->updateMouseInfo (notes, velocities, value, name);
    highlightedNotes = notes;
    keyboard->repaint();
}

void MidiPopoutKeyboard::clearHighlightedNotes()
{
    setHighlightedNotes ({}, {}, -1, {});
}

//==============================================================================
bool MidiPopoutKeyboard::shouldStay() const
{
    auto* clipTrack = row != nullptr ? dynamic_cast<ClipTrack*> (&row->getTrack()) : nullptr;

    if (clipTrack == nullptr)
        return true;   // nothing to decide for other rows

    bool hasMidi = false;

    for (auto* c : clipTrack->getClips())
        hasMidi = hasMidi || c->isMidi();

    // The mouse is polled in screen coordinates because row, pop-out and toolbar are separate
    // components, and the mouse may be over none of them.
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    auto isInside = [&] (const juce::Component* c)
    {
        return c != nullptr && c->isShowing() && c->getScreenBounds().contains (mouse);
    };

    const bool near = isInside (row.getComponent()) || isInside (this) || isInside (toolbar.getComponent());
    return pinned || (near && hasMidi && findMidiStripForClip (clipTrack) != nullptr);
}

void MidiPopoutKeyboard::timerCallback()
{
    if (row == nullptr)
    {
        setVisible (false);
        deleteToolbar();
        stopTimer();

        if (currentKeyboard == this)
            currentKeyboard = nullptr;

        return;
    }

    // The timer repeats, so returning here only puts the decision off to a later tick.
    if (juce::Component::getCurrentlyModalComponent() != nullptr
         || juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        return;

    if (dynamic_cast<ClipTrack*> (&row->getTrack()) == nullptr)
        return;

    if (! shouldStay())
        hidePopup();
}

//==============================================================================
void MidiPopoutKeyboard::paint (juce::Graphics&)
{
    makeCurrent();

    if (row == nullptr || row->getWidth() == 0 || row->getParentComponent() == nullptr || ! row->isVisible())
    {
        // Not from inside paint: hiding repaints the parent.
        juce::Component::SafePointer<MidiPopoutKeyboard> safeThis (this);
        juce::MessageManager::callAsync ([safeThis] { if (safeThis != nullptr) safeThis->hidePopup(); });
    }
}

void MidiPopoutKeyboard::paintOverChildren (juce::Graphics& g)
{
    g.setColour (dark);
    // The union of the two resizers also spans the keys between them, so one rectangle frames all
    // three.
    g.drawRect (topResizer->getBounds().getUnion (bottomResizer->getBounds()));
}

void MidiPopoutKeyboard::resized()
{
    auto area = getLocalBounds();

    // In an edit window the keys end where the note editor does.
    if (auto* window = row != nullptr ? row->findParentComponentOfClass<StripWindow>() : nullptr)
    {
        auto& view = window->getEditViewState();

        // The second fraction is taken of what the first leaves. With a height of 400 and
        // fractions of 0.25 and 0.5, the controllers take 100, the velocities 150 of the remaining
        // 300, and 150 stay for keys and resizers.
        if (toolStatus->getShowControllers())
            area.removeFromBottom (juce::roundToInt (area.getHeight() * view.midiControllerHeight.get()));

        if (toolStatus->getShowVelocities())
            area.removeFromBottom (juce::roundToInt (area.getHeight() * view.midiVelocityHeight.get()));
    }

    topResizer->setBounds (area.removeFromTop (resizerHeight));
    bottomResizer->setBounds (area.removeFromBottom (resizerHeight));
    keyboard->setBounds (area);
}

void MidiPopoutKeyboard::moved()
{
    auto* t = toolbar.getComponent();
    auto* parent = t != nullptr ? t->getParentComponent() : nullptr;

    if (parent == nullptr || row == nullptr)
        return;

    // The row may have another parent than the toolbar, so its origin is converted first. A row
    // top at 200 puts the toolbar at 218.
    const int rowTop = parent->getLocalPoint (row.getComponent(), juce::Point<int>()).y;
    t->setTopLeftPosition (getRight(), rowTop + resizerHeight);
}

void MidiPopoutKeyboard::mouseMove (const juce::MouseEvent&)
{
    // Restarting resets the countdown, so the next check comes a full interval after the last
    // move.
    startTimer (timerIntervalMs);
}

void MidiPopoutKeyboard::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The current pop-out may be another one than this, hence the event is made relative to the
    // target's own keyboard.
    auto* target = currentKeyboard != nullptr ? currentKeyboard : this;
    target->keyboard->mouseWheelMove (e.getEventRelativeTo (target->keyboard.get()), wheel);
}

void MidiPopoutKeyboard::parentHierarchyChanged()
{
    if (getParentComponent() == nullptr)
        return;

    // The one before hides at its next tick, unless the mouse is still near it.
    if (currentKeyboard != nullptr && currentKeyboard != this)
        currentKeyboard->startTimer (timerIntervalMs);

    currentKeyboard = this;
}

//==============================================================================
bool isPopupOnLeft()
{
    if (! popupOnLeftCache.has_value())
        popupOnLeftCache = (bool) GlobalFunctions::getUserSetting (SettingKeys::midiPopupOnLeft);

    return *popupOnLeftCache;
}

void setPopupOnLeft (bool onLeft)
{
    popupOnLeftCache = onLeft;
    GlobalFunctions::setUserSetting (SettingKeys::midiPopupOnLeft, onLeft);
}

void toggleAllMidiToolbars()
{
    for (auto* p : livePopouts())
        p->toggleToolbarVisibility();
}

void deleteAllMidiPopups()
{
    // Loops over a copy, as every destructor removes its object from the live list.
    for (auto* p : juce::Array<MidiPopoutKeyboard*> (livePopouts()))
    {
        // A row that still holds this pop-out closes it itself; only one that no row claims is
        // deleted directly.
        if (auto* r = p->getTrackComponent(); r != nullptr && r->getMidiPopup() == p)
            r->closeMidiPopup();
        else
            delete p;
    }
}
