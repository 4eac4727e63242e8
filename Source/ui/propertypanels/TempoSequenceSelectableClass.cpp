/*
 * Builds the panel rows for a whole tempo curve, turns each edited or clicked row into a change of
 * that curve, and moves curve sections to and from the clipboard. Rows are told apart by property
 * id: setProperty compares the id and hands over to the slider, delete or paste helpers, or
 * invokes an application command. Slider values go to the curve's editor as a preview, between
 * begin and end of one shared gesture, while deletes and pastes change the sequence directly. The
 * marks and the cursor are read from the view state when an action runs, so moving them needs no
 * new panel.
 */
#include "TempoSequenceSelectableClass.h"
#include "CurveToolSliderPropertyComp.h"
#include "TempoTrackPanels.h"
#include "../edit/TempoCurveEditor.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

#include <cmath>
#include <limits>

using namespace fervaline_engine;

namespace
{
    // These ids are the link between createPropertySet, getProperty and setProperty. A row whose
    // id is not compared in setProperty does nothing when it is clicked.
    const PropertyId displaceRow ("Displace Curve"), scaleRow ("Scale Curve"),
                     regionOnlyRow ("Only Displace/Scale the Marked Region"),
                     deleteRow ("Delete Points from Curve<p>"), copyRow ("Copy Marked Region to Clipboard"),
                     pasteRow ("Paste from Clipboard<p>");

    constexpr juce::CommandID copyCommand = (juce::CommandID) 3059573u, pasteCommand = (juce::CommandID) 106438291u;
    constexpr const char* sectionTag = "TEMPOCURVESECTION";

    // The whole curve: every time a tempo change can have, whatever limit placed it.
    constexpr double wholeCurveEnd = std::numeric_limits<double>::max();

    // Menu item ids start at 1 because JUCE reserves 0 for a menu that was dismissed without a
    // choice.
    enum PasteMenuItem { pasteAtCursor = 1, pasteToFit = 2 };

    // The two marks can lie in either order, and between() sorts them: in at 8 and out at 3 gives
    // 3 to 8. Callers can therefore rely on start <= end.
    juce::Range<double> markedRegion (const EditViewState& v)
    {
        return juce::Range<double>::between (v.markIn.get(), v.markOut.get());
    }

    ApplicationServices& services()     { return ApplicationServices::get(); }

    // Anchor for the bubble messages. JUCE returns null here when the mouse is over none of the
    // application's components.
    juce::Component* componentUnderMouse()
    {
        return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    }
}

bool TempoSequenceSelectableClass::markedRegionOnly = false;

//==============================================================================
void TempoSequenceSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<TempoSequenceSelectableClass, TempoSequence>();
}

CurveToolGesture& TempoSequenceSelectableClass::getCurveToolGesture()
{
    // Created on first use and shared by both sliders and displaceOrScaleTempoCurve, so a drag
    // survives the panel being rebuilt.
    static CurveToolGesture gesture;
    return gesture;
}

//==============================================================================
PropertyCompSet TempoSequenceSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);

    // Only the first selected object is checked. For anything but a tempo sequence the set goes
    // back without rows.
    if (selection.isEmpty() || dynamic_cast<TempoSequence*> (selection.getFirst()) == nullptr)
        return set;

    auto& gesture = getCurveToolGesture();
    set.addComponent (new CurveToolSliderPropertyComp (displaceRow, TRANS ("Adds/Subtracts from the values of points in the curve"),
                                                       selection, -280.0, 280.0, 0.56, gesture), 0, 0, 14, 1);
    set.addComponent (new CurveToolSliderPropertyComp (scaleRow, TRANS ("Scales the values of points in the curve by using a multiplication factor"),
                                                       selection, -1.0, 1.0, 0.003, gesture), 0, 1, 14, 1);
    set.addButtonPropertyWithTarget (regionOnlyRow, {}, 3, 0, 3, 14, 1, nullptr, 0.4f, nullptr);
    set.addButton (deleteRow, TRANS ("Deletes all the points from the curve, or just a subset"), 2, 22, 0, 10, 1);
    set.addButton (copyRow, TRANS ("Copy the marked section of the curve to the clipboard") + " %%copy%%", 1, 22, 2, 10, 1);
    set.addButton (pasteRow, TRANS ("Paste any curves on the clipboard in at the cursor position"), 1, 22, 3, 10, 1);
    return set;
}

juce::var TempoSequenceSelectableClass::getProperty (const GetPropertyRequest& request)
{
    // The switch is the one row with a state to show. The sliders and buttons get a void value.
    if (request.id == regionOnlyRow)
        return markedRegionOnly;

    return {};
}

