/*
 * Builds the panel for selected tempo changes and carries out what its rows ask for, along with
 * copying, deleting, selecting neighbours and scrolling to the selection. Nearly every method
 * first reduces the selection to a list of tempo settings sorted by time, so the first entry is
 * the earliest and the last the latest, and returns early if that list is empty. One setting gets
 * editable values, a run of neighbouring points gets the curve sliders, and any other mix can only
 * be deleted. Deletion deselects before it removes, so that no selection is left holding a removed
 * setting.
 */
#include "TempoSettingSelectableClass.h"
#include "CurveToolSliderPropertyComp.h"
#include "TapTempoComp.h"
#include "TempoTrackPanels.h"
#include "../edit/TempoCurveEditor.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_TempoTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

#include <cmath>
#include <limits>

using namespace fervaline_engine;

namespace
{
    // createPropertySet makes rows under these ids, and getProperty and setProperty compare
    // against them. The Delete id is used by all three layouts, so its handler has to work out
    // from the selection which case it is in.
    const PropertyId timeRow ("Time"), bpmRow ("BPM"), curvatureRow ("Curvature"),
                     insertRow ("Insert Tempo Change at Cursor"), deleteTempoRow ("Delete"),
                     displaceTempoRow ("Displace Curve"), scaleTempoRow ("Scale Curve"),
                     copyTempoRow ("Copy Points to Clipboard");

    // Command IDs are the text hash h = 31 h + c of the command's text.
    constexpr juce::CommandID insertTempoCommand = (juce::CommandID) 3808418741u;
    // Same value as the copy command of the whole curve's panel, so both copy buttons invoke one
    // command.
    constexpr juce::CommandID copyTempoCommand = (juce::CommandID) 3059573u;

    // Delete-all covers the whole timeline, whatever limit a placement had when it was made.
    constexpr double deleteAllEnd = std::numeric_limits<double>::max();

    enum DeleteMenuItem { deleteThisItem = 1, deleteAllItem = 2 };

    TempoSetting* settingOf (Selectable* s)
    {
        return dynamic_cast<TempoSetting*> (s);
    }

    // Null both for objects that are not curve points and for points that sit on another kind of
    // curve editor.
    TempoCurveEditor* editorOfPoint (Selectable* s)
    {
        if (auto* p = dynamic_cast<CurveEditorPoint*> (s))
            return dynamic_cast<TempoCurveEditor*> (p->getEditor());

        return nullptr;
    }

    using TempoTrackPanels::invokeCommand;
    using TempoTrackPanels::readNumber;

    // The range comes from the selection of the manager that holds the first object, not from the
    // list passed in, which serves only to find that manager. Callers make sure that the list is
    // not empty. Without a manager the range is empty.
    juce::Range<double> selectedPointsRange (const SelectableList& selection)
    {
        if (auto* manager = SelectionManager::findManagerHolding (selection.getFirst()))
            return CurveEditor::getSelectedPointsRange (*manager);

        return {};
    }
}

//==============================================================================
void TempoSettingSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<TempoSettingSelectableClass, TempoSetting>();
}

CurveToolGesture& TempoSettingSelectableClass::getCurveToolGesture()
{
    static CurveToolGesture gesture;
    return gesture;
}

// An insertion sort by start time that drops other objects and duplicates: settings at 8, 2 and 5
// come back as 2, 5, 8. The pointers in the result do not keep the settings alive, so code that
// removes settings must hold its own references.
juce::Array<TempoSetting*> TempoSettingSelectableClass::getSelectedTempoSettingsInOrder (const SelectableList& selection)
{
    juce::Array<TempoSetting*> sorted;

    for (auto* s : selection)
    {
        auto* setting = settingOf (s);

        if (setting == nullptr || sorted.contains (setting))
            continue;

        // Insertion after every change that starts no later keeps equal times in selection order.
        int i = sorted.size();

        while (i > 0 && sorted.getUnchecked (i - 1)->getStartTime() > setting->getStartTime())
            --i;

        sorted.insert (i, setting);
    }

    return sorted;
}

