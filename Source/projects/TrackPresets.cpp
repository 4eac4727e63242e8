/*
 * Turns parts of a track, plug-ins or racks into PRESET trees and applies such trees to a track
 * again. Saving flushes the live state into its tree, copies it, embeds the rack graphs that rack
 * plug-ins refer to by id, renames the text properties and wraps the result in a PRESET node.
 * Applying goes the other way: registerRackTypes lifts the embedded racks out of a working copy
 * into the Edit's rack list, and then the plug-ins are inserted. The copies matter throughout,
 * because several helpers here change the tree they are given.
 */
#include "TrackPresets.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/playback/devices/fervaline_InputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_InputDeviceInstance.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

void TrackPresets::addTrackPresetItems (juce::PopupMenu& menu)
{
    menu.addItem (trackInputsID, TRANS ("Track inputs"));
    menu.addItem (trackOutputsID, TRANS ("Track outputs"));
    menu.addItem (trackPluginsID, TRANS ("Track plugins"));
    menu.addSeparator();
    menu.addItem (wholeTrackID, TRANS ("Whole track"));
}

TrackPresets::TrackPreset TrackPresets::createTrackPreset (Track& track, int menuItemID)
{
    TrackPreset result;

    // The check relies on the menu ids being contiguous, 500 to 503, and leaves wholeTrackID as
    // the one value that reaches the default case below. An id outside the range sets no failure
    // text, so saveTrackPreset returns false without a warning.
    if (menuItemID < trackInputsID || menuItemID > wholeTrackID)
        return result;

    // The plug-ins' current state has to be in the tree before it is copied, or the preset would
    // hold older values.
    track.flushPluginStateToValueTree();
    auto copy = track.state.createCopy();

    if (! copy.isValid())
    {
        result.failure = "copy";
        return result;
    }

    // Racks go in before the text properties are renamed, so that the embedded graphs are renamed
    // as well.
    embedRackTypes (track.edit, copy);
    TaggedLibrary::moveTextPropertiesToData (copy);
    juce::ValueTree preset (IDs::PRESET);

    switch (menuItemID)
    {
        // Input device names are properties of the track node, where applyInputDevices looks for
        // them, so the node itself is kept and only its children go.
        case trackInputsID:
            result.name = TRANS ("Inputs") + ": ";
            result.tag = getPresetKindName (IDs::INPUTS);
            copy.removeAllChildren (nullptr);
            preset.appendChild (copy, nullptr);
            break;

        case trackOutputsID:
            result.name = TRANS ("Outputs") + ": ";
            result.tag = getPresetKindName (IDs::OUTPUTDEVICES);

            // A ValueTree node has one parent at a time, so a part of the track copy is copied
            // again before it joins the preset.
            if (auto outputs = copy.getChildWithName (IDs::OUTPUTDEVICES); outputs.isValid())
                preset.appendChild (outputs.createCopy(), nullptr);

            break;

        case trackPluginsID:
            result.name = TRANS ("Plugins") + ": ";
            result.tag = getPresetKindName (IDs::FILTER);

            // Copying also leaves the child list alone while the loop walks it.
            for (auto child : copy)
                if (child.hasType (IDs::FILTER))
                    preset.appendChild (child.createCopy(), nullptr);

            break;

        default:
            result.name = TRANS ("Track") + ": ";
            result.tag = getPresetKindName (IDs::TRACK);
            preset.appendChild (copy, nullptr);
            break;
    }

    // Reached, for example, by "Track plugins" on a track whose state has no FILTER child.
    if (preset.getNumChildren() == 0)
    {
        result.failure = "empty";
        return result;
    }

    result.name += track.getName();
    result.preset = preset;
    return result;
}

