/*
 * Builds the property panel for selected markers and carries values between its rows and the
 * markers. Number and Type are handled here, and other rows go to the common clip code. The two
 * type texts serve as the choices, as the value read back and as the test when a choice is set, so
 * the three must come from the same functions. A new number goes through setMarkerNumbers(), which
 * also settles clashes with other markers.
 */
#include "MarkerClipSelectableClass.h"
#include "HuePropertyComp.h"
#include "SelectedObjects.h"

#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_MarkerManager.h>
#include <fervaline_engine/model/tempo/fervaline_TimeText.h>

#include <algorithm>

using namespace fervaline_engine;

namespace
{
    juce::String absoluteText()     { return TRANS ("Absolute"); }
    juce::String barsBeatsText()    { return TRANS ("Bars & Beats"); }

    // The time rows follow the marker's sync type: milliseconds for an absolute marker, bars and
    // beats for a synced one, and the Edit's own format for any other type.
    TimeDisplayFormat getTimeFormatFor (const MarkerClip& marker)
    {
        switch (marker.getSyncType())
        {
            case Clip::syncAbsolute:    return TimeDisplayFormat::millisecs;
            case Clip::syncBarsBeats:   return TimeDisplayFormat::barsBeats;
            default:                    return marker.edit.getTimecodeFormat();
        }
    }
}

//==============================================================================
void MarkerClipSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<MarkerClipSelectableClass, MarkerClip>();
}

void MarkerClipSelectableClass::setMarkerNumbers (const juce::Array<MarkerClip*>& markers, int number)
{
    auto sorted = markers;
    // Works on a copy, so the caller's array keeps its order.
    std::stable_sort (sorted.begin(), sorted.end(), [] (MarkerClip* a, MarkerClip* b) { return a->getStart() < b->getStart(); });

    // The number goes to all the markers before any clash is settled. In a single loop, a later
    // marker would take the number and push the earlier one off it. With markers at 2 s and 5 s
    // both set to 7, the pass for the first moves the second to 8 if that is free, and the pass
    // for the second then finds no clash.
    for (auto* m : sorted)
        m->setMarkerNumber (number);

    for (auto* m : sorted)
    {
        m->edit.getMarkerManager().fixDuplicateNumbers (*m);
        m->markChanged();
    }
}

//==============================================================================
PropertyCompSet MarkerClipSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    const bool single = selection.size() == 1;
    auto* marker = getFirstSelectedObjectAs<MarkerClip> (selection);
    // Counts the rows as they are added, so the ones left out for several markers leave no gap.
    int row = 0;

    if (single)
        set.addStringProperty ("Name", TRANS ("Name of the clip"), 0, row++, 10, 1, false, false, 3.0f);

    set.addStringProperty ("Number", TRANS ("Marker Number"), 0, row++, 10, 1, false, false, 3.0f);
    set.addChoiceProperty ("Type", { absoluteText(), barsBeatsText() }, TRANS ("Marker Type") + "$markerstypeselection$",
                           0, row++, 10, 1, nullptr);

    if (single && marker != nullptr)
    {
        auto* edit = &marker->edit;
        const auto format = getTimeFormatFor (*marker);
        set.addDurationProperty (edit, "Start", TRANS ("Start time of the clip"), 0, row++, 10, 3.0f, false, format);
        set.addDurationProperty (edit, "Length", TRANS ("Length of the clip"), 0, row++, 10, 3.0f, true, format);
        set.addDurationProperty (edit, "End", TRANS ("End time of the clip"), 0, row++, 10, 3.0f, false, format);
    }

    set.addComponent (new HuePropertyComp ("Colour", TRANS ("Changes the strip colour") + "$clipcolour$", selection, false, 3.0f),
                      0, row++, 10, 1);

    // The row of the next button in the right-hand column. For one marker, Set Edit Tempo takes
    // row 1 and Split and Move get 2 and 3; for several they get 1 and 2. Delete stays at row 7.
    int m = 1;
    set.addButton ("Select Clips", TRANS ("Selects other sets of clips related to this one"), 3, 24, 0, 8, 1);

    if (single)
        set.addButton ("Set Edit Tempo", TRANS ("Set the edit's tempo based on this clip's length"), 3, 24, m++, 8, 1);

    set.addButton ("Split Clips", TRANS ("Splits the selected clips into two") + "$splitclips", 3, 24, m, 8, 1);
    set.addButton ("Move Clip", TRANS ("Options for moving the clip relative to its neighbours"), 3, 24, m + 1, 8, 1);
    set.addButton ("Delete", TRANS ("Delete all the selected clips"), 2, 24, 7, 8, 1);
    return set;
}

juce::var MarkerClipSelectableClass::getProperty (const GetPropertyRequest& r)
{
    if (auto* marker = dynamic_cast<MarkerClip*> (r.selection.getFirst()))
    {
        // Any type other than absolute reads as bars and beats.
        if (r.id == PropertyId ("Type"))      return marker->getSyncType() == Clip::syncAbsolute ? absoluteText() : barsBeatsText();
        if (r.id == PropertyId ("Number"))    return marker->getMarkerID();
    }

    return getCommonClipProperty (r);
}

void MarkerClipSelectableClass::setProperty (const SetPropertyRequest& r)
{
    const auto markers = getSelectedObjectsOfType<MarkerClip> (r.selection);

    if (r.id == PropertyId ("Number"))
    {
        // A value that is no number leaves the markers as they are.
        if (auto number = readNumber (r.value))
            setMarkerNumbers (markers, (int) *number);
    }
    else if (r.id == PropertyId ("Type"))
    {
        // setSyncType() needs the view state, so without one the type can't be changed.
        if (r.context.viewState == nullptr)
            return;

        const auto text = r.value.toString();

        for (auto* m : markers)
        {
            if (text == absoluteText())         m->setSyncType (Clip::syncAbsolute, *r.context.viewState);
            else if (text == barsBeatsText())   m->setSyncType (Clip::syncBarsBeats, *r.context.viewState);

            m->markChanged();
        }
    }
    else
    {
        setCommonClipProperty (r);
    }
}