// An editor that owns one of the selected points is preferred, provided it shows the same
// sequence. The general lookup is used only if the selection names none.
TempoCurveEditor* TempoSettingSelectableClass::findTempoCurveEditor (const TempoSetting& setting, const SelectableList& selection)
{
    for (auto* s : selection)
        if (auto* e = editorOfPoint (s))
            if (&e->getTempoSequence() == &setting.getSequence())
                return e;

    return TempoTrackPanels::findTempoCurveEditor (setting.getSequence());
}

// The curve tools act on one stretch of time, so they are offered only if no unselected point lies
// within it. The indices are sorted as they are added, so 5, 3, 4 passes, while 3, 5 fails for the
// gap and 3, 3 for the duplicate. An empty selection gives false, as no editor was found.
bool TempoSettingSelectableClass::areConsecutivePointsOfOneEditor (const SelectableList& selection)
{
    CurveEditor* editor = nullptr;
    juce::Array<int> indices;

    for (auto* s : selection)
    {
        auto* point = dynamic_cast<CurveEditorPoint*> (s);

        if (point == nullptr || point->getEditor() == nullptr)
            return false;

        if (editor == nullptr)
            editor = point->getEditor();
        else if (editor != point->getEditor())
            return false;

        indices.addUsingDefaultSort (point->index);
    }

    for (int i = 1; i < indices.size(); ++i)
        if (indices[i] != indices[i - 1] + 1)
            return false;

    return editor != nullptr;
}

//==============================================================================
PropertyCompSet TempoSettingSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    const auto settings = getSelectedTempoSettingsInOrder (selection);

    if (settings.isEmpty())
        return set;

    auto* first = settings.getFirst();
    auto* edit = first->getEdit();

    if (settings.size() == 1)
    {
        // The time row needs an edit. With one, BPM and Curvature take rows 1 and 2; without one
        // they move up to 0 and 1.
        const int t0 = edit != nullptr ? 1 : 0;

        if (edit != nullptr)
            set.addDurationProperty (edit, timeRow, {}, 0, 0, 12, 3.0f, false, TimeDisplayFormat::barsBeats);

        // The 20 to 300 range belongs to this row. setProperty hands the number to setBpm without
        // limiting it again.
        set.addNumberProperty (bpmRow, TRANS ("Beats per minute for this section of the edit"), 0, t0, 12, 1,
                               true, false, 3.0f, false, nullptr, true, nullptr, 0, edit, 20.0, 300.0, 0.01, 0.6);
        set.addNumberProperty (curvatureRow, {}, 0, t0 + 1, 12, 1,
                               true, false, 3.0f, false, nullptr, true, nullptr, 0, edit, -1.0, 1.0, 0.001, 1.0);
        set.addComponent (new TapTempoComp (*first), 14, 0, 18, 1);
        set.addButton (insertRow, TRANS ("Inserts a new tempo change at the cursor position")
                                      + " %%insert a tempo change at the current cursor position%%$inserttempo",
                       3, 0, 7, 12, 1);
        set.addButton (deleteTempoRow, TRANS ("Deletes this tempo section from the edit"), 2, 26, 7, 6, 1);
    }
    else if (areConsecutivePointsOfOneEditor (selection))
    {
        // The same gesture object goes to both sliders and is used by applyCurveTool, so all three
        // see one drag.
        auto& gesture = getCurveToolGesture();
        set.addComponent (new CurveToolSliderPropertyComp (displaceTempoRow, TRANS ("Adds/subtracts from the values of points in the curve"),
                                                           selection, -280.0, 280.0, 0.56, gesture), 0, 0, 14, 1);
        set.addComponent (new CurveToolSliderPropertyComp (scaleTempoRow, TRANS ("Scales the values of points in the curve by using a multiplication factor"),
                                                           selection, -1.0, 1.0, 0.003, gesture), 0, 1, 14, 1);
        set.addButton (copyTempoRow, TRANS ("Copy the selected points on the curve to the clipboard") + " %%copy%%", 1, 22, 0, 10, 1);
        set.addButton (deleteTempoRow, TRANS ("Deletes all the points from the curve, or just a subset"), 2, 22, 2, 10, 1);
    }
    else
    {
        // With gaps between the points, or objects that are not points of one editor, a slider's
        // single time range could also catch points that are not selected. Deleting works on each
        // setting separately and stays available.
        set.addButton (deleteTempoRow, {}, 2, 0, 0, 10, 1);
    }

    return set;
}

