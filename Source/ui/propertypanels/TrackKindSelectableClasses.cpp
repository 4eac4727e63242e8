/*
 * Builds the property panels of five track kinds and carries out the buttons pressed in them.
 * createPropertySet chooses the rows for a selection, and a row's name is also the key that
 * getProperty and setProperty compare, so a name changed in one place must change in the others.
 * The audio, automation and folder panels can take the shared rows from addDefaultProperties, and
 * keys not handled here go on to TrackSelectableClass. Those three kinds may be selected together,
 * so their panels check what the selection holds before adding rows. The classes keep no state of
 * their own: changes go to the tracks, the view state or application commands.
 */
#include "TrackKindSelectableClasses.h"
#include "HuePropertyComp.h"
#include "SelectedObjects.h"
#include "TrackCompViewItems.h"
#include "../edit/AutomationCurveEditor.h"
#include "../edit/TrackComponent.h"
#include "../macros/FervalineCommandManager.h"
#include "../macros/PopupMenuUtilities.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_AutomationTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_MarkerTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TempoTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

using namespace fervaline_engine;

namespace
{
    const char* const freezeTracksTooltip = "Freezes/unfreezes all the selected tracks (freezing some tracks improves performance when there are lots of tracks in use)";

    // One track outside a folder is enough for false. A list without audio tracks gives true.
    bool everySelectedAudioTrackIsInAFolder (const SelectableList& selection)
    {
        for (auto* t : getSelectedAudioTracks (selection))
            if (t->getParentFolderTrack() == nullptr)
                return false;

        return true;
    }

    void addShrinkAndGrow (PropertyCompSet& set, int y)
    {
        // The part from the dollar sign on is joined outside TRANS, so it stays the same in every
        // language. The caller chooses y to fit below its own rows: 5 for marker tracks, 6 for the
        // tempo track.
        set.addButton ("Shrink", TRANS ("Shrinks the height of the selected tracks") + "$shrinkgrowtracks", 3, 0, y, 5, 1);
        set.addButton ("Grow", TRANS ("Expands the height of the selected tracks") + "$shrinkgrowtracks", 3, 5, y, 5, 1);
    }

    void invokeCommand (const char* description)
    {
        // Without a command manager, or when the search gives 0 for the description, the button
        // does nothing and reports nothing.
        if (auto* commands = FervalineCommandManager::getInstance())
            if (auto id = commands->findCommandIDByName (description))
                commands->invokeCommand (id, false);
    }
}

//==============================================================================
void registerTrackKindPanelClasses (SelectableClass::Registrations& registrations)
{
    registrations.add<AudioTrackSelectableClass, AudioTrack>();
    registrations.add<AutomationTrackSelectableClass, AutomationTrack>();
    registrations.add<FolderTrackSelectableClass, FolderTrack>();
    registrations.add<MarkerTrackSelectableClass, MarkerTrack>();
    registrations.add<TempoTrackSelectableClass, TempoTrack>();
}

bool isAudioAutomationOrFolderTrackClass (const SelectableClass& c)
{
    // dynamic_cast also accepts classes derived from these three. All three isCompatibleWith
    // overrides call this function, so each accepts the others; a kind added here must do the same
    // in its own override, or the answer would depend on which object was selected first.
    return dynamic_cast<const AudioTrackSelectableClass*> (&c) != nullptr
        || dynamic_cast<const AutomationTrackSelectableClass*> (&c) != nullptr
        || dynamic_cast<const FolderTrackSelectableClass*> (&c) != nullptr;
}

