/*
 * Draws the bar over a clip strip and turns mouse gestures on it, and on its handles, into drag
 * operations, toggles and menus. A press or drag reaches startDrag, each further step goes through
 * dragTo, and the release ends in endDrag, with dragOperation as the one piece of state the bar
 * and its handles share. A handle does not apply a drag event at once: it stores the position and
 * lets an asynchronous update pass it to the bar. Menus are shown after the mouse handler has
 * returned, so their answers hold a counted reference to the clip and check that it is still on a
 * track.
 */
#include "StripComponentButtons.h"
#include "TrackItemComponent.h"
#include "../EditDrawing.h"
#include "../StripWindow.h"
#include "../../FervalineLookAndFeelMethods.h"
#include "../../PredefinedGraphics.h"
#include "../../plugins/ChoosePluginFromMenu.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_ClipEffect.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace
{
    // Gives null both for a null item and for an item that is not a clip, so callers need a single
    // test.
    Clip* asClip (TrackItem* item)             { return dynamic_cast<Clip*> (item); }

    /** A clip that is still on a track when a menu answers. */
    bool isStillInEdit (const Clip::Ptr& c)     { return c != nullptr && c->getClipTrack() != nullptr; }

    // Type of the child tree under a clip's state that holds its effects; the presence of this
    // child is what counts as "has effects" throughout this file.
    const juce::Identifier effectsType ("EFFECTS");

    /** Shows the menu from the message loop, once the mouse handler that asked has returned,
        and hands the answer on: by then the clip may be gone, which the answer checks. */
    void showMenuLater (juce::PopupMenu menu, std::function<void (int)> onAnswer)
    {
        juce::MessageManager::callAsync ([menu = std::move (menu), onAnswer = std::move (onAnswer)]
                                         {
                                             onAnswer (ApplicationServices::get().showMenu (menu));
                                         });
    }
}

//==============================================================================
StripComponentButtons::StripComponentButtons (TrackItem* c, TrackItemComponent* o, bool createButtons)
    : clip (c), owner (o)
{
    if (createButtons)
    {
        // The handles start hidden, and resized() decides which of them show. A bar built with
        // createButtons false skips this and makes its own set through addHandle.
        for (int mode = 0; mode <= DragClipsOperation::plainEnd; ++mode)
            addChildComponent (buttons.add (new StripDraggerButton (*this, mode)));

        setVisible (true);
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }
}

// The handles go first because each holds a reference to this bar and may have a step queued; its
// destructor cancels that step while the bar's members are all still there.
StripComponentButtons::~StripComponentButtons()
{
    // A drag under way ends its audible-trim preview with it.
    buttons.clear();
    dragOperation = nullptr;
}

// The new handle stays hidden until something places it. The resized() below gives modes 9 and 10
// no place, so a bar using them has to lay them out itself.
StripComponentButtons::StripDraggerButton& StripComponentButtons::addHandle (int mode)
{
    auto* b = buttons.add (new StripDraggerButton (*this, mode));
    addChildComponent (b);
    return *b;
}

// Returns the first handle with the mode, so two handles of the same mode would leave the second
// one unreachable from here.
StripComponentButtons::StripDraggerButton* StripComponentButtons::getButton (int mode) const
{
    for (auto* b : buttons)
        if (b->getMode() == mode)
            return b;

    return nullptr;
}

juce::String StripComponentButtons::getTooltip()
{
    return TRANS ("Click and drag to change this clip's position and track") + "$clipdraggerbar";
}

void StripComponentButtons::paint (juce::Graphics& g)
{
    const bool selected = owner != nullptr && owner->isShownSelected();

    if (auto* lf = EditDrawing::findLookAndFeel (*this))
        lf->drawStripButtonBackground (g, getLocalBounds().reduced (1).toFloat(), selected ? 1.0f : 0.5f);
}

// A start exactly at the parent's left edge (x of 0) still counts as on screen; without an owner
// there is nothing to clip it, so it counts as visible.
bool StripComponentButtons::isStartOnScreen() const
{
    return owner == nullptr || owner->getX() >= 0;
}

// Likewise, a right edge that equals the parent's width is still on screen. With a parent 800
// wide, 800 passes and 801 does not.
bool StripComponentButtons::isEndOnScreen() const
{
    if (owner == nullptr)
        return true;

    auto* parent = owner->getParentComponent();
    return parent == nullptr || owner->getRight() <= parent->getWidth();
}