juce::var TempoSettingSelectableClass::getProperty (const GetPropertyRequest& request)
{
    const auto settings = getSelectedTempoSettingsInOrder (request.selection);

    if (settings.isEmpty())
        return {};

    // With several settings selected, the values shown are those of the earliest.
    auto* first = settings.getFirst();

    if (request.id == timeRow)          return first->getStartTime();
    if (request.id == bpmRow)           return first->getBpm();
    if (request.id == curvatureRow)     return (double) first->getCurve();

    // Uses the same count as setProperty, so the label changes exactly where the button switches
    // between a menu and deleting at once.
    if (request.id == deleteTempoRow)
        return request.selection.size() == 1 ? TRANS ("Delete") + "<p>" : TRANS ("Delete Tempo");

    return {};
}

void TempoSettingSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto settings = getSelectedTempoSettingsInOrder (request.selection);

    if (settings.isEmpty())
        return;

    // Counted reference, so the setting outlives whatever the change below does to the sequence or
    // the selection.
    TempoSetting::Ptr first (settings.getFirst());

    if (request.id == timeRow)
    {
        // Moved within its neighbours, as a drag on the curve moves it: a time typed past
        // another change must not reorder the map. The first change stays on beat 0.
        if (auto time = readNumber (request.value))
        {
            // The move is relative and in whole beats. At a steady 120 bpm, 3.3 s is beat 6.6,
            // which rounds to 7, so a change on beat 4 moves by 3. The limit of 1.0e9 keeps a huge
            // typed time within the range of int before the cast.
            auto& sequence = first->getSequence();
            const auto beats = std::round (sequence.timeToBeats (*time));
            const auto delta = juce::jlimit (-1.0e9, 1.0e9, beats - (double) first->getStartBeat());
            sequence.moveTempoStart (sequence.indexOfTempo (first.get()), (int) delta);
        }
    }
    else if (request.id == bpmRow)
    {
        if (auto bpm = readNumber (request.value))
            first->setBpm (*bpm);
    }
    else if (request.id == curvatureRow)
    {
        // setValues takes all values together, so the current start beat and tempo are passed back
        // in to change only the curvature.
        if (auto curve = readNumber (request.value))
            first->setValues (first->getStartBeat(), true, first->getBpm(), (float) *curve);
    }
    else if (request.id == insertRow)
    {
        invokeCommand (insertTempoCommand);
    }
    else if (request.id == copyTempoRow)
    {
        invokeCommand (copyTempoCommand);
    }
    else if (request.id == displaceTempoRow || request.id == scaleTempoRow)
    {
        applyCurveTool (request, request.id == scaleTempoRow);
    }
    else if (request.id == deleteTempoRow)
    {
        // A single object gets a menu, which also offers to delete every change. Several are
        // deleted without asking.
        if (request.selection.size() == 1)
            showDeleteMenu (request);
        else
            deleteSelected (request.selection, false);
    }
}

