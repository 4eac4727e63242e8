#pragma once

#include "AutomationPattern.h"
#include "SelectableClassWithPropertyPanel.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>

namespace fervaline_engine { class EditViewState; }

//==============================================================================
/**
    The panel of selected automation curves (AutomatableParameters): the curve's name, and
    tools that act on every selected curve: displace and scale with endless sliders (the whole
    curve, only the marked region, or ramped across it), a periodic pattern in the marked
    region, simplify, delete points, and copy and paste of curve sections ("CURVESECTION").
    It also answers the selection's copy, paste and delete keys.

    The tools that need the marks or the cursor do nothing without a view state. Menus go
    through ApplicationServices::showMenu; after each, curves that died meanwhile are dropped.
    Registered for AutomatableParameter; one process-wide instance whose only state is the
    region mode. Message thread.
*/
class AutomatableParameterSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    //==============================================================================
    juce::String getSelectionDescription (const fervaline_engine::SelectableList&) override;
    void addClipboardEntriesFor (AddClipboardEntryParams&) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;
    bool pasteClipboard (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState*) override;
    void selectOtherObjects (const SelectOtherObjectsParams&) override      {}
    void keepSelectedObjectOnScreen (const fervaline_engine::SelectableList&) override   {}

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

    //==============================================================================
    /** Where the sliders act: the three switches of the panel, of which at most one is on
        (wholeCurve when none is). Shared by every curve and panel, for the whole process. */
    enum class RegionMode
    {
        wholeCurve,
        onlyMarkedRegion,
        rampFromStart,
        rampFromEnd
    };

    static RegionMode getRegionMode() noexcept;

    /** Turns one switch on or off; either way the other two go off. */
    static void setRegionSwitch (RegionMode, bool isOn);

    /** One step of a slider drag: reverts the drag's previous step (the Edit's open undo
        transaction), then moves (isDisplace) or scales by 10^amount every selected curve. */
    static void displaceOrScale (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState*,
                                 bool isDisplace, float amount);

    /** The shape menu, then the period menu, then the pattern into the marked region. */
    static void showPatternMenu (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState&);

    /** Writes the pattern with the period-menu id into every selected curve's marked region;
        false (with a bubble) when the period comes out empty. */
    static bool createPattern (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState&,
                               AutomationPattern::Shape, int periodMenuId);

    /** Menu ids 1-3: simplify Light, Medium, Strong in the marked region; 4-6 the whole curve. */
    static void simplify (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState&, int menuId);

    /** Menu ids 1: every point; 2: the points in the marked region; 3: the region, closing the gap. */
    static void deletePoints (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState&, int menuId);

    /** Pastes the clipboard's first curve section into the first selected curve, at the cursor
        or stretched over the marked region; true when something was pasted. */
    static bool pasteSection (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState&, bool fitToMarks);

    static constexpr double minimumSectionLength = 0.01;
};