void StripComponentButtons::resized()
{
    if (buttons.isEmpty())
        return;

    const int w = getWidth(), h = getHeight();
    // Handles take a tenth of the width, but never more than the height less 5. A bar of 200 x 20
    // gives min (20, 15) = 15.
    const int c = juce::jmin (juce::roundToInt (0.1 * w), h - 5);

    // Below the minimum size no handle shows, which leaves the whole bar as a drag area. A bar 40
    // wide gives 4 and ends here.
    if (c < minHandleSize)
    {
        for (auto* b : buttons)
            b->setVisible (false);

        return;
    }

    const int half = w / 2;
    auto* theClip = asClip (clip);
    auto* audioClip = dynamic_cast<AudioClipBase*> (clip);
    const bool startVisible = isStartOnScreen(), endVisible = isEndOnScreen();

    struct Place { int x; bool visible; };

    // Modes 0 and 1 hang on the left edge, 7 and 8 on the right, and the rest are set out around
    // the middle. For 200 x 20, with c = 15 and half = 100, modes 0 to 8 land at x = 2, 17, 74,
    // 89, 111, 126, 143, 168 and 183. Handles of an edge that is scrolled out of view are hidden,
    // while mode 2, which moves both edges, needs just one of them in view.
    auto placeFor = [&] (int mode) -> Place
    {
        switch (mode)
        {
            case 0:  return { 2, startVisible };
            case 1:  return { c + 2, startVisible };
            case 2:  return { half - 7 * c / 4, startVisible || endVisible };
            case 3:  return { half - 3 * c / 4, true };
            case 4:  return { half + 3 * c / 4, theClip != nullptr && theClip->canLoop() };
            case 5:  return { half + 7 * c / 4, theClip != nullptr };
            case 6:  return { half + 7 * c / 4 + 2 + c,
                              audioClip != nullptr && audioClip->canUseProxy() && w >= minWidthForEffectsButton };
            case 7:  return { w - 2 * c - 2, endVisible };
            case 8:  return { w - c - 2, endVisible };
            default: return { 0, false };   // 9 and 10 belong to the marker bar
        }
    };

    for (auto* b : buttons)
    {
        auto place = placeFor (b->getMode());
        b->setBounds (place.x, 1, c, h - 2);
        b->setVisible (place.visible);
    }
}

// A blocked axis keeps the coordinate of the press, so the operation sees no movement along it.
// With horizontal drags off, a press at (10, 4) and an event at (50, 9) give (10, 9).
juce::Point<int> StripComponentButtons::limitToAllowedDirections (const juce::MouseEvent& e) const
{
    auto p = e.getPosition();
    auto down = e.getMouseDownPosition();

    if (! allowHorizontal)  p.x = down.x;
    if (! allowVertical)    p.y = down.y;

    return p;
}

//==============================================================================
void StripComponentButtons::startDrag (const juce::MouseEvent& e, int mode, bool stretch)
{
    // An earlier operation is destroyed before the new one is built, so two never exist at once.
    // If there is no owner or no enclosing StripWindow, the pointer stays null and the later
    // dragTo calls do nothing.
    dragOperation = nullptr;

    if (owner == nullptr)
        return;

    if (auto* window = findParentComponentOfClass<StripWindow>())
        dragOperation = std::make_unique<DragClipsOperation> (*window, *owner, e, mode, stretch);
}

void StripComponentButtons::dragTo (const juce::MouseEvent& e)
{
    if (dragOperation == nullptr)
        return;

    auto text = dragOperation->drag (e);

    // A step without text leaves the previous bubble and lastBubbleText as they were.
    if (text.isNotEmpty())
    {
        lastBubbleText = text;
        GlobalFunctions::showBubbleMessageAt (text, this, getLocalBounds(), 0);
    }
}

void StripComponentButtons::endDrag()
{
    // The operation commits as it goes; this bar may be deleted by what follows (a reselection).
    auto op = std::move (dragOperation);
    // The member is already null while the operation is destroyed, so code that runs from its
    // destructor sees no gesture in progress. Nothing after this line touches a member, because
    // the bar may no longer exist.
    op = nullptr;
    GlobalFunctions::showBubbleMessage ({});
}