//==============================================================================
PropertyCompSet AudioTrackSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    const auto tracks = getSelectedTracks (selection);

    // One group-frozen track is enough to replace the whole panel, since the return comes before
    // any other row is added. Only groupFreeze counts here, while the folder panel reacts to
    // anyFreeze.
    for (auto* t : tracks)
    {
        if (t->isFrozen (Track::groupFreeze))
        {
            set.addButton ("Freeze Track", TRANS (freezeTracksTooltip) + "$freezetracks", 3, 0, 0, 10, 1);
            return set;
        }
    }

    addDefaultProperties (set, selection);

    // With a folder track in the selection the panel ends at the shared rows, because the buttons
    // below are meant for audio tracks alone.
    if (isAnySelectedObjectOfType<FolderTrack> (selection))
        return set;

    if (selection.size() == 1)
    {
        set.addButton ("Insert a New Clip<p>", TRANS ("Inserts a new clip into this track") + "$insertnewclipintotrackbutton", 3, 0, 4, 12, 1);

        // This button and "Unfolder" below have the same place, 22, 2. They cannot both appear:
        // this one needs a single track without a parent folder, and "Unfolder" needs every
        // selected audio track to have one.
        if (auto* t = getFirstSelectedObjectAs<Track> (selection); t != nullptr && t->getParentFolderTrack() == nullptr)
            set.addButton ("Show Track Comp Editor<p>", TRANS ("Shows or hides the track comp editors"), 3, 22, 2, 10, 1);
    }

    if (everySelectedAudioTrackIsInAFolder (selection))
        set.addButton ("Unfolder", TRANS ("Removes this track from its parent folder"), 3, 22, 2, 10, 1);

    return set;
}

void AudioTrackSelectableClass::setProperty (const SetPropertyRequest& r)
{
    auto* view = r.context.viewState;

    // The ending in angle brackets belongs to the key and must match the name given to addButton,
    // or the press would fall through to the shared class.
    if (r.id == PropertyId ("Insert a New Clip<p>"))
    {
        auto* track = getFirstSelectedObjectAs<ClipTrack> (r.selection);

        if (track == nullptr || view == nullptr)
            return;

        MenuModel menu;
        TrackComponent::addInsertClipItems (*track, menu);

        // The track can be deleted while the menu is open, so the pointer is tested again after
        // runMenu returns and before it is used. A result of 0 means that nothing was chosen.
        if (const auto chosen = ApplicationServices::get().runMenu (menu); chosen != 0 && Selectable::isSelectableValid (track))
            TrackComponent::insertNewClipForMenuItem (*view, SelectionManager::findManagerHolding (track), *track, chosen);
    }
    else if (r.id == PropertyId ("Show Track Comp Editor<p>"))
    {
        // The menu is filled from the view state and the choice is applied to it, so without one
        // there is nothing to show.
        if (view == nullptr)
            return;

        juce::PopupMenu m;
        TrackCompViewItems::addTrackCompViewItems (m, *view);
        TrackCompViewItems::toggleTrackCompViewOption (*view, ApplicationServices::get().showMenu (m));
    }
    else
    {
        TrackSelectableClass::setProperty (r);
    }
}

bool AudioTrackSelectableClass::isCompatibleWith (const SelectableClass& other)
{
    return isAudioAutomationOrFolderTrackClass (other);
}

//==============================================================================
PropertyCompSet AutomationTrackSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);

    // Both tests are needed: the first alone does not tell which type is shared, and the second
    // alone would let a mix with audio or folder tracks through. Such a mix gets the shared rows
    // instead.
    if (! (allItemsShareType (selection) && isAnySelectedAutomationTrack (selection)))
    {
        addDefaultProperties (set, selection);
        return set;
    }

    const bool single = selection.size() == 1;

    // Offered for a single track only, as setProperty opens the menu for the first selected
    // automation track and would ignore the rest.
    if (single)
        set.addButton ("Select Automated Parameter", TRANS ("Selects the parameter to show on this track"), 3, 0, 0, 12, 1);

    set.addStringProperty ("Tags", TRANS ("Edit the tags for these tracks"), 12, 6, 10, 1, false, false, 2.0f);
    set.addComponent (new HuePropertyComp ("Colour", TRANS ("Changes the colour of this track"), selection, false, 2.5f),
                      12, 7, 10, 1);
    set.addButton ("Delete", single ? TRANS ("Delete this track") : TRANS ("Delete all the selected tracks"), 2, 22, 7, 10, 1);
    return set;
}

