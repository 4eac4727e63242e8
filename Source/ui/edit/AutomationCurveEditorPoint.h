#pragma once

#include <fervaline_engine/utilities/fervaline_CurveEditorPoint.h>

//==============================================================================
/**
    A selected point of an automation curve editor. createPoint makes one for each selection;
    it deletes itself once it is deselected, so point objects live only while selected.

    Message thread only.
*/
class AutomationCurveEditorPoint  : public fervaline_engine::CurveEditorPoint
{
public:
    AutomationCurveEditorPoint (int index, fervaline_engine::CurveEditor*);
    ~AutomationCurveEditorPoint() override;

    /** "Automation Point", translated. */
    juce::String getDescription() override;

    void selectedStateChanged (bool isNowSelected) override;

private:
    bool deleting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationCurveEditorPoint)
};