void TrackPresets::applyPreset (const juce::ValueTree& preset, AudioTrack& track, int mode)
{
    if (track.isFrozen (Track::individualFreeze) || track.isFrozen (Track::groupFreeze))
        track.invalidateFreeze();

    auto& edit = track.edit;
    auto content = preset.getChild (0);
    // The working copy is made with the rack ids this Edit already uses, and registerRackTypes may
    // take it apart without touching the caller's preset. A preset without children ends in the
    // bubble message below.
    auto copy = content.isValid() ? PresetLibrary::createPresetTree (content, rackIDsUsedBy (edit)) : juce::ValueTree();

    if (! copy.isValid())
    {
        ApplicationServices::get().showBubbleMessage (TRANS ("Unable to read preset"));
        return;
    }

    auto& plugins = track.getPluginList();

    if (content.hasType (IDs::TRACK) && mode == 1)
    {
        // Keeps what the calls below record for undo apart from the user's earlier edits.
        edit.getUndoManager().beginNewTransaction();

        if (auto name = copy[IDs::name].toString(); name.isNotEmpty())
            track.setName (name);

        // Tested by presence, unlike the name above: an empty image value is still handed to the
        // track, while an empty name leaves the old one.
        if (copy.hasProperty (IDs::imageIdOrData))
            track.setImageIdOrData (copy[IDs::imageIdOrData].toString());

        applyInputDevices (content, track);

        plugins.removeAllFilters();
        // Must come before the insertions: a rack plug-in refers to its rack type by id, so the
        // type should be in the Edit first. The call also strips the RACKFILTER nodes, so the
        // plug-in states inserted below no longer carry the graphs.
        registerRackTypes (copy, edit);
        int index = 0;

        // The index moves on only after a successful insertion, so a plug-in that can't be made
        // leaves no gap: if the second of three fails, the others land at 0 and 1.
        for (auto child : copy)
            if (child.hasType (IDs::FILTER))
                if (plugins.insertFilter (child.createCopy(), index) != nullptr)
                    ++index;

        // Checked after the preset's own plug-ins are in, so a volume or level meter that came
        // with the preset is used and no second one is added.
        if (plugins.getVolumeAndPanFilter() == nullptr)
            plugins.insertFilter (VolumeAndPanFilter::createState(), -1);

        if (plugins.getLevelMeterFilter() == nullptr)
        {
            juce::ValueTree meter (IDs::FILTER);
            meter.setProperty (IDs::type, "level", nullptr);
            plugins.insertFilter (meter, -1);
        }

        // Looking up a child in an invalid tree gives another invalid tree, so a preset without
        // outputs falls through to the isValid test and the track keeps its output.
        auto device = copy.getChildWithName (IDs::OUTPUTDEVICES).getChildWithName (IDs::DEVICE);

        if (device.isValid())
            track.getOutput().setOutputByName (device[IDs::name].toString());

        track.markChanged();
    }
    else if (content.hasType (IDs::FILTER) && mode >= 1 && mode <= 4)
    {
        registerRackTypes (copy, edit);
        // Modes 2 and 4 both pass false for the two flags, so they act alike here.
        plugins.insertFiltersFromTree (copy, mode == 1, mode == 3);
    }
}

void TrackPresets::applyInputDevices (const juce::ValueTree& trackPreset, AudioTrack& track)
{
    // From the last property to the first, as they are stored; a name no device has leaves
    // the slot as it was.
    const auto devices = track.edit.getAllInputDevices();

    for (int p = trackPreset.getNumProperties(); --p >= 0;)
    {
        const auto property = trackPreset.getPropertyName (p);

        if (! property.toString().startsWith ("inputDevice"))
            continue;

        const auto deviceName = trackPreset[property].toString();

        for (int slot = 0; slot < AudioTrack::maxNumInputSlots; ++slot)
        {
            // The prefix test above is only a quick filter; the slot is settled by comparing the
            // full property name, and a name that belongs to no slot is ignored.
            if (AudioTrack::getInputPropertyName (slot) != property)
                continue;

            for (auto* instance : devices)
            {
                // The first device with exactly this name wins.
                if (instance->getInputDevice().getName() == deviceName)
                {
                    track.setInputDevice (&instance->getInputDevice(), slot);
                    break;
                }
            }
        }
    }
}

// Takes the tree by value, yet removes nodes from the data the caller's handle shares, so pass a
// copy and not a stored preset. A RACKFILTER is handed over whole and not searched for others
// inside it.
void TrackPresets::registerRackTypes (juce::ValueTree tree, Edit& first, Edit* second)
{
    // Runs backwards so that removing child i does not shift the children still to be visited.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);

        if (child.hasType (IDs::RACKFILTER))
        {
            first.getRackList().addRackTypeFrom (child);

            if (second != nullptr)
                second->getRackList().addRackTypeFrom (child);

            // Removed only after both Edits have read it.
            tree.removeChild (i, nullptr);
        }
        else
        {
            registerRackTypes (child, first, second);
        }
    }
}

