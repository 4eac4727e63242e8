/*
 * Builds the property rows for selected volume-and-pan plug-ins and carries edits between those
 * rows and the plug-ins. createPropertySet lays the rows out, getProperty answers from the first
 * selected plug-in, and setProperty applies a change across the selection. A row with no case here
 * goes on to AudioFilterBaseSelectableClass. Level edits are delegated to the volume helper, while
 * pan edits take their starting positions from panCache, so the order of plug-ins in the selection
 * has to stay the same between filling the cache and reading it.
 */
#include "VolumeAndPanFilterSelectableClass.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

using namespace fervaline_engine;

namespace
{
    // The same constants lay out the rows and are compared in getProperty and setProperty. An id
    // added to the layout but compared in neither method is left to the base class.
    const PropertyId volumeRow ("Volume"), resetRow ("Reset Volume to 0 dB"), muteRow ("Mute/Unmute"), panRow ("Pan"),
                     centreRow ("Centre Panning"), panLawRow ("Pan Law"), midiRow ("Apply to MIDI Velocities"),
                     ignoreVcaRow ("Ignore VCA");

    // The first name stands for the stored value -1, so a name's index is the stored law plus one:
    // -1 is index 0, and 0 is index 1.
    juce::StringArray getPanLawNames()      { return getPanLawChoices (true); }

    /** The law as stored: -1 means the application's default. */
    int getStoredPanLaw (const VolumeAndPanFilter& f)   { return (int) f.state.getProperty (IDs::panLaw, 0); }
}

//==============================================================================
bool VolumeAndPanFilterSelectableClass::isInsideFolder (const SelectableList& selection)
{
    // Stays false for an empty selection and when no selected plug-in has an owning track; a
    // plug-in without a track leaves the earlier result as it is.
    bool inside = false;

    for (auto* f : getSelectedVolumeAndPanFilters (selection))
        if (auto* track = f->findOwningTrack())
            inside = track->getParentTrack() != nullptr;

    return inside;
}

PropertyCompSet VolumeAndPanFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    if (! allItemsShareType (selection))
        return AudioFilterBaseSelectableClass::createPropertySet (selection);

    PropertyCompSet set (selection);
    const auto faders = getSelectedVolumeAndPanFilters (selection);
    // With several plug-ins there is no one parameter to tie the volume and pan rows to, so both
    // rows get null instead.
    auto* single = faders.size() == 1 ? faders.getFirst() : nullptr;
    auto* edit = faders.isEmpty() ? nullptr : &faders.getFirst()->edit;

    set.addNumberProperty (volumeRow, TRANS ("Volume"), 0, 0, 18, 1, true, false, 3.0f, false,
                           single != nullptr ? single->getVolumeParameter() : nullptr, true, nullptr, 0, edit,
                           -100.0, 6.0, 0.01, 4.0);
    set.addButton (resetRow, TRANS ("Reset the volume to 0 dB"), 3, 18, 0, 8, 1);
    set.addButton (muteRow, TRANS ("Turns the volume down or up"), 3, 26, 0, 6, 1);
    set.addNumberProperty (panRow, TRANS ("Pan position"), 0, 1, 18, 1, true, false, 3.0f, false,
                           single != nullptr ? single->getPanParameter() : nullptr, true, nullptr, 0, edit,
                           -1.0, 1.0, 0.001, 1.0);
    set.addButton (centreRow, TRANS ("Centres the panning"), 3, 18, 1, 8, 1);
    set.addChoiceProperty (panLawRow, getPanLawNames(), TRANS ("Change the pan law"), 0, 2, 9, 1, nullptr);
    set.addButtonPropertyWithTarget (midiRow, TRANS ("Whether to apply the volume change to the velocity of MIDI notes"),
                                     3, 0, 3, 8, 1, nullptr, 0.4f, nullptr);

    // Decided when the panel is built, so moving the track into or out of a folder shows in the
    // rows only after the next build.
    if (isInsideFolder (selection))
        set.addButtonPropertyWithTarget (ignoreVcaRow, TRANS ("Sets this plugin to ignore a VCA plugin on a parent folder track"),
                                         3, 0, 4, 8, 1, nullptr, 0.4f, nullptr);

    // This row and the two after it have no case in this class; their reads and writes reach the
    // base class through the fall-through in getProperty and setProperty.
    set.addButtonPropertyWithTarget ("Enabled", TRANS ("Enables/Disables this plugin"), 3, 20, 7, 6, 1, nullptr, 0.4f, nullptr);
    set.addButton ("Delete", TRANS ("Deletes this volume plugin"), 2, 26, 7, 6, 1);
    set.addButtonPropertyWithTarget ("Remap on Tempo Change", {}, 3, 26, 6, 6, 1, nullptr, 0.4f, nullptr);

    addMidiControllerMappingRows (set, selection, nullptr);
    return set;
}

