/*
 * Shows and edits the rate, depth and feedback of the selected phasers through one table, which
 * drives the creation, reading and writing of the slider rows. Values are read from the first
 * selected phaser but written to all of them. The tempo button instead opens a menu of beat
 * lengths and turns the choice into a rate. Ids that belong to neither go to the base class.
 */
#include "PhaserFilterSelectableClass.h"
#include "FilterPresetComponent.h"
#include "PluginRowSetters.h"
#include "SelectedObjects.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId tempoRow ("Tempo<p>");

    // Ties a row id to its limits, its display text and the phaser member it edits. The member
    // pointer lets the same code read or write whichever value the row stands for.
    struct Row
    {
        const char* id;
        juce::Range<float> range;
        juce::CachedValue<float> PhaserFilter::* value;
        juce::String (*text) (float);
    };

    // The "33" in the depth text is a placeholder replaced after translation, so a depth of 3
    // reads "3.0 octaves"; a feedback of 0.5 reads "50 %".
    const Row rows[] =
    {
        { "Speed", { 0.01f, 10.0f }, &PhaserFilter::rate, [] (float v) { return juce::String (v, 2) + " Hz"; } },
        { "Depth", { 0.1f, 7.0f }, &PhaserFilter::depth,
          [] (float v) { return TRANS ("33 octaves").replace ("33", juce::String (v, 1)); } },
        { "Feedback", { 0.0f, 0.99f }, &PhaserFilter::feedback,
          [] (float v) { return juce::String (juce::roundToInt (v * 100.0f)) + " %"; } },
    };

    const Row* findRow (const PropertyId& id)
    {
        for (auto& r : rows)
            if (id == PropertyId (r.id))
                return &r;

        return nullptr;
    }

    /** The rate menu: ids are lengths in 32nds of a beat. */
    juce::PopupMenu createRateMenu()
    {
        const std::pair<int, const char*> items[] =
        {
            { 4, "Set rate length to 1/8 beat" }, { 8, "Set rate length to 1/4 beat" }, { 16, "Set rate length to 1/2 beat" },
            { 32, "Set rate length to 1 beat" }, { 64, "Set rate length to 2 beats" }, { 96, "Set rate length to 3 beats" },
            { 128, "Set rate length to 4 beats" }, { 192, "Set rate length to 6 beats" }, { 256, "Set rate length to 8 beats" },
            { 512, "Set rate length to 16 beats" },
        };

        juce::PopupMenu m;

        for (auto& [id, text] : items)
            m.addItem (id, TRANS (text));

        return m;
    }
}

//==============================================================================
PropertyCompSet PhaserFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = AudioFilterBaseSelectableClass::createPropertySet (selection);
    auto* first = getFirstSelectedObjectAs<PhaserFilter> (selection);

    // With no phaser, mixed types or an empty base set, the result stays as the base class built
    // it.
    if (first == nullptr || ! allItemsShareType (selection) || set.getNumComponents() == 0)
        return set;

    for (int i = 0; i < juce::numElementsInArray (rows); ++i)
        set.addSliderProperty (rows[i].id, {}, i, rows[i].range.getStart(), rows[i].range.getEnd(), nullptr, 1.0, 4.0f, &first->edit);

    set.addButton (tempoRow, TRANS ("Sets the phaser rate based on the current tempo") + "$setphaserfromtempo", 3, 14, 0, 4, 1);
    set.addComponent (new FilterPresetComponent (selection, TRANS ("Fervaline Phaser"), false), 24, 5, 8, 1);
    addMidiControllerMappingRows (set, selection, nullptr);
    return set;
}

juce::var PhaserFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (auto* phaser = getFirstSelectedObjectAs<PhaserFilter> (request.selection))
    {
        if (auto* row = findRow (request.id))
        {
            const auto value = (phaser->*(row->value)).get();
            return makeQuotedTextAndValueVar (row->text (value), value);
        }

        // The tempo row is a button without a value, so its id is answered here and not passed on.
        if (request.id == tempoRow)
            return {};
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void PhaserFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto phasers = getSelectedPhaserFilters (request.selection);

    if (auto* row = findRow (request.id))
    {
        PluginRowSetters::storeClampedNumber (phasers, row->value, request.value, row->range);
    }
    else if (request.id == tempoRow)
    {
        const auto beatLength = PluginRowSetters::getBeatLengthAtCursor (request.context);

        // Checked before the menu opens, so no choice is offered that could not be applied.
        if (! beatLength || phasers.isEmpty())
            return;

        const auto id = ApplicationServices::get().showMenu (createRateMenu());

        // The menu's ids start at 4, so zero or less is no choice; returning here leaves the rates
        // and the undo timer alone.
        if (id <= 0)
            return;

        // Dividing the id by 32 gives beats, and the rate is one cycle over that length: id 64 is
        // 2 beats, which at 0.5 seconds per beat lasts 1 second and gives 1 Hz.
        const auto rate = (float) (1.0 / ((id / 32.0) * *beatLength));
        PluginRowSetters::storeWhenDifferent (phasers, &PhaserFilter::rate, rate);
    }
    else
    {
        AudioFilterBaseSelectableClass::setProperty (request);
        return;
    }

    // Reached only for this panel's own rows, since the base class branch has already returned.
    if (! phasers.isEmpty())
        phasers.getFirst()->edit.startUndoTransactionTimer();
}
