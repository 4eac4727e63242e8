/*
 * Builds the property rows for equalisers and routes reads and writes of their values by row key.
 * A single selected equaliser gets the curve editor and its buttons; other selections fall back to
 * the base class. Band keys go through one lookup that yields band, kind and range, and keys
 * unknown here pass to the base class. Reads answer from the first selected object, while writes
 * work on the list of selected equalisers.
 */
#include "EqualiserFilterSelectableClass.h"
#include "FilterPresetComponent.h"
#include "EqEditorComponent.h"
#include "PluginRowSetters.h"
#include "SelectedObjects.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

using namespace fervaline_engine;
using Kind = EQAutomatableParameter::Kind;

namespace
{
    const PropertyId phaseInvertRow ("Phase Invert"), resetRow ("Reset");

    /** The band rows, by band; each names the band's frequency, gain and Q. */
    const char* const frequencyRows[] = { "Low Frequency", "Mid Frequency 1", "Mid Frequency 2", "High Frequency" };
    // The index is the band number, as in the arrays above and below; findBandRow() reads an entry
    // for each band, so the three must stay in step.
    const char* const gainRows[]      = { "Low Gain", "Mid Gain 1", "Mid Gain 2", "High Gain" };
    const char* const qRows[]         = { "Low Q", "Mid Q 1", "Mid Q 2", "High Q" };

    struct BandRow
    {
        // Below 0 means the key is no band row; callers test this before using the other fields.
        int band = -1;
        Kind kind = Kind::hertz;
        juce::Range<float> clamp;
    };

    /** Which band value a key names, with the range a typed value is clamped to; band -1 for none. */
    BandRow findBandRow (const PropertyId& id)
    {
        using namespace PluginRowSetters;

        for (int band = 0; band < EqualiserFilter::numBands; ++band)
        {
            if (id == PropertyId (frequencyRows[band]))  return { band, Kind::hertz,   { eqMinFrequency, eqMaxFrequency } };
            // For example, "Mid Gain 2" matches at index 2 and yields band 2, Kind::decibel and
            // the gain limits.
            if (id == PropertyId (gainRows[band]))       return { band, Kind::decibel, { eqMinGainDb, eqMaxGainDb } };
            if (id == PropertyId (qRows[band]))          return { band, Kind::q,       { eqMinQ, eqMaxQ } };
        }

        return {};
    }
}

//==============================================================================
PropertyCompSet EqualiserFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    if (selection.size() > 1 || getFirstSelectedObjectAs<EqualiserFilter> (selection) == nullptr)
        return AudioFilterBaseSelectableClass::createPropertySet (selection);

    PropertyCompSet set (selection);
    set.addComponent (new EqEditorComponent (selection), 0, 0, 32, 7);
    // This toggle and the next share rows 5 and 6 with the editor: they start at column 25 of 32,
    // right of the graph, which ends near column 22.
    set.addButtonPropertyWithTarget ("Remap on Tempo Change", {}, 3, 25, 5, 7, 1, nullptr, 0.4f, nullptr);
    set.addButtonPropertyWithTarget ("Enabled", TRANS ("Bypasses the selected plugins") + " %%enable/disable selected plugins%%",
                                     3, 25, 6, 7, 1, nullptr, 0.4f, nullptr);
    set.addButton ("Delete", TRANS ("Deletes the selected plugins"), 2, 25, 7, 7, 1);
    set.addButtonPropertyWithTarget (phaseInvertRow, TRANS ("Inverts the phase of the output signal"), 3, 8, 7, 8, 1,
                                     nullptr, 0.4f, nullptr);
    set.addButton (resetRow, TRANS ("Resets the equaliser to a flat response"), 3, 0, 7, 8, 1);
    set.addComponent (new FilterPresetComponent (selection, TRANS ("Fervaline EQ Plugin"), false), 16, 7, 8, 1);

    addMidiControllerMappingRows (set, selection, nullptr);
    return set;
}

juce::var EqualiserFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (auto* eq = getFirstSelectedObjectAs<EqualiserFilter> (request.selection))
    {
        if (const auto row = findBandRow (request.id); row.band >= 0)
            return (double) eq->getParameter (row.band, row.kind)->getCurrentValue();

        if (request.id == phaseInvertRow)   return eq->phaseInvert.get();
        // The reset button has no value; answering here keeps the key from reaching the base
        // class.
        if (request.id == resetRow)         return {};
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void EqualiserFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    using namespace PluginRowSetters;
    const auto equalisers = getSelectedEqualiserFilters (request.selection);

    if (const auto row = findBandRow (request.id); row.band >= 0)
    {
        // The lambda finds the same band and kind in whichever equaliser it is given.
        applyClampedNumber (equalisers, [&row] (EqualiserFilter& eq) { return eq.getParameter (row.band, row.kind); },
                            request.value, row.clamp);
    }
    else if (request.id == phaseInvertRow)
    {
        storeWhenDifferent (equalisers, &EqualiserFilter::phaseInvert, (bool) request.value);
    }
    else if (request.id == resetRow)
    {
        for (auto* eq : equalisers)
            eq->resetToDefaults();
    }
    else
    {
        // The early return keeps the undo timer below for the keys handled here.
        AudioFilterBaseSelectableClass::setProperty (request);
        return;
    }

    // Started once, through the first equaliser's Edit; with an empty list there is no Edit to
    // reach.
    if (! equalisers.isEmpty())
        equalisers.getFirst()->edit.startUndoTransactionTimer();
}