juce::var VolumeAndPanFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    const auto& id = request.id;

    // The first plug-in speaks for the whole selection. If there is none, even this class's own
    // ids go to the base class.
    if (auto* f = getFirstSelectedObjectAs<VolumeAndPanFilter> (request.selection))
    {
        if (id == volumeRow)
            return makeDecibelValueVar (2, f->getVolumeDb(), -100.0f);

        if (id == muteRow)
            return volume.getMuteCaption (request.selection);

        if (id == panRow)
        {
            const auto pan = f->getPanParameter()->getCurrentValue();
            return makeQuotedTextAndValueVar (getPanString (pan), pan);
        }

        // The offset of one turns the stored law into an index: -1 reads entry 0. StringArray
        // gives an empty string for an index outside the list, so a stored law without a name
        // shows as blank text.
        if (id == panLawRow)    return getPanLawNames()[getStoredPanLaw (*f) + 1];
        if (id == midiRow)      return f->isAppliedToMidi();
        if (id == ignoreVcaRow) return f->isIgnoringVca();
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void VolumeAndPanFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto& id = request.id;
    const auto& selection = request.selection;
    const auto faders = getSelectedVolumeAndPanFilters (selection);

    if (id == volumeRow)
    {
        setVolumeDb (selection, (float) request.value, request.getSelectionManager());
    }
    else if (id == resetRow)
    {
        resetVolumeToZeroDb (selection);
    }
    else if (id == muteRow)
    {
        volume.muteOrUnmute (selection);
    }
    else if (id == panRow)
    {
        setPan (selection, (float) request.value, request.getSelectionManager());
    }
    else if (id == centreRow)
    {
        setPan (selection, 0.0f, request.getSelectionManager());
    }
    else if (id == panLawRow)
    {
        // Reverses the offset used for reading. The first name gives 0 - 1 = -1, the default,
        // while an unknown text gives -1 - 1 = -2 and is rejected below.
        const auto law = getPanLawNames().indexOf (request.value.toString()) - 1;

        // A plug-in with no stored law counts as law 0, so choosing that law leaves its state
        // without the property.
        if (law >= -1)
            for (auto* f : faders)
                if (getStoredPanLaw (*f) != law)
                    f->state.setProperty (IDs::panLaw, law, f->getUndoManager());
    }
    else if (id == midiRow)
    {
        for (auto* f : faders)
            f->setBoolOption ((bool) request.value);
    }
    else if (id == ignoreVcaRow)
    {
        for (auto* f : faders)
        {
            // Plug-ins that already have the wanted value are neither written nor marked as
            // changed.
            if (f->isIgnoringVca() != (bool) request.value)
            {
                f->state.setProperty (IDs::ignoreVca, (bool) request.value, f->getUndoManager());
                f->markChanged();
            }
        }
    }
    else
    {
        // Returns before the undo timer below, so this method starts it just for the rows it
        // handles itself.
        AudioFilterBaseSelectableClass::setProperty (request);
        return;
    }

    // The first plug-in's edit stands for the whole selection; the check keeps an empty selection
    // from being dereferenced.
    if (! faders.isEmpty())
        faders.getFirst()->edit.startUndoTransactionTimer();
}

//==============================================================================
void VolumeAndPanFilterSelectableClass::setVolumeDb (const SelectableList& selection, float dB, SelectionManager* manager)
{
    // The panel row and the engine's volume command both arrive here, so they work on the same
    // helper and the values it keeps.
    volume.setVolumeDb (selection, dB, manager);
}

float VolumeAndPanFilterSelectableClass::getVolumeDb (const SelectableList& selection)
{
    return volume.getVolumeDb (selection);
}

void VolumeAndPanFilterSelectableClass::resetVolumeToZeroDb (const SelectableList& selection)
{
    volume.resetVolumeToZeroDb (selection);
}

void VolumeAndPanFilterSelectableClass::setPan (const SelectableList& selection, float pan, SelectionManager* manager)
{
    // NaN has to be stopped here because jlimit lets it through: its comparisons with both limits
    // are false.
    if (std::isnan (pan))
        return;

    const auto faders = getSelectedVolumeAndPanFilters (selection);

    // The positions are listed in the order of faders, because the loop below asks the cache for
    // each value by its index in that array.
    panCache.refreshIfNeeded (manager, FaderSelectionEditing<VolumeAndPanFilter>::isGestureStart (faders), [&faders]
    {
        juce::Array<float> positions;

        for (auto* f : faders)
            positions.add (f->getPanParameter()->getCurrentValue());

        return positions;
    });

    // Limited twice: the request before it enters the cache, which also turns an infinite value
    // into a finite one, and the result before it reaches the plug-in. A request of 5000 enters as
    // 1000, and a result of 3 is passed on as 2.
    for (int i = 0; i < faders.size(); ++i)
        faders.getUnchecked (i)->setPan (juce::jlimit (-2.0f, 2.0f, panCache.getValueFor (i, juce::jlimit (-1000.0f, 1000.0f, pan))));
}

float VolumeAndPanFilterSelectableClass::getPan (const SelectableList& selection)
{
    if (auto* f = getFirstSelectedObjectAs<VolumeAndPanFilter> (selection))
        return f->getPanParameter()->getCurrentValue();

    return 0.0f;
}

void VolumeAndPanFilterSelectableClass::centrePan (const SelectableList& selection)
{
    // Sets the centre on each plug-in directly, without the cache, so differences between their
    // positions are not kept.
    for (auto* f : getSelectedVolumeAndPanFilters (selection))
        f->setPan (0.0f);

    // The cached positions describe the state before centring; dropping them keeps a later setPan
    // from working with them.
    panCache.clear();
}