juce::var AutomationTrackSelectableClass::getProperty (const GetPropertyRequest& r)
{
    // The key stays singular while the text follows the selection: one track reads "Render Track",
    // three read "Render Tracks". The ending is added after translation.
    if (r.id == PropertyId ("Render Track<p>"))
        return (r.selection.size() < 2 ? TRANS ("Render Track") : TRANS ("Render Tracks")) + "<p>";

    // The ending is added to the text here because this key, unlike the audio panel's menu
    // buttons, does not carry it in its name.
    if (r.id == PropertyId ("Select Automated Parameter"))
        return r.id.getDisplayText() + "<p>";

    return TrackSelectableClass::getProperty (r);
}

void AutomationTrackSelectableClass::setProperty (const SetPropertyRequest& r)
{
    if (r.id != PropertyId ("Select Automated Parameter"))
    {
        TrackSelectableClass::setProperty (r);
        return;
    }

    auto* automationTrack = getFirstSelectedObjectAs<AutomationTrack> (r.selection);

    if (automationTrack == nullptr)
        return;

    // Without a view state the request is not asked for a selection manager, and the menu is
    // opened with null in its place.
    auto* manager = r.context.viewState != nullptr ? r.getSelectionManager() : nullptr;
    AutomationCurveEditor::showAutomationMenu (*automationTrack, manager, findOwnerTrack (*automationTrack), false);
}

bool AutomationTrackSelectableClass::isCompatibleWith (const SelectableClass& other)
{
    return isAudioAutomationOrFolderTrackClass (other);
}

Track* AutomationTrackSelectableClass::findOwnerTrack (AutomationTrack& automationTrack)
{
    auto* parent = automationTrack.getParentTrack();

    if (parent != nullptr && parent->isAudioOrFolderTrack())
        return parent;

    // For an automation track at index 5 the search looks at 3, 2, 1 and 0 and skips 4. If the
    // track is not in the list, indexOf gives -1, the loop would start at -3 and so does not run,
    // and the parent is returned.
    const auto tracks = collectAllTracks (automationTrack.edit);

    // The track just above is a neighbour, not the owner: the search starts one further up.
    for (int i = tracks.indexOf (&automationTrack) - 2; i >= 0; --i)
        if (tracks.getUnchecked (i)->isAudioOrFolderTrack())
            return tracks.getUnchecked (i);

    return parent;
}

//==============================================================================
PropertyCompSet FolderTrackSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);

    // Any selected track with any kind of freeze reduces the panel to this one button, so the loop
    // has to come before the shared rows are added.
    for (auto* t : getSelectedTracks (selection))
    {
        if (t->isFrozen (Track::anyFreeze))
        {
            set.addButton ("Freeze Track", TRANS (freezeTracksTooltip) + "$freezetracks", 3, 0, 0, 12, 1);
            return set;
        }
    }

    addDefaultProperties (set, selection);

    // A mix with audio or automation tracks ends at the shared rows. Within a selection of one
    // type, "Open/Close" is limited to a single track.
    if (allItemsShareType (selection))
    {
        if (everySelectedAudioTrackIsInAFolder (selection))
            set.addButton ("Unfolder", {}, 3, 22, 2, 10, 1);

        if (selection.size() == 1)
            set.addButtonPropertyWithTarget ("Open/Close", TRANS ("Expands or contracts this track"), 3, 0, 4, 12, 1, nullptr, 0.4f, nullptr);
    }

    return set;
}

bool FolderTrackSelectableClass::isCompatibleWith (const SelectableClass& other)
{
    return isAudioAutomationOrFolderTrackClass (other);
}