juce::ValueTree TrackPresets::wrapRackInTrack (const juce::ValueTree& rack)
{
    // The rackType property repeats the rack's own id and the graph sits below the FILTER. This is
    // the shape embedRackTypes produces, so registerRackTypes can unpack it.
    juce::ValueTree filter (IDs::FILTER, { { IDs::type, "rack" }, { IDs::rackType, rack["id"].toString() }, { IDs::enabled, true } });
    filter.appendChild (rack.createCopy(), nullptr);

    juce::ValueTree track (IDs::TRACK);
    track.appendChild (filter, nullptr);
    return track;
}

PresetLibrary::RackIDInUse TrackPresets::rackIDsUsedBy (Edit& edit)
{
    // The returned function may outlive the Edit; the weak reference then reads as null and every
    // id counts as unused.
    juce::WeakReference<Edit> target (&edit);
    return [target] (int id) { return target != nullptr && target->getRackList().getRackTypeForID (id) != nullptr; };
}

RackFilterType::Ptr TrackPresets::createRackTypeFromPreset (PresetLibrary& library, int index, Edit& edit)
{
    auto rack = library.getPresetAt ("rack", index);

    // An invalid tree has no type, so this one test catches a missing preset as well as one of
    // another kind.
    if (! rack.hasType (IDs::RACKFILTER))
        return {};

    // Mended: the id is drawn until no rack of this Edit has it, so the preset never joins a
    // rack that happens to share a random id.
    rack.setProperty ("id", juce::String::toHexString (edit.getRackList().drawUnusedRackID()), nullptr);
    return edit.getRackList().addRackTypeFrom (rack);
}

bool TrackPresets::saveTrackPreset (PresetLibrary& library, Track& track, int menuItemID)
{
    auto made = createTrackPreset (track, menuItemID);

    if (made.failure == "copy")
        GlobalFunctions::showWarningMessage (TRANS ("Couldn't create preset"), TRANS ("The track information could not be properly saved."));
    else if (made.failure == "empty")
        GlobalFunctions::showWarningMessage (TRANS ("Empty Preset"), TRANS ("The chosen items contained nothing that can be saved as a preset."));

    // The library is not asked to save when there is no valid preset, whatever the reason was.
    return made.preset.isValid() && library.saveNewPreset (made.name, made.tag, made.preset);
}

TrackPresets::TrackPreset TrackPresets::createPluginsPreset (const juce::Array<AudioFilter*>& filters)
{
    // The panels save in the order they give (the last selected first), so no sorting here.
    TrackPreset result;
    // Null entries are skipped here and in the names below, so an array of nulls alone ends as
    // "empty".
    auto preset = copyPluginsIntoPreset (filters);
    juce::StringArray names;

    for (auto* f : filters)
        if (f != nullptr)
            names.add (f->getName());

    if (preset.getNumChildren() == 0)
    {
        result.failure = "empty";
        return result;
    }

    result.name = TRANS ("Plugins") + ": " + names.joinIntoString (", ");
    result.tag = getPresetKindName (IDs::FILTER);
    result.preset = preset;
    return result;
}

juce::ValueTree TrackPresets::createPluginsPresetTree (juce::Array<AudioFilter*> filters)
{
    // The place is counted within the plug-in's own parent, and a state without a parent gives -1,
    // like a null entry. Plug-ins from two tracks can tie, both at 2 for instance; the stable sort
    // then keeps the order of the array.
    auto placeInChain = [] (const AudioFilter* f)
    {
        return f != nullptr ? f->state.getParent().indexOf (f->state) : -1;
    };

    // A null entry sorts first, which makes the preset invalid.
    std::stable_sort (filters.begin(), filters.end(), [&] (AudioFilter* a, AudioFilter* b)
                      { return placeInChain (a) < placeInChain (b); });

    if (filters.isEmpty() || filters.getFirst() == nullptr)
        return {};

    return copyPluginsIntoPreset (filters);
}

juce::ValueTree TrackPresets::copyPluginsIntoPreset (const juce::Array<AudioFilter*>& filters)
{
    juce::ValueTree preset (IDs::PRESET);

    for (auto* f : filters)
    {
        if (f == nullptr)
            continue;

        f->flushStateToValueTree();
        auto copy = f->state.createCopy();

        if (! copy.isValid())
            continue;

        // Works on the copy, so the plug-in keeps its automation. It runs before the racks are
        // embedded, which means curves inside an embedded rack graph stay in the preset.
        removeAutomationCurves (copy);
        embedRackTypes (f->edit, copy);
        TaggedLibrary::moveTextPropertiesToData (copy);
        preset.appendChild (copy, nullptr);
    }

    return preset;
}

