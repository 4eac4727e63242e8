/*
 * Builds the property panel for a selection of automation curves and carries out the edits made
 * there. createPropertySet lays out the rows, getProperty fills them, and setProperty routes a
 * button press or slider step by its row id to the static tool methods, some of them after a popup
 * menu. The tools look up their targets afresh, through liveCurves or, for a paste, from the first
 * selected object, so curves that went away during a menu are left out. Both sliders depend on
 * regionMode, which the three switches write. A slider step first undoes the step before it, so
 * its amount counts from the start of the drag.
 */
#include "AutomatableParameterSelectableClass.h"
#include "ButtonPropertyComp.h"
#include "EndlessSliderPropertyComp.h"
#include "SelectedObjects.h"
#include "../ColourVariables.h"
#include "../macros/FervalineCommandManager.h"
#include "../macros/PopupMenuUtilities.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

#include <cmath>

using namespace fervaline_engine;

namespace
{
    // createPropertySet, getProperty and setProperty share these ids. A new row needs a branch in
    // setProperty as well, because an id that matches none there is ignored.
    const PropertyId curveRow ("Curve"),
                     displaceRow ("Displace Curve"),
                     scaleRow ("Scale Curve"),
                     onlyMarkedRow ("Only Displace/Scale the Marked Region"),
                     rampFromStartRow ("Ramp from the start of the Marked Region"),
                     rampFromEndRow ("Ramp from the end of the Marked Region"),
                     patternRow ("Create Pattern Between the Marked Region<p>"),
                     simplifyRow ("Simplify<p>"),
                     deleteRow ("Delete Points from Curve<p>"),
                     copyRow ("Copy Marked Region to Clipboard"),
                     pasteRow ("Paste from Clipboard<p>");

    // The paste menu and findUsableSection both look for this element name, so a section stored
    // under another name would neither enable the menu items nor be found.
    constexpr const char* curveSectionTag = "CURVESECTION";
    // Upper time limit that simplify uses for the entire curve, in place of asking each curve for
    // its length. A point later than this would be left out.
    constexpr double wholeCurveEnd = 10000000000.0;

    // One enum value instead of three flags is what guarantees that at most one switch is on. It
    // belongs to no Edit or curve, so changing it in one panel changes the sliders of them all.
    AutomatableParameterSelectableClass::RegionMode regionMode = AutomatableParameterSelectableClass::RegionMode::wholeCurve;

    /** The selected curves that are alive and still have their owner: a menu's modal loop may
        have let one go, so each pointer is checked before it is even cast. */
    juce::Array<AutomatableParameter*> liveCurves (const SelectableList& selection)
    {
        SelectableList alive;

        for (auto* s : selection)
            if (Selectable::isSelectableValid (s))
                alive.add (s);

        // Ownerless parameters are dropped here because the callers go straight on to getEdit()
        // and getCurve() without a further test. The result may be empty, and callers that use
        // getFirst() must check for that.
        auto result = getSelectedAutomatableParameters (alive);
        result.removeIf ([] (AutomatableParameter* p) { return ! p->hasOwner(); });
        return result;
    }

    juce::Range<double> getMarkedRange (const EditViewState& viewState)
    {
        // The user can set the marks in either order, and juce::Range does not swap its ends: from
        // 8 and 3 it would make an empty range at 8. Sorting first gives 3 to 8.
        const double in = viewState.markIn.get(), out = viewState.markOut.get();
        return { juce::jmin (in, out), juce::jmax (in, out) };
    }

    void bubble (const juce::String& text)
    {
        ApplicationServices::get().showBubbleMessage (text);
    }

    /** A drag sends each step as an amount from where it began: undoing the open transaction
        takes the previous step back, once for every curve of the step. */
    void revertPreviousStepOfDrag (Edit& edit)
    {
        auto& um = edit.getUndoManager();

        // Call this once per step, before any curve is changed. With a point at 0.5 and drag
        // amounts 0.1, 0.2 and 0.3, the point ends at 0.8; without the undo the amounts would pile
        // up to 1.1. The first step of a drag may find no action in the transaction, and then
        // there is nothing to take back.
        if (um.getNumActionsInCurrentTransaction() > 0)
            um.undoCurrentTransactionOnly();
    }

