/*
 * Creates tracks, clips, markers, plug-ins and presets, and hands most results back to the calling
 * script as element objects wrapped in a var. Tracks and clips are placed from the active edit
 * tab's selection and view state, whereas the plug-in and preset actions work on the current Edit
 * and find their target through the state tree carried by the script's argument. Arguments that
 * hold several values arrive as one var array, read by position. A missing Edit, tab or array ends
 * an action early, with an empty var where there is a result. The preset library is reached
 * through a shared LibraryManager.
 */
#include "InsertActions.h"
#include "ActionContext.h"
#include "EditElementObjects.h"
#include "SelectionFilters.h"

#include "../mainwindow/EditTab.h"
#include "../edit/filtercomponents/BuiltInPluginTypes.h"
#include "../plugins/NewPluginDragSource.h"
#include "../../projects/LibraryManager.h"
#include "../../projects/TrackPresets.h"

#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_MarkerManager.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_MarkerTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackInsertPoint.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;
using namespace EditElementObjects;

namespace InsertActions
{

namespace
{
    // Tries the kinds in the order 0, 1, 2 and takes the first that exists, so a track of kind 1
    // is used only when there is none of kind 0.
    MarkerTrack* findAnyMarkerTrack (const Edit& edit)
    {
        for (int kind : { 0, 1, 2 })
            if (auto* track = edit.findMarkerTrack (kind))
                return track;

        return nullptr;
    }

    juce::var insertMarker (Edit& edit, EditViewState& view, SelectionManager* sm)
    {
        auto* track = findAnyMarkerTrack (edit);

        if (track == nullptr)
            return {};

        const bool fit = GlobalFunctions::getUserSetting (SettingKeys::fitClipsToRegion);
        // Takes the place for a new clip at the cursor, with the user's fit setting passed along;
        // the resulting range supplies both the length and the start of the marker.
        auto range = track->getNewClipPosition (view, view.cursorPosition.get(), TrackItem::Type::marker, fit);
        auto* marker = edit.getMarkerManager().createMarker (view, -1, range.getLength(), sm, range.getStart());
        return makeClipElements ({ marker }, false);
    }

    // Built-in plug-ins come first, followed by the known ones from last to first. The order
    // matters to any search that stops at its first match.
    juce::Array<juce::PluginDescription> getCandidates()
    {
        auto candidates = getBuiltInPluginDescriptions();
        auto known = FilterManager::getInstance()->getKnownPluginList().getTypes();

        for (int i = known.size(); --i >= 0;)
            candidates.add (known.getReference (i));

        return candidates;
    }

    /** The track and the preset tree of a [track-or-plug-in, preset] argument. */
    struct ElementAndPreset
    {
        juce::ValueTree element, preset;
    };

