#include "MidiModifierFilterSelectableClass.h"
#include "PitchMenu.h"
#include "PluginRowSetters.h"
#include "SelectedObjects.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId pitchRow ("Pitch"), pitchMenuRow ("Set pitch<p>");

    AutomatableParameter* semitonesOf (MidiModifierFilter& f)   { return f.semitonesParam.get(); }
}

//==============================================================================
PropertyCompSet MidiModifierFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = AudioFilterBaseSelectableClass::createPropertySet (selection);
    auto* first = getFirstSelectedObjectAs<MidiModifierFilter> (selection);

    if (first == nullptr || ! allItemsShareType (selection) || set.getNumComponents() == 0)
        return set;

    set.addNumberProperty (pitchRow, {}, 0, 0, 18, 1, true, false, 3.0f, false, first->semitonesParam, true, nullptr, 0,
                           &first->edit, -36.0, 36.0, 0.01, 1.0);
    set.addButton (pitchMenuRow, TRANS ("Sets the pitch in musical terms"), 3, 18, 0, 6, 1);
    addMidiControllerMappingRows (set, selection, nullptr);
    return set;
}

juce::var MidiModifierFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (auto* f = getFirstSelectedObjectAs<MidiModifierFilter> (request.selection))
    {
        if (request.id == pitchRow)       return makeParameterValueVar (*f->semitonesParam);
        if (request.id == pitchMenuRow)   return {};
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void MidiModifierFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto modifiers = getSelectedMidiModifierFilters (request.selection);

    if (request.id == pitchRow)
    {
        PluginRowSetters::applyFromText (modifiers, semitonesOf, request.value);
    }
    else if (request.id == pitchMenuRow)
    {
        if (modifiers.isEmpty())
            return;

        const auto semitones = PitchMenu::getSemitonesOfItem (ApplicationServices::get().showMenu (PitchMenu::createPitchMenu()));

        if (! semitones)
            return;

        PluginRowSetters::applyFromText (modifiers, semitonesOf, juce::String (*semitones));
    }
    else
    {
        AudioFilterBaseSelectableClass::setProperty (request);
        return;
    }

    if (! modifiers.isEmpty())
        modifiers.getFirst()->edit.startUndoTransactionTimer();
}
