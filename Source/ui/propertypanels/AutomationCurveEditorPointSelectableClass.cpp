/*
 * Shows and edits the selected points of an automation curve editor. The methods that read or
 * change points start from findEditor, which takes the editor of the first selected point as the
 * one to work on. A single point gets rows for time, value, label and curvature, which setProperty
 * sends to movePoints. An unbroken run of points gets sliders and simplify, which act on a time
 * range through the parameter, whereas deleting and selecting neighbours go by point index. Point
 * objects can disappear when the selection changes, so those two copy the indices before they
 * touch it.
 */
#include "AutomationCurveEditorPointSelectableClass.h"
#include "EndlessSliderPropertyComp.h"
#include "PluginRowSetters.h"
#include "../ColourVariables.h"
#include "../edit/AutomationCurveEditor.h"
#include "../edit/AutomationCurveEditorPoint.h"
#include "../macros/FervalineCommandManager.h"

#include <fervaline_engine/model/automation/fervaline_AutomationCurve.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

#include <cmath>

using namespace fervaline_engine;

namespace
{
    const PropertyId curveRow ("Parent curve"), timeRow ("Time"), valueRow ("Value"), labelRow ("Label"),
                     curvatureRow ("Curvature"), displaceRow ("Displace Curve"), scaleRow ("Scale Curve"),
                     simplifyRow ("Simplify<p>"), copyRow ("Copy Points to Clipboard"), deleteRow ("Delete");

    // The tools reach points exactly at the ends of the selection.
    constexpr double rangeMargin = 0.0001;

    // Casts to the automation kind of point, so points of other curve editors give null just as
    // unrelated objects do. Callers must test the result.
    CurveEditorPoint* pointOf (Selectable* s)
    {
        return dynamic_cast<AutomationCurveEditorPoint*> (s);
    }

    juce::Range<double> widenedSelectedRange (const SelectableList& selection)
    {
        auto* manager = SelectionManager::findManagerHolding (selection.getFirst());

        if (manager == nullptr)
            return {};

        const auto range = CurveEditor::getSelectedPointsRange (*manager);
        // Points at 1.0 and 2.5 give 0.9999 to 2.5001. Copying must not use this range, as
        // addClipboardEntriesFor explains.
        return { range.getStart() - rangeMargin, range.getEnd() + rangeMargin };
    }

    // The sliders act on a stretch of time, not on a list of points. If points 2 and 4 were
    // selected without 3, the range would take in point 3 and change it as well, so such a
    // selection is refused.
    bool isContiguousRunOfOneCurve (const SelectableList& selection)
    {
        auto* manager = SelectionManager::findManagerHolding (selection.getFirst());
        return manager != nullptr && CurveEditor::areSelectedPointsInOneEditor (*manager)
                && CurveEditor::areSelectedPointsContiguous (*manager);
    }

    // An empty result means the input was not a finite number, and callers then leave the curve
    // alone instead of taking it for 0.
    std::optional<double> readNumber (const juce::var& value)
    {
        if (auto n = PluginRowSetters::readFiniteNumber (value))
            return (double) *n;

        return std::nullopt;
    }
}

//==============================================================================
void AutomationCurveEditorPointSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<AutomationCurveEditorPointSelectableClass, AutomationCurveEditorPoint>();
}

AutomationCurveEditor* AutomationCurveEditorPointSelectableClass::findEditor (const SelectableList& selection)
{
    auto* point = pointOf (selection.getFirst());

    if (point == nullptr)
        return nullptr;

    auto* editor = dynamic_cast<AutomationCurveEditor*> (point->getEditor());
    // An editor without a parameter counts as no editor. That is why callers use getParameter()
    // without a test of their own.
    return editor != nullptr && editor->getParameter() != nullptr ? editor : nullptr;
}

juce::Array<int> AutomationCurveEditorPointSelectableClass::getSelectedIndices (const SelectableList& selection)
{
    juce::Array<int> indices;
    auto* editor = findEditor (selection);

    // Points of any other editor are skipped, because an index means something only within its own
    // curve.
    for (auto* s : selection)
        if (auto* p = pointOf (s); p != nullptr && p->getEditor() == editor)
            indices.addIfNotAlreadyThere (p->index);

    // Callers rely on ascending order without duplicates: getFirst() and getLast() are used as the
    // ends of the selection, and deleteSelected walks the list from the back.
    indices.sort();
    return indices;
}

