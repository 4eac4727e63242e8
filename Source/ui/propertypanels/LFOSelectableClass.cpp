/*
 * Builds the property panel of LFOs, reads and writes its rows, and handles copying and deleting
 * the selected LFOs. Displayed values come mostly from the first selected object, while edits go
 * to all the live LFOs in the selection. Selections may hold pointers to deleted objects, so the
 * methods go through liveLFOs() or firstLFO() before they touch one. Edits that are carried out
 * end by restarting the undo timer of the Edit, and input that cannot be read returns before that.
 */
#include "LFOSelectableClass.h"
#include "HuePropertyComp.h"
#include "LFOWaveForm.h"
#include "ParameterLearnComponent.h"
#include "ParameterListComponent.h"
#include "SelectedObjects.h"
#include "TrackSelectableClass.h"
#include "../../misc/UserSettings.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

#include <cmath>

using namespace fervaline_engine;

namespace
{
    // Each id links a row made in createPropertySet() to its branches in getProperty() and
    // setProperty(), so a new row needs its id handled there as well.
    const PropertyId waveRow ("Wave"), syncRow ("Sync"), frequencyRow ("Frequency"), beatRow ("Beat"),
                     intensityRow ("Intensity"), phaseRow ("Phase"), offsetRow ("Offset"), enabledRow ("Enabled"),
                     remapRow ("Remap on Tempo Change"), colourRow ("Colour"), deleteLfoRow ("Delete"),
                     highlightRow ("Highlight Controlled Plugins"), selectPluginsRow ("Select Plugins"),
                     learnRow ("Learn");

    /** The selected LFOs that are alive; each pointer is checked before it is cast. */
    juce::Array<LFO*> liveLFOs (const SelectableList& selection)
    {
        SelectableList alive;

        for (auto* s : selection)
            if (Selectable::isSelectableValid (s))
                alive.add (s);

        return getSelectedObjectsOfType<LFO> (alive);
    }

    // Looks at the first object alone: if that one has been deleted the result is null, even when
    // live LFOs follow it. Casting a deleted object would be undefined behaviour, hence the check
    // before the cast.
    LFO* firstLFO (const SelectableList& selection)
    {
        if (selection.isEmpty() || ! Selectable::isSelectableValid (selection.getFirst()))
            return nullptr;

        return getFirstSelectedObjectAs<LFO> (selection);
    }

    juce::var numberWithText (float value, const juce::String& text)
    {
        return makeQuotedTextAndValueVar (text, value);
    }

    /** A number row's value: its leading number; none for text that holds no finite one. */
    std::optional<float> readLfoNumber (const juce::var& value)
    {
        // Only the part before the first double quote is read, so 2.5 "2.50 Hz" gives 2.5.
        const auto text = value.toString().upToFirstOccurrenceOf ("\"", false, false).trim();

        // JUCE reads text without a number as 0, so "abc" would set the value to 0 without this
        // check.
        if (! text.containsAnyOf ("0123456789"))
            return std::nullopt;

        const auto number = text.getFloatValue();
        // A number too large for a float, such as 1e99, becomes infinity and is refused here.
        return std::isfinite (number) ? std::optional<float> (number) : std::nullopt;
    }

    /** Compared first, so an unchanged value makes no undo step. */
    void storeWhenDifferent (juce::CachedValue<float>& stored, float value)
    {
        if (stored.get() != value)
            stored = value;
    }

    juce::String nameAt (const juce::StringArray& names, float index)
    {
        // The choices are stored as floats, so 1.0 picks entry 1. JUCE's StringArray returns an
        // empty string for an index outside the list, which leaves the row blank.
        return names[juce::roundToInt (index)];
    }

    /** Every parameter of the Edit (tracks' too) that one of the LFOs drives. */
    juce::Array<AutomatableParameter*> parametersDrivenBy (const juce::Array<LFO*>& lfos)
    {
        juce::Array<AutomatableParameter*> driven;

        // The Edit is taken from the first LFO, so only parameters of that Edit are found. The
        // test also protects getFirst() from an empty array.
        if (! lfos.isEmpty())
            for (auto* p : lfos.getFirst()->getEdit().getAllAutomatableParameters (true))
                if (lfos.contains (p->getLFO()))
                    driven.add (p);

        return driven;
    }
}

