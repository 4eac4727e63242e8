#pragma once

#include "fervaline_Edit.h"
#include "fervaline_EditFileComparison.h"
#include "../../utilities/fervaline_StateTreeChangeLog.h"
#include "../../utilities/fervaline_StateTreeXmlWriter.h"
#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Writes an Edit to its file and keeps the files beside it: the temporary version (autosave),
    the Edit's own temporary folder and what is purged from it, a copy of a loaded file that did
    not parse, and the summary that other readers of the file share.

    The file is replaced in one step and never deleted first: a failed write keeps the old file
    and the temporary version, logs "*** ERROR: ", and the Edit stays changed.

    Owned by its Edit, which forwards its public saving calls here. Message thread, except the
    load hooks, which run wherever the Edit loads.
*/
class Edit::Saver
{
public:
    explicit Saver (Edit&);
    ~Saver();

    //==============================================================================
    /** How a save goes: Edit::SaveOptions. */
    bool save (SaveOptions);
    bool saveAs();
    bool saveAsFile (const juce::File&);
    bool saveTempVersion (bool force);
    bool writeToFile (const juce::File&);
    std::unique_ptr<juce::XmlElement> createXmlForSaving();

    juce::File getTempVersionFile() const;
    static juce::File getTempVersionOfFile (const juce::File&);
    juce::File getTempDirectory (bool createIfNeeded) const;
    void setTempDirectory (const juce::File& f)         { tempDirectory = f; }
    static ProjectItemID itemIDFromFileName (const juce::String&);
    static void purgeOrphanEditTempFolders();
    void purgeOrphanFreezeAndProxyFiles();
    static bool hasSignificantChanges (const juce::File& newFile, const juce::File& oldFile);
    void sendSourceFileUpdate();
    int importExternalMedia (bool reassign);

    juce::Time getLastSaveTime() const noexcept         { return lastSaveTime; }
    static int getNumEditWritesInProgress() noexcept    { return numEditWritesInProgress.load(); }

    //==============================================================================
    /** Loading: the file did not parse, so a copy of it is kept before the first write over it. */
    void fileWasUnreadable (const juce::File& f)        { unreadableFileToKeep = f; }

    /** Loading: a new document starts, with a fresh temporary folder and save time. */
    void documentLoaded();

    /** Loading: the bytes the file held, which the first save compares with. */
    void keepLoadedFile (juce::MemoryBlock bytes)       { loadedFileBytes = std::move (bytes); }

    /** Loading: hands the loaded document to whoever already holds a summary of the file. Its
        readers are on the message thread, so a loading thread keeps it for handOverLoadedParse(). */
    void keepLoadedParse();
    void handOverLoadedParse();

    /** The Edit goes: its own temporary version goes too, unless the last save failed and it
        may be the only copy of the user's work. */
    void editClosing();

private:
    //==============================================================================
    Edit& edit;

    juce::Time lastSaveTime;
    mutable juce::File tempDirectory;
    juce::File unreadableFileToKeep;    // loaded file that did not parse; kept aside before the first save over it
    bool lastSaveFailed = false;        // then the temporary version is the newest copy and stays
    juce::File ownTempVersion;          // the temporary version this Edit wrote and has not moved or deleted
    std::unique_ptr<juce::XmlElement> xmlForSummary;    // the loaded document, until the message thread hands it over
    juce::MemoryBlock loadedFileBytes;                  // what the file held when loaded, until the first save
    juce::ValueTree lastWrittenState;                   // a copy of what the last write of the Edit's file held
    StateTreeChangeLog changesSinceLastWrite;           // the Edit's changes since the copy was exact
    StateTreeXmlWriter textWriter;                      // keeps the last text, copied where nothing changed
    static inline std::atomic<int> numEditWritesInProgress { 0 };   // counted by every thread that writes an Edit

    juce::ReferenceCountedObjectPtr<XmlEdit> findXmlEdit() const;
    void handOverToXmlEdit (std::unique_ptr<juce::XmlElement>, bool refresh);
    void writeSaveStamps();
    void prepareForSaving();
    void stampSignificantChange();
    juce::ValueTree getStateLastWritten (const juce::File&);
    void lastWrittenStateMatchesEdit();
    void noteUnsharedNodes (const EditFileComparison::Differences&);
    const juce::MemoryOutputStream& writeStateText();
    bool writeTextToFile (const juce::MemoryOutputStream&, const juce::File&);
    bool moveTempVersionOver (const juce::File& tempVersion, const juce::File& editFile);
    void deleteOwnTempVersion();
    bool keepUnreadableFileAside (const juce::File&);
    bool keepUnreadableFileBeforeReplacing (const juce::File&);
    bool reportSaveFailure (const juce::File&, bool showMessage);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Saver)
};

} // namespace fervaline_engine
