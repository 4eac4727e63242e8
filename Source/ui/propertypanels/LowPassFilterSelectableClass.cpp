/*
 * Adds a frequency row and two mode buttons to the shared plug-in rows and carries their values to
 * and from the selected filters. Reads come from the first filter; writes go to all of them and
 * then start the Edit's undo transaction timer. Row ids not known here go on to the base class.
 */
#include "LowPassFilterSelectableClass.h"
#include "PluginRowSetters.h"
#include "SelectedObjects.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId frequencyRow ("Frequency"), lowPassRow ("Low-pass"), highPassRow ("High-pass");
}

//==============================================================================
PropertyCompSet LowPassFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = AudioFilterBaseSelectableClass::createPropertySet (selection);
    auto* first = getFirstSelectedObjectAs<LowPassFilter> (selection);

    // The set comes back as the base class made it when no filter is selected, when the types are
    // mixed, or when the base class added no rows of its own.
    if (first == nullptr || ! allItemsShareType (selection) || set.getNumComponents() == 0)
        return set;

    const auto filters = getSelectedLowPassFilters (selection);
    // The row is bound to a parameter only when one filter is selected. For several it gets null,
    // and setProperty is what reaches each filter's own parameter.
    set.addNumberProperty (frequencyRow, TRANS ("Cut-off frequency"), 0, 0, 20, 1, true, false, 4.0f, false,
                           filters.size() == 1 ? first->frequencyParam : nullptr, true, nullptr, 0, &first->edit,
                           10.0, 22000.0, 1.0, 0.5);
    set.addButtonPropertyWithTarget (lowPassRow, TRANS ("Use low-pass mode"), 3, 0, 2, 6, 1, nullptr, 0.4f, nullptr);
    set.addButtonPropertyWithTarget (highPassRow, TRANS ("Use high-pass mode"), 3, 0, 3, 6, 1, nullptr, 0.4f, nullptr);

    addMidiControllerMappingRows (set, selection, nullptr);
    return set;
}

juce::var LowPassFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (auto* f = getFirstSelectedObjectAs<LowPassFilter> (request.selection))
    {
        if (request.id == frequencyRow)     return makeParameterValueVar (*f->frequencyParam);
        // The two answers are opposites, so exactly one button of the pair reads as on. Any stored
        // mode that isHighPass does not accept shows as low-pass.
        if (request.id == lowPassRow)       return ! LowPassFilter::isHighPass (f->mode.get());
        if (request.id == highPassRow)      return LowPassFilter::isHighPass (f->mode.get());
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void LowPassFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    using namespace PluginRowSetters;
    const auto filters = getSelectedLowPassFilters (request.selection);

    // The lambda picks the parameter from each filter in turn, so one entered text is applied to
    // the whole selection.
    if (request.id == frequencyRow)
        applyFromText (filters, [] (LowPassFilter& f) { return f.frequencyParam.get(); }, request.value);
    else if (request.id == lowPassRow || request.id == highPassRow)
        // A radio pair: either button chooses its own mode, whatever state it sends.
        storeWhenDifferent (filters, &LowPassFilter::mode, juce::String (request.id == highPassRow ? "highpass" : "lowpass"));
    else
        return AudioFilterBaseSelectableClass::setProperty (request);

    // The base class branch has already returned, so the timer is started here only for this
    // panel's own rows, and only when there is a filter to take the Edit from.
    if (! filters.isEmpty())
        filters.getFirst()->edit.startUndoTransactionTimer();
}
