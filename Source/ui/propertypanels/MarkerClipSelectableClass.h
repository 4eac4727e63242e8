#pragma once

#include "ClipSelectableClass.h"

namespace fervaline_engine
{
    class MarkerClip;
}

//==============================================================================
/**
    The panel class of markers: name, number (a number another marker has moves that marker to
    the next free one), whether the marker is fixed in time or in bars and beats, its times in
    the format of that choice, its colour and the clip actions. Rows it does not know go to
    ClipSelectableClass. Keeps no state; message thread.
*/
class MarkerClipSelectableClass  : public ClipSelectableClass
{
public:
    /** Enters this class for every MarkerClip (before the clip class that stands for the rest). */
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    /** The selected markers sorted by start (ties keep the selection order) are given the
        number; then each in turn keeps it and any other marker of the Edit using it is moved to
        the first free number above. Of several markers set to one number the earliest keeps it. */
    static void setMarkerNumbers (const juce::Array<fervaline_engine::MarkerClip*>&, int number);

    //==============================================================================
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;
    bool pasteClipboard (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState*) override  { return false; }
};
