/*
 * Provides the panel shared by plug-ins and the actions on a selection of them: delete, enable,
 * save as preset, copy, paste and select neighbours. Most methods start from getSelectedFilters,
 * which reduces the selection to live plug-ins that still have a parent in the Edit's state.
 * Delete and copy narrow that further through isRemovable. Where a plug-in sits is worked out from
 * the track chains on demand, so no positions are stored here. Row ids tie createPropertySet,
 * which lays the rows out, to getProperty and setProperty, which read and write them.
 */
#include "AudioFilterBaseSelectableClass.h"
#include "AuxReturnFilterSelectableClass.h"
#include "AuxSendFilterSelectableClass.h"
#include "ChorusFilterSelectableClass.h"
#include "CompressorFilterSelectableClass.h"
#include "DelayFilterSelectableClass.h"
#include "EqualiserFilterSelectableClass.h"
#include "FreezePointFilterSelectableClass.h"
#include "InsertFilterSelectableClass.h"
#include "LevelMeterFilterSelectableClass.h"
#include "LowPassFilterSelectableClass.h"
#include "SamplerFilterSelectableClass.h"
#include "MidiModifierFilterSelectableClass.h"
#include "MidiPatchBayFilterSelectableClass.h"
#include "PatchBayFilterSelectableClass.h"
#include "PhaserFilterSelectableClass.h"
#include "PitchShiftFilterSelectableClass.h"
#include "RackFilterSelectableClass.h"
#include "ReverbFilterSelectableClass.h"
#include "ReWireFilterSelectableClass.h"
#include "MappedParamPropertyComp.h"
#include "SelectedObjects.h"
#include "TextFilterSelectableClass.h"
#include "VcaFilterSelectableClass.h"
#include "VolumeAndPanFilterSelectableClass.h"
#include "VSTPluginSelectableClass.h"
#include "projects/TrackPresets.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/model/automation/fervaline_ParameterControlMappings.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/fervaline_TextFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <unordered_set>

using namespace fervaline_engine;

namespace
{
    // These ids are compared in createPropertySet, getProperty and setProperty; a new row needs an
    // entry in each that applies to it. The text of savePresetRow is also shown on its button.
    const PropertyId deleteRow ("Delete"), enabledRow ("Enabled"), remapRow ("Remap on Tempo Change"),
                     savePresetRow ("Save As Preset"), noMappedParamsRow ("noMappedParamsProp");

    // True as soon as one filter has an automatable parameter, so a mixed selection still gets the
    // remap row.
    bool hasParameters (const juce::Array<AudioFilter*>& filters)
    {
        for (auto* f : filters)
            if (f->getNumAutomatableParameters() > 0)
                return true;

        return false;
    }

    // Shared by deleteSelected and addClipboardEntriesFor, so that cutting and copying agree on
    // which filters they cover.
    juce::Array<AudioFilter*> getRemovableFilters (const SelectableList& selection)
    {
        juce::Array<AudioFilter*> result;

        for (auto* f : AudioFilterBaseSelectableClass::getSelectedFilters (selection))
            if (AudioFilterBaseSelectableClass::isRemovable (*f))
                result.add (f);

        return result;
    }

    // Result of locate. The defaults, a null track with both indexes at -1, mean that the filter
    // is in none of the chains searched.
    struct TrackAndPosition
    {
        Track* track = nullptr;
        int trackIndex = -1, position = -1;
    };

    /** Where the filter sits among the tracks' own chains, in the Edit's flattened track list. */
    TrackAndPosition locate (const AudioFilter& f, const juce::Array<Track*>& allTracks)
    {
        for (int i = 0; i < allTracks.size(); ++i)
        {
            // The const_cast is there to match the array's element type; indexOf merely compares
            // pointers.
            const auto position = allTracks[i]->getPluginList().getFilters().indexOf (const_cast<AudioFilter*> (&f));

            if (position >= 0)
                return { allTracks[i], i, position };
        }

        return {};
    }
}

