#pragma once

#include "TaggedLibrary.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <set>

class LoopScanJob;

//==============================================================================
/**
    What a loop scan looks at, copied on the message thread when the scan is made so that the
    job never reads the settings while the user changes them.
*/
struct LoopScanOptions
{
    /** The folders to search, absolute, in the order of "loopPaths". */
    juce::Array<juce::File> searchFolders;

    bool rex = true, appleLoops = true, acidLoops = true, waveAiff = true, mp3OggEtc = false;

    /** The current settings: "loopPaths" and the user loop folder (when it lies inside one of
        them), and the five file-type switches. Message thread. */
    static LoopScanOptions fromSettings();

    /** Whether the scan takes the file, by the first rule that applies to its extension;
        readMetadata opens the file only for the WAV and AIFF rules that ask for loop metadata. */
    bool keepsFile (const juce::File&, const std::function<juce::StringPairArray (const juce::File&)>& readMetadata) const;
};

//==============================================================================
/**
    The library of the user's audio loops: a "LOOP" item (path, size, time, tags) for each audio
    file found in the loop folders, kept in "LoopLibrary.xml" in the application-data folder.
    It loads that file in a background job when made, is refreshed by LoopScanJob, reads tags out
    of the files' metadata or derives one from their names, and writes itself back when it goes.

    Shared through juce::SharedResourcePointer<LoopLibrary>; the application holds one for its
    whole run. Message thread only, except the static readers, which any thread may call.
*/
class LoopLibrary  : public TaggedLibrary
{
public:
    /** The shared instance's library: "LoopLibrary.xml" in the application-data folder. */
    LoopLibrary();

    /** A library kept in another file (tests). */
    explicit LoopLibrary (const juce::File& libraryFile);

    ~LoopLibrary() override;

    static constexpr const char* libraryFileName = "LoopLibrary.xml";

    //==============================================================================
    juce::File getLibraryFile() override        { return libraryFile; }
    bool isTagProperty (const juce::ValueTree&, const juce::Identifier&) override;
    bool isTaggedItem (const juce::ValueTree& parent, const juce::ValueTree& child) override;

    /** True once the load job has installed the tree (the file's, or an empty one). */
    bool isLoaded() const noexcept                  { return state.isValid(); }

    /** Writes the tree as XML atomically; false (and an error line) when it failed. An unloaded
        library writes nothing. The destructor calls it. */
    bool saveAsXml();

    //==============================================================================
    /** The "LOOP" item of the path (exact text), or an invalid tree. */
    juce::ValueTree findLoop (const juce::String& path) const;
    bool containsLoop (const juce::String& path) const      { return findLoop (path).isValid(); }

    /** Adds an item for a file not yet in the library, with its size, time and the tags read from
        it; false when the path is there already or the library is not loaded. */
    bool addLoop (const juce::File&);

    //==============================================================================
    /** Starts a scan of the loop folders unless one is waiting or running (then a bubble says so).
        With clearExisting the scan starts from an empty library. */
    void scanForLoops (bool clearExisting, bool announce);

    /** True while a scan made by this library is waiting or running. */
    bool isScanning() const noexcept                { return currentScan != nullptr; }

    /** Before tags are given to files: files outside the loop folders are imported into the user
        loop folder or get their folders added, as "newLoopMode" says (or the user answers), and
        a scan picks up the new ones. Imported entries of paths are replaced by the copies' paths. */
    void ensureFilesInLoopFolders (juce::StringArray& paths);

    /** The choice of the "Some of the selected files are not in the loop library" alert: 1
        import, 2 add path, 3 cancel, with the state of "Remember my choice". Replaceable so that
        tests need no window. */
    struct NewLoopsChoice
    {
        int result = 3;
        bool remember = false;
    };

    using NewLoopsQuestion = std::function<NewLoopsChoice()>;
    void setNewLoopsQuestion (NewLoopsQuestion question)     { askAboutNewLoops = std::move (question); }

    //==============================================================================
    /** The settings this library and the loop settings page share. Message thread. */
    static juce::String getLoopPaths();
    static void setLoopPaths (const juce::String&);
    static int getNewLoopMode();
    static void setNewLoopMode (int);

    /** The folder for made and imported loops ("userLoopPaths"; by default "Fervaline Loops" in
        the music folder), created when asked for and missing. */
    static juce::File getUserLoopPaths (bool createIfMissing);

    /** "loopPaths" as folders: split at ";" (quotes respected), trimmed, empties dropped, made
        absolute, with the user loop folder appended when it lies inside one of them. */
    static juce::Array<juce::File> getSearchPath();

    //==============================================================================
    /** The tags of a file: AIFF Apple-loop tags, WAV loop info, the file's loop info, and last
        the category words of its name and folder. Any thread. */
    static juce::StringArray getTagsFromFile (const juce::File&);
    static juce::StringArray getTagsFromAiff (const juce::File&);
    static juce::StringArray getTagsFromWav (const juce::File&);
    static juce::StringArray getTagsFromLoopInfo (const juce::File&);
    static juce::StringArray getCategoryTags (const juce::File&);

    /** Adds the file's tags that the item lacks (case-sensitive); never removes one. */
    static void updateTagsFromFile (juce::ValueTree& loopItem, const juce::File&);

    /** True when one of the ";"-separated words stands in the text as a whole word (no letter or
        digit right before or after it). */
    static bool matchesAnyWord (const juce::String& text, const juce::String& words);

    /** A reader on the file from the first read format that takes it, over a 64 KB buffer. */
    static std::unique_ptr<juce::AudioFormatReader> createReaderForFile (const juce::File&);

    /** A file copied into the folder under its own name, or "name (2).ext" and so on when that
        name is taken: an import never replaces another loop. Invalid when the copy failed. */
    static juce::File copyToFreeName (const juce::File& source, const juce::File& folder);

    /** Puts a finished scan's tree in place of the library's, keeping the tag edits and the
        items made while the scan ran (by path; an edited item's tags are united with the
        scan's). Message thread; the scan job calls it. */
    void installScannedTree (juce::ValueTree scanned);

private:
    //==============================================================================
    friend class LoopScanJob;
    class LoadTask;

    void tagsChanged (const juce::ValueTree&) override;
    void startLoading();
    void scanFinished (LoopScanJob*, bool announce);
    NewLoopsChoice askWithAlertWindow();

    juce::File libraryFile;
    LoopScanJob* currentScan = nullptr;
    std::set<juce::String> pathsEditedDuringScan;
    NewLoopsQuestion askAboutNewLoops;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopLibrary)
};
