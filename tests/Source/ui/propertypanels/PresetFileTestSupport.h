/*
 * Stands in for a hosted plug-in and for the application's dialogs, so that preset loading and
 * saving can be exercised without either. A FakePresetTarget hands out fixed bytes and keeps the
 * bytes it is given, and its public flags make either direction fail. ChooserRecordingServices
 * notes where a file chooser starts before the headless base class answers it, and turns shown
 * items into strings a test can compare.
 */
#pragma once

#include "ui/propertypanels/PluginPresetTarget.h"

#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

namespace fervaline_test
{

//==============================================================================
/** A hosted plug-in as the preset-file routines see it: the module's description, the bytes it
    hands out, and what it was handed. */
struct FakePresetTarget  : public PluginPresetTarget
{
    FakePresetTarget (juce::String format, juce::String pluginName, juce::String maker = "Maker", juce::String moduleFile = {})
        : formatName (std::move (format)), name (std::move (pluginName)), manufacturer (std::move (maker)), file (std::move (moduleFile))
    {
    }

    juce::String getFormatName() const override         { return formatName; }
    juce::String getName() const override               { return name; }
    juce::String getManufacturer() const override       { return manufacturer; }
    juce::String getExistingPluginFile() const override { return file; }

    bool readPresetData (bool vstFormat, bool asBank, juce::MemoryBlock& data) override
    {
        // This check comes before the reset, so a failed read leaves the caller's block as it was.
        if (! hasInstance)
            return false;

        data.reset();
        // The lengths leave out the terminating null: 4 for "bank", 7 for "program", 5 for
        // "state". asBank counts only with vstFormat, so (false, true) still gives "state".
        data.append (vstFormat ? (asBank ? "bank" : "program") : "state", vstFormat ? (asBank ? 4 : 7) : 5);
        return true;
    }

    bool applyPresetData (bool, const juce::MemoryBlock& data) override
    {
        // Counted and stored before the result is decided, so a refused call can still be checked.
        ++numApplied;
        received = data;
        return hasInstance && ! refuses;
    }

    juce::String formatName, name, manufacturer, file;
    bool hasInstance = true, refuses = false;
    int numApplied = 0;
    juce::MemoryBlock received;
};

//==============================================================================
/** Headless services that also keep where each file chooser started. */
struct ChooserRecordingServices  : public fervaline_engine::HeadlessApplicationServices
{
    juce::File browseForFile (const juce::String& title, const juce::File& initialLocation,
                              const juce::String& patterns, bool forSaving) override
    {
        // Recorded first, so the start is kept whatever the base class returns.
        chooserStarts.add (initialLocation);
        return HeadlessApplicationServices::browseForFile (title, initialLocation, patterns, forSaving);
    }

    /** The shown items of these kinds as "kind:title:text", oldest first. */
    juce::StringArray describeShown (const juce::StringArray& kinds) const
    {
        juce::StringArray shown;

        for (auto& item : getShownItems())
            if (kinds.contains (item.kind))
                shown.add (item.kind + ":" + item.title + ":" + item.text);

        return shown;
    }

    juce::Array<juce::File> chooserStarts;
};

} // namespace fervaline_test
