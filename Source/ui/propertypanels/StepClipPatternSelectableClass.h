#pragma once

#include "SelectableClassWithPropertyPanel.h"

#include <fervaline_engine/model/clips/fervaline_StepClip.h>

//==============================================================================
/**
    The panel class of a step clip's sections: the pattern a section plays, that pattern's step
    length and count, ready-made length set-ups, new and copied patterns, clearing and
    randomising, a common groove for the clip's channels, and inserting, appending and removing
    sections. Sections are rebuilt whenever the sequence changes, so every operation reads the
    positions first and writes the sequence once.

    Keeps no state; message thread.
*/
class StepClipPatternSelectableClass  : public SelectableClassWithPropertyPanel
{
public:
    static void registerWith (fervaline_engine::SelectableClass::Registrations&);

    using Section = fervaline_engine::StepClip::PatternInstance;
    using Sections = juce::ReferenceCountedArray<Section>;

    /** The selected sections, in selection order, each once. */
    static Sections getSelectedPatternInstances (const fervaline_engine::SelectableList&);

    //==============================================================================
    /** "1 Bar" / "n Bars", ", ", "n Steps Per Bar". */
    static juce::String getPatternLengthMenuText (int bars, int stepsPerBar);

    /** Items 100 x bars + steps per bar: one bar of 8, 12, 16, 24, 32 steps, then two of 8, 12, 16, 32. */
    static juce::PopupMenu createPatternLengthMenu();

    /** A length set-up chosen from that menu for the section's pattern; 0 does nothing. */
    static void applyPatternLengthChoice (int itemID, fervaline_engine::StepClip&, Section&);

    /** One item per pattern of the clip ("Pattern n", ids 1 ..). */
    static juce::PopupMenu createActivePatternMenu (fervaline_engine::StepClip&);

    /** The sections' positions play pattern itemID - 1; the same positions are then selected in
        the manager (may be null). 0 does nothing. */
    static void applyActivePatternChoice (int itemID, fervaline_engine::StepClip&, const Sections&,
                                          fervaline_engine::SelectionManager*);

    static constexpr int editGroovesId = 9999;

    /** The groove templates by name (ids 1 .. in the manager's order), then editing them. */
    static juce::PopupMenu createGrooveMenu();
    static void applyGrooveChoice (int itemID, const Sections&);

    /** Drops the sections from their clip's sequence (the first section's clip). */
    static void removeSections (const Sections&);

    //==============================================================================
    PropertyCompSet createPropertySet (const fervaline_engine::SelectableList&) override;
    juce::var getProperty (const GetPropertyRequest&) override;
    void setProperty (const SetPropertyRequest&) override;

    bool canBeSelectedTogether (fervaline_engine::Selectable* alreadySelected, fervaline_engine::Selectable* newObject) override;
    void deleteSelected (const fervaline_engine::SelectableList&, bool partOfCutOperation) override;
};
