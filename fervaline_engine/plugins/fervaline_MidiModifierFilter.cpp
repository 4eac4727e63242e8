/*
 * Holds one setting, a number of semitones that the parameter and the saved state share, and turns
 * its current value into a whole shift once for each block. The transposer applies that shift to
 * the block's new notes and remembers it for as long as they sound.
 */
#include "fervaline_MidiModifierFilter.h"
#include "fervaline_EffectValues.h"
#include "fervaline_FilterStateCopy.h"
#include "../model/edit/fervaline_Edit.h"
#include "../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_LevelHelpers.h"

#include <cmath>

namespace fervaline_engine
{

namespace
{
    const juce::Range<float> semitoneRange { -36.0f, 36.0f };
}

MidiModifierFilter::MidiModifierFilter (const FilterCreationInfo& info)
    : AudioFilter (info)
{
    semitonesUp.referTo (state, IDs::semitonesUp, &edit.getUndoManager(), 0.0f);

    semitonesParam = createParameter ("semitones up", TRANS ("Semitones"), semitoneRange);
    semitonesParam->valueToStringFunction = [] (float v)
    {
        if (std::abs (v) < 0.01f)
            return "(" + TRANS ("Original pitch") + ")";

        return getSemitonesString (v);
    };
    semitonesParam->stringToValueFunction = numberInRangeParser (semitoneRange);
    semitonesParam->attachToCurrentValue (semitonesUp);
}

MidiModifierFilter::~MidiModifierFilter()
{
    // The parameter is attached to semitonesUp, so it goes before that member is destroyed.
    deleteAutomatableParameters();
}

void MidiModifierFilter::restorePluginStateFromValueTree (const juce::ValueTree& v)
{
    copyPropertiesToCachedValues (v, semitonesUp);
}

int MidiModifierFilter::getNoteShift (float semitones) noexcept
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4; 40 is first limited to 36.
    return (int) std::nearbyint (limitedSetting (semitones, semitoneRange, 0.0f));
}

void MidiModifierFilter::applyToBuffer (const NodeRenderContext& rc)
{
    if (rc.midiBuffer != nullptr)
        transposer.transpose (*rc.midiBuffer, getNoteShift (semitonesParam->getCurrentValue()));
}

} // namespace fervaline_engine