//==============================================================================
PropertyCompSet AutomationCurveEditorPointSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    auto* editor = findEditor (selection);

    if (editor == nullptr)
        return set;

    auto* p = editor->getParameter();
    auto& edit = p->getEdit();
    set.addTextProperty (curveRow, {}, 0, 0, 20, 1, 4.0f, textColour, -1.0f);

    // A selection of several points with gaps, or spread over more than one editor, gets neither
    // group of rows, just the curve name and the Delete button.
    if (selection.size() == 1)
    {
        set.addDurationProperty (&edit, timeRow, {}, 0, 1, 16, 3.0f, false, edit.getTimecodeFormat());
        set.addNumberProperty (valueRow, {}, 0, 2, 16, 1, true, false, 3.0f, false, nullptr, true, nullptr, 0, &edit,
                               p->valueRange.getStart(), p->valueRange.getEnd(), 0.0001, 1.0);

        // The label shares the value's row. A discrete parameter offers its labels as a fixed
        // choice, others take free text, and movePoints looks up both in the same list of labels.
        if (p->hasLabels())
        {
            if (p->isDiscrete())
                set.addChoiceProperty (labelRow, p->getAllLabels(), {}, 16, 2, 6, 1, nullptr);
            else
                set.addStringProperty (labelRow, {}, 16, 2, 6, 1, false, false, 0.0f);
        }

        set.addNumberProperty (curvatureRow, {}, 0, 3, 16, 1, true, false, 3.0f, false, nullptr, true, nullptr, 0, &edit,
                               -1.0, 1.0, 0.001, 1.0);
    }
    else if (isContiguousRunOfOneCurve (selection))
    {
        // The slider reaches one full range length each way, enough to move a point from one end
        // of the range to the other. For a range of 0 to 1 that is -1 to 1.
        const double r = std::abs (p->valueRange.getLength());
        set.addComponent (new EndlessSliderPropertyComp (displaceRow, TRANS ("Adds/subtracts from the values of points in the curve"),
                                                         selection, -r, r, 0.001, 0.0, r * 0.002, false), 0, 2, 14, 1);
        set.addComponent (new EndlessSliderPropertyComp (scaleRow, TRANS ("Scales the values of points in the curve by using a multiplication factor"),
                                                         selection, -1.0, 1.0, 0.001, 0.0, 0.003, false), 0, 3, 14, 1);
        set.addButton (simplifyRow, TRANS ("Removes unneccessary points from the curve"), 3, 22, 0, 10, 1);
        set.addButton (copyRow, TRANS ("Copy the selected points on the curve to the clipboard") + " %%copy%%", 1, 22, 2, 10, 1);
    }

    set.addButton (deleteRow, {}, 2, 26, 7, 6, 1);
    return set;
}

juce::var AutomationCurveEditorPointSelectableClass::getProperty (const GetPropertyRequest& request)
{
    auto* editor = findEditor (request.selection);
    const auto indices = getSelectedIndices (request.selection);

    // A point object stores its index, and the curve may have become shorter since, so the index
    // is compared with the current count before it is used.
    if (editor == nullptr || indices.isEmpty() || indices.getFirst() >= editor->getNumPoints())
        return {};

    auto* p = editor->getParameter();
    // The list is sorted, so with several points selected the rows describe the earliest one.
    const int i = indices.getFirst();
    const float value = editor->getPointValue (i);

    if (request.id == timeRow)         return editor->getPointTime (i);
    if (request.id == curvatureRow)    return (double) editor->getPointCurve (i);
    if (request.id == curveRow)        return p->getFullPathName();
    // Sends the formatted text together with the raw number, so the row can show the parameter's
    // own wording without losing the value.
    if (request.id == valueRow)        return makeQuotedTextAndValueVar (p->valueToString (value), value);
    if (request.id == labelRow)        return p->getLabelForValue (value);

    return {};
}

void AutomationCurveEditorPointSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto& id = request.id;

    if (id == deleteRow)
    {
        deleteSelected (request.selection, false);
    }
    else if (id == copyRow)
    {
        if (auto* commands = FervalineCommandManager::getInstance())
            if (auto command = commands->findCommandIDByName ("Copy"))
                commands->invokeCommand (command, false);
    }
    else if (id == timeRow || id == valueRow || id == labelRow || id == curvatureRow)
    {
        movePoints (request);
    }
    else if (id == displaceRow || id == scaleRow)
    {
        // Text that is not a number never reaches displaceOrScale, so the previous step of the
        // drag is not undone for it.
        if (auto amount = readNumber (request.value))
            displaceOrScale (request.selection, id == displaceRow, (float) *amount);
    }
    else if (id == simplifyRow)
    {
        juce::PopupMenu menu;
        menu.addItem (lightItem, TRANS ("Light"));
        menu.addItem (mediumItem, TRANS ("Medium"));
        menu.addItem (strongItem, TRANS ("Strong"));
        const int choice = ApplicationServices::get().showMenu (menu);

        // The menu ran modally: the selection is read afresh.
        simplify (request.selection, choice);
    }
}

void AutomationCurveEditorPointSelectableClass::movePoints (const SetPropertyRequest& request)
{
    auto* editor = findEditor (request.selection);

    if (editor == nullptr)
        return;

    auto* p = editor->getParameter();
    const auto& id = request.id;
    std::optional<double> number;

    if (id == labelRow)
    {
        // The position of the text in the label list is taken as the state number: with labels Off
        // and On, "On" gives state 1. Text that matches no label gives -1 and changes nothing.
        const int state = p->getAllLabels().indexOf (request.value.toString());

        if (state < 0)
            return;

        number = p->getValueForState (state);
    }
    else
    {
        number = readNumber (request.value);
    }

    // Leaves before the undo call, so rejected input does not touch the undo history.
    if (! number.has_value())
        return;

    p->getEdit().startUndoTransactionTimer();

    for (auto* s : request.selection)
    {
        auto* point = pointOf (s);

        // Passes over points of other editors and points whose stored index lies beyond the end of
        // the curve.
        if (point == nullptr || point->getEditor() != editor || point->index >= editor->getNumPoints())
            continue;

        const int i = point->index;

        // Input outside the limits is pulled in, not refused: a curvature of 3 becomes 1, and a
        // value of 1.7 in a range of 0 to 1 becomes 1. Moving a point can change its place in the
        // order, so the index returned by movePoint is stored back; otherwise the point object
        // could refer to a neighbour. Setting the curvature moves nothing and keeps the index.
        if (id == curvatureRow)
            editor->setPointCurve (i, (float) juce::jlimit (-1.0, 1.0, *number));
        else if (id == timeRow)
            point->index = editor->movePoint (i, *number, editor->getPointValue (i), true);
        else
            point->index = editor->movePoint (i, editor->getPointTime (i), p->valueRange.clipValue ((float) *number), id == labelRow);
    }
}

void AutomationCurveEditorPointSelectableClass::displaceOrScale (const SelectableList& selection, bool isDisplace, float amount)
{
    auto* editor = findEditor (selection);

    // Tested again, although the sliders are offered for such a run alone, because the selection
    // may differ from the one the panel was built for.
    if (editor == nullptr || ! isContiguousRunOfOneCurve (selection))
        return;

    auto* p = editor->getParameter();
    const auto range = widenedSelectedRange (selection);
    auto& um = p->getEdit().getUndoManager();

    // Each step of a drag replaces the one before: the drag ends as one undo step.
    if (um.getNumActionsInCurrentTransaction() > 0)
        um.undoCurrentTransactionOnly();

    p->offsetOrScaleCurveRegion (isDisplace, range.getStart(), range.getEnd(), amount);
    p->getEdit().startUndoTransactionTimer();
}