void TempoSequenceSelectableClass::setProperty (const SetPropertyRequest& request)
{
    auto* viewState = request.context.viewState;
    auto* sequence = request.selection.isEmpty() ? nullptr : dynamic_cast<TempoSequence*> (request.selection.getFirst());

    if (viewState == nullptr || sequence == nullptr)
        return;

    // The value is passed on unconverted because it can hold the word that ends a drag as well as
    // a number.
    if (request.id == displaceRow || request.id == scaleRow)
    {
        displaceOrScaleTempoCurve (*sequence, *viewState, request.value, request.id == scaleRow);
    }
    else if (request.id == regionOnlyRow)
    {
        markedRegionOnly = (bool) request.value;
    }
    else if (request.id == deleteRow)
    {
        juce::PopupMenu menu;
        menu.addItem (deleteAllPoints, TRANS ("Delete all points from the curve"));
        menu.addItem (deletePointsInRegion, TRANS ("Delete points within the marked region"));
        menu.addItem (deleteRegionClosingGap, TRANS ("Delete points in the marked region and close the gap"));
        // The menu's result goes straight into deletePoints, where a result that matches no item
        // falls through to the default case and changes nothing.
        deletePoints (*sequence, *viewState, services().showMenu (menu));
    }
    else if (request.id == copyRow)
    {
        TempoTrackPanels::invokeCommand (copyCommand);
    }
    else if (request.id == pasteRow)
    {
        showPasteMenu (request);
    }
}

//==============================================================================
void TempoSequenceSelectableClass::displaceOrScaleTempoCurve (TempoSequence& sequence, EditViewState& viewState,
                                                              const juce::var& value, bool isScale)
{
    auto* editor = TempoTrackPanels::findTempoCurveEditor (sequence);
    auto& gesture = getCurveToolGesture();

    if (editor == nullptr)
        return;

    // A value without a number leaves the preview alone but still reaches the release check below.
    if (const auto v = TempoTrackPanels::readNumber (value))
    {
        gesture.begin (*editor);
        // Each slider value counts from the stored curve, so the last preview has to go first.
        // Without this, a drag through 10 and then 12 would add up to 22 instead of 12.
        editor->clearPreviewValues();

        const auto range = markedRegionOnly ? markedRegion (viewState) : juce::Range<double> (0.0, 1.0e10);

        // The message appears only during a mouse drag; a value that arrives with no button down
        // stays silent. The call below is made either way.
        if (sequence.countTemposBetween (range.getStart(), range.getEnd()) == 0 && services().isMouseButtonDown())
            services().showBubbleMessageAt (TRANS ("This region of the curve doesn't contain any points to move"),
                                            componentUnderMouse(), {}, 0);

        // The scale slider holds a power of ten: 0 leaves the values as they are, 0.3 roughly
        // doubles them and -1 gives a tenth. Displace adds its value as it stands.
        if (isScale)
            editor->scalePointValues (std::pow (10.0f, (float) *v), range.getStart(), range.getEnd());
        else
            editor->offsetPointValues ((float) *v, range.getStart(), range.getEnd());

        editor->repaint();
    }

    // Checked after the number was applied, so that the last value of a drag is still part of the
    // gesture that ends here.
    if (value.toString().contains ("release"))
        gesture.end();
}

void TempoSequenceSelectableClass::deletePoints (TempoSequence& sequence, EditViewState& viewState, int choice)
{
    const auto region = markedRegion (viewState);

    switch (choice)
    {
        case deleteAllPoints:
            sequence.removeTemposBetween (0.0, wholeCurveEnd);
            break;

        case deletePointsInRegion:
            if (sequence.countTemposBetween (region.getStart(), region.getEnd()) == 0)
                services().showBubbleMessageAt (TRANS ("Couldn't find any points inside the marked region"),
                                                componentUnderMouse(), {}, 0);
            else
                sequence.removeTemposBetween (region.getStart(), region.getEnd());
            break;

        case deleteRegionClosingGap:
        {
            // The changes after the region are remembered as objects, not as indices, because the
            // removal below shifts the indices. The array holds references, and each index is
            // looked up again just before its move.
            juce::ReferenceCountedArray<TempoSetting> later;

            for (auto* t : sequence.getTempos())
                if (t->getStartTime() > region.getEnd())
                    later.add (t);

            // Measured before the removal, since taking tempo changes out alters how times convert
            // to beats. The gap is a whole number of beats: a region from beat 8 to beat 12.4
            // gives 4, so a change on beat 16 moves to beat 12.
            const auto gap = juce::roundToInt (sequence.timeToBeats (region.getEnd()) - sequence.timeToBeats (region.getStart()));
            sequence.removeTemposBetween (region.getStart(), region.getEnd());

            // Earliest first, so that each has room before it once its predecessor moved.
            for (auto* t : later)
                sequence.moveTempoStart (sequence.indexOfTempo (t), -gap);

            sequence.rebuildSections();
            break;
        }

        default:
            break;
    }
}

