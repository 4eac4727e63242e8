#pragma once

#include "SelectableClassWithPropertyPanel.h"

#include <fervaline_engine/model/tempo/fervaline_TimeSigSetting.h>

//==============================================================================
/**
    The panel of selected time signatures on the tempo track: the time (whole beats, moving
    every selected one by the same delta within its neighbours), the signature, triplets, insert
    at the cursor and a delete menu. Also their clipboard copy ("TIMESIGSETTINGSECTION", beats
    counted from the first copied), deletion, keyboard navigation and scroll-into-view. The
    first time signature of an Edit never moves and is never deleted.

    Registered for TimeSigSetting; keeps no state; message thread only.
*/
class TimeSigSettingSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    class TimeSigComp;

    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    /** The selected time signatures, each once, sorted by start time (stable). */
    static juce::Array<fervaline_engine::TimeSigSetting*> getSelectedTimeSigsInOrder (const fervaline_engine::SelectableList&);

    /** The clipboard element of the time signatures, in start order. */
    static std::unique_ptr<juce::XmlElement> createClipboardSection (const juce::Array<fervaline_engine::TimeSigSetting*>& sorted);

    //==============================================================================
    void addClipboardEntriesFor (AddClipboardEntryParams&) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;
    void selectOtherObjects (const SelectOtherObjectsParams&) override;
    void keepSelectedObjectOnScreen (const fervaline_engine::SelectableList&) override;

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

private:
    void moveSelected (const juce::Array<fervaline_engine::TimeSigSetting*>&, double newTime);
    void showDeleteMenu (const SetPropertyRequest&);
};
