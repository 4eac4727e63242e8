/*
 * Builds the delay rows, reads their values from the first selected delay and writes changes to
 * all the selected ones. Length is a plain whole number of milliseconds, and both its slider and
 * the tempo menu store it through storeLength(), whereas feedback and amount go through the
 * plug-in's parameters. Requests for other rows are passed to the base class.
 */
#include "DelayFilterSelectableClass.h"
#include "FilterPresetComponent.h"
#include "PluginRowSetters.h"
#include "SelectedObjects.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId lengthRow ("Length"), feedbackRow ("Feedback"), amountRow ("Amount"), tempoRow ("Tempo<p>");

    constexpr int minLengthMs = 1, maxLengthMs = 1000;

    /** The tempo menu: ids are lengths in ticks of 960 to the beat. */
    juce::PopupMenu createTempoMenu()
    {
        // An id is the beat fraction times 960, so 1/12 beat is 80 and 2/3 beat is 640. All are
        // above 0, the result a dismissed menu gives.
        const std::pair<int, const char*> items[] =
        {
            { 30, "Set delay length to 1/32 beat" }, { 60, "Set delay length to 1/16 beat" }, { 80, "Set delay length to 1/12 beat" },
            { 120, "Set delay length to 1/8 beat" }, { 160, "Set delay length to 1/6 beat" }, { 240, "Set delay length to 1/4 beat" },
            { 320, "Set delay length to 1/3 beat" }, { 480, "Set delay length to 1/2 beat" }, { 640, "Set delay length to 2/3 beat" },
            { 720, "Set delay length to 3/4 beat" }, { 960, "Set delay length to 1 beat" }, { 1920, "Set delay length to 2 beats" },
        };

        juce::PopupMenu m;

        for (auto& [id, text] : items)
            m.addItem (id, TRANS (text));

        return m;
    }

    void storeLength (const juce::Array<DelayFilter*>& delays, double milliseconds)
    {
        // NaN and infinity are dropped. The inner limit keeps the number within what roundToInt
        // can convert to an int, and the outer one applies the length range: 0.3 rounds to 0 and
        // is stored as 1, while 2500 is stored as 1000.
        if (std::isfinite (milliseconds))
            PluginRowSetters::storeWhenDifferent (delays, &DelayFilter::lengthMs,
                                                  juce::jlimit (minLengthMs, maxLengthMs, juce::roundToInt (juce::jlimit (-1.0e6, 1.0e6, milliseconds))));
    }
}

//==============================================================================
PropertyCompSet DelayFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = AudioFilterBaseSelectableClass::createPropertySet (selection);
    auto* first = getFirstSelectedObjectAs<DelayFilter> (selection);

    // A mixed selection, or one for which the base class made no rows, keeps the base class's set
    // unchanged.
    if (first == nullptr || ! allItemsShareType (selection) || set.getNumComponents() == 0)
        return set;

    auto* edit = &first->edit;
    // The feedback and amount rows are tied to a parameter only when a single delay is selected;
    // with several they get null, as no one parameter stands for them all.
    const bool single = getSelectedDelayFilters (selection).size() == 1;

    set.addSliderProperty (lengthRow, {}, 0, minLengthMs, maxLengthMs, nullptr, 1.0, 4.0f, edit);
    set.addSliderProperty (feedbackRow, {}, 1, -30.0, 0.0, single ? first->feedbackParam : nullptr, 1.0, 4.0f, edit);
    set.addButton (tempoRow, TRANS ("Sets the delay speed based on the edit's tempo") + "$setdelayspeedfromtempo", 3, 14, 0, 4, 1);
    set.addSliderProperty (amountRow, TRANS ("Wet/Dry mix"), 2, 0.0, 1.0, single ? first->mixParam : nullptr, 1.0, 4.0f, edit);

    set.addComponent (new FilterPresetComponent (selection, TRANS ("Fervaline Delay"), false), 24, 5, 8, 1);
    addMidiControllerMappingRows (set, selection, nullptr);
    return set;
}

juce::var DelayFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (auto* delay = getFirstSelectedObjectAs<DelayFilter> (request.selection))
    {
        // Returns both a text and a number for the row, for example "350 ms" with 350.
        if (request.id == lengthRow)
            return makeQuotedTextAndValueVar (juce::String (delay->lengthMs.get()) + " ms", (float) delay->lengthMs.get());

        if (request.id == feedbackRow)  return makeParameterValueVar (*delay->feedbackParam);
        if (request.id == amountRow)    return makeParameterValueVar (*delay->mixParam);
        if (request.id == tempoRow)     return {};
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void DelayFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    using namespace PluginRowSetters;
    // Fetched once for all rows; it can be empty, which is why the code below checks before using
    // the first delay.
    const auto delays = getSelectedDelayFilters (request.selection);

    if (request.id == lengthRow)
    {
        if (const auto number = readFiniteNumber (request.value))
            storeLength (delays, *number);
    }
    else if (request.id == feedbackRow)
    {
        applyFromText (delays, [] (DelayFilter& d) { return d.feedbackParam.get(); }, request.value);
    }
    else if (request.id == amountRow)
    {
        applyClampedNumber (delays, [] (DelayFilter& d) { return d.mixParam.get(); }, request.value, { 0.0f, 1.0f });
    }
    else if (request.id == tempoRow)
    {
        const auto beatLength = getBeatLengthAtCursor (request.context);

        // Checked before the menu opens, so the user is not asked for a choice that could not be
        // applied.
        if (! beatLength || delays.isEmpty())
            return;

        const auto ticks = ApplicationServices::get().showMenu (createTempoMenu());

        if (ticks <= 0)
            return;

        // The beat length is in seconds, hence the factor of 1000. At 0.5 s per beat, the 1/4 beat
        // item (240) gives 0.5 * 1000 * 240 / 960 = 125 ms. At 1 s per beat, 2 beats would be 2000
        // ms, which storeLength() limits to 1000.
        storeLength (delays, *beatLength * 1000.0 * ticks / 960.0);
    }
    else
    {
        AudioFilterBaseSelectableClass::setProperty (request);
        // Leaves here so that the undo timer below is started only for the rows handled in this
        // method.
        return;
    }

    if (! delays.isEmpty())
        delays.getFirst()->edit.startUndoTransactionTimer();
}
