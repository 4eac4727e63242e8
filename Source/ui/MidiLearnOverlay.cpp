/*
 * Ties a control to the actions MIDI learn can bind to it. setSingleAssignment stores one action
 * with its name, triggerAssignment turns a click into a handleMenuResult call, directly or after a
 * menu, and paintOverlay draws the mappings. What is offered or shown depends on learning being
 * on, on the entries or single assignment, and on a track control's fader index, where -1 means
 * outside the bank. Overlays owned by another component sit in a shared list that
 * setOwnerComponent fills and findOverlayOf searches.
 */
#include "MidiLearnOverlay.h"
#include "ColourVariables.h"

#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

juce::String MidiLearnOverlay::getTrackPrefix (const fervaline_engine::Track& t)
{
    auto* audioTrack = dynamic_cast<const fervaline_engine::AudioTrack*> (&t);
    // The list index counts from 0, so a track that is not an audio track at index 4 gives "Track
    // #5: ".
    auto number = audioTrack != nullptr ? audioTrack->getAudioTrackNumber() : t.getIndexInEditTrackList() + 1;
    return TRANS ("Track") + " #" + juce::String (number) + ": ";
}

namespace
{
    // The overlays whose control is another component, found by their owners.
    juce::Array<MidiLearnOverlay*>& getOwnedOverlays()
    {
        // Holds plain pointers, so an overlay has to take itself out before it dies.
        static juce::Array<MidiLearnOverlay*> overlays;
        return overlays;
    }
}

//==============================================================================
struct MidiLearnOverlay::OwnerRepainter  : public fervaline_engine::MidiLearn::Listener
{
    explicit OwnerRepainter (MidiLearnOverlay& o)  : overlay (o) {}

    void midiLearnStatusChanged (bool) override         { repaintOwner(); }
    void midiLearnAssignmentChanged (int) override      { repaintOwner(); }

    void repaintOwner()
    {
        // The owner is held by a SafePointer, so this is null once the component has been deleted.
        if (auto* c = overlay.getOwnerComponent())
            c->repaint();
    }

    MidiLearnOverlay& overlay;
};

MidiLearnOverlay::MidiLearnOverlay()
    : repainter (std::make_unique<OwnerRepainter> (*this))
{
}

MidiLearnOverlay::~MidiLearnOverlay()
{
    // A pointer left behind would be dereferenced by the next findOverlayOf search.
    getOwnedOverlays().removeFirstMatchingValue (this);
}

void MidiLearnOverlay::setOwnerComponent (juce::Component* c)
{
    owner = c;
    // Removing first keeps at most one entry per overlay, however often the owner changes, and a
    // null owner leaves none.
    getOwnedOverlays().removeFirstMatchingValue (this);

    // An overlay that is its own component is not listed, since findOverlayOf reaches it by the
    // cast alone.
    if (c != nullptr && dynamic_cast<MidiLearnOverlay*> (c) != this)
        getOwnedOverlays().add (this);
}

MidiLearnOverlay* MidiLearnOverlay::findOverlayOf (juce::Component* c)
{
    if (c == nullptr)
        return nullptr;

    if (auto* o = dynamic_cast<MidiLearnOverlay*> (c))
        return o;

    // A deleted owner reads as null here and c is not null, so a stale entry never matches.
    for (auto* o : getOwnedOverlays())
        if (o->getOwnerComponent() == c)
            return o;

    return nullptr;
}

bool MidiLearnOverlay::isLearnable()
{
    return fervaline_engine::MidiLearn::getInstance()->isActive()
            && ! getEntries().isEmpty()
            && (getTrack() == nullptr || getFaderIndex() != -1);
}

bool MidiLearnOverlay::isAssignable()
{
    return fervaline_engine::MidiLearn::getInstance()->isActive() && ! getEntries().isEmpty();
}

void MidiLearnOverlay::setSingleAssignment (fervaline_engine::CustomControlSurface::ActionID newAction,
                                            const juce::String& name)
{
    action = newAction;
    actionName = name.isNotEmpty() ? name : fervaline_engine::CustomControlSurface::getNameForActionID (newAction);
    addParameter (actionName, (int) newAction);
    // This is the action without the fader index; paintOverlay puts the shifted one in its place.
    learnControl.setAction ((int) newAction);
}

