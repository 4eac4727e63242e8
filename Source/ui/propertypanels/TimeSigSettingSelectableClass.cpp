/*
 * Lays out and serves the panel of selected time signatures, and copies, deletes and navigates
 * them. Apart from reading a row's value, work on a selection starts from
 * getSelectedTimeSigsInOrder(), so the first and last entries are the earliest and the latest.
 * Changes are then made on the settings themselves or through the sequence that holds them.
 * Deletion deselects before it removes, so that no selection manager still lists an object that
 * has left the sequence.
 */
#include "TimeSigSettingSelectableClass.h"
#include "TempoTrackPanels.h"
#include "TimeSigComp.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

#include <cmath>
#include <limits>

using namespace fervaline_engine;

namespace
{
    const PropertyId timeRow ("Time"), signatureRow ("Time Signature"), tripletsRow ("Triplets"),
                     insertRow ("Insert Time Signature at Cursor"), deleteRow ("Delete<p>");

    // "insert a time signature at the current cursor position", by its text hash.
    constexpr juce::CommandID insertTimeSigCommand = (juce::CommandID) 2865950821u;

    // Numbering starts at 1 because a JUCE popup menu reserves 0 for no choice, which then reaches
    // the default case.
    enum DeleteMenuItem { deleteThisItem = 1, deleteAllItem = 2 };
}

//==============================================================================
void TimeSigSettingSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<TimeSigSettingSelectableClass, TimeSigSetting>();
}

juce::Array<TimeSigSetting*> TimeSigSettingSelectableClass::getSelectedTimeSigsInOrder (const SelectableList& selection)
{
    juce::Array<TimeSigSetting*> sorted;

    for (auto* s : selection)
    {
        auto* sig = dynamic_cast<TimeSigSetting*> (s);

        if (sig == nullptr || sorted.contains (sig))
            continue;

        int i = sorted.size();

        // Insertion sort: the new entry moves left past later starts only. Starts 8, 0, 4 become
        // 0, 4, 8, and the strict comparison leaves equal starts in selection order.
        while (i > 0 && sorted.getUnchecked (i - 1)->getStart() > sig->getStart())
            --i;

        sorted.insert (i, sig);
    }

    return sorted;
}

// Expects the list in start order, since beats are counted from its first entry: beats 16 and 24
// are written as 0 and 8. An empty list gives a section without children, as getFirst() is only
// reached inside the loop.
std::unique_ptr<juce::XmlElement> TimeSigSettingSelectableClass::createClipboardSection (const juce::Array<TimeSigSetting*>& sorted)
{
    auto section = std::make_unique<juce::XmlElement> ("TIMESIGSETTINGSECTION");
    section->setAttribute ("name", "time signature");

    for (auto* sig : sorted)
    {
        auto* e = section->createNewChildElement ("TIMESIGSETTING");
        e->setAttribute ("beat", (double) (sig->getStartBeat() - sorted.getFirst()->getStartBeat()));
        e->setAttribute ("numerator", sig->getNumerator());
        e->setAttribute ("denominator", sig->getDenominator());
    }

    return section;
}

//==============================================================================
PropertyCompSet TimeSigSettingSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    const auto sorted = getSelectedTimeSigsInOrder (selection);

    if (sorted.isEmpty())
        return set;

    auto* edit = sorted.getFirst()->getSequence().getEdit();

    set.addDurationProperty (edit, timeRow, {}, 0, 0, 12, 2.0f, false, TimeDisplayFormat::barsBeats);
    set.addComponent (new TimeSigComp (selection), 0, 1, 12, 1);
    set.addButtonPropertyWithTarget (tripletsRow, TRANS ("Whether this time signature uses triplets"), 3, 0, 2, 12, 1,
                                     nullptr, 0.4f, nullptr);
    set.addButton (insertRow, TRANS ("Inserts a new time signature at the cursor position")
                                  + " %%insert a time signature at the current cursor position%%$inserttimesig",
                   3, 0, 7, 12, 1);
    set.addButton (deleteRow, TRANS ("Deletes this time signature section from the edit"), 2, 26, 7, 6, 1);
    return set;
}

juce::var TimeSigSettingSelectableClass::getProperty (const GetPropertyRequest& request)
{
    // The rows show the first object in selection order, and only when it is a time signature;
    // otherwise the value is void.
    auto* first = request.selection.isEmpty() ? nullptr : dynamic_cast<TimeSigSetting*> (request.selection.getFirst());

    if (first == nullptr)
        return {};

    if (request.id == timeRow)          return first->getStart();
    if (request.id == signatureRow)     return juce::String (first->getNumerator()) + "/" + juce::String (first->getDenominator());
    if (request.id == tripletsRow)      return first->isTriplets();

    return {};
}

void TimeSigSettingSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto sorted = getSelectedTimeSigsInOrder (request.selection);

    if (sorted.isEmpty())
        return;

    if (request.id == timeRow)
    {
        if (auto time = TempoTrackPanels::readNumber (request.value))
            moveSelected (sorted, *time);
    }
    else if (request.id == signatureRow)
    {
        for (auto* sig : sorted)
        {
            sig->getSequence().startUndoTransactionTimer();
            sig->setStringTimeSig (request.value.toString());
        }
    }
    else if (request.id == tripletsRow)
    {
        // Only settings that differ are written, so those already matching are left untouched.
        for (auto* sig : sorted)
            if (sig->triplets.get() != (bool) request.value)
                sig->triplets = (bool) request.value;
    }
    else if (request.id == insertRow)
    {
        TempoTrackPanels::invokeCommand (insertTimeSigCommand);
    }
    else if (request.id == deleteRow)
    {
        showDeleteMenu (request);
    }
}

