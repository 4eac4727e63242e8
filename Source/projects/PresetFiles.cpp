/*
 * Moves single presets between the library and files the user picks. importPreset and exportPreset
 * only ask for a file; importPresetFile and exportPresetTo do the work and can be called directly
 * when the file is already known. The reading and writing itself is left to PresetLibrary's static
 * functions.
 */
#include "PresetFiles.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_UserFolders.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

bool PresetFiles::importPreset (PresetLibrary& library)
{
    auto file = ApplicationServices::get().browseForFile (TRANS ("Import Preset"), {},
                                                          juce::String ("*") + PresetLibrary::presetFileExtension, false);

    // A default File means that the chooser was cancelled; the && then skips the import, so no
    // warning appears.
    return file != juce::File() && importPresetFile (library, file);
}

bool PresetFiles::importPresetFile (PresetLibrary& library, const juce::File& file)
{
    if (! file.hasFileExtension (PresetLibrary::presetFileExtension))
        return false;

    juce::String error;
    auto tree = PresetLibrary::readTreeFromFile (file, error);

    // The type is tested first, so a tree with another root never reaches the library.
    if (tree.hasType (IDs::PRESET) && library.addPreset (tree))
        return true;

    logError ("the preset file " + file.getFullPathName() + " was not imported: "
              + (error.isNotEmpty() ? error : tree.isValid() ? "its root is " + tree.getType().toString() : "the library is not loaded"));
    GlobalFunctions::showWarningMessage (TRANS ("Unable to Import Preset"), TRANS ("The selected file didn't contain a valid preset."));
    return false;
}

bool PresetFiles::exportPreset (const juce::ValueTree& preset)
{
    if (! preset.hasType (IDs::PRESET))
        return false;

    // Characters that a file name can't hold are taken out of the preset's name, so "Lead/Bass"
    // suggests "LeadBass".
    const auto start = UserFolders::get (UserFolders::Kind::desktop)
                           .getChildFile (juce::File::createLegalFileName (preset["name"].toString()))
                           .withFileExtension (PresetLibrary::presetFileExtension);

    auto file = ApplicationServices::get().browseForFile (TRANS ("Export Preset"), start,
                                                          juce::String ("*") + PresetLibrary::presetFileExtension, true);

    return file != juce::File() && exportPresetTo (preset, file);
}

bool PresetFiles::exportPresetTo (const juce::ValueTree& preset, const juce::File& chosen)
{
    // Checked again because this function can be called without going through exportPreset.
    if (! preset.hasType (IDs::PRESET))
        return false;

    // The extension is replaced, not appended: choosing "Lead.txt" writes "Lead.fvlnpreset".
    if (PresetLibrary::writeTreeToFile (chosen.withFileExtension (PresetLibrary::presetFileExtension), preset))
        return true;

    GlobalFunctions::showWarningMessage (TRANS ("Couldn't Save Preset"),
                                         TRANS ("There was an error saving the preset to the selected destination, please ensure you have have valid permissions to write to the folder and try again."));
    return false;
}
