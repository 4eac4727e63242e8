/*
 * Adds bus, level, mute and enable rows for aux sends to the shared plug-in rows, with MIDI
 * mapping rows after them. The level is held as a fader position but shown and entered in dB, so
 * getProperty and setProperty convert in opposite directions and must agree on the bottom of the
 * scale. Reading uses one send, while a change goes to the list of selected sends; unknown ids go
 * to the base class.
 */
#include "AuxSendFilterSelectableClass.h"
#include "PluginRowSetters.h"
#include "SelectedObjects.h"

#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

using namespace fervaline_engine;

namespace
{
    const PropertyId busRow ("Bus"), busNameRow ("Bus Name"), sendRow ("Send"), muteRow ("Mute/Unmute"),
                     disableOthersRow ("Disable all other send plugins on this bus"),
                     enableOthersRow ("Enable all other send plugins on this bus");
}

//==============================================================================
PropertyCompSet AuxSendFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    auto set = AudioFilterBaseSelectableClass::createPropertySet (selection);
    auto* first = getFirstSelectedObjectAs<AuxSendFilter> (selection);

    // Returning here also leaves out the MIDI mapping rows, which are added last.
    if (first == nullptr || ! allItemsShareType (selection) || set.getNumComponents() == 0)
        return set;

    set.addChoiceProperty (busRow, getAuxBusNames (first->edit), TRANS ("Which of the aux buses the audio should go to"),
                           0, 0, 10, 1, nullptr);
    set.addStringProperty (busNameRow, TRANS ("Can be used to rename the currently chosen bus number"), 0, 1, 10, 1,
                           false, false, 4.0f);
    // The limits of -100 and 6 dB reappear as the floor in getProperty and the cut-offs in
    // setProperty; change them together.
    set.addNumberProperty (sendRow, TRANS ("Amount of the signal to send"), 0, 3, 16, 1, true, false, 4.0f, false,
                           first->sendLevel, true, nullptr, 0, &first->edit, -100.0, 6.0, 0.1, 4.0);
    set.addButton (muteRow, TRANS ("Lowers or raises the send level"), 3, 16, 3, 4, 1);
    set.addButton (disableOthersRow, TRANS ("Disables all other send plugins that are going to the same return bus"), 3, 20, 0, 12, 1);
    set.addButton (enableOthersRow, TRANS ("Enables all other send plugins that are going to the same return bus"), 3, 20, 1, 12, 1);

    addMidiControllerMappingRows (set, selection, nullptr);
    return set;
}

juce::var AuxSendFilterSelectableClass::getProperty (const GetPropertyRequest& request)
{
    if (auto* send = getFirstSelectedObjectAs<AuxSendFilter> (request.selection))
    {
        if (request.id == busRow)       return PluginRowSetters::getAuxBusText (send->edit, send->getBusNumber());
        if (request.id == busNameRow)   return send->edit.getAuxBusName (send->getBusNumber());

        if (request.id == sendRow)
        {
            const auto position = send->sendLevel->getCurrentValue();
            // The var carries the parameter's own text along with the dB number. Position 0 is
            // reported as -100, the bottom of the row, without going through the conversion.
            return makeQuotedTextAndValueVar (send->sendLevel->getCurrentValueAsString(),
                                              position > 0.0f ? faderPositionToDecibels (position) : -100.0f);
        }

        if (request.id == muteRow || request.id == disableOthersRow || request.id == enableOthersRow)
            return {};
    }

    return AudioFilterBaseSelectableClass::getProperty (request);
}

void AuxSendFilterSelectableClass::setProperty (const SetPropertyRequest& request)
{
    using namespace PluginRowSetters;
    const auto sends = getSelectedAuxSendFilters (request.selection);

    if (request.id == busRow)
    {
        chooseAuxBus (sends, request.value.toString());
    }
    else if (request.id == busNameRow)
    {
        renameAuxBuses (sends, request.value.toString());
    }
    else if (request.id == sendRow)
    {
        // When the input yields no number, the levels stay as they are.
        if (const auto dB = readFiniteNumber (request.value))
        {
            // An entry of 9 is cut to 6 dB; -100 and -120 both give position 0, the same position
            // getProperty reports as -100.
            const auto position = *dB > -100.0f ? decibelsToFaderPosition (juce::jmin (*dB, 6.0f)) : 0.0f;

            for (auto* s : sends)
            {
                // Sends already at this position are skipped, so they are not marked as changed.
                if (s->sendLevel->getCurrentValue() != position)
                {
                    s->sendLevel->applyNewValue (position, false);
                    s->markChanged();
                }
            }
        }
    }
    else if (request.id == muteRow)
    {
        // Each send flips its own state: with one muted and one not, the two swap rather than end
        // up alike.
        for (auto* s : sends)
            s->setMute (! s->isMuted());
    }
    else if (request.id == disableOthersRow || request.id == enableOthersRow)
    {
        setOthersOnBusesEnabled (sends, request.id == enableOthersRow);
    }
    else
    {
        AudioFilterBaseSelectableClass::setProperty (request);
        return;
    }

    // The base class branch has already returned, so this runs for the rows of this class only,
    // and only with a send to take the edit from.
    if (! sends.isEmpty())
        sends.getFirst()->edit.startUndoTransactionTimer();
}