    // Moves the points of the region by a weight that changes linearly over time, so one end gets
    // the full amount and the other next to none. Point times stay as they are. displaceOrScale
    // has already undone the previous step, so the values read here are those from before the
    // drag.
    void rampCurve (AutomatableParameter& p, juce::Range<double> region, bool isDisplace, float amount, bool fromStart)
    {
        auto& curve = p.getCurve();

        if (curve.countPointsInRange (region.getStart(), region.getEnd()) == 0)
        {
            // The message is tied to a held mouse button, so a step that arrives after the button
            // is up passes silently.
            if (ApplicationServices::get().isMouseButtonDown())
                bubble (TRANS ("This region of the curve doesn't contain any points to move"));

            return;
        }

        // With amount 0 the curve already has its values from before the drag. Going on would
        // still rewrite each point in the region through clipValue.
        if (amount == 0.0f)
            return;

        for (int i = curve.getNumPoints(); --i >= 0;)
        {
            const auto t = curve.getPointTime (i);

            // The end is exclusive, so a point exactly on the later mark stays put. In an empty
            // region this test skips every point, which also keeps the division by the length
            // below from ever seeing zero.
            if (t < region.getStart() || t >= region.getEnd())
                continue;

            // The weight is the point's relative position. In a region from 2 to 6, a point at 3
            // gets 0.25.
            auto w = (float) ((t - region.getStart()) / region.getLength());

            // Ramping from the start reverses the weight, so the effect is full at the start and
            // fades out towards the end. The point with 0.25 now gets 0.75, and a displacement of
            // 0.4 moves it by 0.3 instead of 0.1.
            if (fromStart)
                w = 1.0f - w;

            // Scaling weights the exponent, not the factor: amount 1 at weight 0.5 multiplies by
            // 10^0.5, about 3.16. A value of 0 stays 0 however far the slider goes. Each result is
            // clipped to the range of its own parameter, since the selected curves may have
            // different ranges.
            const auto v = curve.getPointValue (i);
            const auto moved = isDisplace ? v + amount * w : v * std::pow (10.0f, amount * w);
            curve.setPointValue (i, p.valueRange.clipValue (moved));
        }
    }

    /** A drag's slider value, also in its release form ("0.25\"release\""); none for text
        that is not a finite number. */
    std::optional<float> readAmount (const juce::var& value)
    {
        // Cutting at the first quote turns the release form into the plain number. Releasing the
        // slider thus sends the last amount once more, and while the transaction is open that step
        // is undone and made again with the same result.
        const auto text = value.toString().upToFirstOccurrenceOf ("\"", false, false).trim();

        // getFloatValue gives 0 for text without a number. Passed on as an amount, that 0 would
        // undo the drag so far, so such text has to be told apart from a real 0.
        if (! text.containsAnyOf ("0123456789"))
            return std::nullopt;

        const auto amount = text.getFloatValue();
        return std::isfinite (amount) ? std::optional<float> (amount) : std::nullopt;
    }

    /** A section whose value range is missing, not a number or empty cannot be mapped onto
        another range: it came from elsewhere than our copy. */
    const juce::XmlElement* findUsableSection()
    {
        auto& clipboard = *Clipboard::getInstance();

        // The first entry with the section tag decides. If its range is unusable the search ends
        // with null, and later sections are not tried.
        for (int i = 0; i < clipboard.getNumEntries(); ++i)
        {
            auto* e = clipboard.getEntry (i);

            if (e == nullptr || ! e->getTagName().equalsIgnoreCase (curveSectionTag))
                continue;

            if (! e->hasAttribute ("min") || ! e->hasAttribute ("max"))
                return nullptr;

            const auto min = e->getDoubleAttribute ("min"), max = e->getDoubleAttribute ("max");
            // The comparison is strict, so min equal to max is refused too. The pointer from the
            // clipboard is handed on without a copy, so use it at once and don't keep it.
            return std::isfinite (min) && std::isfinite (max) && min < max ? e : nullptr;
        }

        return nullptr;
    }

    void invokeCommandNamed (const char* name)
    {
        if (auto* commands = FervalineCommandManager::getInstance())
            if (auto id = commands->findCommandIDByName (name))
                commands->invokeCommand (id, false);
    }

    // Returns 0 both when there is no command manager and when the name is unknown.
    // invokeCommandNamed likewise treats id 0 as no command and does nothing.
    juce::CommandID findCommand (const char* name)
    {
        auto* commands = FervalineCommandManager::getInstance();
        return commands != nullptr ? commands->findCommandIDByName (name) : 0;
    }

    void refreshPanelsShowing (const SelectableList& selection)
    {
        for (auto* s : selection)
            if (Selectable::isSelectableValid (s))
                SelectionManager::refreshManagersShowing (s);
    }
}

