#pragma once

#include "AudioFilePreviewComponent.h"
#include "LostFileSearch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <unordered_set>

//==============================================================================
/**
    The "Relink Lost Files" dialog of one project: lists the items whose files are missing, scans a
    folder the user picks (with its sub-folders, when asked) on a background thread for files of
    the same names, lets the user pick one match per item and points the items at their picks.

    Made for the project by the project panel's "Find Lost Files..." row and shown with launch(),
    which owns it until the window closes. Message thread, apart from the scan (the dialog's
    "file search thread").
*/
class RelinkLostFilesComponent  : public juce::Component,
                                  private juce::ChangeListener,
                                  private juce::FileBrowserListener,
                                  private juce::FilenameComponentListener
{
public:
    explicit RelinkLostFilesComponent (fervaline_engine::Project&);
    ~RelinkLostFilesComponent() override;

    /** Shows a dialog for the project in a window of its own. */
    static void launch (fervaline_engine::Project&);

    //==============================================================================
    /** The file names the scan looks for: replaced on the message thread, read by the scan. */
    class MissingFileFilter  : public juce::FileFilter
    {
    public:
        MissingFileFilter();

        void setFileList (const juce::StringArray& names);
        bool isFileSuitable (const juce::File&) const override;
        bool isDirectorySuitable (const juce::File&) const override     { return true; }

    private:
        mutable juce::SpinLock lock;
        std::unordered_set<juce::String> names;
    };

    //==============================================================================
    /** Walks a folder on a time-slice thread, at most 100 files or 150 ms a slice, collecting
        the files the filter takes; announces new finds with a change message. Never follows a
        symbolic link and never enters /proc, /sys or /dev, so neither a link loop nor the
        kernel's folders keep it going. */
    class FileScanner  : public juce::ChangeBroadcaster,
                         private juce::TimeSliceClient
    {
    public:
        FileScanner (const MissingFileFilter&, juce::TimeSliceThread&);
        ~FileScanner() override;

        /** Starts a scan of the folder (nothing when it is the one scanned, with the same
            recursion). A folder that does not exist leaves the scanner idle. */
        void setDirectory (const juce::File& folder, bool recursive);

        juce::StringArray getFoundFiles() const;
        bool isScanning() const noexcept            { return scanning; }

    private:
        int useTimeSlice() override;
        void stop();

        const MissingFileFilter& filter;
        juce::TimeSliceThread& thread;
        juce::File folder;
        bool recursive = false;
        std::atomic<bool> scanning { false };

        // The walk: the scan thread's while it runs.
        juce::Array<juce::File> foldersToVisit;
        std::unique_ptr<juce::RangedDirectoryIterator> iterator;

        mutable juce::CriticalSection lock;     // guards the found files
        juce::StringArray found;
        std::unordered_set<juce::String> foundPaths;
    };

    //==============================================================================
    class ResultItem;
    class ResultsRootItem;

    /** The entries as they stand (one per item with a file name). */
    const juce::Array<LostFileEntry>& getEntries() const noexcept  { return entries; }
    LostFileEntry& getEntry (int index)                             { return entries.getReference (index); }

    void refreshItemsToFind();
    void updateResultsTree (bool rebuild);
    void updateSearchResults();
    void setRootDirectory (const juce::File&);
    void setDirectoryToSearch (const juce::File&);
    bool isDirectorySensible (const juce::File&);
    void performRelink (bool selectedOnly);

    juce::File getSearchFolder() const                  { return searchFolder; }
    juce::TreeView& getResultsTree() noexcept           { return results; }

    /** Plays the candidate picked last. */
    AudioFilePreviewComponent& getPreview() noexcept    { return preview; }
    FileScanner& getScanner() noexcept                  { return scanner; }

    juce::ToggleButton searchAll { TRANS ("Search for All Files") },
                       searchRecursively { TRANS ("Search Recursively") },
                       showUnlocated { TRANS ("Show Unlocated Files") };
    juce::TextButton relinkSelected { TRANS ("Relink Selected Files") }, relinkAll { TRANS ("Relink All Files") };

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    //==============================================================================
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void filenameComponentChanged (juce::FilenameComponent*) override;
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override;
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override;

    fervaline_engine::Project::Ptr project;
    juce::TimeSliceThread thread { "file search thread" };
    MissingFileFilter filter;
    FileScanner scanner { filter, thread };
    juce::File searchFolder;
    juce::Array<LostFileEntry> entries;

    juce::Label firstHelp, secondHelp;
    juce::FilenameComponent rootChooser;
    juce::DirectoryContentsList folderList { nullptr, thread };
    juce::FileTreeComponent folderTree { folderList };
    juce::TextEditor searchingField;
    juce::TreeView results;
    std::unique_ptr<ResultsRootItem> root;
    AudioFilePreviewComponent preview;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RelinkLostFilesComponent)
};

//==============================================================================
/** One entry's row: its name, in the warning colour while nothing was found for it, and when
    open its candidates, the picked one highlighted; a click on a candidate picks it. */
class RelinkLostFilesComponent::ResultItem  : public juce::TreeViewItem
{
public:
    ResultItem (RelinkLostFilesComponent&, int entryIndex);

    static constexpr int lineHeight = 18;

    bool mightContainSubItems() override;
    int getItemHeight() const override;
    int getItemWidth() const override;
    bool customComponentUsesTreeViewMouseHandler() const override   { return true; }
    void paintItem (juce::Graphics&, int width, int height) override;
    void paintOpenCloseButton (juce::Graphics&, const juce::Rectangle<float>&, juce::Colour, bool) override;
    void itemClicked (const juce::MouseEvent&) override;

    bool isShown() const;
    int getEntryIndex() const noexcept      { return entryIndex; }

private:
    RelinkLostFilesComponent& owner;
    const int entryIndex;
};

/** The invisible root over the rows. */
class RelinkLostFilesComponent::ResultsRootItem  : public juce::TreeViewItem
{
public:
    bool mightContainSubItems() override    { return true; }
};