//==============================================================================
void AudioFilterBaseSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    // The specific types come first and AudioFilter, which stands for the rest, comes last. Enter
    // a new plug-in type above that last line.
    registrations.add<VolumeAndPanFilterSelectableClass, VolumeAndPanFilter>();
    registrations.add<VcaFilterSelectableClass, VcaFilter>();
    registrations.add<TextFilterSelectableClass, TextFilter>();
    registrations.add<CompressorFilterSelectableClass, CompressorFilter>();
    registrations.add<EqualiserFilterSelectableClass, EqualiserFilter>();
    registrations.add<AuxReturnFilterSelectableClass, AuxReturnFilter>();
    registrations.add<AuxSendFilterSelectableClass, AuxSendFilter>();
    registrations.add<ChorusFilterSelectableClass, ChorusFilter>();
    registrations.add<DelayFilterSelectableClass, DelayFilter>();
    registrations.add<FreezePointFilterSelectableClass, FreezePointFilter>();
    registrations.add<LevelMeterFilterSelectableClass, LevelMeterFilter>();
    registrations.add<LowPassFilterSelectableClass, LowPassFilter>();
    registrations.add<MidiModifierFilterSelectableClass, MidiModifierFilter>();
    registrations.add<MidiPatchBayFilterSelectableClass, MidiPatchBayFilter>();
    registrations.add<PatchBayFilterSelectableClass, PatchBayFilter>();
    registrations.add<PhaserFilterSelectableClass, PhaserFilter>();
    registrations.add<PitchShiftFilterSelectableClass, PitchShiftFilter>();
    registrations.add<RackFilterSelectableClass, RackFilter>();
    registrations.add<ReverbFilterSelectableClass, ReverbFilter>();
    registrations.add<SamplerFilterSelectableClass, SamplerFilter>();
    registrations.add<ReWireFilterSelectableClass, ReWireFilter>();
    registrations.add<VSTPluginSelectableClass, VSTPlugin>();

    // Hardware inserts.
    registrations.add<InsertFilterSelectableClass, InsertFilter>();

    // The plug-ins whose own panels are not built yet show the shared rows.
    registrations.add<AudioFilterBaseSelectableClass, AudioFilter>();
}

//==============================================================================
juce::Array<AudioFilter*> AudioFilterBaseSelectableClass::getSelectedFilters (const SelectableList& selection)
{
    // Keeps the order of the selection; the set serves to drop repeats.
    juce::Array<AudioFilter*> result;
    std::unordered_set<const AudioFilter*> seen;

    for (auto* s : selection)
        if (Selectable::isSelectableValid (s))
            if (auto* f = dynamic_cast<AudioFilter*> (s))
                if (f->state.getParent().isValid() && seen.insert (f).second)   // a deleted plug-in has left its list
                    result.add (f);

    return result;
}

// Asked by getRemovableFilters for each selected filter. Returning false for one would keep it out
// of both deletion and the clipboard.
bool AudioFilterBaseSelectableClass::isRemovable (const AudioFilter&)
{
    // A VCA may go too: its folder plays on at 0 dB without it.
    return true;
}

// Judged from the parent in the state tree, so it needs no track. createPropertySet uses it to
// leave such plug-ins without the shared rows.
bool AudioFilterBaseSelectableClass::isInsideClipEffect (const AudioFilter& f)
{
    return f.state.getParent().hasType (IDs::EFFECT);
}

Track* AudioFilterBaseSelectableClass::findTrackListing (const AudioFilter& f)
{
    // Gathers the Edit's whole track list on each call. Code that handles several filters should
    // gather it once and use locate, as selectOtherObjects does.
    return locate (f, collectAllTracks (f.edit)).track;
}

