#pragma once

#include "SelectableClassWithPropertyPanel.h"

#include <fervaline_engine/model/tempo/fervaline_PitchSetting.h>

//==============================================================================
/**
    The panel of selected key changes on the tempo track: the time (moving every selected one
    by the same delta, not rounded to beats), the key by name, insert at the cursor and a delete
    menu. Also their clipboard copy ("PITCHSECTION", beats counted from the first copied),
    deletion, keyboard navigation and scroll-into-view. The first key change never moves, and
    the last one left is never deleted.

    Registered for PitchSetting; keeps no state; message thread only.
*/
class PitchSettingSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    /** The selected key changes, each once, sorted by start time (stable). */
    static juce::Array<fervaline_engine::PitchSetting*> getSelectedPitchSettingsInOrder (const fervaline_engine::SelectableList&);

    /** The clipboard element of the key changes, in start order. */
    static std::unique_ptr<juce::XmlElement> createClipboardSection (const juce::Array<fervaline_engine::PitchSetting*>& sorted);

    //==============================================================================
    void addClipboardEntriesFor (AddClipboardEntryParams&) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;
    void selectOtherObjects (const SelectOtherObjectsParams&) override;
    void keepSelectedObjectOnScreen (const fervaline_engine::SelectableList&) override;

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

private:
    void showDeleteMenu (const SetPropertyRequest&);
};
