#pragma once

#include "SelectableClassWithPropertyPanel.h"

namespace fervaline_engine { class RackFilterType; }

//==============================================================================
/**
    The panel of a rack type (selected in its own window or the rack list): its name, buttons
    to add, rename and delete its input and output channels, the handle from which new
    instances are dragged, its presets, and a button that deletes the whole rack with its
    instances after asking. A paste with a rack type selected pastes plug-ins into it.

    Registered for RackFilterType; keeps no state; message thread.
*/
class RackFilterTypeSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    /** Asks, then removes the rack from its Edit (its instances with it) and closes its window;
        a cancelled question or an Edit that has gone meanwhile leaves the rack. */
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;
    bool pasteClipboard (const fervaline_engine::SelectableList&, fervaline_engine::EditViewState*) override;
    void selectOtherObjects (const SelectOtherObjectsParams&) override                  {}
    void keepSelectedObjectOnScreen (const fervaline_engine::SelectableList&) override  {}

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;

    /** The channel menus' answer for one rack: item n renames or deletes pin n. */
    static void channelChosen (fervaline_engine::RackFilterType&, bool inputs, bool rename, int item);
};