bool StripComponentButtons::isButtonOn (int mode) const
{
    auto* c = asClip (clip);

    if (c == nullptr)
        return false;

    // Modes without a state of their own fall to the default and read as off.
    switch (mode)
    {
        case DragClipsOperation::loopToggle:        return c->isLooping();
        case DragClipsOperation::linkedCopy:        return c->isLinked();
        case DragClipsOperation::clipEffectsMenu:   return dynamic_cast<AudioClipBase*> (c) != nullptr
                                                              && c->state.getChildWithName (effectsType).isValid();
        default:                                    return false;
    }
}

void StripComponentButtons::buttonClicked (int mode)
{
    auto* c = asClip (clip);

    if (c == nullptr)
        return;

    // The loop handle is a plain toggle: a looping clip stops looping, any other gets two loops.
    // Modes with no branch here do nothing, which matters because dragging handles also arrive
    // here after their release.
    if (mode == DragClipsOperation::loopToggle)
    {
        if (c->isLooping())
            c->disableLooping();
        else
            c->setNumberOfLoops (2);
    }
    else if (mode == DragClipsOperation::linkedCopy)
    {
        showLinkMenu();
    }
    else if (mode == DragClipsOperation::clipEffectsMenu && dynamic_cast<AudioClipBase*> (c) != nullptr)
    {
        showClipEffectsMenu();
    }
}

void StripComponentButtons::showLinkMenu()
{
    // The caller must have checked that the item is a clip, since c is used without a test. The
    // counted pointer keeps the clip object alive until the menu answers, even if it is deleted
    // from its track meanwhile.
    Clip::Ptr c (asClip (clip));

    if (! c->isLinked())
    {
        GlobalFunctions::showBubbleMessageAt (TRANS ("Drag this button to create a linked copy of this clip."),
                                              this, getLocalBounds(), 0);
        return;
    }

    juce::PopupMenu m;
    m.addItem (1, TRANS ("Select all linked clips"));
    m.addSeparator();
    m.addItem (2, TRANS ("Remove clip from link group"));
    m.addItem (3, TRANS ("Disband link group"));

    // The answer captures neither the bar nor its owner, as both can be gone by then. The
    // selection manager is held weakly, and choice 1 does nothing if it has been deleted.
    juce::WeakReference<SelectionManager> smRef (owner != nullptr ? &owner->getSelectionManager() : nullptr);

    showMenuLater (std::move (m), [c, smRef] (int result)
    {
        if (result == 0 || ! isStillInEdit (c))
            return;

        // The group is read when the answer comes, not when the menu opens, so it reflects edits
        // made in between. It is a local list, so clearing the link IDs below does not disturb the
        // loop over it.
        auto linked = c->edit.getClipsInLinkGroup (c->getLinkGroupID());

        if (result == 1)
        {
            if (auto* manager = smRef.get())
            {
                manager->deselectAll();

                for (auto* other : linked)
                    manager->addToSelection (other);
            }
        }
        else if (result == 2)
        {
            c->setLinkGroupID ({});
        }
        else if (result == 3)
        {
            for (auto* other : linked)
                other->setLinkGroupID ({});
        }
    });
}

juce::PopupMenu StripComponentButtons::createClipEffectsMenu() const
{
    juce::PopupMenu m;

    // When this is true the item is known to be an AudioClipBase, as isButtonOn tests the same
    // cast, so audioClip needs no null check.
    if (isButtonOn (DragClipsOperation::clipEffectsMenu))
    {
        auto* audioClip = dynamic_cast<AudioClipBase*> (clip);
        m.addItem (showEffectsId, TRANS ("Show Clip Effects"), true, audioClip->getEffectsVisible());
        m.addItem (removeAllEffectsId, TRANS ("Remove all Effects"));
        m.addSeparator();
    }

    juce::PopupMenu effectTypes;
    ClipEffect::addEffectTypesToMenu (effectTypes);
    // The sub-menu is greyed out when no effect types were added. Its item IDs share one result
    // range with showEffectsId and removeAllEffectsId, so they must not overlap those two.
    m.addSubMenu (TRANS ("Add effect"), effectTypes, effectTypes.getNumItems() > 0);
    return m;
}

