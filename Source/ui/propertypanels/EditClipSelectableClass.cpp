/*
 * Adds the rows for clips that play another Edit to the audio clip panel and carries out what they
 * choose. The loop and source rows work in two steps: a create...Menu method builds the items with
 * their ids, and the matching apply...Choice method turns the chosen id into a change to the clip.
 * Both halves must therefore agree on the numbering. setProperty shows the menu between the two
 * steps and checks that the clip still exists before applying. Requests that match no row here go
 * to the base class.
 */
#include "EditClipSelectableClass.h"
#include "SelectedObjects.h"
#include "../edit/RenderOptionProperties.h"
#include "../edit/ThumbnailProgressComp.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "../mainwindow/WindowManager.h"

#include <fervaline_engine/model/clips/fervaline_EditClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_XmlEdit.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    ApplicationServices& services()     { return ApplicationServices::get(); }

    // Does nothing for a null item or when there is no active main window, so callers can pass on
    // the result of a lookup unchecked.
    void showInActiveMainWindow (ProjectItem::Ptr item)
    {
        if (item == nullptr)
            return;

        if (auto* windows = WindowManager::getInstance())
            if (auto* window = windows->getActiveMainWindow())
                if (auto* content = window->getContent())
                    content->showEdit (item);
    }

    bool isEditItem (const ProjectItem& item)     { return item.getType() == "edit"; }

    /** A row of the clip's render options; "Add to Library" and "Reverse" are the clip's own rows. */
    bool isClipRenderOption (const PropertyId& id)
    {
        // Excluding these two ids lets them fall through to the base class in both getProperty and
        // setProperty.
        return isRenderOptionProperty (id) && id != PropertyId (RenderPropertyIds::addToLibrary)
                 && id != PropertyId (RenderPropertyIds::reverse);
    }

    void setRenderOption (EditClip& clip, const PropertyId& id, const juce::var& value)
    {
        auto* options = clip.getRenderOptions();

        if (options == nullptr)
            return;

        // The hash taken before and after shows whether the value really altered the options.
        // Setting an option to what it already was neither marks the clip as changed nor refreshes
        // the selection managers.
        const auto before = options->getHash();
        setRenderOptionProperty (id, *options, value);
        clip.generateHash();

        if (options->getHash() != before)
        {
            clip.markChanged();
            SelectionManager::refreshAllSelectionManagers();
        }
    }

    // Gives null both for a missing source and for one whose XML is not there, so callers have a
    // single case to test.
    const XmlEdit* readableSource (const EditClip& clip)
    {
        auto source = clip.getSourceEdit();
        return source != nullptr && source->getXml() != nullptr ? source.get() : nullptr;
    }
}

//==============================================================================
void EditClipSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<EditClipSelectableClass, EditClip>();
}

//==============================================================================
juce::PopupMenu EditClipSelectableClass::createLoopPointsMenu (const XmlEdit* source)
{
    juce::PopupMenu m;

    // The disabled item keeps the menu from being empty; it cannot be picked, so its id 1 does not
    // clash with the whole-edit choice.
    if (source == nullptr)
    {
        m.addItem (1, TRANS ("Invalid source Edit set"), false);
        return m;
    }

    m.addItem (1, TRANS ("Whole edit"));

    if (source->getHasMarkedRegion())
        m.addItem (2, TRANS ("In/out marker points"));

    if (const auto& markers = source->getMarkers(); ! markers.isEmpty())
    {
        juce::PopupMenu list;

        // Marker ids start at firstMarkerItem to stay clear of the fixed items 1 and 2: the third
        // marker, index 2, becomes 4098.
        for (int i = 0; i < markers.size(); ++i)
            list.addItem (firstMarkerItem + i, markers.getReference (i).name);

        m.addSeparator();
        m.addSubMenu (TRANS ("Markers List"), list);
    }

    return m;
}