void AutomationCurveEditorPointSelectableClass::simplify (const SelectableList& selection, int menuItem)
{
    auto* editor = findEditor (selection);

    // Also turns away a menu closed without a choice.
    if (editor == nullptr || menuItem < lightItem || menuItem > strongItem)
        return;

    const auto range = widenedSelectedRange (selection);
    auto* p = editor->getParameter();
    p->getEdit().startUndoTransactionTimer();
    // thinOutCurve counts strengths from 0, so lightItem has to be 1 and the other two must follow
    // it directly.
    p->thinOutCurve (menuItem - 1, range.getStart(), range.getEnd());
}

//==============================================================================
void AutomationCurveEditorPointSelectableClass::addClipboardEntriesFor (AddClipboardEntryParams& params)
{
    auto* editor = findEditor (params.items);

    if (editor == nullptr)
        return;

    auto* manager = SelectionManager::findManagerHolding (params.items.getFirst());

    if (manager == nullptr)
        return;

    // The selected points exactly: a wider range would add interpolated points at its ends.
    const auto range = CurveEditor::getSelectedPointsRange (*manager);

    // createSectionXml may return null, and then nothing is added. release() gives up ownership,
    // so from here on the list is responsible for the element.
    if (auto section = editor->getParameter()->getCurve().createSectionXml (range.getStart(), range.getEnd()))
        params.list.add (section.release());
}

void AutomationCurveEditorPointSelectableClass::deleteSelected (const SelectableList& items, bool)
{
    // The points go with their selection: everything needed is read first.
    const SelectableList selection (items);
    // Deselecting or removing points may delete the editor component. The safe pointer then turns
    // null, which the removal loop tests before each use.
    juce::Component::SafePointer<AutomationCurveEditor> editor (findEditor (selection));
    const auto indices = getSelectedIndices (selection);

    if (editor == nullptr || indices.isEmpty())
        return;

    auto& edit = editor->getParameter()->getEdit();
    edit.startUndoTransactionTimer();

    // Runs over the local copy, since deselecting can change the list that the caller passed in.
    for (auto* s : selection)
        SelectionManager::deselectFromAllManagers (s);

    // Goes from the highest index down, because each removal shifts the points after it. For
    // indices 2 and 4, removing 2 first would make the old point 5 the new 4, and the wrong point
    // would be deleted.
    for (int n = indices.size(); --n >= 0;)
        if (editor != nullptr && indices.getUnchecked (n) < editor->getNumPoints())
            editor->removePoint (indices.getUnchecked (n));
}

void AutomationCurveEditorPointSelectableClass::selectOtherObjects (const SelectOtherObjectsParams& params)
{
    auto* editor = findEditor (params.items);
    const auto indices = getSelectedIndices (params.items);

    if (editor == nullptr || indices.isEmpty())
        return;

    const int first = indices.getFirst(), last = indices.getLast(), count = editor->getNumPoints();
    const bool add = params.addToSelection;

    // Selecting a point may delete the point objects selected before: only ints from here on.
    switch (params.relationship)
    {
        // Selects the point just before the earliest selected one. If that is already the first
        // point of the curve, the selection stays as it is.
        case 2:
            if (first > 0)
                editor->selectPoint (first - 1, add);
            break;

        // The mirror image: the point just after the latest selected one, or no change at the end
        // of the curve.
        case 3:
            if (last + 1 < count)
                editor->selectPoint (last + 1, add);
            break;

        // Selects every point before the selection, nearest first: with first at 3 it takes 2, 1
        // and 0. The caller's add flag counts for the first of them alone; the rest must always
        // add, or each would replace the one before.
        case 4:
            for (int i = first - 1, n = 0; i >= 0; --i, ++n)
                editor->selectPoint (i, add || n > 0);
            break;

        // The same towards the end of the curve, starting after the latest selected point.
        case 5:
            for (int i = last + 1, n = 0; i < count; ++i, ++n)
                editor->selectPoint (i, add || n > 0);
            break;

        // Selects the whole curve. Without the add flag, point 0 replaces the old selection and
        // the others join it.
        case 6:
            for (int i = 0; i < count; ++i)
                editor->selectPoint (i, add || i > 0);
            break;

        default:
            break;
    }
}