void StripComponentButtons::showClipEffectsMenu()
{
    Clip::Ptr c (asClip (clip));
    auto m = createClipEffectsMenu();

    showMenuLater (std::move (m), [c] (int result)
    {
        if (result == 0 || ! isStillInEdit (c))
            return;

        auto* ac = dynamic_cast<AudioClipBase*> (c.get());

        if (ac == nullptr)
            return;

        auto* um = &c->edit.getUndoManager();

        // The effects child is made after a choice has been made, so dismissing the menu leaves
        // the clip's state untouched. It has to exist before the last branch below, which hands it
        // over as the place for the new effect.
        if (! c->state.getChildWithName (effectsType).isValid())
            c->state.appendChild (juce::ValueTree (effectsType), um);

        if (result == showEffectsId)
        {
            ac->setEffectsVisible (! ac->getEffectsVisible());
        }
        else if (result == removeAllEffectsId)
        {
            // The clip may leave its track while the box waits for an answer, hence the second
            // check. The removal goes through the undo manager, so it can be undone.
            if (GlobalFunctions::showOkCancelBox (TRANS ("Remove Clip Effects"),
                                                  TRANS ("Are you sure you want to remove all clip effects?"),
                                                  TRANS ("Remove"), TRANS ("Cancel"))
                 && isStillInEdit (c))
                c->state.removeChild (c->state.getChildWithName (effectsType), um);
        }
        else
        {
            // Added at the end of the chain: the last effect works on what the others made.
            ClipEffect::createFromMenuResult (c->state.getChildWithName (effectsType), -1, c->edit, result,
                                              [c] { return choosePluginFromMenu (c->edit); });
        }
    });
}

//==============================================================================
void StripComponentButtons::mouseDown (const juce::MouseEvent&)
{
    // Drag events now repeat about every 40 ms while the button is held, even if the mouse is
    // still, so a gesture keeps getting steps without movement.
    juce::Desktop::getInstance().beginDragAutoRepeat (40);
    dragOperation = nullptr;
}

void StripComponentButtons::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    if (dragOperation == nullptr)
    {
        // Three pixels of movement still count as a click; the fourth starts the drag.
        if (e.getDistanceFromDragStart() <= dragThreshold)
            return;

        // The gesture is measured from the press, not from where the threshold was passed.
        startDrag (e.withNewPosition (e.mouseDownPosition), DragClipsOperation::wholeClips, false);
    }

    auto p = limitToAllowedDirections (e);
    dragTo (e.withNewPosition (p));
}

void StripComponentButtons::mouseUp (const juce::MouseEvent& e)
{
    // A gesture that became a drag ends here and does not also select or open a menu. The return
    // must follow endDrag directly, since the bar may have been deleted by it.
    if (dragOperation != nullptr)
    {
        endDrag();
        return;
    }

    if (e.mods.isPopupMenu())
    {
        // As on the clip itself: the menu acts on this clip, not on a selection elsewhere.
        if (owner != nullptr && owner->getSelectable() != nullptr)
        {
            // A clip already in the selection keeps the whole selection, so the menu can act on
            // several clips; an unselected one becomes the sole selection first.
            if (! owner->getSelectionManager().isSelected (owner->getSelectable()))
                owner->getSelectionManager().selectOnly (owner->getSelectable());

            owner->showEditOpsMenuLater();
        }

        return;
    }

    // A plain click is passed to the strip in the strip's own coordinates, as if it had been
    // pressed itself. The local copy of owner means nothing below reads a member of this bar.
    if (auto* item = owner)
    {
        item->userPressedMouse (e.getEventRelativeTo (item));

        if (auto* view = item->getEditViewState())
            view->setInsertAfterSelection();
    }
}

void StripComponentButtons::mouseDoubleClick (const juce::MouseEvent&)
{
    if (clip == nullptr || owner == nullptr)
        return;

    if (auto* track = clip->getTrack())
    {
        if (auto* view = owner->getEditViewState())
        {
            view->toggleTrackExpansion (*track);

            if (auto* window = findParentComponentOfClass<StripWindow>())
                view->scrollToShowTrack (track, window->getHeight());
        }
    }
}

//==============================================================================
StripComponentButtons::StripDraggerButton::StripDraggerButton (StripComponentButtons& b, int m)
    : bar (b), mode (m),
      clickButton (m == DragClipsOperation::loopToggle || m == DragClipsOperation::clipEffectsMenu)
{
}

StripComponentButtons::StripDraggerButton::~StripDraggerButton()
{
    // Without this, a queued step could call handleAsyncUpdate on a handle that is being
    // destroyed.
    cancelPendingUpdate();
}