void EditClipSelectableClass::applyLoopPointsChoice (int itemID, EditClip& clip)
{
    auto* source = readableSource (clip);

    // Id 0 is what a menu gives when dismissed without a choice. The source is looked up afresh
    // here because it may have changed since the menu was built.
    if (source == nullptr || itemID == 0)
        return;

    // Marks are in source time and are divided by the speed ratio to get clip time. At ratio 2,
    // marks at 4 s and 10 s give a loop from 2 s to 5 s.
    const auto r = clip.getEffectiveSpeedRatio();

    if (itemID == 1)
    {
        clip.setOffset (0.0);
        clip.setLoopRange ({ 0.0, source->getLength() });
    }
    else if (itemID == 2)
    {
        const auto start = source->getMarkIn() / r, end = source->getMarkOut() / r;

        // An empty or backward region leaves both the loop and the length untouched.
        if (end - start > 0.0)
        {
            clip.setLoopRange ({ start, end });

            if (clip.getTrimToMarker())
                clip.setLength (end - start, true);
        }
    }
    else if (const auto index = itemID - firstMarkerItem; juce::isPositiveAndBelow (index, source->getMarkers().size()))
    {
        // The index has been checked against the current marker list, so an id beyond its end
        // changes nothing. Id 4098 gives index 2.
        const auto& marker = source->getMarkers().getReference (index);
        const auto start = marker.time.getStart() / r;
        // A marker that ends before it starts is treated as having no length: start 6 s and end 5
        // s give 6 s for both, before the division.
        const auto end = juce::jmax (marker.time.getStart(), marker.time.getEnd()) / r;
        clip.setLoopRange ({ start, end });

        if (clip.getIsReversed())
            clip.updateReversedPositions();

        if (clip.getCopyColour())
            clip.setColour (marker.colour);

        if (clip.getTrimToMarker())
            clip.setLength (end - start, true);

        clip.generateHash();
        clip.markChanged();
    }
}

//==============================================================================
juce::PopupMenu EditClipSelectableClass::createSourceEditMenu (EditClip& clip, Project& project)
{
    juce::PopupMenu m;
    bool added = false;

    for (int i = 0; i < project.getNumItems(); ++i)
    {
        auto item = project.getProjectItemAt (i);

        // The clip's own Edit is left out, as are items that are not Edits. Skipped items still
        // use up their index, so the ids can have gaps.
        if (item == nullptr || ! isEditItem (*item) || item->getID() == clip.edit.getProjectItemID())
            continue;

        // Adding 1 keeps the first project item off id 0, which means a dismissed menu.
        // applySourceEditChoice subtracts it again, so item 4 travels as id 5.
        m.addItem (i + 1, item->getName(), true, item->getID() == clip.getSourceID());
        added = true;
    }

    // The separator appears only if at least one Edit was listed above it.
    if (added)
        m.addSeparator();

    m.addItem (noSourceItem, TRANS ("None"));
    m.addItem (showSourceItem, TRANS ("Show Edit"));
    m.addItem (createSourceItem, TRANS ("Create new Edit"));
    return m;
}

void EditClipSelectableClass::applySourceEditChoice (int itemID, EditClip& clip, Project& project)
{
    ProjectItemID newSource;

    if (itemID == 0)
        return;

    if (itemID == noSourceItem)
    {
        // A default-constructed id stands for no source.
        newSource = {};
    }
    else if (itemID == showSourceItem)
    {
        showInActiveMainWindow (project.getProjectItemForID (clip.getSourceID()));
        // Showing the source changes nothing on the clip, so this branch leaves before
        // setSourceID.
        return;
    }
    else if (itemID == createSourceItem)
    {
        auto item = project.createNewEdit();

        if (item == nullptr)
            return;

        showInActiveMainWindow (item);
        newSource = item->getID();
    }
    else
    {
        auto item = project.getProjectItemAt (itemID - 1);

        // The project is read again after the menu closed, so the index may no longer lead to an
        // Edit.
        if (item == nullptr || ! isEditItem (*item))
            return;

        newSource = item->getID();

        // An Edit that plays this one, at any depth, would play itself for ever.
        if (auto refusal = EditClip::checkSourceForEdit (newSource, clip.edit.getProjectItemID()); refusal.isNotEmpty())
        {
            services().showBubbleMessage (refusal);
            return;
        }
    }

    // Reached by three choices: no source, a newly created Edit, and a listed Edit that passed the
    // check.
    clip.setSourceID (newSource);
}

//==============================================================================
PropertyCompSet EditClipSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = AudioClipBaseSelectableClass::createPropertySet (selection);

    // The extra rows need exactly one clip of this kind; any other selection gets the plain audio
    // clip panel. The check also makes the cast further down certain to succeed.
    if (selection.size() != 1 || dynamic_cast<EditClip*> (selection.getFirst()) == nullptr)
        return set;

    set.addSection (TRANS ("Edit Properties"));
    set.addButton ("Clip Loop Points<p>", TRANS ("Sets the start/end points of clip from the edit"), 3, 0, 0, 8, 1);
    set.addButtonPropertyWithTarget ("Copy Colour from Marker", TRANS ("Changes the colour of the clip to be the same as the marker"),
                                     3, 0, 1, 8, 1, nullptr, 0.4f, nullptr);
    set.addButtonPropertyWithTarget ("Trim Clip from Marker", TRANS ("Changes the length of the clip to be the same as the marker"),
                                     3, 0, 2, 8, 1, nullptr, 0.4f, nullptr);
    set.addButton ("Create Unique Copy", TRANS ("Creates a unique copy of the source Edit to use as a backup"), 3, 0, 3, 8, 1);
    set.addButton ("Open Source Edit", TRANS ("Opens the source Edit in a new tab"), 3, 0, 4, 8, 1);
    set.addButtonPropertyWithTarget ("Enable Render", TRANS ("Disables edit rendering"), 3, 8, 4, 8, 1, nullptr, 0.4f, nullptr);
    set.addFileProperty ("Source Edit", TRANS ("Source Edit file"), 0, 5, 24, 1, true, 8.0f);

    auto& clip = *dynamic_cast<EditClip*> (selection.getFirst());

    // A clip without render options simply gets no rows for them.
    if (auto* options = clip.getRenderOptions())
        addRenderOptionProperties (clip.edit.getViewState(), *options, set, selection, { 8, 0, 24, 6 });

    set.addComponent (new ThumbnailProgressComp ("Render Progress", TRANS ("Shows the progress of the edit render"), selection),
                      0, 6, 32, 2);
    return set;
}

