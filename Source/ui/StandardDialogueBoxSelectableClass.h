#pragma once

#include "propertypanels/SelectableClassWithPropertyPanel.h"

//==============================================================================
/**
    The panel class of dialogs' internal selectables: the rows are the dialog's own, and each
    row's read or write goes to its dialog's getProperty or setProperty under the row's display
    text. Registered at start-up (registerWith). Message thread.
*/
class StandardDialogueBoxSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    /** Enters this class for StandardDialogueBox::InternalSelectable. */
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};
