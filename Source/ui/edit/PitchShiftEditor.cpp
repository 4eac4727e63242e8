/*
 * Shows a pitch-shift effect's automation: the row creates the curve editor, which asks back
 * through its row reference for the parameter to draw.
 */
#include "PitchShiftEditor.h"

#include <fervaline_engine/model/clips/fervaline_LevelClipEffects.h>
#include <fervaline_engine/plugins/fervaline_PitchShiftFilter.h>

using namespace fervaline_engine;

//==============================================================================
PitchShiftEditor::PitchShiftEditor (EditViewState& vs, SelectionManager& sm, PitchShiftEffect& e)
    : CurveClipEffectEditor (e), pitchEffect (e)
{
    setCurveEditor (std::make_unique<CurveEditor> (*this, vs, sm));
}

PitchShiftEditor::CurveEditor::CurveEditor (PitchShiftEditor& r, EditViewState& vs, SelectionManager& sm)
    : AutomationCurveEditor (vs, nullptr, sm), row (r)
{
}

AutomatableParameter* PitchShiftEditor::CurveEditor::getParameterToShow()
{
    // A missing plug-in or one of another type fails the cast, and the editor is given no
    // parameter.
    if (auto* p = dynamic_cast<PitchShiftFilter*> (row.pitchEffect.plugin.get()))
        return p->semitonesParam.get();

    return nullptr;
}