void TrackPresets::removeAutomationCurves (juce::ValueTree& node)
{
    // Backwards again because of the removal. With curves at 1 and 2 of three children, 2 goes
    // first and 1 is still the right index.
    for (int i = node.getNumChildren(); --i >= 0;)
    {
        auto child = node.getChild (i);

        if (child.hasType (IDs::AUTOMATIONCURVE))
            node.removeChild (i, nullptr);
        else
            removeAutomationCurves (child);
    }
}

juce::ValueTree TrackPresets::createPresetTreeForRack (RackFilterType* rack)
{
    if (rack == nullptr)
        return {};

    auto copy = rack->createStateCopy();

    if (! copy.isValid())
        return {};

    TaggedLibrary::moveTextPropertiesToData (copy);
    juce::ValueTree preset (IDs::PRESET);
    preset.appendChild (copy, nullptr);
    return preset;
}

bool TrackPresets::saveRackAsPreset (PresetLibrary& library, RackFilterType* rack, const juce::String& name)
{
    auto preset = createPresetTreeForRack (rack);
    return preset.isValid() && library.saveNewPreset (name, getPresetKindName (IDs::RACKFILTER), preset);
}

bool TrackPresets::savePluginsAsPreset (PresetLibrary& library, const juce::Array<AudioFilter*>& filters)
{
    auto made = createPluginsPreset (filters);

    if (made.failure == "empty")
        GlobalFunctions::showWarningMessage (TRANS ("Empty Preset"), TRANS ("The chosen items contained nothing that can be saved as a preset."));

    return made.preset.isValid() && library.saveNewPreset (made.name, made.tag, made.preset);
}

void TrackPresets::embedRackTypes (Edit& edit, juce::ValueTree node)
{
    if (node[IDs::type].toString() == "rack")
    {
        // Ids are stored as hex text and compared as numbers, so "ff" and "00FF" both match 255.
        const auto id = node[IDs::rackType].toString().getHexValue32();
        auto racks = edit.getRackList().getState();

        for (auto rack : racks)
        {
            if (rack.hasType (IDs::RACKFILTER) && rack["id"].toString().getHexValue32() == id)
            {
                // The first match is enough. When no rack has the id, the plug-in keeps its bare
                // reference and nothing is embedded.
                node.appendChild (rack.createCopy(), nullptr);
                break;
            }
        }
    }

    // Only FILTER children are entered, so the RACKFILTER added above is not searched and the
    // recursion stays within the node's own plug-ins.
    for (auto child : node)
        if (child.hasType (IDs::FILTER))
            embedRackTypes (edit, child);
}

//==============================================================================
juce::String TrackPresets::getPresetKindName (const juce::Identifier& type)
{
    // These tags do not pass through TRANS, unlike the preset names, so they read the same in
    // every language.
    if (type == IDs::TRACK)             return "Track";
    if (type == IDs::INPUTS)            return "Inputs";
    if (type == IDs::FILTER)            return "Plugin";
    if (type == IDs::RACKFILTER)        return "Rack";
    if (type == IDs::OUTPUTDEVICES)     return "Outputs";

    return type.toString().replaceCharacter ('_', ' ');
}

TrackPresets::ContentKind TrackPresets::getPresetContentKind (const juce::ValueTree& preset)
{
    // A preset with no children gives an invalid first child, which matches no type and ends as
    // other.
    const auto c = preset.getChild (0);

    if (c.hasType (IDs::TRACK))                                     return track;
    if (c.hasType (IDs::INPUTS))                                    return inputs;
    // A bare rack counts as plugins here, although applyPreset acts only on TRACK and FILTER
    // content.
    if (c.hasType (IDs::FILTER) || c.hasType (IDs::RACKFILTER))     return plugins;
    if (c.hasType (IDs::VSTDATA))                                   return pluginState;
    if (c.hasType (IDs::OUTPUTDEVICES))                             return outputs;
    if (c.hasType (IDs::INPUT))                                     return input;
    if (c.hasType (IDs::DEVICE))                                    return device;
    if (c.hasType (IDs::CLIP))                                      return clip;

    return other;
}