//==============================================================================
void AutomatableParameterSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<AutomatableParameterSelectableClass, AutomatableParameter>();
}

AutomatableParameterSelectableClass::RegionMode AutomatableParameterSelectableClass::getRegionMode() noexcept
{
    return regionMode;
}

void AutomatableParameterSelectableClass::setRegionSwitch (RegionMode mode, bool isOn)
{
    regionMode = isOn ? mode : RegionMode::wholeCurve;
}

juce::String AutomatableParameterSelectableClass::getSelectionDescription (const SelectableList& items)
{
    // Counts the selected items as given, without testing whether they are alive. An empty
    // selection also gets the singular text.
    if (items.size() < 2)
        return TRANS ("Automation Curve");

    return juce::String (items.size()) + " " + TRANS ("Automation curves");
}

//==============================================================================
PropertyCompSet AutomatableParameterSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    const auto curves = liveCurves (selection);

    if (curves.isEmpty())
        return set;

    // The displace slider spans every selected range, so one drag reaches any value of any curve.
    auto lowest = curves.getFirst()->valueRange.getStart(), highest = curves.getFirst()->valueRange.getEnd();

    // For ranges 0 to 1 and -24 to 12 this finds -24 and 12, a span of 36. The slider runs from
    // -36 to 36, enough to carry a point from the bottom of the wider range to its top. Narrower
    // curves are held inside their own range when the values are written.
    for (auto* p : curves)
    {
        lowest = juce::jmin (lowest, p->valueRange.getStart());
        highest = juce::jmax (highest, p->valueRange.getEnd());
    }

    const double span = highest - lowest;

    set.addTextProperty (curveRow, {}, 0, 0, 20, 1, 4.0f, textColour, -1.0f);

    auto* displace = new EndlessSliderPropertyComp (displaceRow, TRANS ("Adds/subtracts from the values of points in the curve"),
                                                    selection, -span, span, 0.001, 0.0, span * 0.002, false);
    set.addComponent (displace, 0, 2, 14, 1);

    // The slider value is an exponent of ten, so it is symmetrical around no change: -1 multiplies
    // by 0.1, 0 by 1 and 1 by 10.
    auto* scale = new EndlessSliderPropertyComp (scaleRow, TRANS ("Scales the values of points in the curve by using a multiplication factor"),
                                                 selection, -1.0, 1.0, 0.001, 0.0, 0.003, false);
    set.addComponent (scale, 0, 3, 14, 1);

    set.addButtonProperty (onlyMarkedRow, {}, 0, 4, 14, 1, nullptr, 0.4f);
    set.addButtonProperty (rampFromStartRow, {}, 0, 5, 14, 1, nullptr, 0.4f);
    set.addButtonProperty (rampFromEndRow, {}, 0, 6, 14, 1, nullptr, 0.4f);
    set.addButton (patternRow, TRANS ("Create automation based on a preset pattern"), 3, 0, 7, 14, 1);

    set.addButton (simplifyRow, TRANS ("Removes unneccessary points from the curve"), 3, 22, 0, 10, 1);
    set.addButton (deleteRow, TRANS ("Deletes all the points from the curve, or just a subset"), 2, 22, 1, 10, 1);
    set.addButton (copyRow, TRANS ("Copy the marked section of the curve to the clipboard") + " %%copy%%", 1, 22, 3, 10, 1);
    set.addButton (pasteRow, TRANS ("Paste any curves on the clipboard in at the cursor position"), 1, 22, 4, 10, 1);
    return set;
}

juce::var AutomatableParameterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    const auto curves = liveCurves (request.selection);

    if (curves.isEmpty())
        return {};

    // With several curves selected, the name shown is that of the first live one. The sliders get
    // no value from here, since they send amounts relative to the start of a drag and the curve
    // stores no such amount.
    if (request.id == curveRow)             return curves.getFirst()->getFullPathName();
    if (request.id == onlyMarkedRow)        return regionMode == RegionMode::onlyMarkedRegion;
    if (request.id == rampFromStartRow)     return regionMode == RegionMode::rampFromStart;
    if (request.id == rampFromEndRow)       return regionMode == RegionMode::rampFromEnd;
    return {};
}

void AutomatableParameterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto& id = request.id;
    // May be null. The branches that can do without it come first in the chain, and a single null
    // test then covers the pattern, simplify, delete and paste branches, which dereference it.
    auto* viewState = request.context.viewState;

    if (id == copyRow)
    {
        // Goes through the application's Copy command and builds no clipboard entry itself; that
        // is done in addClipboardEntriesFor.
        invokeCommandNamed ("Copy");
    }
    else if (id == onlyMarkedRow || id == rampFromStartRow || id == rampFromEndRow)
    {
        const auto mode = id == onlyMarkedRow ? RegionMode::onlyMarkedRegion
                        : id == rampFromStartRow ? RegionMode::rampFromStart : RegionMode::rampFromEnd;
        setRegionSwitch (mode, (bool) request.value);

        // The other two switches may have gone off: every panel showing a curve redraws them.
        refreshPanelsShowing (request.selection);
    }
    else if (id == displaceRow || id == scaleRow)
    {
        // Unreadable text skips the call altogether, so the previous step of the drag stays in
        // place.
        if (auto amount = readAmount (request.value))
            displaceOrScale (request.selection, viewState, id == displaceRow, *amount);
    }
    else if (viewState == nullptr)
    {
        return;
    }
    else if (id == patternRow)
    {
        showPatternMenu (request.selection, *viewState);
    }
    else if (id == simplifyRow)
    {
        juce::PopupMenu inRegion, whole, menu;

        // Both submenus offer the same three strengths, with ids 1 to 3 for the region and 4 to 6
        // for the whole curve. simplify relies on this layout to split an id into range and
        // strength.
        for (auto [sub, firstId] : { std::pair { &inRegion, 1 }, std::pair { &whole, 4 } })
        {
            sub->addItem (firstId, TRANS ("Light"));
            sub->addItem (firstId + 1, TRANS ("Medium"));
            sub->addItem (firstId + 2, TRANS ("Strong"));
        }

        menu.addSubMenu (TRANS ("Simplify only in marked region"), inRegion);
        menu.addSubMenu (TRANS ("Simplify the entire curve"), whole);
        simplify (request.selection, *viewState, ApplicationServices::get().showMenu (menu));
    }
    else if (id == deleteRow)
    {
        juce::PopupMenu menu;
        menu.addItem (1, TRANS ("Delete all points from the curve"));
        menu.addItem (2, TRANS ("Delete points within the marked region"));
        menu.addItem (3, TRANS ("Delete points in the marked region and close the gap"));
        deletePoints (request.selection, *viewState, ApplicationServices::get().showMenu (menu));
    }
    else if (id == pasteRow)
    {
        // This asks for the tag alone. The section's value range is examined later, in
        // findUsableSection, so an enabled item can still end in nothing being pasted.
        const bool hasSection = Clipboard::getInstance()->hasContentOfType (curveSectionTag);
        juce::PopupMenu menu;
        addPopupMenuItem (menu, TRANS ("Paste curves at cursor position"), 1, findCommand ("Paste"), hasSection);
        addPopupMenuItem (menu, TRANS ("Paste curves to fit between in/out markers"), 2, 0, hasSection);
        // Choice 1 runs the Paste command, while choice 2 has no command id and calls pasteSection
        // directly. Any other result, such as 0 for a dismissed menu, changes nothing.
        const auto choice = ApplicationServices::get().showMenu (menu);

        if (choice == 1)
            invokeCommandNamed ("Paste");
        else if (choice == 2)
            pasteSection (request.selection, *viewState, true);
    }
}

//==============================================================================
void AutomatableParameterSelectableClass::displaceOrScale (const SelectableList& selection, EditViewState* viewState,
                                                           bool isDisplace, float amount)
{
    const auto curves = liveCurves (selection);
    const bool isRamp = regionMode == RegionMode::rampFromStart || regionMode == RegionMode::rampFromEnd;

    // A ramp takes its weights from the marks, so it cannot run without a view state. Leaving
    // here, before the undo, keeps the previous step intact.
    if (curves.isEmpty() || (isRamp && viewState == nullptr))
        return;

    auto& edit = curves.getFirst()->getEdit();
    // Has to stay outside the loop below. Undoing takes back the whole transaction, so a call per
    // curve would also undo what this step had just done to the curves before it.
    revertPreviousStepOfDrag (edit);

    // Curves are played in Edit time (a clip's plug-in too), so the marks need no conversion.
    juce::Range<double> region;

    // With no switch on, region stays 0 to 0, and offsetOrScaleCurveRegion receives that pair for
    // the whole curve.
    if (viewState != nullptr && (isRamp || regionMode == RegionMode::onlyMarkedRegion))
        region = getMarkedRange (*viewState);

    for (auto* p : curves)
    {
        if (isRamp)
            rampCurve (*p, region, isDisplace, amount, regionMode == RegionMode::rampFromStart);
        else
            p->offsetOrScaleCurveRegion (isDisplace, region.getStart(), region.getEnd(), amount);
    }

    edit.startUndoTransactionTimer();
}

