#pragma once

#include "CurveToolGesture.h"
#include "SelectableClassWithPropertyPanel.h"

#include <fervaline_engine/model/tempo/fervaline_TempoSetting.h>

class TempoCurveEditor;

//==============================================================================
/**
    The panel of selected tempo changes. One change: its time (whole beats), bpm, curvature,
    tap tempo, insert at the cursor and a delete menu. A run of consecutive points of one tempo
    editor: the curve tools (displace, scale; previewed while dragging), copy and delete; any
    other selection: delete only. Also the clipboard, deletion, keyboard navigation and
    scroll-into-view of tempo changes.

    A point of the tempo curve is its TempoSetting, so a click on the curve and a tempo change
    selected elsewhere both come here. Message thread only.
*/
class TempoSettingSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    class TapTempoComp;

    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    /** The selected tempo changes, each once, sorted by start time (stable). */
    static juce::Array<fervaline_engine::TempoSetting*> getSelectedTempoSettingsInOrder (const fervaline_engine::SelectableList&);

    /** The tempo editor showing the change's sequence: the editor of a selected point of it when
        one is given, else TempoTrackPanels::findTempoCurveEditor; null when none is on screen. */
    static TempoCurveEditor* findTempoCurveEditor (const fervaline_engine::TempoSetting&,
                                                   const fervaline_engine::SelectableList& selection = {});

    /** Whether the selection is a gap-free run of indices of one curve editor's points. */
    static bool areConsecutivePointsOfOneEditor (const fervaline_engine::SelectableList&);

    //==============================================================================
    void addClipboardEntriesFor (AddClipboardEntryParams&) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;
    void selectOtherObjects (const SelectOtherObjectsParams&) override;
    void keepSelectedObjectOnScreen (const fervaline_engine::SelectableList&) override;

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

    /** The drag of the curve tools under way, shared by the class's registrations. */
    static CurveToolGesture& getCurveToolGesture();

private:
    void applyCurveTool (const SetPropertyRequest&, bool isScale);
    void showDeleteMenu (const SetPropertyRequest&);
};
