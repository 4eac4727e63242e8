#pragma once

#include "SelectableClassWithPropertyPanel.h"

//==============================================================================
/**
    The panels of the clip effects that have settings: the step volume effect (step length,
    crossfade and its one row of steps), the normalise effect (peak level) and the make-mono
    effect (which channels). Each writes every selected effect of its kind, only when the value
    changes, through the clip's undo manager.

    Keep no state; message thread.
*/
class StepVolumeEffectSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    /** A number of milliseconds as the crossfade row shows it: up to six significant digits,
        no trailing zeros, then " ms". */
    static juce::String getMillisecondsText (double milliseconds);

    static constexpr double maxCrossfadeMs = 500.0;

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;
};

class NormaliseEffectSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    static constexpr double minLevelDb = -60.0, maxLevelDb = 0.0;

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;
};

class MakeMonoEffectSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    /** By the effect's "channels": average, left, right. */
    static juce::StringArray getChoices();

    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;
};