//==============================================================================
void LFOSelectableClass::registerWith (SelectableClass::Registrations& registrations)
{
    registrations.add<LFOSelectableClass, LFO>();
}

PropertyCompSet LFOSelectableClass::createPropertySet (const SelectableList& selection)
{
    PropertyCompSet set (selection);
    auto* lfo = firstLFO (selection);

    // With no live LFO first in the selection there is nothing to bind the rows to, and the empty
    // set is returned.
    if (lfo == nullptr)
        return set;

    auto* edit = &lfo->getEdit();
    const bool isSingle = selection.size() == 1;

    // The rows take the parameters of the first LFO, also when several are selected. Writing to
    // the others is left to setProperty().
    set.addChoiceProperty (waveRow, LFO::getWaveNames(), TRANS ("Selects the shape of the LFO pattern"), 0, 0, 8, 1, lfo->waveParam);
    set.addChoiceProperty (syncRow, LFO::getSyncNames(), TRANS ("Sets the LFO to be free running, synced to time or the beat"),
                           0, 1, 8, 1, lfo->syncParam);

    // Sync mode 1 runs at a frequency in Hz, and every other mode uses a length in beats. Both
    // rows take the same place, so only one may be added, and a change of mode has to make the
    // panel again.
    if (juce::roundToInt (lfo->sync.get()) != 1)
        set.addNumberProperty (frequencyRow, TRANS ("Frequency of the LFO pattern"), 0, 2, 8, 1, true, false, 4.0f, false,
                               lfo->frequencyParam, true, nullptr, 0, edit, 0.1, 20.0, 0.0, 1.0);
    else
        set.addChoiceProperty (beatRow, LFO::getBeatNames(), TRANS ("Length of the LFO pattern in beats"), 0, 2, 8, 1, lfo->beatParam);

    set.addNumberProperty (intensityRow, TRANS ("Intensity of the LFO pattern"), 0, 3, 8, 1, true, false, 4.0f, false,
                           lfo->intensityParam, true, nullptr, 0, edit, 0.0, 100.0, 0.0, 1.0);
    set.addNumberProperty (phaseRow, TRANS ("Phase of the LFO pattern"), 0, 4, 8, 1, true, false, 4.0f, false,
                           lfo->phaseParam, true, nullptr, 0, edit, -360.0, 360.0, 0.0, 1.0);
    set.addNumberProperty (offsetRow, TRANS ("Offset of the LFO pattern"), 0, 5, 8, 1, true, false, 4.0f, false,
                           lfo->offsetParam, true, nullptr, 0, edit, -1.0, 1.0, 0.0, 1.0);

    set.addComponent (new LFOWaveForm (selection), 8, 0, 8, 6);

    set.addButtonPropertyWithTarget (enabledRow, TRANS ("Enable"), 3, 0, 6, 8, 1, nullptr, 0.4f, lfo->enabledParam);
    set.addButtonPropertyWithTarget (remapRow, {}, 3, 8, 6, 8, 1, nullptr, 0.4f, nullptr);
    set.addComponent (new HuePropertyComp (colourRow, TRANS ("Changes the LFO colour"), selection, false, 4.0f), 0, 7, 8, 1);
    set.addButton (deleteLfoRow, TRANS ("Deletes the selected LFO"), 2, 8, 7, 8, 1);
    set.addButtonPropertyWithTarget (highlightRow, TRANS ("Shows an outline around all the plugins controlled by this LFO"),
                                     3, 16, 7, 8, 1, nullptr, 0.4f, nullptr);
    set.addButton (selectPluginsRow, TRANS ("Selects all plugins controlled by this LFO"), 3, 24, 7, 4, 1);

    // The parameter list and the learn button deal with one LFO. The button sits in columns 28 to
    // 31, next to the select button in 24 to 27.
    if (isSingle)
    {
        set.addComponent (new ParameterListComponent (selection), 24, 0, 8, 7);
        set.addButton (learnRow, TRANS ("Learn parameters by moving plug-in UI controls"), 1, 28, 7, 4, 1);
    }

    return set;
}