bool MidiLearnOverlay::triggerAssignment()
{
    if (! fervaline_engine::MidiLearn::getInstance()->isActive())
        return false;

    // A single assignment made without a learnable entry counts as the control's only one.
    auto entries = getEntries();

    // Goes into the local copy only: getEntries() stays empty, which the menu branch below relies
    // on to tell this case apart.
    if (entries.isEmpty() && action != fervaline_engine::CustomControlSurface::none)
        entries.add ({ actionName, (int) action });

    if (entries.isEmpty())
        return false;

    const int first = entries.getReference (0).actionID;

    // The two selection actions open a menu even as the only entry.
    if (entries.size() != 1 || first == selectClipInTrackAction || first == selectFilterInTrackAction)
    {
        fervaline_engine::MenuModel menu;

        if (getEntries().isEmpty())
            menu.addItem (first, entries.getReference (0).name);
        else
            buildMenu (menu);

        // The menu runs a message loop: the control may be deleted before it returns.
        juce::WeakReference<MidiLearnOverlay> self (this);
        const auto result = fervaline_engine::ApplicationServices::get().runMenu (menu);

        if (self != nullptr)
            handleMenuResult (result);

        // The click counts as used even if the control has gone by now, so no member may be read
        // here.
        return true;
    }

    // A track control with the single action 1100 on fader index 3 passes on 1103.
    handleMenuResult (getTrack() != nullptr ? first + getFaderIndex() : first);
    return true;
}

bool MidiLearnOverlay::isShowingOverlay()
{
    // Unlike isLearnable, this also accepts a single assignment that has no learnable entry.
    return fervaline_engine::MidiLearn::getInstance()->isActive()
            && (getTrack() == nullptr || getFaderIndex() != -1)
            && (! getEntries().isEmpty() || action != fervaline_engine::CustomControlSurface::none);
}

bool MidiLearnOverlay::hasCustomControllerMapping()
{
    // Asking must not create the manager as a side effect of painting; without one there are no
    // mappings.
    auto* manager = fervaline_engine::ExternalControllerManager::getInstanceWithoutCreating();

    if (manager == nullptr)
        return false;

    const auto channel = getTrack() != nullptr ? getFaderIndex() : 0;

    for (auto& entry : getEntries())
        if (! manager->getAllCustomMappings (channel + entry.actionID).isEmpty())
            return true;

    return false;
}

int MidiLearnOverlay::getShownAction()
{
    if (action == fervaline_engine::CustomControlSurface::none)
        return -1;

    if (getTrack() == nullptr)
        return (int) action;

    const auto faderIndex = getFaderIndex();
    // Action 1200 on fader index 2 gives 1202; a negative index gives -1, as having no action
    // does.
    return faderIndex >= 0 ? (int) action + faderIndex : -1;
}

void MidiLearnOverlay::paintOverlay (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (! fervaline_engine::MidiLearn::getInstance()->isActive())
        return;

    // Every learnable or assigned control shows while learning (a track row outside the
    // controller's bank too: what it learns does not depend on the bank; it lists nothing).
    if (isLearnable() || action != fervaline_engine::CustomControlSurface::none)
    {
        const auto shown = getShownAction();

        // The fader index can change between paints, so the action is worked out afresh each time
        // but set only when it differs. A control without an assignment keeps the target it has.
        if (shown != learnControl.getAction() && action != fervaline_engine::CustomControlSurface::none)
            learnControl.setAction (shown);

        learnControl.drawAssignments (g, area);
    }

    // isShowingOverlay comes first, so a fader index of -1 never becomes the channel in the
    // mapping search.
    if (isShowingOverlay() && hasCustomControllerMapping())
    {
        const auto r = (float) (area.getRight() - 1);
        juce::Path corner;
        corner.addTriangle (r, 1.0f, r, 15.0f, r - 15.0f, 1.0f);
        g.setColour (juce::Colours::black);
        g.strokePath (corner, juce::PathStrokeType (0.5f));
        g.setColour (juce::Colours::yellow.withAlpha (0.75f));
        g.fillPath (corner);
    }
}
