/*
 * Ties a point's life to its selection: losing the selection deletes it, unless its destructor is
 * already running.
 */
#include "TempoCurveEditorPoint.h"

TempoCurveEditorPoint::TempoCurveEditorPoint (int i, fervaline_engine::CurveEditor* e, fervaline_engine::TempoSetting* s)
    : CurveEditorPoint (i, e), setting (s)
{
}

TempoCurveEditorPoint::~TempoCurveEditorPoint()
{
    // Set first, so a deselection triggered by the notification can't delete the object twice.
    deleting = true;
    notifyListenersOfDeletion();
}

juce::String TempoCurveEditorPoint::getDescription()
{
    return TRANS ("Tempo");
}

void TempoCurveEditorPoint::selectedStateChanged (bool isNowSelected)
{
    CurveEditorPoint::selectedStateChanged (isNowSelected);

    if (! isNowSelected && ! deleting)
        delete this;
}
