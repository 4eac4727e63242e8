/*
 * Keeps an optional curve editor laid over an effect row. Once handed over, the editor follows the
 * row's bounds and receives each new source time range as its visible span; until then both
 * overrides do just the base class's work.
 */
#include "CurveClipEffectEditor.h"

using namespace fervaline_engine;

//==============================================================================
CurveClipEffectEditor::CurveClipEffectEditor (ClipEffect& e)
    : ClipEffectEditor (e)
{
}

CurveClipEffectEditor::~CurveClipEffectEditor()
{
    curveEditor = nullptr;
}

void CurveClipEffectEditor::setCurveEditor (std::unique_ptr<AutomationCurveEditor> editor)
{
    curveEditor = std::move (editor);

    if (curveEditor == nullptr)
        return;

    addAndMakeVisible (*curveEditor);
    curveEditor->updateFromModel();
    // Called by hand because a row that already has its size gets no further resize to place the
    // new child.
    resized();
}

void CurveClipEffectEditor::setSourceTimeRange (juce::Range<double> r)
{
    ClipEffectEditor::setSourceTimeRange (r);

    if (curveEditor != nullptr)
    {
        curveEditor->viewStartTime = r.getStart();
        curveEditor->viewEndTime = r.getEnd();
        curveEditor->repaint();
    }
}

void CurveClipEffectEditor::resized()
{
    ClipEffectEditor::resized();

    if (curveEditor != nullptr)
        curveEditor->setBounds (getLocalBounds());
}
