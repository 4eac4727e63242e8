#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    Where Edit templates live: one ".fvlnarch" file per template in the folder "Templates" of
    the application-data folder, named after the template. The "Save edit as template" command
    and the new-project dialogue write and read the files; this only names, lists and deletes.

    A name is the whole file name before the extension: "my.a" and "my.b" are two templates
    ("my.a.fvlnarch", "my.b.fvlnarch"). Names that would leave the folder or hide the file are
    refused. Static functions; any thread.
*/
class EditTemplates
{
public:
    static constexpr const char* folderName = "Templates";

    /** The template folder, made (and made writable) when needed. */
    static juce::File getTemplatesFolder();

    /** False for an empty name, one with a path separator, or one made only of dots. */
    static bool isValidTemplateName (const juce::String& name);

    /** The file of the template (the extension appended to the name); an invalid file for a
        name that isValidTemplateName refuses. */
    static juce::File getTemplateFile (const juce::String& name);

    /** Moves the template's file to the trash. True when it went, or when there was none; false
        for a refused name or when the trash could not take it. */
    static bool deleteTemplate (const juce::String& name);

    /** The names of the templates in the folder (hidden files too, subfolders not searched), in
        the folder's order, after "<none>" when asked for. */
    static juce::StringArray getTemplateNames (bool includeNone);

private:
    EditTemplates() = delete;
};
