/*
 * Builds the settings panels of three clip effects and moves values between their rows and the
 * effects. In each class createPropertySet() names the rows, getProperty() answers from the first
 * live selected effect, and setProperty() writes to every live selected effect of that kind. The
 * property ids are plain strings that must match across the three methods. Values are converted
 * and limited on the way in, and setIfDifferent() skips writes that would change nothing.
 */
#include "ClipEffectSelectableClasses.h"
#include "ClipSelectableClass.h"
#include "NumberPropertyComp.h"
#include "SelectedObjects.h"
#include "StepClipChannelSelectableClass.h"
#include "StepLengths.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/clips/fervaline_LevelClipEffects.h>
#include <fervaline_engine/model/clips/fervaline_SampleClipEffects.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>

using namespace fervaline_engine;

namespace
{
    /** The selected effects of the kind that are still alive, in selection order, each once. */
    template <typename Effect>
    juce::Array<Effect*> getSelectedEffects (const SelectableList& selection)
    {
        // Dead entries are dropped before the type lookup, so that lookup is handed only objects
        // that still exist.
        SelectableList alive;

        for (auto* s : selection)
            if (Selectable::isSelectableValid (s))
                alive.add (s);

        return getSelectedObjectsOfType<Effect> (alive);
    }

    // Converts to the stored type before comparing. For a float holding 0.1f, a direct comparison
    // with the double 0.1 would always differ and cause a needless write.
    template <typename Value, typename New>
    void setIfDifferent (juce::CachedValue<Value>& value, const New& newValue)
    {
        if (value.get() != (Value) newValue)
            value = (Value) newValue;
    }

    // Reaches the edit through the effect's clip. Callers run it before they touch the pattern.
    void startUndoStep (ClipEffect& effect)
    {
        effect.getClip().edit.startUndoTransactionTimer();
    }
}

//==============================================================================
void StepVolumeEffectSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<StepVolumeEffectSelectableClass, StepVolumeEffect>();
}

juce::String StepVolumeEffectSelectableClass::getMillisecondsText (double milliseconds)
{
    // For example, 10.0 gives "10 ms", 12.5 gives "12.5 ms" and 0.1234567 gives "0.123457 ms".
    return juce::String::formatted ("%g", milliseconds) + " ms";
}

PropertyCompSet StepVolumeEffectSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    const auto effects = getSelectedEffects<StepVolumeEffect> (selection);
    // Stays null when no live effect is selected; the rows are still built, and the crossfade row
    // is then given a null edit.
    auto* edit = effects.isEmpty() ? nullptr : &effects.getFirst()->getClip().edit;

    set.addChoiceProperty ("Step Length", StepLengths::getStepLengthNames(), TRANS ("Change the length of the notes"),
                           0, 0, 16, 1, nullptr);
    set.addComponent (new NumberPropertyComp ("Crossfade Time", TRANS ("Number of milliseconds to crossfade between steps"),
                                              selection, true, false, 4.0f, false, nullptr, true, nullptr, 0, edit,
                                              0.0, maxCrossfadeMs, 1.0, 1.0),
                      0, 1, 16, 1);
    set.addComponent (new StepClipChannelSelectableClass::NoteTogglerPropertyComponent (selection), 0, 2, 16, 1);
    set.addButton ("Clear Channel", TRANS ("Clear all notes in this channel"), 3, 16, 0, 8, 1);
    set.addButton ("Randomise Channel", TRANS ("Randomise the notes in this channel"), 1, 16, 1, 8, 1);
    set.addComponent (new StepClipChannelSelectableClass::ShiftNotesPropertyComponent (selection), 16, 2, 8, 1);
    return set;
}

juce::var StepVolumeEffectSelectableClass::getProperty (const GetPropertyRequest& r)
{
    const auto effects = getSelectedEffects<StepVolumeEffect> (r.selection);

    // Without a live effect the result is a void var, the same answer as for an id with no value
    // to show, such as the two channel buttons.
    if (effects.isEmpty())
        return {};

    auto& e = *effects.getFirst();

    if (r.id == PropertyId ("Step Length"))
        return StepLengths::stepLengthToText (e.noteLength.get());

    if (r.id == PropertyId ("Crossfade Time"))
    {
        // The effect stores seconds and the row works in milliseconds: 0.0125 is shown as "12.5
        // ms". setProperty() divides by 1000 to go back.
        const auto ms = e.crossfadeLength.get() * 1000.0;
        return makeQuotedTextAndValueVar (getMillisecondsText (ms), (float) ms);
    }

    return {};
}

