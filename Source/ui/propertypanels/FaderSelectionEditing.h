#pragma once

#include "RelativeEditCache.h"
#include "SelectedObjects.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_FaderParameters.h>

//==============================================================================
/**
    The volume operations of a selection of fader plug-ins of one type (volume-and-pan, VCA):
    relative setting through a RelativeEditCache, reading the first, resetting to 0 dB, and the
    mute button's caption. FilterType offers getVolumeParameter() and getVolumeDb().

    Held by the panel class of that type; message thread.
*/
template <typename FilterType>
class FaderSelectionEditing
{
public:
    /** The first selected fader takes the level, the others keep their offsets to it. A level
        that is not a number changes nothing; others end up limited to the fader's range. */
    void setVolumeDb (const fervaline_engine::SelectableList& selection, float dB, fervaline_engine::SelectionManager* manager)
    {
        if (std::isnan (dB))
            return;

        dB = juce::jlimit (-1000.0f, 1000.0f, dB);
        const auto faders = getSelectedObjectsOfType<FilterType> (selection);

        cache.refreshIfNeeded (manager, isGestureStart (faders), [&faders]
        {
            juce::Array<float> levels;

            for (auto* f : faders)
                levels.add (f->getVolumeDb());

            return levels;
        });

        for (int i = 0; i < faders.size(); ++i)
            setLevel (*faders.getUnchecked (i), cache.getValueFor (i, dB));
    }

    /** The first selected object's level; 0 when it is not such a fader. */
    float getVolumeDb (const fervaline_engine::SelectableList& selection) const
    {
        if (auto* f = getFirstSelectedObjectAs<FilterType> (selection))
            return f->getVolumeDb();

        return 0.0f;
    }

    void resetVolumeToZeroDb (const fervaline_engine::SelectableList& selection)
    {
        for (auto* f : getSelectedObjectsOfType<FilterType> (selection))
            setLevel (*f, 0.0f);

        cache.clear();
    }

    /** What the mute button does next: "Mute" above -90 dB, else "Unmute". The level is taken
        as the panel shows it (two decimals): a fader set to -90 dB reads back a hair above it. */
    juce::String getMuteCaption (const fervaline_engine::SelectableList& selection) const
    {
        auto* f = getFirstSelectedObjectAs<FilterType> (selection);
        return f != nullptr && std::round (f->getVolumeDb() * 100.0f) > -9000.0f ? TRANS ("Mute") : TRANS ("Unmute");
    }

    void muteOrUnmute (const fervaline_engine::SelectableList& selection)
    {
        for (auto* f : getSelectedObjectsOfType<FilterType> (selection))
            f->muteOrUnmute();
    }

    /** Whether the Edit of the first fader has no change open: a new gesture begins. */
    static bool isGestureStart (const juce::Array<FilterType*>& faders)
    {
        return faders.isEmpty() || faders.getFirst()->edit.getUndoManager().getNumActionsInCurrentTransaction() == 0;
    }

private:
    RelativeEditCache cache;

    static void setLevel (FilterType& f, float dB)
    {
        f.getVolumeParameter()->applyNewValue (fervaline_engine::decibelsToClampedFaderPosition (dB), false);
    }
};