juce::var LFOSelectableClass::getProperty (const GetPropertyRequest& request)
{
    auto* lfo = firstLFO (request.selection);

    // After this point the pointer can be used freely. The returned empty value covers a selection
    // that was deleted while its panel was still open.
    if (lfo == nullptr)
        return {};

    const auto& id = request.id;

    // The flag is stored as a float, so it is rounded before it is compared with 1.
    if (id == enabledRow)       return juce::roundToInt (lfo->enabled.get()) == 1;
    if (id == deleteLfoRow)     return TRANS ("Delete LFO");
    if (id == waveRow)          return nameAt (LFO::getWaveNames(), lfo->wave.get());
    if (id == syncRow)          return nameAt (LFO::getSyncNames(), lfo->sync.get());
    if (id == beatRow)          return nameAt (LFO::getBeatNames(), lfo->beat.get());
    // The number rows send the display text together with the raw value: a frequency of 2.5 shows
    // as "2.5 Hz" but still carries 2.5.
    if (id == frequencyRow)     return numberWithText (lfo->frequency.get(), juce::String (lfo->frequency.get(), 1) + " Hz");
    if (id == phaseRow)         return numberWithText (lfo->phase.get(), juce::String (lfo->phase.get(), 1) + juce::String::charToString (0x00b0));
    if (id == intensityRow)     return numberWithText (lfo->intensity.get(), juce::String (lfo->intensity.get(), 2));
    if (id == offsetRow)        return numberWithText (lfo->offset.get(), juce::String (lfo->offset.get(), 2));
    // The colour goes out as ARGB hex text, the form in which the swatch strip sends its picks
    // back.
    if (id == colourRow)        return lfo->colour.get().toString();
    // This is a user setting and not part of the LFO, so it reads the same for every LFO.
    if (id == highlightRow)     return UserSettings::getInstance()->getFlagByte (highlightControlledPluginsFlag);

    if (id == remapRow)
    {
        // The one row that looks at the whole selection: it shows the state of the majority, and a
        // tie counts as set. With two LFOs, one set and one clear, 1 >= 1 gives true.
        int numSet = 0, numClear = 0;

        for (auto* l : liveLFOs (request.selection))
            ++(l->remapOnTempoChange.get() ? numSet : numClear);

        return numSet >= numClear;
    }

    return {};
}

