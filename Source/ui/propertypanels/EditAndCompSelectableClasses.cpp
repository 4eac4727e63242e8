/*
 * Serves two property panels by row name: one for an Edit, one for a comp group. createPropertySet
 * lays out the rows, getProperty answers from the first living selected object, and setProperty
 * writes to every living one. The names given to the rows are the keys the other two methods
 * compare, so a name must change in all three places together.
 */
#include "EditAndCompSelectableClasses.h"
#include "HuePropertyComp.h"
#include "SelectedObjects.h"
#include "TrackSelectableClass.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_TrackComp.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

namespace
{
    using TrackComp = TrackCompManager::TrackComp;

    // Filters out selected objects that are no longer valid before any cast, since a panel can
    // still hold a selection whose objects have gone. The result is empty when none is left, which
    // callers must allow for.
    template <typename T>
    juce::Array<T*> getSelectedAlive (const SelectableList& selection)
    {
        SelectableList alive;

        for (auto* s : selection)
            if (Selectable::isSelectableValid (s))
                alive.add (s);

        return getSelectedObjectsOfType<T> (alive);
    }
}

//==============================================================================
void EditSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<EditSelectableClass, Edit>();
}

PropertyCompSet EditSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    set.addStringProperty ("Name", TRANS ("Name of the edit"), 0, 0, 8, 1, false, false, 4.0f);
    return set;
}

juce::var EditSelectableClass::getProperty (const GetPropertyRequest& r)
{
    const auto edits = getSelectedAlive<Edit> (r.selection);

    if (edits.isEmpty() || r.id != PropertyId ("Name"))
        return {};

    return edits.getFirst()->getName();
}

void EditSelectableClass::setProperty (const SetPropertyRequest& r)
{
    if (r.id != PropertyId ("Name"))
        return;

    // The name is read from the Edit but written to its project item. An unchanged name is
    // skipped, so no needless rename is started.
    for (auto* e : getSelectedAlive<Edit> (r.selection))
        if (auto item = e->findProjectItem(); item != nullptr && item->getName() != r.value.toString())
            item->setName (r.value.toString(), ProjectItem::renameAsUserSettingSays);
}

//==============================================================================
void TrackCompSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<TrackCompSelectableClass, TrackComp>();
}

juce::StringArray TrackCompSelectableClass::getTimeFormatChoices()
{
    // The position in this list is the stored time format. getProperty indexes the list with it
    // and setProperty searches the list for the text: "Bars/beats" is found at 1, while unknown
    // text gives -1 and is raised to 0, seconds. Reordering the entries would change what stored
    // values mean.
    return { TRANS ("Seconds/milliseconds"), TRANS ("Bars/beats") };
}

PropertyCompSet TrackCompSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    set.addStringProperty ("Name", TRANS ("The name of the comp group"), 0, 0, 14, 1, false, false, 5.0f);

    set.addChoiceProperty ("Time Format", getTimeFormatChoices(),
                           TRANS ("Bars/beats will remap comp sections with tempo changes"), 0, 1, 14, 1, nullptr);

    set.addComponent (new HuePropertyComp ("Included Colour", TRANS ("The colour of sections included in the comp"), selection, false, 5.0f),
                      0, 2, 14, 1);
    set.addComponent (new HuePropertyComp ("Excluded Colour", TRANS ("The colour of sections excluded from the comp"), selection, false, 5.0f),
                      0, 3, 14, 1);
    return set;
}

juce::var TrackCompSelectableClass::getProperty (const GetPropertyRequest& r)
{
    const auto comps = getSelectedAlive<TrackComp> (r.selection);

    if (comps.isEmpty())
        return {};

    // With several groups selected, the rows show the first one's values.
    auto& c = *comps.getFirst();

    if (r.id == PropertyId ("Name"))            return c.name.get();
    if (r.id == PropertyId ("Time Format"))     return getTimeFormatChoices()[c.timeFormat.get()];
    if (r.id == PropertyId ("Included Colour")) return c.includedColour.get().toString();
    if (r.id == PropertyId ("Excluded Colour")) return c.excludedColour.get().toString();

    return {};
}

void TrackCompSelectableClass::setProperty (const SetPropertyRequest& r)
{
    const auto& id = r.id;
    const auto text = r.value.toString();

    for (auto* c : getSelectedAlive<TrackComp> (r.selection))
    {
        if (id == PropertyId ("Name"))
        {
            if (c->name.get() != text)
                c->name = text;
        }
        else if (id == PropertyId ("Time Format"))
        {
            // The group converts its sections only when the unit changes.
            c->setTimeFormat (juce::jmax (0, getTimeFormatChoices().indexOf (text)));
        }
        else if (id == PropertyId ("Included Colour") || id == PropertyId ("Excluded Colour"))
        {
            // A reference to the property itself, so one branch serves both colour rows.
            auto& colour = id == PropertyId ("Included Colour") ? c->includedColour : c->excludedColour;

            // Text that does not parse as a colour leaves the group as it was, and so does the
            // colour it already has.
            if (const auto newColour = TrackSelectableClass::parseColourText (text); newColour && colour.get() != *newColour)
            {
                colour = *newColour;
                // Managers showing this group are refreshed only after a real change.
                SelectionManager::refreshManagersShowing (c);
            }
        }
    }
}
