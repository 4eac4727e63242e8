#include "PitchSettingSelectableClass.h"
#include "TempoTrackPanels.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_EditTempoHost.h>
#include <fervaline_engine/model/tempo/fervaline_PitchSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_NoteNames.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId timeRow ("Time"), keyRow ("Key"), insertRow ("Insert Key Change at Cursor"), deleteRow ("Delete<p>");

    // "insert a pitch change at the current cursor position", by its text hash.
    constexpr juce::CommandID insertPitchCommand = (juce::CommandID) 1482957850u;

    enum DeleteMenuItem { deleteThisItem = 1, deleteAllItem = 2 };

    Edit* editOf (const PitchSetting& p)
    {
        auto* host = p.sequence.getHost();
        return host != nullptr ? host->getEdit() : nullptr;
    }

    TempoSequence* tempoOf (const PitchSetting& p)
    {
        auto* host = p.sequence.getHost();
        return host != nullptr ? &host->getTempoSequence() : nullptr;
    }

    int indexOf (const PitchSetting& p)
    {
        for (int i = 0; i < p.sequence.getNumPitches(); ++i)
            if (p.sequence.getPitch (i) == &p)
                return i;

        return -1;
    }

    bool isEditAlive (const PitchSetting& p)
    {
        auto* tempo = tempoOf (p);
        return tempo != nullptr && tempo->isEditAlive();
    }
}

//==============================================================================
void PitchSettingSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<PitchSettingSelectableClass, PitchSetting>();
}

juce::Array<PitchSetting*> PitchSettingSelectableClass::getSelectedPitchSettingsInOrder (const SelectableList& selection)
{
    juce::Array<PitchSetting*> sorted;

    for (auto* s : selection)
    {
        auto* pitch = dynamic_cast<PitchSetting*> (s);

        if (pitch == nullptr || sorted.contains (pitch))
            continue;

        int i = sorted.size();

        while (i > 0 && sorted.getUnchecked (i - 1)->getStartBeat() > pitch->getStartBeat())
            --i;

        sorted.insert (i, pitch);
    }

    return sorted;
}

std::unique_ptr<juce::XmlElement> PitchSettingSelectableClass::createClipboardSection (const juce::Array<PitchSetting*>& sorted)
{
    auto section = std::make_unique<juce::XmlElement> ("PITCHSECTION");
    section->setAttribute ("name", "pitch change");

    for (auto* p : sorted)
    {
        auto* e = section->createNewChildElement ("PITCH");
        e->setAttribute ("beat", p->getStartBeat() - sorted.getFirst()->getStartBeat());
        e->setAttribute ("pitch", p->getPitch());
    }

    return section;
}

//==============================================================================
PropertyCompSet PitchSettingSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    auto* first = selection.isEmpty() ? nullptr : dynamic_cast<PitchSetting*> (selection.getFirst());

    if (first == nullptr)
        return set;

    auto* edit = editOf (*first);
    set.addDurationProperty (edit, timeRow, {}, 0, 0, 12, 2.5f, false,
                             edit != nullptr ? edit->getTimecodeFormat() : TimeDisplayFormat::barsBeats);
    set.addChoiceProperty (keyRow, getKeyNames(), {}, 0, 1, 12, 1, nullptr);
    set.addButton (insertRow, TRANS ("Inserts a new key-change at the cursor position"), 3, 0, 7, 12, 1);
    set.addButton (deleteRow, TRANS ("Deletes this key-change section from the edit"), 2, 26, 7, 6, 1);
    return set;
}

juce::var PitchSettingSelectableClass::getProperty (const GetPropertyRequest& request)
{
    const auto sorted = getSelectedPitchSettingsInOrder (request.selection);

    if (sorted.isEmpty())
        return {};

    auto* first = dynamic_cast<PitchSetting*> (request.selection.getFirst());

    if (first == nullptr)
        first = sorted.getFirst();

    if (request.id == timeRow)      return first->getStart();
    if (request.id == keyRow)       return getNoteNameSharpAndFlat (first->getPitch());

    return {};
}

void PitchSettingSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto sorted = getSelectedPitchSettingsInOrder (request.selection);
    auto* first = request.selection.isEmpty() ? nullptr : dynamic_cast<PitchSetting*> (request.selection.getFirst());

    if (first == nullptr)
        return;

    if (request.id == timeRow)
    {
        auto* tempo = tempoOf (*first);
        const auto time = TempoTrackPanels::readNumber (request.value);

        if (tempo == nullptr || ! time.has_value())
            return;

        const auto delta = tempo->timeToBeats (*time) - first->getStartBeat();
        juce::ReferenceCountedArray<PitchSetting> moving;

        for (auto* p : sorted)
            if (indexOf (*p) >= 1)
                moving.add (p);

        // A key change before the start would take the first one's place.
        for (auto* p : moving)
            p->setStartBeat (juce::jmax (0.0, p->getStartBeat() + delta));
    }
    else if (request.id == keyRow)
    {
        const auto note = getKeyIndexFromNoteName (request.value.toString());

        for (auto* p : sorted)
            if (p->getPitch() != note)
                p->setPitch (note);
    }
    else if (request.id == insertRow)
    {
        TempoTrackPanels::invokeCommand (insertPitchCommand);
    }
    else if (request.id == deleteRow)
    {
        showDeleteMenu (request);
    }
}

void PitchSettingSelectableClass::showDeleteMenu (const SetPropertyRequest& request)
{
    juce::PopupMenu menu;
    menu.addItem (deleteThisItem, TRANS ("Delete this key change"));
    menu.addItem (deleteAllItem, TRANS ("Delete all key changes from the edit"));

    switch (ApplicationServices::get().showMenu (menu))
    {
        case deleteThisItem:
            deleteSelected (request.selection, false);
            break;

        case deleteAllItem:
            if (auto* first = getSelectedPitchSettingsInOrder (request.selection).getFirst())
            {
                auto& sequence = first->sequence;

                if (auto* edit = editOf (*first))
                    edit->startUndoTransactionTimer();

                TempoTrackPanels::deselectEverywhere (request.selection);
                sequence.clear();
            }
            break;

        default:
            break;
    }
}

//==============================================================================
void PitchSettingSelectableClass::addClipboardEntriesFor (AddClipboardEntryParams& params)
{
    params.list.add (createClipboardSection (getSelectedPitchSettingsInOrder (params.items)).release());
}

void PitchSettingSelectableClass::deleteSelected (const SelectableList& items, bool)
{
    const SelectableList selection (items);
    const auto sorted = getSelectedPitchSettingsInOrder (selection);

    if (sorted.isEmpty() || ! isEditAlive (*sorted.getFirst()))
        return;

    juce::ReferenceCountedArray<PitchSetting> doomed;

    for (auto* p : sorted)
        doomed.add (p);

    // Deselected first, so that no panel or selection keeps a removed key change; one undo step.
    if (auto* edit = editOf (*sorted.getFirst()))
        edit->startUndoTransactionTimer();

    TempoTrackPanels::deselectEverywhere (selection);

    for (auto* p : doomed)
    {
        auto parent = p->state.getParent();

        if (parent.isValid() && parent.getNumChildren() > 1)
            parent.removeChild (p->state, p->sequence.getUndoManager());
    }
}

void PitchSettingSelectableClass::selectOtherObjects (const SelectOtherObjectsParams& params)
{
    const auto sorted = getSelectedPitchSettingsInOrder (params.items);

    if (sorted.isEmpty() || params.selectionManager == nullptr || ! isEditAlive (*sorted.getFirst()))
        return;

    auto& sequence = sorted.getFirst()->sequence;
    const auto firstIndex = indexOf (*sorted.getFirst());
    const auto lastIndex = indexOf (*sorted.getLast());
    auto* manager = params.selectionManager;
    const auto add = params.addToSelection;

    switch (params.relationship)
    {
        case 2:
            manager->select (firstIndex > 0 ? sequence.getPitch (firstIndex - 1) : nullptr, add);
            break;

        case 3:
            manager->select (lastIndex >= 0 ? sequence.getPitch (lastIndex + 1) : nullptr, add);
            break;

        case 4:
            for (int i = firstIndex - 1, n = 0; i >= 0; --i, ++n)
                manager->select (sequence.getPitch (i), add || n > 0);
            break;

        case 5:
            if (lastIndex >= 0)
                for (int i = lastIndex + 1, n = 0; i < sequence.getNumPitches(); ++i, ++n)
                    manager->select (sequence.getPitch (i), add || n > 0);
            break;

        default:
            break;
    }
}

void PitchSettingSelectableClass::keepSelectedObjectOnScreen (const SelectableList& items)
{
    const auto sorted = getSelectedPitchSettingsInOrder (items);

    if (sorted.isEmpty())
        return;

    if (auto* edit = editOf (*sorted.getFirst()))
    {
        const auto start = sorted.getFirst()->getStart();
        const auto lastStart = sorted.getLast()->getStart();
        TempoTrackPanels::showTimeRange (*edit, start,
                                         juce::jmin (sorted.getLast()->getEnd(), juce::jmax (lastStart + 1.0, edit->getLength())));
    }
}