// Orders by track first, then by place in the chain; negative means that a comes first. Filters on
// tracks 2 and 5 compare as -3.
int AudioFilterBaseSelectableClass::compareFiltersByPosition (const AudioFilter& a, const AudioFilter& b)
{
    auto* trackA = a.findOwningTrack();
    auto* trackB = b.findOwningTrack();

    if (trackA != trackB)
    {
        // A filter without an owning track counts as -1 and so sorts before those on tracks.
        const auto indexA = trackA != nullptr ? trackA->getIndexInEditTrackList() : -1;
        const auto indexB = trackB != nullptr ? trackB->getIndexInEditTrackList() : -1;
        return indexA - indexB;
    }

    // The cast also fails on null, so two filters without a track, or two on the same track of
    // another kind, compare equal and fall through to 0.
    if (dynamic_cast<AudioTrack*> (trackA) != nullptr)
    {
        const auto filters = trackA->getPluginList().getFilters();
        return filters.indexOf (const_cast<AudioFilter*> (&a)) - filters.indexOf (const_cast<AudioFilter*> (&b));
    }

    return 0;
}

//==============================================================================
PropertyCompSet AudioFilterBaseSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    const auto filters = getSelectedFilters (selection);

    // The first filter decides for the whole selection. The set is returned without rows if
    // nothing usable is selected or that filter belongs to a clip effect.
    if (filters.isEmpty() || isInsideClipEffect (*filters.getFirst()))
        return set;

    set.addButton (deleteRow, TRANS ("Deletes the selected plugins"), 2, 24, 7, 8, 1);
    set.addButtonPropertyWithTarget (enabledRow, TRANS ("Bypasses the selected plugins") + " %%enable/disable selected plugins%%",
                                     3, 24, 6, 8, 1, nullptr, 0.4f, nullptr);

    if (hasParameters (filters))
        set.addButtonPropertyWithTarget (remapRow, {}, 3, 24, 4, 8, 1, nullptr, 0.4f, nullptr);

    // Counts the selected objects, not the filters found among them.
    if (selection.size() > 1)
        set.addButton (savePresetRow, TRANS ("Save the selected plugins as a preset"), 3, 24, 5, 8, 1);

    return set;
}

// Adds one row per parameter that has a controller mapping, or a hint if none has. Applies to a
// selection of exactly one plug-in with automatable parameters; otherwise the set is left as it
// was.
void AudioFilterBaseSelectableClass::addMidiControllerMappingRows (PropertyCompSet& set, const SelectableList& selection,
                                                                   PropertyComp* extraComponent)
{
    // Takes ownership at once, so the component is deleted on the early return below. Once it is
    // added, release() hands it to the set.
    std::unique_ptr<PropertyComp> extra (extraComponent);
    auto* filter = selection.size() == 1 ? getFirstSelectedObjectAs<AudioFilter> (selection) : nullptr;

    if (filter == nullptr || filter->getNumAutomatableParameters() == 0)
        return;

    set.addSection (TRANS ("MIDI Controller Mappings"));

    if (extra != nullptr)
        set.addComponent (extra.release(), 31, 0, 1, 1);

    auto& mappings = filter->edit.getParameterControlMappings();
    int numMapped = 0;

    for (auto* parameter : filter->getAutomatableParameters())
    {
        // Filled in by the lookup but not needed here: the return value alone decides whether the
        // parameter gets a row.
        int channel = 0, controller = 0;

        if (! mappings.getParameterMapping (*parameter, channel, controller))
            continue;

        set.addComponent (new MappedParamPropertyComp (parameter->getParameterName(),
                                                       TRANS ("Shows parameter assignments. Shift-click an assignment to remove it."),
                                                       selection, parameter),
                          (numMapped % 4) * 8, numMapped / 4, 8, 1);
        // Counts mapped parameters, not those visited, so skipped ones leave no holes in the grid.
        ++numMapped;
    }

    if (numMapped == 0)
        set.addTextProperty (noMappedParamsRow, {}, 0, 0, 32, 8, 0.0f, textColour, -1.0f);
}

