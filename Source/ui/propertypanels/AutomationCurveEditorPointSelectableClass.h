#pragma once

#include "SelectableClassWithPropertyPanel.h"

class AutomationCurveEditor;

//==============================================================================
/**
    The panel of selected points of an automation curve. One point: its time, value, label and
    curvature. A gap-free run of points of one curve: the displace and scale sliders (one undo
    step per drag), simplify and copy. Any other selection: the curve's name only. Always a
    delete button. Also deletion, copying and keyboard navigation of the points.

    Registered for AutomationCurveEditorPoint. Message thread only.
*/
class AutomationCurveEditorPointSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    /** The editor of the selection's first point when it shows a parameter, else null. */
    static AutomationCurveEditor* findEditor (const fervaline_engine::SelectableList&);

    /** The selected points' indices in that editor, sorted. */
    static juce::Array<int> getSelectedIndices (const fervaline_engine::SelectableList&);

    enum SimplifyMenuItem { lightItem = 1, mediumItem = 2, strongItem = 3 };

    //==============================================================================
    void addClipboardEntriesFor (AddClipboardEntryParams&) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;
    void selectOtherObjects (const SelectOtherObjectsParams&) override;

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

private:
    void movePoints (const SetPropertyRequest&);
    void displaceOrScale (const fervaline_engine::SelectableList&, bool isDisplace, float amount);
    void simplify (const fervaline_engine::SelectableList&, int menuItem);
};
