#pragma once

#include "../OkCancelDialogBox.h"

#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    "Create Archive": exports a whole project, or one Edit item with what it uses, as a
    ".fvlnarch" archive or as files in a folder. Proposes "<name> Archive 1" (numbered up past
    existing files) in the project's archive folder, or in the last export folder. Message thread.
*/
class ExportDialogue  : public OkCancelDialogBox
{
public:
    ExportDialogue (fervaline_engine::ProjectItem::Ptr editItem, fervaline_engine::Project::Ptr, bool wholeProject);
    ~ExportDialogue() override;

    const juce::File& getDestinationFile() const noexcept       { return destinationFile; }
    const juce::File& getDestinationFolder() const noexcept     { return destinationFolder; }

    /** The seconds of handle for a "Handle Size" index; 0 for complete files. */
    static double getHandleSeconds (int handleSizeIndex);

    /** The archive's compression code for a "Compression" index. */
    static int getCompressionCode (int compressionIndex);

    /** Warns of the files the export could not copy: duplicates and blank entries dropped, at
        most the first 20 named. Nothing when none are left. */
    static void showExportFailures (juce::StringArray failures);

    void createProperties();

    juce::var getProperty (const juce::String& propertyName) override;
    void setProperty (const juce::String& propertyName, const juce::var& newValue) override;
    void okButtonPressed() override;
    void closeButtonPressed() override;

private:
    fervaline_engine::ProjectItem::Ptr editItem;
    fervaline_engine::Project::Ptr project;
    const bool wholeProject;
    juce::StringArray exportTypes, handleSizes, compressions;
    int exportType = 0, handleSizeIndex = 3, compressionIndex = 0;
    bool includeLibraryFiles = true;
    juce::File destinationFile, destinationFolder;

    void setDestination (const juce::String& path);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportDialogue)
};

/** Runs the dialogue for the whole project, modally. */
void showExportDialogueForProject (fervaline_engine::Project&);

/** Runs the dialogue for an Edit item, modally; false (nothing shown) for any other item. */
bool showExportDialogueForEditItem (fervaline_engine::ProjectItem&);

/** Checks the destination, saves what the export reads, and runs the export job under the
    progress bar. An archive is written under a temporary name beside the destination and
    renamed over it only once complete; its work folder is removed afterwards. With an Edit
    given, that Edit is written out in place of the item's file. True when the export ran to
    its end (files that failed to copy are reported, not counted). */
bool exportEditOrProject (fervaline_engine::Edit* edit, fervaline_engine::ProjectItem* editItem,
                          fervaline_engine::Project& project, bool wholeProject, bool asArchive,
                          const juce::File& destination, bool completeFiles, int compressionIndex,
                          bool includeLibraryFiles, bool includeClips, double handleSeconds);