// The part from '$' on is joined after translation, so a translated text cannot lose or change it.
juce::String StripComponentButtons::StripDraggerButton::getTooltip()
{
    switch (mode)
    {
        case 0:  return TRANS ("Moves the start of this clip, but keeps the contents fixed in relation to the other tracks (+ alt key to stretch the clip)") + "$clipdragbuttonstart";
        case 1:  return TRANS ("Moves the start of this clip and the clip's contents, but keeps the end position fixed (+ alt key to stretch the clip)") + "$clipdragbuttonstartandcontents";
        case 2:  return TRANS ("Moves this clip's start and end, but keeps the contents fixed in relation to the other tracks") + "$clipdragmoveends";
        case 3:  return TRANS ("Slips the contents of this clip, keeping the start and end points fixed") + "$clipdragslipping";
        case 4:  return TRANS ("Toggles the loop state of this clip") + "$cliploopl";
        case 5:  return TRANS ("Drag to create a linked copy of this clip");
        case 6:  return TRANS ("Shows the clip effects menu");
        case 7:  return TRANS ("Changes the end time of this clip, also moving the clip's contents (+ alt key to stretch the clip)") + "$clipdragbuttonendandcontents";
        case 8:  return TRANS ("Changes the end time of this clip (+ alt key to stretch the clip)") + "$clipdragbuttonend";
        case 9:  return TRANS ("Moves the start");
        case 10: return TRANS ("Moves the end");
        default: return {};
    }
}

void StripComponentButtons::StripDraggerButton::resized()
{
    // The icon is 3 pixels shorter than the handle, and paint() shifts it down by 1.5, which
    // centres it vertically.
    const float w = (float) getWidth(), h = (float) getHeight() - 3.0f;
    icon.clear();

    if (w <= 0 || h <= 0)
        return;

    // Points left: for w = h = 12 and no inset the corners are (12, 0), (12, 12) and (0, 6).
    // Drawing it again with an inset under even-odd filling cuts the smaller triangle out, which
    // leaves an outline.
    auto left = [this, w, h] (float inset)
    {
        icon.addTriangle (w - inset, inset, w - inset, h - inset, inset, h * 0.5f);
    };

    auto right = [this, w, h] (float inset)
    {
        icon.addTriangle (inset, inset, inset, h - inset, w - inset, h * 0.5f);
    };

    switch (mode)
    {
        case 0:  left (0); icon.setUsingNonZeroWinding (false); left (w * 0.3f); break;
        case 1:
        case 9:  left (0); break;
        case 7:
        case 10: right (0); break;
        case 8:  right (0); icon.setUsingNonZeroWinding (false); right (w * 0.3f); break;
        case 2:
            // Even-odd filling turns the inner rectangle into a hole, so this is a frame.
            icon.addRectangle (0, 0, w, h);
            icon.addRectangle (w * 0.25f, h * 0.25f, w * 0.5f, h * 0.5f);
            icon.setUsingNonZeroWinding (false);
            break;
        case 3:  icon.addRectangle (w * 0.15f, h * 0.2f, w * 0.7f, h * 0.6f); break;
        case 4:
            // A loop: two bars joined at both ends with an arrow head on the top one.
            icon.addRectangle (0, h * 0.2f, w, h * 0.15f);
            icon.addRectangle (0, h * 0.65f, w, h * 0.15f);
            icon.addRectangle (0, h * 0.2f, w * 0.15f, h * 0.6f);
            icon.addRectangle (w * 0.85f, h * 0.2f, w * 0.15f, h * 0.6f);
            break;
        case 5:
            icon = PredefinedGraphics::getInstance().linkShape;
            icon.applyTransform (icon.getTransformToScaleToFit (0, 0, w, h, true));
            break;
        case 6:
        {
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (juce::Font (10.0f, juce::Font::bold), "FX", 0, 0);
            juce::Path text;
            glyphs.createPath (text);
            auto box = juce::Rectangle<float> (w, h).reduced (1.5f);

            // An empty path or box has no size to scale by, so the text is then left as it is. For
            // a 15 x 15 icon the box is 12 x 12 and the text is fitted into 10 x 10.
            if (! text.isEmpty() && ! box.isEmpty())
                text.applyTransform (text.getTransformToScaleToFit (box.reduced (1.0f), true));

            icon.addRectangle (box);
            icon.addPath (text);
            // With even-odd filling the letters are cut out of the filled box instead of merging
            // with it.
            icon.setUsingNonZeroWinding (false);
            break;
        }
        default: break;
    }
}