void AutomatableParameterSelectableClass::showPatternMenu (const SelectableList& selection, EditViewState& viewState)
{
    if (liveCurves (selection).isEmpty())
    {
        bubble (TRANS ("No automation selected"));
        return;
    }

    juce::PopupMenu shapes;
    shapes.addItem ((int) AutomationPattern::Shape::sine, TRANS ("Sin"));
    shapes.addItem ((int) AutomationPattern::Shape::square, TRANS ("Square"));
    shapes.addItem ((int) AutomationPattern::Shape::triangle, TRANS ("Triangle"));
    shapes.addItem ((int) AutomationPattern::Shape::rampUp, TRANS ("Ramp Up"));
    shapes.addItem ((int) AutomationPattern::Shape::rampDown, TRANS ("Ramp Down"));
    const auto shape = ApplicationServices::get().showMenu (shapes);

    // The Shape values double as menu ids, and this test takes them to run from 1 to 5. A further
    // shape needs the upper bound raised, or choosing it does nothing.
    if (shape < 1 || shape > 5)
        return;

    juce::PopupMenu periods;

    for (int count : { 1, 2, 3, 4, 7, 8, 12, 16, 32 })
        periods.addItem (count, juce::String (count) + " " + (count == 1 ? TRANS ("repitition") : TRANS ("repititions")));

    periods.addSeparator();

    // These ids count 960ths of a beat: 1/12 beat is 960 / 12 = 80 and 2/3 beat is 640. They share
    // one menu with the repetition counts, whose largest id is 32, so the two groups must not
    // overlap for getPeriod to tell them apart.
    const std::pair<const char*, int> lengths[] = { { "1/16 beat", 60 }, { "1/12 beat", 80 }, { "1/8 beat", 120 },
                                                    { "1/6 beat", 160 }, { "1/4 beat", 240 }, { "1/3 beat", 320 },
                                                    { "1/2 beat", 480 }, { "2/3 beat", 640 }, { "3/4 beat", 720 },
                                                    { "1 beat", 960 }, { "2 beats", 1920 }, { "4 beats", 3840 },
                                                    { "8 beats", 7680 } };

    for (auto& [text, itemId] : lengths)
        periods.addItem (itemId, TRANS (text));

    const auto period = ApplicationServices::get().showMenu (periods);

    if (period != 0)
        createPattern (selection, viewState, (AutomationPattern::Shape) shape, period);
}

bool AutomatableParameterSelectableClass::createPattern (const SelectableList& selection, EditViewState& viewState,
                                                         AutomationPattern::Shape shape, int periodMenuId)
{
    // Two menus may have run since showPatternMenu tested the selection, so the curves are
    // collected again.
    const auto curves = liveCurves (selection);

    if (curves.isEmpty())
        return false;

    auto& edit = curves.getFirst()->getEdit();
    const auto region = getMarkedRange (viewState);
    const auto cursor = viewState.cursorPosition.get();
    auto& tempo = edit.getTempoSequence();
    // Tempo and time signature are taken at the cursor, not at the marks, and that one reading
    // serves the whole region. Without them the period is worked out from a denominator of 4 and
    // 120 bpm.
    auto* tempoSetting = tempo.getTempoAt (cursor);
    auto* timeSig = tempo.getTimeSigAt (cursor);

    const auto period = AutomationPattern::getPeriod (periodMenuId, region.getLength(),
                                                      timeSig != nullptr ? timeSig->denominator.get() : 4,
                                                      tempoSetting != nullptr ? tempoSetting->bpm.get() : 120.0);

    // Tested before the first write, so a refused pattern leaves every curve as it was.
    if (period <= 0.0)
    {
        bubble (TRANS ("Selection is too short"));
        return false;
    }

    edit.startUndoTransactionTimer();
    // One list of points serves all the curves, because region, shape and period are the same for
    // each.
    const auto points = AutomationPattern::createPoints (shape, region.getStart(), region.getEnd(), period);

    for (auto* p : curves)
        AutomationPattern::writeIntoCurve (*p, points, region.getStart(), region.getEnd());

    return true;
}