//==============================================================================
PropertyCompSet MarkerTrackSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    set.addButtonPropertyWithTarget ("Use a single track for all types of marker", {}, 3, 0, 0, 14, 1, nullptr, 0.4f, nullptr);
    addShrinkAndGrow (set, 5);

    // Without a marker track in the selection neither of the new-marker buttons is added.
    if (auto* track = getFirstSelectedObjectAs<MarkerTrack> (selection))
    {
        const auto kind = MarkerTrack::getKindForNode (track->state);

        // Kind 2 leaves out this button and kind 1 the next one; any other kind gets both.
        if (kind != 2)
            set.addButton ("New Bars & Beats Marker", {}, 3, 0, 6, 10, 1);

        if (kind != 1)
            set.addButton ("New Absolute TC Marker", {}, 3, 0, 7, 10, 1);
    }

    return set;
}

juce::var MarkerTrackSelectableClass::getProperty (const GetPropertyRequest& r)
{
    // Both answers come from the view state, so without one these keys go to the shared class like
    // the rest.
    if (auto* view = r.context.viewState)
    {
        // Mode 0 is the single-track setting and mode 2 the hidden one. In mode 1 both keys answer
        // false.
        if (r.id == PropertyId ("Use a single track for all types of marker"))
            return view->markerMode.get() == 0;

        if (r.id == PropertyId ("Hidden"))
            return view->markerMode.get() == 2;
    }

    return TrackSelectableClass::getProperty (r);
}

void MarkerTrackSelectableClass::setProperty (const SetPropertyRequest& r)
{
    auto* view = r.context.viewState;
    auto* track = getFirstSelectedObjectAs<MarkerTrack> (r.selection);

    if (track != nullptr && view != nullptr)
    {
        if (r.id == PropertyId ("Use a single track for all types of marker"))
        {
            // Mode 0 becomes 1, and both 1 and 2 become 0, so using the switch while the mode is 2
            // also ends the hidden setting.
            view->setMarkerMode (view->markerMode.get() == 0 ? 1 : 0);
        }
        else if (r.id == PropertyId ("Hidden"))
        {
            view->setMarkerMode (2);
        }
        else if (r.id == PropertyId ("New Bars & Beats Marker") || r.id == PropertyId ("New Absolute TC Marker"))
        {
            // Both buttons insert the same type of clip, and the absolute one is switched to
            // syncAbsolute afterwards. The result is tested because the insertion may give no
            // clip.
            auto* clip = track->insertNewClipForView (*view, TrackItem::Type::marker, SelectionManager::findManagerForEdit (view));

            if (clip != nullptr && r.id == PropertyId ("New Absolute TC Marker"))
                clip->setSyncType (Clip::syncAbsolute, *view);
        }
    }

    TrackSelectableClass::setProperty (r);
}

//==============================================================================
PropertyCompSet TempoTrackSelectableClass::createPropertySet (const SelectableList& selection)
{
    // These three names are the keys that setProperty turns into commands; "Shrink" and "Grow" are
    // left to the shared class.
    PropertyCompSet set (selection);
    set.addButton ("New Tempo Change", {}, 3, 0, 0, 10, 1);
    set.addButton ("New Time Signature Change", {}, 3, 0, 1, 10, 1);
    set.addButton ("New Key Change", {}, 3, 0, 2, 10, 1);
    addShrinkAndGrow (set, 6);
    return set;
}

void TempoTrackSelectableClass::setProperty (const SetPropertyRequest& r)
{
    // The texts passed on are command descriptions used for a lookup, not labels, so they stay
    // untranslated. If a command's description changes, its text here must change too, or the
    // lookup fails and the button does nothing.
    if (r.id == PropertyId ("New Tempo Change"))
        invokeCommand ("Insert a tempo change at the current cursor position");
    else if (r.id == PropertyId ("New Time Signature Change"))
        invokeCommand ("Insert a time signature at the current cursor position");
    else if (r.id == PropertyId ("New Key Change"))
        invokeCommand ("Insert a pitch change at the current cursor position");
    else
        TrackSelectableClass::setProperty (r);
}