void StripComponentButtons::StripDraggerButton::paint (juce::Graphics& g)
{
    if (icon.isEmpty() || getHeight() <= 0)
        return;

    const bool on = (mode == 4 || mode == 5 || mode == 6) && bar.isButtonOn (mode);
    g.setColour ((on ? juce::Colours::lightgreen : juce::Colours::white).withAlpha (isMouseOver() ? 1.0f : 0.8f));
    g.fillPath (icon, juce::AffineTransform::translation (0.0f, 1.5f));
}

// This includes the link handle, which acts on both a click and a drag.
bool StripComponentButtons::StripDraggerButton::isDraggingHandle() const noexcept
{
    return ! clickButton;
}

void StripComponentButtons::StripDraggerButton::mouseEnter (const juce::MouseEvent&)
{
    pressed = false;
    repaint();
}

void StripComponentButtons::StripDraggerButton::mouseExit (const juce::MouseEvent& e)
{
    pressed = false;
    repaint();
    bar.mouseExit (e.getEventRelativeTo (&bar));
}

void StripComponentButtons::StripDraggerButton::mouseDown (const juce::MouseEvent& e)
{
    pressed = true;
    pendingStep.reset();

    // Loop and clip-effects handles wait for the release, and the link handle waits for movement,
    // because a press alone may turn out to be a click. The other handles start their operation
    // right at the press.
    if (clickButton || mode == DragClipsOperation::linkedCopy)
        return;

    const bool stretchHandle = mode == 0 || mode == 1 || mode == 7 || mode == 8;
    // Stretching is settled here, at the press; pressing or letting go of Alt later in the gesture
    // does not alter the flag.
    bar.startDrag (e, mode, e.mods.isAltDown() && bar.canStretch() && stretchHandle);
}

void StripComponentButtons::StripDraggerButton::mouseDrag (const juce::MouseEvent& e)
{
    if (clickButton)
        return;

    if (mode == DragClipsOperation::linkedCopy && bar.getDragOperation() == nullptr)
    {
        if (e.getDistanceFromDragStart() <= dragThreshold)
            return;

        pressed = false;   // a drag, not a click: no link menu at the release
        bar.startDrag (e.withNewPosition (e.mouseDownPosition), mode, false);
    }

    storePendingStep (e);
}

// The newest position replaces any that is still waiting. Events at x = 10, 14 and 19 before the
// message loop turns lead to a single step at 19. The optional is refilled with emplace because a
// juce::MouseEvent cannot be assigned to.
void StripComponentButtons::StripDraggerButton::storePendingStep (const juce::MouseEvent& e)
{
    pendingStep.reset();
    pendingStep.emplace (e.withNewPosition (bar.limitToAllowedDirections (e)));
    triggerAsyncUpdate();
}

void StripComponentButtons::StripDraggerButton::handleAsyncUpdate()
{
    if (clickButton || ! pendingStep.has_value())
        return;

    // A step left over from before the release has nothing to act on any more.
    if (! applyingRelease && ! ApplicationServices::get().isMouseButtonDown())
        return;

    // A copy, so the step stays valid even if the stored one is replaced while the drag runs.
    auto step = *pendingStep;
    bar.dragTo (step);
}

void StripComponentButtons::StripDraggerButton::mouseUp (const juce::MouseEvent& e)
{
    // Both the final step and endDrag can lead to this handle's deletion, so each is followed by a
    // check before a member is touched again.
    juce::Component::SafePointer<StripDraggerButton> self (this);

    if (isDraggingHandle() && bar.getDragOperation() != nullptr)
    {
        storePendingStep (e);

        // The release's own position is the gesture's last step.
        applyingRelease = true;
        // Runs the step just stored synchronously. The flag set above is needed because the mouse
        // button is already up, and handleAsyncUpdate would otherwise drop it.
        handleUpdateNowIfNeeded();

        if (self == nullptr)
            return;

        applyingRelease = false;
        bar.endDrag();   // replays the last step that was handled

        if (self == nullptr)
            return;
    }

    // Still set if neither a link drag nor leaving the handle cleared it. The flag is reset before
    // the call because the click may delete this handle, so nothing may follow it.
    if (pressed)
    {
        pressed = false;
        bar.buttonClicked (mode);
    }
}
