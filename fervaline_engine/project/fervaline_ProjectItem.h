#pragma once

#include "fervaline_ProjectItemID.h"
#include "../selection/fervaline_Selectable.h"

#include <juce_events/juce_events.h>

namespace fervaline_engine
{

class Project;

//==============================================================================
/**
    One entry of a project: an Edit, an audio, MIDI or video file, with its name, description,
    category, length and the path of its file. Made by its Project (read from the project file
    on first use, or created new) and shared by counted reference. Every change marks the
    owning project changed, which saves the project file asynchronously.

    The item finds its project through the ProjectManager by its ID's project number, so the
    operations that need the project do nothing while the manager cannot find it.

    Changes happen on the message thread (the deferred rename and the source-file update run
    there); getSourceFile() and the read accessors may be called from background jobs.
*/
class ProjectItem  : public Selectable,
                     public juce::ReferenceCountedObject,
                     private juce::Timer,
                     private juce::AsyncUpdater
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ProjectItem>;

    /** A new item; the category goes into its named properties. */
    ProjectItem (const juce::String& name, const juce::String& type, const juce::String& description,
                 const juce::String& storedPath, int category, double length, ProjectItemID);

    ~ProjectItem() override;

    /** Reads a record of the project file, which ends at endOfData; nullptr when the record
        is cut short. */
    static Ptr readFromStream (ProjectItemID, juce::InputStream&, juce::int64 endOfData);

    /** Writes the record: name, type, description, stored path, length. */
    void writeToStream (juce::OutputStream&) const;

    //==============================================================================
    ProjectItemID getID() const noexcept               { return itemID; }
    juce::String getType() const                       { return type; }
    juce::String getName() const;

    /** "Edit", "Audio File", "Video File" (translated) by the type. */
    juce::String getDescription() override;

    /** The user's part of the description, before the first "|". */
    juce::String getItemDescription() const;

    /** The description with its named properties. */
    juce::String getWholeDescription() const;

    juce::String getProjectName() const;
    juce::ReferenceCountedObjectPtr<Project> findOwningProject() const;

    /** The pieces of the name and of the user's description that the search index uses. */
    juce::StringArray getSearchTokens() const;

    /** The pieces of one text: each non-alphanumeric character ends one and starts the next. */
    static juce::StringArray getSearchPieces (const juce::String& text);

    //==============================================================================
    /** How setName treats the item's file. */
    enum RenameMode
    {
        renameAsUserSettingSays = 0,
        renameFileToo = 1,
        keepFileName = 2
    };

    /** Keeps the first 256 characters; the file is renamed shortly afterwards when the mode
        says so. */
    void setName (const juce::String& newName, int renameMode);

    /** Replaces the user's part (without any "|"); named properties are kept. */
    void setDescription (const juce::String&);

    juce::String getNamedProperty (const juce::String& key) const;

    /** Sets (or, for an empty value, removes) a named property; nothing without a writable
        owning project. */
    void setNamedProperty (const juce::String& key, const juce::String& value);

    /** The media category; an "edit" without one is 1. */
    int getCategory() const;
    void setCategory (int);

    juce::Array<double> getMarks() const;
    void setMarks (const juce::Array<double>&);

    double getLength() const noexcept                  { return length; }

    /** Stores the length when it differs by more than a millisecond. */
    void setLength (double);

    /** Reads the length of a "wave" or "midi" file. */
    void updateLengthFromFile();

    /** Copies the other item's name and whole description, without notification. */
    void copyNameAndDescription (const ProjectItem& other);

    //==============================================================================
    /** The resolved file (cached); an empty File when it cannot be found. */
    juce::File getSourceFile() const;

    /** The path as stored: relative to the project folder when inside it, else absolute. */
    juce::String getStoredFileName() const;

    /** Stores the file (relative when it lies inside the project folder). */
    void setSourceFile (const juce::File&);

    /** The path an item of a project in this folder stores for the file. */
    static juce::String getStoredFileNameFor (const juce::File&, const juce::File& projectFolder);

    juce::String getSourceFileName() const;
    bool refersToFile (const juce::File&) const;

    /** Moves the source file to the desktop trash (three attempts); true when nothing is left. */
    bool deleteSourceFile();

    /** Copies the file and makes a new item "Copy of ..." for it, at the top of the project. */
    Ptr createCopy();

    /** Makes sure the item's Edit file has the current extension; false when that failed. */
    bool convertToCurrentEditFormat();

    /** Puts the item's file (for audio, the given time range of it) into target, for an
        archive; outFile becomes target. */
    bool copyForArchive (const juce::File& target, juce::File& outFile, double start, double length);

    /** Moves the item (and, for an Edit, the Edit's references) to another project number. */
    void moveToProject (int oldProjectNumber, int newProjectNumber);

    /** "previews/preview_<id>.ogg" in the engine's temporary folder. */
    juce::File getPreviewFile() const;

    //==============================================================================
    /** A selected item without a length reads it from its file. */
    void selectedStateChanged (bool isSelected) override;

    /** True while a rename of the file waits for its timer. */
    bool isRenamePending() const                       { return isTimerRunning(); }

    static constexpr int maxNameLength = 256;

private:
    //==============================================================================
    ProjectItemID itemID;
    const juce::String type;
    juce::String name, description, storedPath;
    std::atomic<double> length { 0.0 };         // written by setLength (message thread), read by background jobs

    // Background jobs read the texts and the file while the message thread changes them.
    mutable juce::CriticalSection lock;
    mutable juce::File resolvedFile;
    juce::File pendingRenameTarget;

    void changed();
    juce::File resolveStoredPath() const;
    void setDescriptionAndProperties (const juce::String& userPart, const juce::StringArray& pairs);
    juce::StringArray getNamedPropertyPairs() const;
    static juce::StringArray parseNamedProperties (const juce::String& wholeDescription);

    void timerCallback() override;
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectItem)
};

} // namespace fervaline_engine
