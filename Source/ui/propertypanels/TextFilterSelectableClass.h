#pragma once

#include "AudioFilterBaseSelectableClass.h"

//==============================================================================
/**
    The panel of text plug-ins (notes in a chain): their name and description, and "Delete".
    A mixed selection shows the shared plug-in rows.

    Registered for TextFilter; keeps no state; message thread.
*/
class TextFilterSelectableClass  : public AudioFilterBaseSelectableClass
{
public:
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    void setProperty (const SetPropertyRequest&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
};
