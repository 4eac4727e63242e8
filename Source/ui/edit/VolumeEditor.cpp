/*
 * Puts the curve of a volume effect's volume into its row: the constructor hands the base class a
 * curve editor, which finds its parameter through the row.
 */
#include "VolumeEditor.h"

#include <fervaline_engine/model/clips/fervaline_LevelClipEffects.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>

using namespace fervaline_engine;

//==============================================================================
VolumeEditor::VolumeEditor (EditViewState& vs, SelectionManager& sm, VolumeEffect& e)
    : CurveClipEffectEditor (e), volumeEffect (e)
{
    setCurveEditor (std::make_unique<VolumeCurveEditor> (*this, vs, sm));
}

VolumeEditor::VolumeCurveEditor::VolumeCurveEditor (VolumeEditor& r, EditViewState& vs, SelectionManager& sm)
    : AutomationCurveEditor (vs, nullptr, sm), row (r)
{
}

AutomatableParameter* VolumeEditor::VolumeCurveEditor::getParameterToShow()
{
    // Looked up anew at each call; with no plug-in, or one of another type, the answer is null.
    if (auto* v = dynamic_cast<VolumeAndPanFilter*> (row.volumeEffect.plugin.get()))
        return v->getVolumeParameter();

    return nullptr;
}
