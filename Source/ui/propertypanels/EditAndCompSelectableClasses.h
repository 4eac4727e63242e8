#pragma once

#include "SelectableClassWithPropertyPanel.h"

//==============================================================================
/**
    The panel of the Edit itself: its name, which is the name of its project item (an Edit
    without one keeps its name). Keeps no state; message thread.
*/
class EditSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;
};

//==============================================================================
/**
    The panel of a comp group: its name, the unit its sections are kept in (switching converts
    every section once, one undo step) and the colours of included and excluded sections.
    Keeps no state; message thread.
*/
class TrackCompSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    /** By time format: seconds, bars/beats. */
    static juce::StringArray getTimeFormatChoices();

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;
};