//==============================================================================
juce::var AudioFilterBaseSelectableClass::getProperty (const GetPropertyRequest& request)
{
    const auto& id = request.id;
    const auto filters = getSelectedFilters (request.selection);

    if (id == deleteRow)
        return request.selection.size() > 1 ? TRANS ("Delete Plugins") : TRANS ("Delete Plugin");

    if (id == enabledRow)
    {
        int numEnabled = 0;

        for (auto* f : filters)
            numEnabled += f->isEnabled() ? 1 : 0;

        // The majority decides and a tie counts as enabled: 2 of 4 gives 4 >= 4, true, while 1 of
        // 3 gives 2 >= 3, false. An empty list also reads as true.
        return numEnabled * 2 >= filters.size();
    }

    if (id == remapRow)
    {
        int numOn = 0;

        for (auto* f : filters)
            numOn += f->remapOnTempoChange.get() ? 1 : 0;

        // Same majority rule as the enabled row, so a mixed selection shows one state.
        return numOn * 2 >= filters.size();
    }

    if (id == savePresetRow)
        return id.getDisplayText() + "...";

    if (id == noMappedParamsRow)
        return TRANS ("This plugin currently has no parameters mapped to MIDI controls. To make assignments enter MIDI Learn mode, "
                      "move a plugin's parameter from the UI and then move the required MIDI controller.");

    return {};
}

void AudioFilterBaseSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto& id = request.id;
    const auto filters = getSelectedFilters (request.selection);

    if (id == deleteRow)
    {
        deleteSelected (request.selection, false);
    }
    else if (id == enabledRow)
    {
        // Gives every filter the same value instead of flipping each one, so a mixed selection
        // becomes uniform after one click.
        for (auto* f : filters)
            f->setEnabled ((bool) request.value);
    }
    else if (id == remapRow)
    {
        for (auto* f : filters)
            f->remapOnTempoChange = (bool) request.value;
    }
    else if (id == savePresetRow)
    {
        // The preset is given the plug-ins in reverse selection order, A B C becoming C B A. They
        // are not sorted by track position as the clipboard entries are.
        juce::Array<AudioFilter*> lastFirst;

        for (int i = filters.size(); --i >= 0;)
            lastFirst.add (filters.getUnchecked (i));

        if (! lastFirst.isEmpty())
        {
            // The shared pointer keeps the one common library alive at least until the save
            // returns.
            juce::SharedResourcePointer<PresetLibrary> presets;
            TrackPresets::savePluginsAsPreset (*presets, lastFirst);
        }
    }
}

//==============================================================================
bool AudioFilterBaseSelectableClass::isCompatibleWith (const SelectableClass& other)
{
    // Matches derived panels too, so plug-ins of different types can be selected together.
    return dynamic_cast<const AudioFilterBaseSelectableClass*> (&other) != nullptr;
}

void AudioFilterBaseSelectableClass::deleteSelected (const SelectableList& selection, bool)
{
    // Collects before removing anything. The array holds a reference to each filter, so one that
    // leaves its list in removeFilter stays alive until the loop is over.
    juce::ReferenceCountedArray<AudioFilter> toDelete;

    for (auto* f : getRemovableFilters (selection))
        toDelete.add (f);

    for (auto* f : toDelete)
    {
        f->edit.startUndoTransactionTimer();
        f->removeFilter();
    }
}

void AudioFilterBaseSelectableClass::addClipboardEntriesFor (AddClipboardEntryParams& params)
{
    // The Edit serves here as a condition alone; the entries are built from the filters
    // themselves.
    if (params.edit == nullptr)
        return;

    juce::ReferenceCountedArray<AudioFilter> filters;

    for (auto* f : getRemovableFilters (params.items))
        filters.add (f);

    // A stable sort: filters the order cannot tell apart keep their selection order.
    std::stable_sort (filters.begin(), filters.end(),
                      [] (AudioFilter* a, AudioFilter* b) { return compareFiltersByPosition (*a, *b) < 0; });

    // Entries are added from the last filter to the first: a chain A B C gives C, B, A. A reader
    // of the list has to expect that order.
    for (int i = filters.size(); --i >= 0;)
    {
        auto* f = filters.getObjectPointerUnchecked (i);
        // Must precede createXml, which copies the state tree: settings still held in the plug-in
        // object would otherwise be missing from the entry.
        f->flushStateToValueTree();

        if (auto xml = f->state.createXml())
        {
            xml->setAttribute ("name", f->getName());
            // release() passes the XML element to the clipboard list, which owns it from here.
            params.list.add (xml.release());
        }
    }
}