//==============================================================================
void TempoSettingSelectableClass::applyCurveTool (const SetPropertyRequest& request, bool isScale)
{
    const auto settings = getSelectedTempoSettingsInOrder (request.selection);
    auto* editor = settings.isEmpty() ? nullptr : findTempoCurveEditor (*settings.getFirst(), request.selection);

    if (editor == nullptr)
        return;

    // One value can carry both a number and the word that marks the end of a drag, so it is read
    // both ways. Either part can be absent.
    const auto text = request.value.toString();
    const auto value = readNumber (request.value);
    auto& gesture = getCurveToolGesture();

    if (value.has_value())
    {
        gesture.begin (*editor);
        // Drops the preview of the previous slider value, so that the new one is applied to the
        // stored points and not on top of it.
        editor->clearPreviewValues();

        auto range = selectedPointsRange (request.selection);
        // Widened a little on both sides so that the outermost selected points lie inside the
        // range and not on its edges: points at 2 and 6 give 1.9999 to 6.0001.
        const auto start = range.getStart() - 0.0001;
        const auto end = juce::jmax (start, range.getEnd() + 0.0001);
        auto& services = ApplicationServices::get();

        if (editor->getTempoSequence().countTemposBetween (start, end) == 0 && services.isMouseButtonDown())
            services.showBubbleMessageAt (TRANS ("This region of the curve doesn't contain any points to move"),
                                          juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), {}, 0);

        const auto v = (float) *value;

        // The slider's lowest position is a special case that gives a factor of 0, where the power
        // would give 0.1. Elsewhere the factor is ten to the power of the value: 0 gives 1, and
        // 0.5 gives about 3.16.
        if (isScale)
            editor->scalePointValues (v == -1.0f ? 0.0f : std::pow (10.0f, v), start, end);
        else
            editor->offsetPointValues (v, start, end);

        editor->repaint();
    }

    // Stands outside the number block so that a bare release also ends the gesture.
    if (text.contains ("release"))
        gesture.end();
}

void TempoSettingSelectableClass::showDeleteMenu (const SetPropertyRequest& request)
{
    const auto settings = getSelectedTempoSettingsInOrder (request.selection);

    if (settings.isEmpty())
        return;

    // Keeps the setting alive while the menu is open, since it may be asked for its edit
    // afterwards.
    TempoSetting::Ptr first (settings.getFirst());
    juce::PopupMenu menu;
    menu.addItem (deleteThisItem, TRANS ("Delete this tempo setting"));
    menu.addItem (deleteAllItem, TRANS ("Delete all tempo changes from the edit"));

    switch (ApplicationServices::get().showMenu (menu))
    {
        case deleteThisItem:
            deleteSelected (request.selection, false);
            break;

        case deleteAllItem:
            // The edit of the request comes first; the setting's own edit is the fallback. With
            // neither, nothing is deleted.
            if (auto* edit = request.context.edit != nullptr ? request.context.edit : first->getEdit())
            {
                edit->startUndoTransactionTimer();

                // Must come before the removal, while the selected settings are still part of the
                // sequence.
                TempoTrackPanels::deselectEverywhere (request.selection);

                edit->getTempoSequence().removeTemposBetween (0.0, deleteAllEnd);
            }
            break;

        default:
            break;
    }
}

//==============================================================================
void TempoSettingSelectableClass::addClipboardEntriesFor (AddClipboardEntryParams& params)
{
    auto* first = params.items.isEmpty() ? nullptr : settingOf (params.items.getFirst());

    if (first == nullptr)
        return;

    // The section is cut by time, from the first selected point to the last, and not put together
    // from single points.
    const auto range = selectedPointsRange (params.items);

    if (auto section = first->getSequence().createTempoCurveSection (range.getStart(), range.getEnd()))
        params.list.add (section.release());
}