//==============================================================================
void TempoSequenceSelectableClass::showPasteMenu (const SetPropertyRequest& request)
{
    // This asks only for the type of the content. Whether a section can be used is decided by
    // isPastableSection when it is pasted, so an enabled item can still end without a paste.
    const bool available = Clipboard::getInstance()->hasContentOfType (sectionTag);
    juce::PopupMenu menu;
    menu.addItem (pasteAtCursor, TRANS ("Paste curves in at cursor position"), available);
    menu.addItem (pasteToFit, TRANS ("Paste curves in to fit between in/out markers"), available);

    switch (services().showMenu (menu))
    {
        case pasteAtCursor:     TempoTrackPanels::invokeCommand (pasteCommand); break;
        case pasteToFit:        pasteTempoCurveSections (request.selection, request.context.viewState, true); break;
        default:                break;
    }
}

bool TempoSequenceSelectableClass::isPastableSection (const juce::XmlElement& xml)
{
    if (! xml.hasTagName (sectionTag))
        return false;

    int count = 0;
    // Starting at 0 makes the order test below reject a negative first beat too.
    double previous = 0.0;

    for (auto* e : xml.getChildWithTagNameIterator ("TEMPOSETTING"))
    {
        const auto beat = e->getDoubleAttribute ("beat", 0.0);

        // Equal beats pass, so 0, 4, 4, 8 is accepted and 0, 8, 4 is not. A missing beat reads as
        // 0 and fails after any later beat. NaN needs the finite test, because comparing it with
        // the previous beat would be false and let it through.
        if (++count > maxPastedPoints || ! std::isfinite (beat) || beat < previous)
            return false;

        previous = beat;
    }

    // A section without any points is refused, as there would be nothing to paste.
    return count > 0;
}

bool TempoSequenceSelectableClass::pasteTempoCurveSections (const SelectableList& selection, EditViewState* viewState, bool fit)
{
    auto* sequence = selection.isEmpty() ? nullptr : dynamic_cast<TempoSequence*> (selection.getFirst());

    if (sequence == nullptr || viewState == nullptr)
        return false;

    auto* clipboard = Clipboard::getInstance();
    bool pasted = false;

    for (int i = 0; i < clipboard->getNumEntries(); ++i)
    {
        auto* entry = clipboard->getEntry (i);

        if (entry == nullptr || ! entry->hasTagName (sectionTag))
            continue;

        // A damaged section is logged and skipped, and the entries after it still get their turn.
        if (! isPastableSection (*entry))
        {
            logError ("The clipboard's tempo curve section is damaged and was not pasted");
            continue;
        }

        if (fit)
        {
            const auto in = viewState->markIn.get(), out = viewState->markOut.get();

            // The marks are taken in their own order here, not sorted as in markedRegion, so an
            // out mark before the in mark counts as too short. The region must be longer than
            // 0.01.
            if (in >= out - 0.01)
            {
                services().showBubbleMessageAt (TRANS ("The marked region was too short to paste into"), componentUnderMouse(), {}, 0);
                return false;
            }

            sequence->pasteTempoCurveSection (*entry, { in, out }, 0.0);
        }
        else
        {
            // The empty range means no stretching: the section keeps its length and starts at the
            // cursor.
            sequence->pasteTempoCurveSection (*entry, {}, viewState->cursorPosition.get());
        }

        pasted = true;
    }

    // One rebuild after the loop covers all pasted sections, and is left out when the curve did
    // not change.
    if (pasted)
        sequence->rebuildSections();

    return pasted;
}

bool TempoSequenceSelectableClass::pasteClipboard (const SelectableList& items, EditViewState* viewState)
{
    return viewState != nullptr && pasteTempoCurveSections (items, viewState, false);
}

void TempoSequenceSelectableClass::addClipboardEntriesFor (AddClipboardEntryParams& params)
{
    if (params.editViewState == nullptr)
        return;

    const auto region = markedRegion (*params.editViewState);

    for (auto* s : params.items)
    {
        if (auto* sequence = dynamic_cast<TempoSequence*> (s))
        {
            // The region is sorted by now, so reversed marks copy normally and only its length
            // matters.
            if (region.getStart() + 0.01 > region.getEnd())
            {
                services().showBubbleMessageAt (TRANS ("The marked region of this curve was too short to copy to the clipboard"),
                                                componentUnderMouse(), {}, 0);
                return;
            }

            // The section can come back null, and then nothing is added. release() gives up
            // ownership, which passes to the list.
            if (auto section = sequence->createTempoCurveSection (region.getStart(), region.getEnd()))
                params.list.add (section.release());
        }
    }
}