bool AudioFilterBaseSelectableClass::pasteClipboard (const SelectableList& selection, EditViewState*)
{
    // Into the rack that holds the first plug-in; elsewhere false leaves the paste to the
    // caller's default.
    if (auto* f = dynamic_cast<AudioFilter*> (selection.getFirst()))
        if (auto* rack = f->findOwnerRackType())
            return rack->pasteFilters();

    return false;
}

// Relationship 6 adds the complete chains of the tracks involved. Values 0 to 3 pick one
// neighbour: on the track before, on the track after, earlier in the chain or later in the chain.
// Other values do nothing.
void AudioFilterBaseSelectableClass::selectOtherObjects (const SelectOtherObjectsParams& params)
{
    auto* manager = params.selectionManager;
    const auto filters = getSelectedFilters (params.items);

    if (manager == nullptr || filters.isEmpty())
        return;

    // Gathered once for all lookups below, so that the track indexes refer to the same list.
    const auto allTracks = collectAllTracks (filters.getFirst()->edit);

    if (params.relationship == 6)
    {
        for (auto* f : filters)
            if (auto* track = locate (*f, allTracks).track)
                for (auto* other : track->getPluginList().getFilters())
                    manager->addToSelection (other);

        return;
    }

    if (params.relationship < 0 || params.relationship > 3)
        return;

    // Bounds around the selected filters, seeded so that the first one located replaces the seeds.
    // For filters at track 2 position 1 and track 4 position 3 they become 2, 4, 1 and 3.
    int topmost = 1000, bottommost = 0, smallestPosition = 1000, largestPosition = 0;
    bool anyOnTrack = false;

    for (auto* f : filters)
    {
        const auto where = locate (*f, allTracks);

        if (where.track == nullptr)
            continue;

        anyOnTrack = true;
        topmost = juce::jmin (topmost, where.trackIndex);
        bottommost = juce::jmax (bottommost, where.trackIndex);
        smallestPosition = juce::jmin (smallestPosition, where.position);
        largestPosition = juce::jmax (largestPosition, where.position);
    }

    // The seeds are not real indexes, so nothing may be looked up with them if no filter was found
    // on a track.
    if (! anyOnTrack)
        return;

    // Gives 0 instead of -1 for an empty chain, which keeps the position valid as an array index.
    auto lastPositionOn = [] (Track& t) { return juce::jmax (0, t.getPluginList().size() - 1); };

    Track* target = nullptr;
    int position = 0;

    switch (params.relationship)
    {
        case 0:
        case 1:
            // Stepping past either end of the list is harmless: juce::Array's operator[] returns
            // null for an index out of range, and the null target ends the method below.
            target = allTracks[params.relationship == 0 ? topmost - 1 : bottommost + 1];

            if (target != nullptr)
                position = juce::jmin (smallestPosition, lastPositionOn (*target));

            break;

        case 2:
            // The first plug-in in a chain has nothing before it; target stays null and the
            // selection is left untouched.
            if (smallestPosition > 0)
            {
                target = allTracks[topmost];
                position = smallestPosition - 1;
            }

            break;

        default:
            // With 4 plug-ins the last position is 3: a selection at 2 moves on to 3, and one at 3
            // has no successor.
            if (largestPosition < lastPositionOn (*allTracks[topmost]))
            {
                target = allTracks[topmost];
                position = largestPosition + 1;
            }

            break;
    }

    // Checked before deselecting, so a step with no destination does not lose the current
    // selection.
    if (target == nullptr)
        return;

    if (! params.addToSelection)
        manager->deselectAll();

    // The lookup gives null if the target chain has no plug-in at that position.
    if (auto* f = target->getPluginList().getFilters()[position])
        manager->select (f, true);
}