void TempoSettingSelectableClass::deleteSelected (const SelectableList& items, bool)
{
    // The selection may be the manager's own list, which the deselections below change.
    const SelectableList selection (items);
    const auto sorted = getSelectedTempoSettingsInOrder (selection);

    if (sorted.isEmpty())
        return;

    auto* edit = sorted.getFirst()->getEdit();

    // The pointer is checked for being a live object before it is used, because the undo call
    // below goes through it.
    if (edit == nullptr || ! Selectable::isSelectableValid (edit))
        return;

    // These references keep the settings alive through the deselection and removal below, either
    // of which could drop the last other one.
    juce::ReferenceCountedArray<TempoSetting> doomed;

    for (auto* s : sorted)
        doomed.add (s);

    edit->startUndoTransactionTimer();
    TempoTrackPanels::deselectEverywhere (selection);

    // Each setting is also deselected by itself, after the selection as a whole.
    for (auto* s : sorted)
        SelectionManager::deselectFromAllManagers (s);

    // The index is looked up anew for each setting because removals shift it. With the changes at
    // 0, 1 and 2 selected, the first stays, the second goes, and the third, by then at index 1,
    // goes as well. A setting no longer in the sequence has a negative index and is skipped.
    for (auto* s : doomed)
    {
        // The first change holds the start of the map: the editor never removes it either.
        if (s->getSequence().indexOfTempo (s) > 0)
            s->removeFromEdit();
    }
}

void TempoSettingSelectableClass::selectOtherObjects (const SelectOtherObjectsParams& params)
{
    const auto sorted = getSelectedTempoSettingsInOrder (params.items);

    if (sorted.isEmpty())
        return;

    auto* editor = dynamic_cast<TempoCurveEditor*> (editorOfPoint (params.items.getFirst()));

    // The first selected object may not be a point of a tempo editor, so the wider search is tried
    // before giving up.
    if (editor == nullptr)
        editor = findTempoCurveEditor (*sorted.getFirst(), params.items);

    if (editor == nullptr || ! editor->getTempoSequence().isEditAlive())
        return;

    auto& sequence = editor->getTempoSequence();
    // Both indices are taken before any point is selected. If a setting is not found its index is
    // negative, which the cases below have to rule out.
    const auto firstIndex = sequence.indexOfTempo (sorted.getFirst());
    const auto lastIndex = sequence.indexOfTempo (sorted.getLast());
    const auto add = params.addToSelection;
    // Selecting a point may deselect the points selected before: no use of the
    // selection after the first select.
    switch (params.relationship)
    {
        // The point just before the selection, if there is one.
        case 2:
            if (firstIndex > 0)
                editor->selectPoint (firstIndex - 1, add);
            break;

        // The point just after the selection. Without the test for a negative index, a setting
        // that was not found would select point 0.
        case 3:
            if (lastIndex >= 0 && lastIndex + 1 < sequence.getNumTempos())
                editor->selectPoint (lastIndex + 1, add);
            break;

        // Every earlier point, from the nearest back to the first. Only the first call may replace
        // the selection; the rest must add, or each would undo the one before. With firstIndex 3
        // and add off, 2 replaces the selection and 1 and 0 join it.
        case 4:
            for (int i = firstIndex - 1, n = 0; i >= 0; --i, ++n)
                editor->selectPoint (i, add || n > 0);
            break;

        // Every later point, in rising order and with the same rule for adding.
        case 5:
            if (lastIndex >= 0)
                for (int i = lastIndex + 1, n = 0; i < sequence.getNumTempos(); ++i, ++n)
                    editor->selectPoint (i, add || n > 0);
            break;

        // All points of the sequence, whatever was selected before.
        case 6:
            for (int i = 0; i < sequence.getNumTempos(); ++i)
                editor->selectPoint (i, add || i > 0);
            break;

        default:
            break;
    }
}

void TempoSettingSelectableClass::keepSelectedObjectOnScreen (const SelectableList& items)
{
    const auto sorted = getSelectedTempoSettingsInOrder (items);

    if (sorted.isEmpty())
        return;

    // The range runs from the earliest selected change to the end of the edit, or to one second
    // past the latest change if that is further. For changes at 5 and 7 in an edit of length 60 it
    // is 5 to 60; with the latest at 70 it ends at 71.
    if (auto* edit = sorted.getFirst()->getEdit())
        TempoTrackPanels::showTimeRange (*edit, sorted.getFirst()->getStartTime(),
                                         juce::jmax (sorted.getLast()->getStartTime() + 1.0, edit->getLength()));
}
