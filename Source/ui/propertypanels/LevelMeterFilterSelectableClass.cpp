/*
 * Builds the rows for one level meter and moves their values between the panel and the plug-in.
 * Reads take the first selected meter, while writes go to all selected meters and then start the
 * Edit's undo transaction timer. Requests for other rows, and selections of several objects, are
 * handed to the base class.
 */
#include "LevelMeterFilterSelectableClass.h"
#include "PluginRowSetters.h"
#include "SelectedObjects.h"
#include "ui/meters/BigHorizontalLevelMeterHolder.h"
#include "ui/meters/HorizontalLevelMeterComp.h"

using namespace fervaline_engine;

namespace
{
    const PropertyId modeRow ("Meter mode"), midiRow ("Show MIDI activity");

    /** The meter modes in the order of their numbers. */
    juce::StringArray getModeNames()
    {
        // A name's position is the number that setProperty casts to LevelMeasurer::Mode, so
        // reordering the names changes what each choice sets. getProperty returns the translated
        // text and setProperty looks it up again, so the three translations must differ from each
        // other.
        return { TRANS ("Peak"), TRANS ("RMS"), TRANS ("Sum & difference") };
    }
}

//==============================================================================
PropertyCompSet LevelMeterFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    if (selection.size() > 1)
        return AudioFilterBaseSelectableClass::createPropertySet (selection);

    PropertyCompSet set (selection);
    set.addChoiceProperty (modeRow, getModeNames(), TRANS ("Sets the mode for this meter"), 0, 0, 12, 1, nullptr);
    set.addButtonPropertyWithTarget (midiRow, TRANS ("Determines if MIDI activity is show on the meter"), 3, 0, 1, 12, 1,
                                     nullptr, 0.4f, nullptr);
    // getProperty and setProperty here have no case for this row, so requests with its id go on to
    // the base class.
    set.addButton ("Delete", TRANS ("Deletes this level meter"), 2, 24, 0, 8, 1);

    if (auto* meter = getFirstSelectedObjectAs<LevelMeterFilter> (selection))
        set.addComponent (new BigHorizontalLevelMeterHolder (new HorizontalLevelMeterComp (meter->getMeasurer(),
                                                                                           TRANS ("Level Meter") + "$biglevelmeter",
                                                                                           true, true),
                                                             true),
                          0, 6, 32, 2);

    return set;
}

juce::var LevelMeterFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (auto* meter = getFirstSelectedObjectAs<LevelMeterFilter> (request.selection))
    {
        // A mode number without a name in the list is not answered here but falls through to the
        // base class.
        if (request.id == modeRow)
            if (const auto mode = (int) meter->getMeasurer().getMode(); mode >= 0 && mode < getModeNames().size())
                return getModeNames()[mode];

        if (request.id == midiRow)
            return meter->showMidi.get();
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void LevelMeterFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto meters = getSelectedLevelMeterFilters (request.selection);

    if (request.id == modeRow)
    {
        // The text is turned back into its position: "RMS" gives 1. A text that is not in the list
        // gives -1 and changes no meter.
        if (const auto mode = getModeNames().indexOf (request.value.toString()); mode >= 0)
        {
            for (auto* m : meters)
            {
                m->getMeasurer().clear();
                m->getMeasurer().setMode ((LevelMeasurer::Mode) mode);
            }
        }
    }
    else if (request.id == midiRow)
    {
        PluginRowSetters::storeWhenDifferent (meters, &LevelMeterFilter::showMidi, (bool) request.value);

        // This runs for all the meters, including those whose stored switch already had the value,
        // so that each measurer is told what its plug-in now holds.
        for (auto* m : meters)
            m->getMeasurer().setShowMidi (m->showMidi.get());
    }
    else
    {
        AudioFilterBaseSelectableClass::setProperty (request);
        return;
    }

    // Reached only for the two rows handled above, as the base class branch has returned. Without
    // a selected meter there is no Edit to take the timer from.
    if (! meters.isEmpty())
        meters.getFirst()->edit.startUndoTransactionTimer();
}