void StepVolumeEffectSelectableClass::setProperty (const SetPropertyRequest& r)
{
    const auto& id = r.id;

    // The loop is around the id tests, so each selected effect gets its own Pattern and its own
    // change; an unknown id changes nothing.
    for (auto* e : getSelectedEffects<StepVolumeEffect> (r.selection))
    {
        StepVolumeEffect::Pattern pattern (*e);

        if (id == PropertyId ("Step Length"))
        {
            // Only the row's own texts are lengths: anything else is refused.
            if (const auto length = StepLengths::textToStepLength (r.value.toString()))
                setIfDifferent (e->noteLength, *length);
        }
        else if (id == PropertyId ("Crossfade Time"))
        {
            // The limit is applied in milliseconds, before the division: 800 becomes 500 and is
            // stored as 0.5, and a negative number becomes 0. Input that yields no number leaves
            // the effect as it was.
            if (const auto ms = ClipSelectableClass::readNumber (r.value))
                setIfDifferent (e->crossfadeLength, juce::jlimit (0.0, maxCrossfadeMs, *ms) / 1000.0);
        }
        else if (id == PropertyId ("Shift Notes"))
        {
            startUndoStep (*e);
            pattern.shift ((bool) r.value);
        }
        else if (id == PropertyId ("Note On Every"))
        {
            startUndoStep (*e);
            // Zero, negative numbers and text without a number, which converts to 0, all become 1,
            // so the interval is never below one step.
            pattern.setEveryNthNote (juce::jmax (1, (int) r.value));
        }
        else if (id == PropertyId ("Clear Channel"))
        {
            startUndoStep (*e);
            pattern.clear();
        }
        else if (id == PropertyId ("Randomise Channel"))
        {
            startUndoStep (*e);
            pattern.randomise();
        }
    }
}

//==============================================================================
void NormaliseEffectSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<NormaliseEffectSelectableClass, NormaliseEffect>();
}

PropertyCompSet NormaliseEffectSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    const auto effects = getSelectedEffects<NormaliseEffect> (selection);
    // An empty selection gives a null edit, as in the step volume panel; the row is built all the
    // same.
    auto* edit = effects.isEmpty() ? nullptr : &effects.getFirst()->getClip().edit;

    set.addComponent (new NumberPropertyComp ("Peak level", TRANS ("The maximum level for the new file"), selection,
                                              true, false, 4.0f, false, nullptr, true, nullptr, 0, edit,
                                              minLevelDb, maxLevelDb, 0.1, 1.0),
                      0, 0, 16, 1);
    return set;
}

juce::var NormaliseEffectSelectableClass::getProperty (const GetPropertyRequest& r)
{
    const auto effects = getSelectedEffects<NormaliseEffect> (r.selection);

    if (effects.isEmpty() || r.id != PropertyId ("Peak level"))
        return {};

    return makeDecibelValueVar (1, (float) effects.getFirst()->level.get(), -100.0f);
}

// Reads the number once and gives the same level to all selected effects. A typed 5 is stored as 0
// dB and -80 as -60 dB; text that is no number changes nothing.
void NormaliseEffectSelectableClass::setProperty (const SetPropertyRequest& r)
{
    if (r.id != PropertyId ("Peak level"))
        return;

    // Typed text bypasses the row's range.
    if (const auto db = ClipSelectableClass::readNumber (r.value))
        for (auto* e : getSelectedEffects<NormaliseEffect> (r.selection))
            setIfDifferent (e->level, juce::jlimit (minLevelDb, maxLevelDb, *db));
}

//==============================================================================
void MakeMonoEffectSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<MakeMonoEffectSelectableClass, MakeMonoEffect>();
}

// The position in this list is the number stored in the effect: 0 average, 1 left, 2 right.
// Reordering the texts would change what existing effects show, and getProperty() and
// setProperty() both depend on the order.
juce::StringArray MakeMonoEffectSelectableClass::getChoices()
{
    return { TRANS ("Use average of all channels"), TRANS ("Use left channel only"), TRANS ("Use right channel only") };
}

PropertyCompSet MakeMonoEffectSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    set.addChoiceProperty ("Make mono", getChoices(), {}, 0, 0, 16, 1, nullptr);
    return set;
}

juce::var MakeMonoEffectSelectableClass::getProperty (const GetPropertyRequest& r)
{
    const auto effects = getSelectedEffects<MakeMonoEffect> (r.selection);

    if (effects.isEmpty() || r.id != PropertyId ("Make mono"))
        return {};

    // A stored 1 shows the left channel text. StringArray returns an empty string for an index
    // outside the list, so an unexpected number shows no choice.
    return getChoices()[effects.getFirst()->channels.get()];
}

// Turns the chosen text back into its index, so the right channel text stores 2. The match is
// against the translated texts, the same ones getProperty() returns, while the stored number does
// not depend on the language.
void MakeMonoEffectSelectableClass::setProperty (const SetPropertyRequest& r)
{
    if (r.id != PropertyId ("Make mono"))
        return;

    // Text that is none of the choices is refused.
    const auto index = getChoices().indexOf (r.value.toString());

    if (index < 0)
        return;

    for (auto* e : getSelectedEffects<MakeMonoEffect> (r.selection))
        setIfDifferent (e->channels, index);
}
