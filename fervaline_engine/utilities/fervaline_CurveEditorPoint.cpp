#include "fervaline_CurveEditorPoint.h"
#include "fervaline_CurveEditor.h"

namespace fervaline_engine
{

CurveEditorPoint::CurveEditorPoint (int i, CurveEditor* e)
    : index (i), editor (e)
{
}

CurveEditorPoint::~CurveEditorPoint()
{
    // Leaves every selection before it dies (runs once when a subclass has done it already).
    notifyListenersOfDeletion();
}

CurveEditor* CurveEditorPoint::getEditor() const
{
    return editor.get();
}

void CurveEditorPoint::setEditor (int newIndex, CurveEditor* e)
{
    index = newIndex;
    editor = e;
}

void CurveEditorPoint::selectedStateChanged (bool isNowSelected)
{
    Selectable::selectedStateChanged (isNowSelected);

    if (auto* e = editor.get())
    {
        e->updateLineThickness();
        e->repaint();
    }
}

} // namespace fervaline_engine