    // A filled result also guarantees a current Edit, which is why the callers use
    // getCurrentEdit() without testing it again. The two trees may still be invalid, so each
    // caller checks the ones it needs.
    std::optional<ElementAndPreset> readPair (const juce::var& arguments)
    {
        auto* array = arguments.getArray();

        if (array == nullptr || ActionContext::getCurrentEdit() == nullptr)
            return {};

        return ElementAndPreset { getStateFromDynamicObjectVar ((*array)[0]), getStateFromDynamicObjectVar ((*array)[1]) };
    }
}

//==============================================================================
juce::var insertTrack (const juce::String& kind)
{
    auto* tab = ActionContext::getActiveEditTab();

    if (tab == nullptr || tab->getEdit() == nullptr || tab->getEditViewState() == nullptr)
        return {};

    auto& edit = *tab->getEdit();
    // Stays null for an unknown kind and is passed on as null to makeTrackElements.
    Track* track = nullptr;
    TrackInsertPoint insertPoint;

    if (kind == "audio")
    {
        tab->getEditViewState()->getInsertPointFromSelection (insertPoint);
        track = edit.insertNewAudioTrack (tab->getSelectionManager(), insertPoint);
    }
    else if (kind == "folder" || kind == "submix")
    {
        // Folder and submix share one path and differ only in the last flag, true for "submix".
        tab->getEditViewState()->getInsertPointFromSelection (insertPoint);
        track = edit.insertNewFolderTrack (insertPoint, tab->getSelectionManager(), kind == "submix");
    }
    else
    {
        ActionContext::showTranslatedBubble ("Unknown track type");
    }

    edit.startUndoTransactionTimer();
    return makeTrackElements ({ track }, false);
}

juce::var insertClip (const juce::String& typeName)
{
    const auto type = TrackItem::stringToType (typeName);

    // Tested before the tab is looked up, so a wrong type name is reported even without an open
    // Edit.
    if (type == TrackItem::Type::unknown)
    {
        ActionContext::showTranslatedBubble ("Unknown clip type");
        return {};
    }

    auto* tab = ActionContext::getActiveEditTab();

    if (tab == nullptr || tab->getEdit() == nullptr || tab->getEditViewState() == nullptr)
        return {};

    auto& edit = *tab->getEdit();
    auto& view = *tab->getEditViewState();
    auto* sm = tab->getSelectionManager();

    // Markers go to a marker track and need no selected track, so they leave before the selection
    // is examined.
    if (type == TrackItem::Type::marker)
        return insertMarker (edit, view, sm);

    Clip* last = nullptr;

    // Every selected clip track gets its own clip, but only the last one made is returned. With
    // three tracks selected and the second giving null, two clips are inserted and the third
    // track's is the result.
    if (sm != nullptr)
        for (auto* track : sm->getSelectedObjectsOf<ClipTrack>())
            if (auto* clip = track->insertNewClipForView (view, type, sm))
                last = clip;

    // Also reached when tracks were selected but none of them produced a clip.
    if (last == nullptr)
        ActionContext::showTranslatedBubble ("To add a clip, first select the track it should go into.");

    return makeClipElements ({ last }, false);
}

juce::var insertPlugin (const juce::var& arguments)
{
    auto* edit = ActionContext::getCurrentEdit();
    auto* array = arguments.getArray();

    if (edit == nullptr || array == nullptr)
        return {};

    const auto name = (*array)[1].toString();
    // The array is [track, name, position, format]. With only two entries the position is 0;
    // juce::Array gives a default var for an index past the end, so a missing name or format is
    // read without going out of bounds. The format is put in upper case before the lookup.
    const int position = array->size() >= 3 ? (int) (*array)[2] : 0;
    const auto formatName = (*array)[3].toString().toUpperCase();

    auto* track = edit->findTrackForState (getStateFromDynamicObjectVar ((*array)[0]));

    if (track == nullptr)
        return {};

    auto description = SelectionFilters::findPluginDescription (getCandidates(), name, formatName);
    auto filter = createPluginFromDescription (*edit, description);

    if (filter == nullptr)
    {
        ApplicationServices::get().showBubbleMessage (TRANS ("Unable to create plugin") + ": " + name);
        return {};
    }

    // The list is given the new plug-in's state tree and returns the plug-in it inserted; that
    // one, not the filter created above, is wrapped for the caller.
    auto inserted = track->getPluginList().insertFilter (filter->state, position);
    return makeFilterElements ({ inserted.get() }, false);
}

void insertPluginPreset (const juce::var& arguments)
{
    auto pair = readPair (arguments);

    if (! pair)
        return;

    auto* track = ActionContext::getCurrentEdit()->findTrackForState (pair->element);

    if (track == nullptr || ! pair->preset.isValid())
        return;

    auto preset = pair->preset;

    // A lone FILTER tree is put inside a PRESET parent, so that insertFiltersFromTree gets a tree
    // with the plug-in as its child. The copy is needed because a ValueTree node can have only one
    // parent: appending the original would take it out of the tree it belongs to.
    if (preset.hasType ("FILTER"))
    {
        juce::ValueTree wrapper ("PRESET");
        wrapper.appendChild (preset.createCopy(), nullptr);
        preset = wrapper;
    }

    track->getPluginList().insertFiltersFromTree (preset, false, false);
}

void setPluginPreset (const juce::var& arguments)
{
    auto pair = readPair (arguments);

    if (! pair || ! pair->element.isValid())
        return;

    // The plug-in is looked up in the Edit's cache by its state tree; if none is found there,
    // nothing is restored and no message appears.
    if (auto filter = ActionContext::getCurrentEdit()->getPluginCache().getFilterFor (pair->element))
        if (pair->preset.isValid())
            filter->restorePluginStateFromValueTree (pair->preset);
}

//==============================================================================
void saveObjectsAsPreset (const juce::var& plugins)
{
    auto* edit = ActionContext::getCurrentEdit();

    if (edit == nullptr)
        return;

    const auto found = findFilters (*edit, plugins);
    auto& services = ApplicationServices::get();

    if (found.isEmpty())
    {
        services.showBubbleMessage (TRANS ("No items to save"));
        return;
    }

    // The shared pointer must outlive the library reference taken from it, since the manager is
    // destroyed when its last holder goes.
    juce::SharedResourcePointer<LibraryManager> libraries;
    auto& library = libraries->getPresetLibrary();

    // One rack is saved as its rack, not as a list holding one plug-in.
    if (found.size() == 1)
    {
        // A single rack without a rack type takes the list path below, as does one whose own save
        // returns false. Only a successful rack save returns from here.
        if (auto* rack = dynamic_cast<RackFilter*> (found.getFirst()); rack != nullptr && rack->getRackType() != nullptr)
        {
            if (TrackPresets::saveRackAsPreset (library, rack->getRackType(), rack->getRackType()->name.get()))
            {
                services.showBubbleMessage (TRANS ("New preset added"));
                return;
            }
        }
    }

    const auto saved = TrackPresets::savePluginsAsPreset (library, found);
    services.showBubbleMessage (saved ? TRANS ("New preset added") : TRANS ("No items to save"));
}

juce::var getPresetFromLibrary (const juce::var& name)
{
    const auto text = name.toString();
    juce::SharedResourcePointer<LibraryManager> libraries;
    auto preset = libraries->getPresetLibrary().getPresetNamed (text);

    // The bubble does not end the function: the invalid tree is still passed to makeEditElement,
    // whose result is what the script receives.
    if (! preset.isValid())
        ApplicationServices::get().showBubbleMessage (TRANS ("Unable to find preset") + ": " + text);

    return makeEditElement (preset);
}

} // namespace InsertActions