// Takes the delta from the earliest selected one, rounded to whole beats, and applies it to the
// others too: with beats 8 and 16 selected and a new time at beat 11.3, the delta is 3 and the
// targets are 11 and 19, as far as the sequence lets them move.
void TimeSigSettingSelectableClass::moveSelected (const juce::Array<TimeSigSetting*>& sorted, double newTime)
{
    auto* first = dynamic_cast<TimeSigSetting*> (sorted.getFirst());
    auto& sequence = first->getSequence();
    // The limit keeps the later cast to int in range.
    const auto delta = juce::jlimit (-1.0e9, 1.0e9, std::round (sequence.timeToBeats (newTime) - (double) first->getStartBeat()));

    // Later ones first when moving later, so that none stops against one that is about to move.
    auto order = sorted;

    if (delta > 0)
        std::reverse (order.begin(), order.end());

    // Index 0 is the first time signature, which stays put, and a lower index means it was not
    // found. When the first one is selected, it still sets the delta for the others.
    for (auto* sig : order)
        if (auto index = sequence.indexOfTimeSig (sig); index >= 1)
            sequence.moveTimeSigStart (index, (int) delta);
}

void TimeSigSettingSelectableClass::showDeleteMenu (const SetPropertyRequest& request)
{
    juce::PopupMenu menu;
    menu.addItem (deleteThisItem, TRANS ("Delete this time signature"));
    menu.addItem (deleteAllItem, TRANS ("Delete all time signature changes from the edit"));

    switch (ApplicationServices::get().showMenu (menu))
    {
        case deleteThisItem:
            deleteSelected (request.selection, false);
            break;

        case deleteAllItem:
            if (auto* first = getSelectedTimeSigsInOrder (request.selection).getFirst())
            {
                // Holds a reference, so that the object stays alive through the deselection and
                // the removal.
                TimeSigSetting::Ptr keep (first);
                auto& sequence = first->getSequence();
                sequence.startUndoTransactionTimer();
                TempoTrackPanels::deselectEverywhere (request.selection);
                // The whole timeline, whatever limit a placement had when it was made.
                sequence.removeTimeSigsBetween (0.0, std::numeric_limits<double>::max());
            }
            break;

        default:
            break;
    }
}

//==============================================================================
void TimeSigSettingSelectableClass::addClipboardEntriesFor (AddClipboardEntryParams& params)
{
    // release() gives up ownership here, leaving the element to the list.
    params.list.add (createClipboardSection (getSelectedTimeSigsInOrder (params.items)).release());
}

void TimeSigSettingSelectableClass::deleteSelected (const SelectableList& items, bool)
{
    const SelectableList selection (items);
    const auto sorted = getSelectedTimeSigsInOrder (selection);

    if (sorted.isEmpty())
        return;

    auto& sequence = sorted.getFirst()->getSequence();

    if (! sequence.isEditAlive())
        return;

    // These references keep the objects alive until the loop below ends, even once the sequence
    // has dropped them. Each index is looked up just before its removal, because removing index 2
    // turns the old index 3 into 2.
    juce::ReferenceCountedArray<TimeSigSetting> doomed;

    for (auto* s : sorted)
        doomed.add (s);

    sequence.startUndoTransactionTimer();
    TempoTrackPanels::deselectEverywhere (selection);

    // The sequence never removes its first time signature.
    for (auto* s : doomed)
        sequence.removeTimeSig (sequence.indexOfTimeSig (s));
}

void TimeSigSettingSelectableClass::selectOtherObjects (const SelectOtherObjectsParams& params)
{
    const auto sorted = getSelectedTimeSigsInOrder (params.items);

    if (sorted.isEmpty() || params.selectionManager == nullptr)
        return;

    auto& sequence = sorted.getFirst()->getSequence();

    if (! sequence.isEditAlive())
        return;

    // Both indices are taken before anything is selected, since selecting may change the very list
    // in params.items.
    const auto firstIndex = sequence.indexOfTimeSig (sorted.getFirst());
    const auto lastIndex = sequence.indexOfTimeSig (sorted.getLast());
    auto* manager = params.selectionManager;
    const auto add = params.addToSelection;

    switch (params.relationship)
    {
        case 2:
            if (auto* before = sequence.getTimeSig (firstIndex - 1))
                manager->select (before, add);
            break;

        case 3:
            // Without the check, an index of -1 would become 0 and pick the first time signature.
            if (auto* after = lastIndex >= 0 ? sequence.getTimeSig (lastIndex + 1) : nullptr)
                manager->select (after, add);
            break;

        case 4:
            // Only the first select() uses the caller's flag; later ones add. From index 3 with
            // add false, index 2 replaces the selection, then 1 and 0 join it.
            for (int i = firstIndex - 1, n = 0; i >= 0; --i, ++n)
                manager->select (sequence.getTimeSig (i), add || n > 0);
            break;

        case 5:
            if (lastIndex >= 0)
                for (int i = lastIndex + 1, n = 0; i < sequence.getNumTimeSigs(); ++i, ++n)
                    manager->select (sequence.getTimeSig (i), add || n > 0);
            break;

        default:
            break;
    }
}

void TimeSigSettingSelectableClass::keepSelectedObjectOnScreen (const SelectableList& items)
{
    const auto sorted = getSelectedTimeSigsInOrder (items);

    if (sorted.isEmpty())
        return;

    // The range ends at the Edit's end or 1.0 past the latest start, whichever is later: starts 10
    // and 20 give 10 to 60 in an Edit 60 long, and 10 to 21 in one 15 long.
    if (auto* edit = sorted.getFirst()->getSequence().getEdit())
        TempoTrackPanels::showTimeRange (*edit, sorted.getFirst()->getStart(),
                                         juce::jmax (sorted.getLast()->getStart() + 1.0, edit->getLength()));
}