void LFOSelectableClass::setProperty (const SetPropertyRequest& request)
{
    const auto lfos = liveLFOs (request.selection);

    if (lfos.isEmpty())
        return;

    const auto& id = request.id;
    // Taken from the first LFO and used for the undo timer at the end, so the selection is
    // expected to belong to one Edit.
    auto& edit = lfos.getFirst()->getEdit();

    if (id == selectPluginsRow)
    {
        juce::Array<Selectable*> targets;

        for (auto* p : parametersDrivenBy (lfos))
        {
            // A parameter that no plug-in owns is represented by its track. If it has neither, it
            // is skipped.
            Selectable* target = p->getOwnerFilter();

            if (target == nullptr)
                target = p->getTrack();

            if (target != nullptr)
                targets.addIfNotAlreadyThere (target);
        }

        // When the LFOs drive nothing selectable, the present selection stays instead of being
        // emptied.
        if (auto* manager = request.getSelectionManager(); manager != nullptr && ! targets.isEmpty())
        {
            // The plug-ins take the LFOs' place.
            manager->deselectAll();

            for (auto* t : targets)
                manager->addToSelection (t);
        }
    }
    else if (id == deleteLfoRow)
    {
        // Returns at once because deleteSelected() has already restarted the undo timer for each
        // LFO it removed.
        deleteSelected (request.selection, false);
        return;
    }
    else if (id == highlightRow)
    {
        UserSettings::getInstance()->setFlagByte (highlightControlledPluginsFlag, (bool) request.value);
        // The setting is stored first, so that colours worked out in this call can follow its new
        // state.
        edit.updateFilterComponentColours();
    }
    else if (id == enabledRow)
    {
        for (auto* l : lfos)
            storeWhenDifferent (l->enabled, (bool) request.value ? 1.0f : 0.0f);
    }
    else if (id == waveRow || id == syncRow || id == beatRow)
    {
        // The row sends the name of the choice, which is turned back into its position in the same
        // list that getProperty() reads names from.
        const auto names = id == waveRow ? LFO::getWaveNames() : id == syncRow ? LFO::getSyncNames() : LFO::getBeatNames();
        const auto index = names.indexOf (request.value.toString());

        // A name no list holds would store an index no wave, sync or length has.
        if (index < 0)
            return;

        // All the LFOs are written before any panel is refreshed, so a panel made again finds the
        // new sync mode in each of them.
        for (auto* l : lfos)
            storeWhenDifferent (id == waveRow ? l->wave : id == syncRow ? l->sync : l->beat, (float) index);

        // Sync swaps the rate row (frequency or beats): the panel is made again.
        if (id == syncRow)
            for (auto* l : lfos)
                SelectionManager::refreshManagersShowing (l);
    }
    else if (id == frequencyRow || id == phaseRow || id == intensityRow || id == offsetRow)
    {
        // The number is read once for the whole selection, and text without a usable one leaves
        // every LFO as it is.
        const auto number = readLfoNumber (request.value);

        if (! number)
            return;

        for (auto* l : lfos)
        {
            // The conditionals choose between members, so this is a reference to the LFO's own
            // value and the store below writes to it. The parameter must be chosen in the same
            // order, or the value would be clipped to another row's range.
            auto& stored = id == frequencyRow ? l->frequency : id == phaseRow ? l->phase : id == intensityRow ? l->intensity : l->offset;
            auto* parameter = id == frequencyRow ? l->frequencyParam : id == phaseRow ? l->phaseParam
                            : id == intensityRow ? l->intensityParam : l->offsetParam;
            storeWhenDifferent (stored, parameter->valueRange.clipValue (*number));
        }
    }
    else if (id == learnRow)
    {
        // The window can call back after the LFO has been deleted. The weak reference turns null
        // in that case, where a plain pointer would dangle.
        juce::WeakReference<LFO> source (lfos.getFirst());

        showParameterLearnWindow (edit, nullptr, [source] (AutomatableParameter& p)
        {
            // Nothing is connected if the LFO has gone or the moved parameter has no owner.
            if (auto* l = source.get(); l != nullptr && p.hasOwner())
                p.setLFOSource (l);
        });
    }
    else if (id == colourRow)
    {
        // Text that does not parse as a colour changes nothing, and LFOs that already have the
        // colour are not written to.
        if (auto colour = TrackSelectableClass::parseColourText (request.value.toString()))
            for (auto* l : lfos)
                if (l->colour.get() != *colour)
                    l->colour = *colour;
    }
    else if (id == remapRow)
    {
        // Every LFO gets the same state, so a mixed selection becomes uniform after one click.
        for (auto* l : lfos)
            if (l->remapOnTempoChange.get() != (bool) request.value)
                l->remapOnTempoChange = (bool) request.value;
    }
    else
    {
        // An unknown id changed nothing, so the undo timer is left alone.
        return;
    }

    edit.startUndoTransactionTimer();
}

//==============================================================================
void LFOSelectableClass::addClipboardEntriesFor (AddClipboardEntryParams& params)
{
    const auto lfos = liveLFOs (params.items);

    // Runs from last to first, so LFOs A and B are added as B, then A.
    for (int i = lfos.size(); --i >= 0;)
    {
        auto xml = lfos[i]->state.createXml();

        if (xml == nullptr)
            continue;

        // The label is added to the XML copy only, and the LFO's own state does not gain a name
        // attribute.
        xml->setAttribute ("name", TRANS ("LFO") + ": " + lfos[i]->getWaveName());
        // release() gives up ownership here, so from this point the XML is no longer freed by this
        // method.
        params.list.add (xml.release());
    }
}

void LFOSelectableClass::deleteSelected (const SelectableList& items, bool)
{
    // The loop walks a separate array made by liveLFOs(), so removing an LFO cannot disturb the
    // iteration even if the selection shrinks. The bool argument has no effect.
    for (auto* l : liveLFOs (items))
    {
        // The Edit is fetched before the removal, because the LFO may no longer exist afterwards
        // and could not be asked for it.
        auto& edit = l->getEdit();
        l->removeFromEdit();
        edit.startUndoTransactionTimer();
    }
}
