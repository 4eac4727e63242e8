#pragma once

#include "../selection/fervaline_Selectable.h"

namespace fervaline_engine
{

class CurveEditor;

//==============================================================================
/**
    One point of a curve shown by a CurveEditor, as the selection holds it: the point's index
    in its editor's curve and a weak reference to that editor. Its editor finds its own selected
    points by comparing editor and index.

    Who owns a point object is the editor subclass's choice (an automation editor makes one per
    selection, a tempo editor hands out the tempo changes themselves). Message thread only.
*/
class CurveEditorPoint  : public Selectable
{
public:
    CurveEditorPoint (int index, CurveEditor*);
    ~CurveEditorPoint() override;

    /** The editor's line thickness follows whether any of its points is selected. */
    void selectedStateChanged (bool isNowSelected) override;

    /** The editor, while it lives. */
    CurveEditor* getEditor() const;
    void setEditor (int newIndex, CurveEditor*);

    int index = 0;

private:
    juce::WeakReference<CurveEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveEditorPoint)
};

} // namespace fervaline_engine