void AutomatableParameterSelectableClass::simplify (const SelectableList& selection, EditViewState& viewState, int menuId)
{
    // Also catches 0, the result of a menu dismissed without a choice.
    if (menuId < 1 || menuId > 6)
        return;

    const auto range = menuId <= 3 ? getMarkedRange (viewState) : juce::Range<double> (0.0, wholeCurveEnd);

    for (auto* p : liveCurves (selection))
    {
        p->getEdit().startUndoTransactionTimer();
        // The remainder gives the same strength for both submenus: ids 2 and 5 both become 1,
        // Medium, and differ just in the range chosen above.
        p->thinOutCurve ((menuId - 1) % 3, range.getStart(), range.getEnd());
    }
}

void AutomatableParameterSelectableClass::deletePoints (const SelectableList& selection, EditViewState& viewState, int menuId)
{
    if (menuId < 1 || menuId > 3)
        return;

    const auto region = getMarkedRange (viewState);

    for (auto* p : liveCurves (selection))
    {
        auto& curve = p->getCurve();
        p->getEdit().startUndoTransactionTimer();

        if (menuId == 1)
        {
            curve.clear();
        }
        else if (menuId == 2)
        {
            // Tested for each curve separately: one without points in the region brings up the
            // message, and the others still lose theirs.
            if (curve.countPointsInRange (region.getStart(), region.getEnd()) == 0)
                bubble (TRANS ("Couldn't find any points inside the marked region"));
            else
                curve.removePointsInRange (region.getStart(), region.getEnd());
        }
        else
        {
            // No count is taken first, unlike above. This choice also takes out the time of the
            // region, so it has a purpose even where the region holds no points.
            curve.removeRegionAndCloseGap (region.getStart(), region.getEnd());
        }
    }
}

bool AutomatableParameterSelectableClass::pasteSection (const SelectableList& selection, EditViewState& viewState, bool fitToMarks)
{
    if (selection.isEmpty() || ! Selectable::isSelectableValid (selection.getFirst()))
        return false;

    auto* target = getFirstSelectedObjectAs<AutomatableParameter> (selection);

    if (target == nullptr || ! target->hasOwner())
        return false;

    auto* section = findUsableSection();

    if (section == nullptr)
        return false;

    const auto region = getMarkedRange (viewState);

    // Applies when fitting alone, as a paste at the cursor ignores the marks. Marks at 5.0 and
    // 5.005 are refused, since 5.0 is not below 5.005 - 0.01 = 4.995.
    if (fitToMarks && region.getStart() >= region.getEnd() - minimumSectionLength)
    {
        bubble (TRANS ("The marked region was too short to paste into"));
        return false;
    }

    target->getEdit().startUndoTransactionTimer();

    // The same curve method serves both ways of pasting. Fitting passes the marks and a time of 0,
    // while pasting at the cursor passes the cursor time and an empty range of 0 to 0.
    return fitToMarks ? target->getCurve().pasteSection (*section, 0.0, region.getStart(), region.getEnd())
                      : target->getCurve().pasteSection (*section, viewState.cursorPosition.get(), 0.0, 0.0);
}

//==============================================================================
void AutomatableParameterSelectableClass::addClipboardEntriesFor (AddClipboardEntryParams& params)
{
    if (params.editViewState == nullptr)
        return;

    const auto region = getMarkedRange (*params.editViewState);

    // The marks are shared by all curves, so one test and one message cover the whole selection.
    if (region.getEnd() < region.getStart() + minimumSectionLength)
    {
        bubble (TRANS ("The marked region of this curve was too short to copy to the clipboard"));
        return;
    }

    // Adds a section for each live curve. A later paste reads just the first section on the
    // clipboard, so the order of the selection matters.
    for (auto* p : liveCurves (params.items))
        params.list.add (p->getCurve().createSectionXml (region.getStart(), region.getEnd()));
}

// The cut flag is ignored. Each live curve loses all its points, whatever the marks or the region
// mode say, but the parameter itself remains.
void AutomatableParameterSelectableClass::deleteSelected (const SelectableList& items, bool)
{
    for (auto* p : liveCurves (items))
    {
        p->getCurve().clear();
        p->getEdit().startUndoTransactionTimer();
    }
}

bool AutomatableParameterSelectableClass::pasteClipboard (const SelectableList& items, EditViewState* viewState)
{
    // Without a view state there is no cursor to paste at, and false reports that nothing was
    // pasted.
    return viewState != nullptr && pasteSection (items, *viewState, false);
}
