#include "AutomationCurveEditorPoint.h"

AutomationCurveEditorPoint::AutomationCurveEditorPoint (int i, fervaline_engine::CurveEditor* e)
    : CurveEditorPoint (i, e)
{
}

AutomationCurveEditorPoint::~AutomationCurveEditorPoint()
{
    deleting = true;
    notifyListenersOfDeletion();
}

juce::String AutomationCurveEditorPoint::getDescription()
{
    return TRANS ("Automation Point");
}

void AutomationCurveEditorPoint::selectedStateChanged (bool isNowSelected)
{
    // The base repaints the editor first; the selection touches the object no more after this.
    CurveEditorPoint::selectedStateChanged (isNowSelected);

    if (! isNowSelected && ! deleting)
        delete this;
}
