/*
 * Adds the chorus sliders and a preset row to the shared plug-in panel, and reads and writes their
 * values. One table drives all of it: createPropertySet() makes a slider for each entry, while
 * getProperty() and setProperty() find the entry by id and reach the chorus through its member
 * pointer. Ids outside the table go to the base class.
 */
#include "ChorusFilterSelectableClass.h"
#include "FilterPresetComponent.h"
#include "PluginRowSetters.h"
#include "SelectedObjects.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

using namespace fervaline_engine;

namespace
{
    /** A slider over one of the chorus's stored values. */
    struct Row
    {
        // Serves as both the slider's id and the lookup key, so it stays untranslated; the tooltip
        // is translated when the panel is built.
        const char* id;
        const char* tooltip;
        juce::Range<float> range;
        juce::CachedValue<float> ChorusFilter::* value;
        juce::String (*text) (float);
    };

    // Expects a proportion and rounds to whole percent: 0.256 gives "26%".
    juce::String percent (float v)      { return juce::String (juce::roundToInt (v * 100.0f)) + "%"; }

    // The entry's index is also passed on as the slider's position, so reordering the table
    // reorders the panel.
    const Row rows[] =
    {
        { "Depth", "Depth by which the chorus' delay oscillates", { 0.1f, 20.0f }, &ChorusFilter::depthMs,
          [] (float v) { return juce::String (v, 1) + " ms"; } },
        { "Speed", "Chorus oscillator speed", { 0.1f, 10.0f }, &ChorusFilter::speedHz,
          [] (float v) { return juce::String (v, 1) + " Hz"; } },
        { "Width", "Stereo width of the chorus", { 0.0f, 1.0f }, &ChorusFilter::width, percent },
        { "Amount", "Wet/Dry mix", { 0.0f, 1.0f }, &ChorusFilter::mixProportion,
          [] (float v) { return percent (v) + " " + TRANS ("Wet"); } },
    };

    const Row* findRow (const PropertyId& id)
    {
        for (auto& r : rows)
            if (id == PropertyId (r.id))
                return &r;

        return nullptr;
    }
}

//==============================================================================
PropertyCompSet ChorusFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = AudioFilterBaseSelectableClass::createPropertySet (selection);
    auto* first = getFirstSelectedObjectAs<ChorusFilter> (selection);

    // Leaves the shared rows alone for a mixed selection or an empty base set. The null test also
    // guards the use of first->edit below.
    if (first == nullptr || ! allItemsShareType (selection) || set.getNumComponents() == 0)
        return set;

    for (int i = 0; i < juce::numElementsInArray (rows); ++i)
        set.addSliderProperty (rows[i].id, TRANS (rows[i].tooltip), i, rows[i].range.getStart(), rows[i].range.getEnd(),
                               nullptr, 1.0, 4.0f, &first->edit);

    set.addComponent (new FilterPresetComponent (selection, TRANS ("Fervaline Chorus"), false), 24, 5, 8, 1);
    addMidiControllerMappingRows (set, selection, nullptr);
    return set;
}

juce::var ChorusFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (auto* chorus = getFirstSelectedObjectAs<ChorusFilter> (request.selection))
    {
        if (auto* row = findRow (request.id))
        {
            // The inner brackets are needed: a member call binds tighter than ->*, so .get() must
            // apply to the CachedValue that the pointer selects.
            const auto value = (chorus->*(row->value)).get();
            return makeQuotedTextAndValueVar (row->text (value), value);
        }
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void ChorusFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    auto* row = findRow (request.id);

    if (row == nullptr)
    {
        AudioFilterBaseSelectableClass::setProperty (request);
        return;
    }

    const auto choruses = getSelectedChorusFilters (request.selection);
    // Passes the slider's own range along, so a value from elsewhere is held to the same limits: a
    // depth of 25 is stored as 20.
    PluginRowSetters::storeClampedNumber (choruses, row->value, request.value, row->range);

    // With no chorus selected, getFirst() would give null and there would be no edit to reach.
    if (! choruses.isEmpty())
        choruses.getFirst()->edit.startUndoTransactionTimer();
}