void EditClipSelectableClass::setProperty (const SetPropertyRequest& r)
{
    const auto clips = getSelectedObjectsOfType<EditClip> (r.selection);
    const auto& id = r.id;

    for (auto* clip : clips)
    {
        if (id == PropertyId ("Clip Loop Points<p>"))
        {
            // The menu is built from the first clip and applied to it alone. The return after it
            // stops the loop from showing the menu once per selected clip.
            auto* first = clips.getFirst();
            const auto choice = services().showMenu (createLoopPointsMenu (readableSource (*first)));

            // The clip can be deleted while the menu is open, so it is checked before use.
            if (Selectable::isSelectableValid (first))
                applyLoopPointsChoice (choice, *first);

            return;
        }

        // The empty "Render Progress" branch claims that id, which keeps a row that only displays
        // something from reaching the base class.
        if (id == PropertyId ("Copy Colour from Marker"))       clip->setCopyColour ((bool) r.value);
        else if (id == PropertyId ("Trim Clip from Marker"))    clip->setTrimToMarker ((bool) r.value);
        else if (id == PropertyId ("Enable Render"))            clip->setRenderEnabled ((bool) r.value);
        else if (id == PropertyId ("Create Unique Copy"))       showInActiveMainWindow (clip->createCopyOfSource());
        else if (id == PropertyId ("Open Source Edit"))         showInActiveMainWindow (clip->getSourceItem());
        else if (id == PropertyId ("Render Progress"))          {}
        else if (isClipRenderOption (id))                       setRenderOption (*clip, id, r.value);
        else if (id == PropertyId ("Source Edit"))
        {
            // A clip whose Edit belongs to no project gets no menu, as there are no items to
            // offer.
            if (auto project = clip->edit.findOwningProject())
            {
                const auto choice = services().showMenu (createSourceEditMenu (*clip, *project));

                if (Selectable::isSelectableValid (clip))
                    applySourceEditChoice (choice, *clip, *project);
            }
        }
        else
        {
            // The base class receives the whole request with its full selection, so returning here
            // avoids handing it over again for each further clip.
            AudioClipBaseSelectableClass::setProperty (r);
            return;
        }
    }

    // With no such clip selected the loop never ran, and the request still has to reach the base
    // class.
    if (clips.isEmpty())
        AudioClipBaseSelectableClass::setProperty (r);
}

juce::var EditClipSelectableClass::getProperty (const GetPropertyRequest& r)
{
    if (auto* clip = getFirstSelectedObjectAs<EditClip> (r.selection))
    {
        const auto& id = r.id;

        if (id == PropertyId ("Copy Colour from Marker"))   return clip->getCopyColour();
        if (id == PropertyId ("Trim Clip from Marker"))     return clip->getTrimToMarker();
        if (id == PropertyId ("Enable Render"))             return clip->isRenderEnabled();

        // Without render options this falls through to the base class at the end.
        if (isClipRenderOption (id))
            if (auto* options = clip->getRenderOptions())
                return getRenderOptionProperty (*options, id);

        if (id == PropertyId ("Render Progress"))
        {
            const auto path = clip->getPlaybackFile().getFile().getFullPathName();
            // A playback file with one of the Edit extensions gives an empty string, so the
            // progress row receives a path only when the clip plays some other kind of file.
            return path.endsWithIgnoreCase (".fervalineedit") || path.endsWithIgnoreCase (".fvlnedit") ? juce::String() : path;
        }

        if (id == PropertyId ("Source Edit"))
        {
            if (auto name = clip->getSourceName(); name.isNotEmpty())
                return name;

            // The angle brackets set the placeholder apart from a source that is really called
            // "None".
            return "<" + TRANS ("None") + ">";
        }
    }

    return AudioClipBaseSelectableClass::getProperty (r);
}
