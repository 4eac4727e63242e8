#include "PitchShiftFilterSelectableClass.h"
#include "AudioClipBaseSelectableClass.h"
#include "PitchMenu.h"
#include "PluginRowSetters.h"
#include "SelectedObjects.h"

#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_StretchModes.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId pitchRow ("Pitch"), pitchMenuRow ("Set pitch<p>"), typeRow ("Type"), settingsRow ("Settings<p>");

    AutomatableParameter* semitonesOf (PitchShiftFilter& f)     { return f.semitonesParam.get(); }
}

//==============================================================================
PropertyCompSet PitchShiftFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = AudioFilterBaseSelectableClass::createPropertySet (selection);
    auto* first = getFirstSelectedObjectAs<PitchShiftFilter> (selection);

    if (first == nullptr || ! allItemsShareType (selection) || set.getNumComponents() == 0)
        return set;

    set.addNumberProperty (pitchRow, {}, 0, 0, 18, 1, true, false, 3.0f, false, first->semitonesParam, true, nullptr, 0,
                           &first->edit, -24.0, 24.0, 0.01, 1.0);
    set.addButton (pitchMenuRow, TRANS ("Sets the pitch in musical terms"), 3, 18, 0, 6, 1);

    if (const auto modes = getStretchModeNames (true); modes.size() > 1)
    {
        set.addChoiceProperty (typeRow, modes, TRANS ("The type of pitch-shifting algorithm to use"), 0, 1, 14, 1, nullptr);

        if (first->mode.get() == (int) StretchMode::elastiquePro)
            set.addButton (settingsRow, TRANS ("Time-stretch algorithm options to use for this clip"), 3, 14, 1, 4, 1);
    }

    addMidiControllerMappingRows (set, selection, nullptr);
    return set;
}

juce::var PitchShiftFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (auto* f = getFirstSelectedObjectAs<PitchShiftFilter> (request.selection))
    {
        if (request.id == pitchRow)       return makeParameterValueVar (*f->semitonesParam);
        if (request.id == pitchMenuRow)   return {};
        if (request.id == typeRow)        return getStretchModeName (f->mode.get());
        if (request.id == settingsRow)    return {};
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void PitchShiftFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto shifters = getSelectedPitchShiftFilters (request.selection);

    if (request.id == pitchRow)
    {
        PluginRowSetters::applyFromText (shifters, semitonesOf, request.value);
    }
    else if (request.id == pitchMenuRow)
    {
        if (shifters.isEmpty())
            return;

        if (const auto semitones = PitchMenu::getSemitonesOfItem (ApplicationServices::get().showMenu (PitchMenu::createPitchMenu())))
            PluginRowSetters::applyToParameters (shifters, semitonesOf, (float) *semitones);
        else
            return;
    }
    else if (request.id == settingsRow)
    {
        showPitchShifterElastiqueOptionsMenu (shifters);
    }
    else if (request.id == typeRow)
    {
        if (const auto mode = getStretchModeFromName (request.value.toString()); mode != 0)
            PluginRowSetters::storeWhenDifferent (shifters, &PitchShiftFilter::mode, mode);

        for (auto* f : shifters)
            SelectionManager::refreshManagersShowing (f);
    }
    else
    {
        AudioFilterBaseSelectableClass::setProperty (request);
        return;
    }

    if (! shifters.isEmpty())
        shifters.getFirst()->edit.startUndoTransactionTimer();
}

void PitchShiftFilterSelectableClass::showPitchShifterElastiqueOptionsMenu (const juce::Array<PitchShiftFilter*>& shifters)
{
    if (shifters.isEmpty())
        return;

    const auto firstOptions = shifters.getFirst()->elastiqueOptions.get();
    const auto choice = ApplicationServices::get().showMenu (AudioClipBaseSelectableClass::createTimeStretchOptionsMenu (firstOptions));

    if (choice == 0)
        return;

    // The menu showed the first shifter's options: all of them end up with what it chose, so
    // that a mixed selection does not flip each one its own way.
    const auto chosen = AudioClipBaseSelectableClass::applyTimeStretchOptionsChoice (choice, firstOptions);

    // The menu may have run a while: only shifters still in a list take the choice.
    for (auto* f : shifters)
        if (Selectable::isSelectableValid (f) && f->state.getParent().isValid() && f->elastiqueOptions.get() != chosen)
            f->elastiqueOptions = chosen;
}
