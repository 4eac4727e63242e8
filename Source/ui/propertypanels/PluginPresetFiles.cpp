#include "PluginPresetFiles.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    enum PresetFileType
    {
        noPresetFiles = 0,
        vstPresetFiles = 1,
        audioUnitPresetFiles = 3
    };

    juce::String getWildcardExtension (const juce::String& wildcard)
    {
        return wildcard.fromLastOccurrenceOf (".", false, false);
    }

    /** The remembered file, else the default folder; a folder stays as it is, a file takes the
        extension the chooser is about to ask for. */
    juce::File getChooserStart (PluginPresetTarget& target, int type, const juce::String& extension)
    {
        auto path = GlobalFunctions::getSettingValue (getPresetFileSettingKey (type, target.getName()),
                                                      getDefaultPresetFolder (target)).toString();

        if (! juce::File::isAbsolutePath (path))
            return {};

        juce::File start (path);
        return start.isDirectory() || extension.isEmpty() ? start : start.withFileExtension (extension);
    }

    void rememberPresetFile (PluginPresetTarget& target, int type, const juce::File& file)
    {
        GlobalFunctions::setSettingValue (getPresetFileSettingKey (type, target.getName()), file.getFullPathName());
    }

    bool writeAtomically (const juce::File& file, const juce::MemoryBlock& data)
    {
        // Through a temporary file beside the target: a failed write keeps the old file.
        if (data.getSize() > 0 && file.replaceWithData (data.getData(), data.getSize()))
            return true;

        logError ("Failed to write the preset file " + file.getFullPathName());
        return false;
    }

    bool mayReplace (const juce::File& file)
    {
        return ! file.exists()
                || ApplicationServices::get().showOkCancelBox (TRANS ("Save preset file"),
                                                               TRANS ("A file called \"XYYX\" already exists - do you want to replace it?")
                                                                   .replace ("XYYX", file.getFileName()),
                                                               TRANS ("Replace"), TRANS ("Cancel"));
    }

    juce::String getLoadFailureTitle (int type)
    {
        // A format without preset files has no extension to name the box after.
        const auto extension = getPresetFileExtension (type);
        return extension.isNotEmpty() ? TRANS ("Load XYYX file").replace ("XYYX", extension) : TRANS ("Load preset file");
    }
}

//==============================================================================
int getPresetFileType (const juce::String& formatName)
{
    if (formatName == "VST")        return vstPresetFiles;
    if (formatName == "AudioUnit")  return audioUnitPresetFiles;

    return noPresetFiles;
}

int getPresetFileType (const PluginPresetTarget& target)    { return getPresetFileType (target.getFormatName()); }
int getPresetFileType (VSTPlugin& plugin)                   { return getPresetFileType (*PluginPresetTarget::forPlugin (plugin)); }

juce::String getPresetFileWildcard (int type)
{
    switch (type)
    {
        case vstPresetFiles:        return "*.fxb;*.fxp";
        case audioUnitPresetFiles:  return "*.aupreset";
        default:                    return {};
    }
}

juce::String getPresetFileExtension (int type)
{
    switch (type)
    {
        case vstPresetFiles:        return "fxb";
        case audioUnitPresetFiles:  return "aupreset";
        default:                    return {};
    }
}

juce::String getDefaultPresetFolder (const PluginPresetTarget& target)
{
    switch (getPresetFileType (target))
    {
        case vstPresetFiles:
        {
            const auto moduleFile = target.getExistingPluginFile();
            return moduleFile.isNotEmpty() ? juce::File (moduleFile).getParentDirectory().getFullPathName() : juce::String();
        }

        case audioUnitPresetFiles:
            return GlobalFunctions::getAppDataFolder().getChildFile ("Audio/Presets").getFullPathName();

        default:
            return {};
    }
}

EngineSetting getPresetFileSettingKey (int type, const juce::String& pluginName)
{
    switch (type)
    {
        case vstPresetFiles:        return SettingKeys::fxbPresetFile (pluginName);
        case audioUnitPresetFiles:  return SettingKeys::aupresetPresetFile (pluginName);
        default:                    return {};
    }
}

//==============================================================================
bool savePluginPresetFile (PluginPresetTarget& target, const juce::String& wildcard)
{
    const auto type = getPresetFileType (target);
    bool succeeded = false;

    if (getPresetFileExtension (type).isNotEmpty())
    {
        const auto extension = getWildcardExtension (wildcard);
        auto chosen = ApplicationServices::get().browseForFile (TRANS ("Select the file to save"),
                                                                getChooserStart (target, type, extension), wildcard, true);

        if (chosen == juce::File())
        {
            succeeded = true;
        }
        else
        {
            chosen = chosen.withFileExtension (extension);

            if (! mayReplace (chosen))
                return true;

            rememberPresetFile (target, type, chosen);

            juce::MemoryBlock data;
            succeeded = target.readPresetData (type == vstPresetFiles, wildcard == "*.fxb", data)
                          && writeAtomically (chosen, data);
        }
    }

    if (! succeeded)
        ApplicationServices::get().showWarningMessage (TRANS ("Save preset file"), TRANS ("An error occurred when saving this file"));

    return succeeded;
}

bool loadPluginPresetFile (PluginPresetTarget& target)
{
    const auto type = getPresetFileType (target);
    const auto extension = getPresetFileExtension (type);

    if (extension.isNotEmpty())
    {
        auto chosen = ApplicationServices::get().browseForFile (TRANS ("Select the file to load"),
                                                                getChooserStart (target, type, {}),
                                                                getPresetFileWildcard (type), false);

        if (chosen == juce::File())
            return true;

        return loadChosenPluginPresetFile (target, chosen);
    }

    ApplicationServices::get().showWarningMessage (getLoadFailureTitle (type), TRANS ("An error occurred when loading this file"));
    return false;
}

bool loadChosenPluginPresetFile (PluginPresetTarget& target, const juce::File& file)
{
    const auto type = getPresetFileType (target);

    if (type != noPresetFiles)
        rememberPresetFile (target, type, file);

    if (loadPluginPresetFromFile (target, file))
        return true;

    ApplicationServices::get().showWarningMessage (getLoadFailureTitle (type), TRANS ("An error occurred when loading this file"));
    return false;
}

bool loadPluginPresetFromFile (PluginPresetTarget& target, const juce::File& file)
{
    const auto type = getPresetFileType (target);

    if (type == noPresetFiles || ! file.existsAsFile())
        return false;

    const auto size = file.getSize();

    if (size <= 0 || size > maxPresetFileBytes)
    {
        if (size > maxPresetFileBytes)
            logError ("The preset file " + file.getFullPathName() + " was not read: it holds more than "
                        + juce::String (maxPresetFileBytes / (1024 * 1024)) + " MiB");

        return false;
    }

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data) || (juce::int64) data.getSize() != size)
        return false;

    return target.applyPresetData (type == vstPresetFiles, data);
}

//==============================================================================
bool savePluginPresetFile (VSTPlugin& plugin, const juce::String& wildcard)    { return savePluginPresetFile (*PluginPresetTarget::forPlugin (plugin), wildcard); }
bool loadPluginPresetFile (VSTPlugin& plugin)                                  { return loadPluginPresetFile (*PluginPresetTarget::forPlugin (plugin)); }
bool loadPluginPresetFromFile (VSTPlugin& plugin, const juce::File& file)     { return loadPluginPresetFromFile (*PluginPresetTarget::forPlugin (plugin), file); }
