/*
 * Keeps one entry of a project: its name, type, length, stored path and a description that also
 * carries named properties behind vertical bars. Setters change the text under the item lock,
 * release it, then mark the item and its project changed, which leads to a save. The owning
 * project is looked up through the project number in the item's ID on each use, so most work on
 * files and properties quietly stops when no project is found. The stored path is turned into a
 * real file on demand and the result is remembered until the path changes. Renaming a file is put
 * off to a timer callback, and news of a moved source file goes out through an async update.
 */
#include "fervaline_ProjectItem.h"
#include "../audio_files/fervaline_AudioFileUtils.h"
#include "fervaline_Project.h"
#include "fervaline_ProjectManager.h"
#include "fervaline_ProjectHost.h"
#include "fervaline_ProjectFiles.h"
#include "fervaline_DesktopTrash.h"
#include "../utilities/fervaline_CrashTracer.h"
#include "../utilities/fervaline_OutsideText.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>
#include "../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

static const char* const categoryKey = "MediaObjectCategory";
static const char* const marksKey = "marks";
// Stands for a bar inside a key or value, since a bare bar separates the parts of the description.
static const char* const escapedBar = "[[slash]]";

static juce::AudioFormatManager& getFormatManager()
{
    // Filled once, then only read, so any thread may ask it.
    static const std::unique_ptr<juce::AudioFormatManager> manager = []
    {
        auto m = std::make_unique<juce::AudioFormatManager>();
        m->registerBasicFormats();
        return m;
    }();

    return *manager;
}

// Judges by the extension alone, so it also works for a file that is missing, as
// resolveStoredPath() needs.
static bool hasKnownAudioFormat (const juce::File& f)
{
    return getFormatManager().findFormatForFileExtension (f.getFileExtension()) != nullptr;
}

//==============================================================================
ProjectItem::ProjectItem (const juce::String& n, const juce::String& t, const juce::String& desc,
                          const juce::String& path, int category, double len, ProjectItemID id)
    : itemID (id), type (t), name (n), description (desc), storedPath (path), length (len)
{
    // The description passed in may already hold named properties. They are kept, and the category
    // argument replaces a stored one or is appended: "Take 3|marks|1.5" with category 2 becomes
    // "Take 3|marks|1.5|MediaObjectCategory|2".
    auto pairs = getNamedPropertyPairs();
    auto i = pairs.indexOf (categoryKey);

    // Keys sit at even positions and values at odd ones, so a match at an odd position is a value
    // that happens to read like the key.
    if (i >= 0 && (i & 1) == 0)
        pairs.set (i + 1, juce::String (category));
    else
        pairs.addArray ({ categoryKey, juce::String (category) });

    setDescriptionAndProperties (getItemDescription(), pairs);
}

ProjectItem::~ProjectItem()
{
    // Listeners are told while the item is still whole. The timer and the async update are then
    // stopped so that neither calls back into a destroyed object; a file rename still waiting is
    // dropped.
    notifyListenersOfDeletion();
    stopTimer();
    cancelPendingUpdate();
}

ProjectItem::Ptr ProjectItem::readFromStream (ProjectItemID id, juce::InputStream& in, juce::int64 endOfData)
{
    // The order of these reads must match writeToStream(): name, type, description, path, then the
    // length.
    auto n = OutsideText::readString (in);
    auto t = OutsideText::readString (in);
    auto d = OutsideText::readString (in);
    auto p = OutsideText::readString (in);

    // The length takes 8 bytes. With fewer left in this record it is refused, rather than read
    // from whatever follows; a string that ran past the end makes the difference negative and is
    // refused too.
    if (endOfData - in.getPosition() < 8)
        return {};

    auto len = in.readDouble();

    // A damaged length must not spread into the Edits that use the item.
    if (! std::isfinite (len) || len < 0)
        len = 0;

    // The constructor writes category 0 into the description, so the stored text is put back whole
    // on the next line and brings its own category with it. No lock is needed, as nobody else has
    // the item yet.
    Ptr item = new ProjectItem (n, t, {}, p, 0, len, id);
    item->description = d;   // as stored, with its named properties
    return item;
}

void ProjectItem::writeToStream (juce::OutputStream& out) const
{
    // Held across the whole record, so a rename on another thread can't put an old name beside a
    // new description.
    const juce::ScopedLock sl (lock);
    out.writeString (name);
    out.writeString (type);
    out.writeString (description);
    out.writeString (storedPath);
    out.writeDouble (length);
}

//==============================================================================
juce::String ProjectItem::getDescription()
{
    if (type == "edit")                      return TRANS ("Edit");
    if (type == "wave" || type == "midi")    return TRANS ("Audio File");
    if (type == "video")                     return TRANS ("Video File");

    // The type is filled in after translation, so the lookup uses one fixed text for all types.
    return TRANS ("Project item of type 'XXX'").replace ("XXX", type);
}

juce::String ProjectItem::getName() const
{
    const juce::ScopedLock sl (lock);
    return name;
}

juce::String ProjectItem::getWholeDescription() const
{
    const juce::ScopedLock sl (lock);
    return description;
}

juce::String ProjectItem::getItemDescription() const
{
    // Gives the part before the first bar, or the whole text when there is none: "Take
    // 3|marks|1.5" gives "Take 3".
    return getWholeDescription().upToFirstOccurrenceOf ("|", false, false);
}

juce::ReferenceCountedObjectPtr<Project> ProjectItem::findOwningProject() const
{
    // The counted reference keeps the project alive for as long as the caller holds it. Callers
    // must test for null, which is what they get once the manager has gone.
    if (auto* manager = ProjectManager::getInstance())
        return manager->getProject (itemID.getProjectNumber());

    return {};
}

juce::String ProjectItem::getProjectName() const
{
    if (auto p = findOwningProject())
        return p->getName();

    return {};
}

juce::StringArray ProjectItem::getSearchPieces (const juce::String& text)
{
    juce::StringArray pieces;
    int start = 0, i = 0;

    for (auto c : text)
    {
        if (! juce::CharacterFunctions::isLetterOrDigit (c))
        {
            if (i - start > 1)
                pieces.add (text.substring (start, i));

            start = i;
        }

        ++i;
    }

    // The loop adds a piece on meeting a separator, so the text after the last one is added here.
    // "Kick" has no separator and comes wholly from this step.
    if (i - start > 1)
        pieces.add (text.substring (start, i));

    return pieces;
}

juce::StringArray ProjectItem::getSearchTokens() const
{
    // Tokens come from the name and the user's part of the description; named properties such as
    // the marks are left out of the search.
    auto pieces = getSearchPieces (getName());
    pieces.addArray (getSearchPieces (getItemDescription()));
    return pieces;
}

//==============================================================================
void ProjectItem::changed()
{
    // The callers in this class have released the item lock by now, so neither the listeners nor
    // the project run under it.
    markChanged();

    if (auto p = findOwningProject())
        p->markChanged();
}

void ProjectItem::setName (const juce::String& newName, int renameMode)
{
    FERVALINE_CRASH_TRACER

    if (newName == getName())
        return;

    auto project = findOwningProject();

    if (project == nullptr)
        return;

    {
        const juce::ScopedLock sl (lock);
        // Just the name is shortened; a file renamed below takes its name from the whole new text.
        name = newName.substring (0, maxNameLength);
    }

    if (renameMode == renameAsUserSettingSays)
    {
        // Setting 0 renames the file along with the item, 1 does so for files inside the project
        // folder, and other values leave the file name alone.
        auto setting = (int) ProjectHost::get().getUserSettingValue (SettingKeys::renameMode);

        if (setting == 0)
            renameMode = renameFileToo;
        else if (setting == 1)
            renameMode = isInsideFolder (getSourceFile(), project->getDirectory()) ? renameFileToo : keepFileName;
        else
            renameMode = keepFileName;
    }

    if (renameMode == renameFileToo)
    {
        auto file = getSourceFile();

        if (file.existsAsFile())
        {
            // The extension stays, and characters that can't be in a file name go: "Take 1/2" for
            // a .wav file gives "Take 12.wav".
            pendingRenameTarget = file.getSiblingFile (makeLegalFileName (newName) + file.getFileExtension());
            // The move happens in timerCallback(), after this call has returned. Another rename
            // before then replaces the target, so one move to the latest name is made.
            startTimer (1);
        }
    }

    changed();
}

void ProjectItem::timerCallback()
{
    FERVALINE_CRASH_TRACER
    stopTimer();

    // Asked for again because the file may have moved or gone since the timer was started. A
    // target equal to the present file needs no move.
    auto oldFile = getSourceFile();
    auto target = pendingRenameTarget;

    if (! oldFile.existsAsFile() || target == oldFile)
        return;

    if (target.exists())
        target = target.getNonexistentSibling (true);

    auto& host = ProjectHost::get();
    // Playback stops and the file is let go before the move, so the engine no longer holds the old
    // path open.
    host.stopAllTransports();
    host.releaseFile (oldFile);

    // The target is tested again because moveFileTo() replaces an existing file. If the move
    // fails, the stored path goes on naming the old file while the item keeps its new name.
    if (! target.exists() && oldFile.moveFileTo (target))
    {
        host.fileChanged (oldFile);
        host.fileChanged (target);
        setSourceFile (target);
        host.refreshProjectViews();
        changed();
    }
}

//==============================================================================
juce::StringArray ProjectItem::getNamedPropertyPairs() const
{
    return parseNamedProperties (getWholeDescription());
}

juce::StringArray ProjectItem::parseNamedProperties (const juce::String& wholeDescription)
{
    juce::StringArray pairs;

    if (! wholeDescription.containsChar ('|'))
        return pairs;

    juce::StringArray parts;
    parts.addTokens (wholeDescription.fromFirstOccurrenceOf ("|", false, false), "|", {});

    // A key without a value is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2)
    {
        // Escaped bars are restored after the split; done earlier, they would cut a value in two.
        pairs.add (parts[i].replace (escapedBar, "|"));
        pairs.add (parts[i + 1].replace (escapedBar, "|"));
    }

    return pairs;
}

// Puts the description together again. The user's part is written as it is, so callers must pass
// it without bars; keys and values are escaped here, "a|b" being stored as "a[[slash]]b".
void ProjectItem::setDescriptionAndProperties (const juce::String& userPart, const juce::StringArray& pairs)
{
    auto d = userPart;

    if (! pairs.isEmpty())
    {
        juce::StringArray escaped;

        for (auto& s : pairs)
            escaped.add (s.replace ("|", escapedBar));

        d << "|" << escaped.joinIntoString ("|");
    }

    const juce::ScopedLock sl (lock);
    description = d;
}

void ProjectItem::setDescription (const juce::String& newDescription)
{
    if (newDescription == getItemDescription())
        return;

    // A bar typed by the user would start the property section, so it is taken out: "Verse|2"
    // becomes "Verse2". The properties are carried over unchanged.
    setDescriptionAndProperties (newDescription.removeCharacters ("|"), getNamedPropertyPairs());
    changed();
}

juce::String ProjectItem::getNamedProperty (const juce::String& key) const
{
    auto pairs = getNamedPropertyPairs();

    for (int i = 0; i + 1 < pairs.size(); i += 2)
        if (pairs[i] == key)
            return pairs[i + 1];

    // A missing key and a key with an empty value look the same to the caller.
    return {};
}

void ProjectItem::setNamedProperty (const juce::String& key, const juce::String& value)
{
    auto project = findOwningProject();

    if (project == nullptr || project->isReadOnly())
        return;

    auto pairs = getNamedPropertyPairs();
    int index = -1;

    for (int i = 0; i + 1 < pairs.size(); i += 2)
        if (pairs[i] == key)
            index = i;

    // Removing a key that isn't there or storing the value it already has stops here, so the
    // project isn't saved for nothing.
    if (index < 0 ? value.isEmpty() : pairs[index + 1] == value)
        return;

    // An empty value means removal. Key and value go together, which keeps the remaining keys at
    // even positions.
    if (index < 0)
        pairs.addArray ({ key, value });
    else if (value.isEmpty())
        pairs.removeRange (index, 2);
    else
        pairs.set (index + 1, value);

    setDescriptionAndProperties (getItemDescription(), pairs);
    changed();
}

int ProjectItem::getCategory() const
{
    // A missing or unreadable category counts as 0, which for an Edit is reported as 1.
    auto c = getNamedProperty (categoryKey).getIntValue();

    if (c == 0 && type == "edit")
        return 1;

    return c;
}

void ProjectItem::setCategory (int category)
{
    setNamedProperty (categoryKey, juce::String (category));
}

juce::Array<double> ProjectItem::getMarks() const
{
    juce::StringArray tokens;
    // Numbers may be separated by any run of white space and may be quoted. Text that is no number
    // becomes a mark at 0.
    tokens.addTokens (getNamedProperty (marksKey), " \n\r\t", "\"");
    tokens.removeEmptyStrings();

    juce::Array<double> marks;

    for (auto& t : tokens)
        marks.add (t.unquoted().getDoubleValue());

    return marks;
}

void ProjectItem::setMarks (const juce::Array<double>& marks)
{
    juce::String text;

    for (auto m : marks)
        text << juce::String (m) << " ";

    // Marks at 1.5 and 3.25 are stored as "1.5 3.25". An empty list gives an empty text, which
    // removes the property.
    setNamedProperty (marksKey, text.trim());
}

void ProjectItem::setLength (double newLength)
{
    // Differences up to a millisecond are ignored, so measuring 12.0005 s for a stored 12 s
    // doesn't cause a save.
    if (std::abs (newLength - length) > 0.001)
    {
        length = newLength;
        changed();
    }
}

void ProjectItem::updateLengthFromFile()
{
    FERVALINE_CRASH_TRACER
    auto file = getSourceFile();
    double newLength = 0;

    if (type == "wave")
    {
        juce::AudioFormat* format = nullptr;

        // Samples divided by the rate give seconds, 96000 at 48000 Hz being 2.0. Without a reader
        // or a usable rate the new length stays 0.
        if (std::unique_ptr<juce::AudioFormatReader> reader { AudioFileUtils::createReaderFor (file, format) })
            if (reader->sampleRate > 0)
                newLength = (double) reader->lengthInSamples / reader->sampleRate;
    }
    else if (type == "midi")
    {
        juce::FileInputStream in (file);
        juce::MidiFile midi;

        if (in.openedOk() && midi.readFrom (in))
        {
            // Must come before the last timestamp is read, which would otherwise be in ticks and
            // not in seconds.
            midi.convertTimestampTicksToSeconds();
            newLength = midi.getLastTimestamp();
        }
    }

    // A file that is missing, unreadable or empty leaves the stored length as it was.
    if (newLength > 0.001)
        setLength (newLength);
}

void ProjectItem::copyNameAndDescription (const ProjectItem& other)
{
    // The other item's texts are copied before this item's lock is taken, so the two locks aren't
    // held together and two items copying from each other can't block. Nothing is marked changed
    // here; that is left to the caller.
    auto otherName = other.getName();
    auto otherDescription = other.getWholeDescription();

    const juce::ScopedLock sl (lock);
    name = otherName;
    description = otherDescription;
}

void ProjectItem::selectedStateChanged (bool isSelected)
{
    // A length of 0 stands for one not measured yet, so the file is opened when the item is first
    // selected and not while the project loads.
    if (isSelected && length == 0)
        updateLengthFromFile();
}

//==============================================================================
juce::String ProjectItem::getStoredFileName() const
{
    const juce::ScopedLock sl (lock);
    return storedPath;
}

/** Stored paths may come from Windows ("Audio\\a.wav", "C:\\Samples\\a.wav"): backslashes become
    slashes and a drive letter is dropped, so that the path is tried on this system's root. */
static juce::String toLocalPath (const juce::String& stored)
{
    auto p = stored.replaceCharacter ('\\', '/');

    // "C:\Samples\a.wav" becomes "/Samples/a.wav", while "C:a.wav" becomes the relative "a.wav".
    if (p.length() >= 2 && juce::CharacterFunctions::isLetter (p[0]) && p[1] == ':')
        p = p.substring (2);

    return p;
}

/** The file a stored path names: absolute paths as they are, relative ones inside the project
    folder only (a relative path that climbs out of it is refused). */
static juce::File toFileInProject (const juce::String& path, const juce::File& folder)
{
    if (path.isEmpty())
        return {};

    if (path.startsWithChar ('/'))
        return juce::File (path);

    // "../a.wav" names a file above the folder, so it comes back as an empty File.
    auto f = folder.getChildFile (path);
    return isInsideFolder (f, folder) ? f : juce::File();
}

juce::File ProjectItem::resolveStoredPath() const
{
    auto project = findOwningProject();

    if (project == nullptr)
        return {};

    auto folder = project->getDirectory();
    auto path = getStoredFileName();
    // The path is tried as stored first, because a backslash or colon can be part of a file name
    // on this system. The Windows reading follows when that finds no file.
    auto file = toFileInProject (path, folder);

    if (! file.existsAsFile() && (path.containsChar ('\\') || path.containsChar (':')))
    {
        auto local = toFileInProject (toLocalPath (path), folder);

        // The converted path wins when its file exists, or when the first reading was empty or
        // refused.
        if (local.existsAsFile() || file == juce::File())
            file = local;
    }

    if (file == juce::File() && path.isNotEmpty())
        logError ("the stored path \"" + path + "\" of item " + itemID.toString()
                    + " leads outside its project folder");

    if (file.existsAsFile())
        return file;

    // An audio file may have been replaced by a compressed one beside it: for a missing "a.wav",
    // "a.flac" is tried and then "a.ogg". Other types, such as Edits, get no such substitute.
    if (file != juce::File() && hasKnownAudioFormat (file))
        for (auto* ext : { ".flac", ".ogg" })
            if (auto alt = file.withFileExtension (ext); alt.existsAsFile())
                return alt;

    return {};
}

juce::File ProjectItem::getSourceFile() const
{
    {
        const juce::ScopedLock sl (lock);

        if (resolvedFile != juce::File())
            return resolvedFile;
    }

    // Resolved without the lock, since this asks the project manager and the disk. An empty result
    // isn't treated as remembered, so a file that turns up later is found by the next call; a
    // found file is returned from then on without checking the disk again.
    auto file = resolveStoredPath();

    const juce::ScopedLock sl (lock);
    resolvedFile = file;
    return file;
}

void ProjectItem::setSourceFile (const juce::File& file)
{
    auto project = findOwningProject();

    if (project == nullptr)
        return;

    auto folder = project->getDirectory();

    {
        const juce::ScopedLock sl (lock);
        storedPath = getStoredFileNameFor (file, folder);
        // Forgets the old file, so the next getSourceFile() resolves the new path.
        resolvedFile = juce::File();
    }

    // Called once the new path is in place and the item lock is free, so the project can read the
    // path back from the item.
    project->itemFileChanged (*this);

    markChanged();
    project->markChanged();
    // Several changes in a row are joined into one call, which reaches the host on the message
    // thread.
    triggerAsyncUpdate();
}

juce::String ProjectItem::getStoredFileNameFor (const juce::File& file, const juce::File& projectFolder)
{
    // In the folder "/P", "/P/Audio/a.wav" is stored as "Audio/a.wav", so the project folder can
    // be moved as a whole. A file outside it keeps its full path.
    return isInsideFolder (file, projectFolder) ? file.getRelativePathFrom (projectFolder) : file.getFullPathName();
}

void ProjectItem::handleAsyncUpdate()
{
    ProjectHost::get().sourceFilesChanged();
}

juce::String ProjectItem::getSourceFileName() const
{
    auto project = findOwningProject();

    if (project == nullptr)
        return {};

    // Works on the text alone, so it also names a file that is missing: "Audio\a.wav" gives
    // "a.wav".
    return toLocalPath (getStoredFileName()).fromLastOccurrenceOf ("/", false, false);
}

bool ProjectItem::refersToFile (const juce::File& file) const
{
    {
        const juce::ScopedLock sl (lock);

        if (resolvedFile != juce::File())
            return resolvedFile == file;
    }

    // A cheap test of the text that spares most items a look at the disk. It can let "ba.wav"
    // through for "a.wav", so the full comparison below decides.
    if (! toLocalPath (getStoredFileName()).endsWith (file.getFileName()))
        return false;

    return getSourceFile() == file;
}

bool ProjectItem::deleteSourceFile()
{
    FERVALINE_CRASH_TRACER
    auto file = getSourceFile();

    // A file already gone counts as deleted, so its item can still be removed.
    if (file == juce::File() || ! file.existsAsFile())
        return true;

    // A damaged or foreign project file may name any of the user's files: those outside the
    // project folder go only when the user says so.
    if (auto project = findOwningProject())
    {
        if (! isInsideFolder (file, project->getDirectory())
             && ! ProjectHost::get().confirmDeletingOutsideFile (file))
        {
            logError ("not deleting " + file.getFullPathName() + ": it lies outside the project folder");
            return false;
        }
    }

    auto& host = ProjectHost::get();
    host.stopAllTransports();
    bool ok = false;

    // Up to three tries, with a wait of 0.8 s after each failure. The file is let go before each
    // one, as it may have been opened again during the wait.
    for (int attempt = 0; attempt < 3 && ! ok; ++attempt)
    {
        host.releaseFile (file);
        ok = DesktopTrash::moveToTrash (file);

        if (! ok)
            juce::Thread::sleep (800);
    }

    // Sent whether or not the delete worked, so the audio file manager looks at the file's present
    // state.
    host.fileChanged (file);

    if (! ok)
    {
        juce::String line (file.getFullPathName() + "  " + juce::File::descriptionOfSizeInBytes (file.getSize()));

        if (isFileReadOnly (file))   line << "  (read only)";
        if (file.isDirectory())      line << "  (directory)";

        line << "  modified: " << file.getLastModificationTime().toString (true, true);
        logError (line);
    }

    return ok;
}

//==============================================================================
ProjectItem::Ptr ProjectItem::createCopy()
{
    FERVALINE_CRASH_TRACER
    auto project = findOwningProject();

    if (project == nullptr)
        return {};

    static const juce::String numberChars ("0123456789()");
    auto newName = getName().trim();
    auto tail = newName.fromLastOccurrenceOf ("(", false, false);

    // Strips a bracketed number from the end, "Loop (2)" becoming "Loop ". In "Take 12" there is
    // no bracket, so the tail is the whole name, its letters fail the test and the number stays.
    if (tail.containsOnly (numberChars) && newName.containsAnyOf (numberChars))
        while (newName.length() >= 2 && numberChars.containsChar (newName.getLastCharacter()))
            newName = newName.dropLastCharacters (1);

    auto copyOf = TRANS ("Copy of ");

    // A copy of a copy doesn't get the words a second time.
    if (! newName.substring (0, copyOf.length()).equalsIgnoreCase (copyOf))
        newName = copyOf + newName;

    auto nameTaken = [&project] (const juce::String& candidate)
    {
        for (int i = 0; i < project->getNumItems(); ++i)
            if (auto item = project->getProjectItemAt (i))
                if (item->getName().equalsIgnoreCase (candidate))
                    return true;

        return false;
    };

    auto base = newName;

    // Numbers are added to the base and not to the last try, so a taken "Copy of Loop" leads to
    // "Copy of Loop(2)" and then "Copy of Loop(3)".
    for (int counter = 2; nameTaken (newName); ++counter)
        newName = base + "(" + juce::String (counter) + ")";

    auto file = getSourceFile();
    auto ext = file.getFileExtension();

    if (ext.isEmpty())
        if (auto* format = getFormatManager().findFormatForFileExtension (file.getFileExtension()))
            ext = format->getFileExtensions()[0];

    auto target = file.getParentDirectory().getNonexistentChildFile (file.getFileNameWithoutExtension(), ext, true);

    // Tested before the file is copied, so a read-only project isn't left with a file that no item
    // names.
    if (project->isReadOnly())
    {
        ProjectHost::get().showBubbleMessage (TRANS ("Can't create a new item because this project is read-only"));
        return {};
    }

    if (! file.existsAsFile() || ! file.copyFileTo (target))
        return {};

    // The whole description goes along, so the copy keeps the marks and other named properties.
    return project->createNewItem (target, type, newName, getWholeDescription(), getCategory(), true);
}

bool ProjectItem::convertToCurrentEditFormat()
{
    FERVALINE_CRASH_TRACER
    auto file = getSourceFile();

    if (file.hasFileExtension (".fervalineedit"))
        return true;

    auto converted = file.withFileExtension (".fervalineedit");
    auto& host = ProjectHost::get();

    if (file != juce::File() && converted.existsAsFile())
    {
        // True takes the existing file as the source. False, also the default host's answer, keeps
        // that file under a free name before the copy below overwrites it.
        if (host.askOkCancel (TRANS ("Converted Edit Already Exists"),
                              TRANS ("There appears to already be a converted Edit in the project folder.") + "\n\n"
                                + TRANS ("Do you want to use this, or create a new conversion?"),
                              TRANS ("Use Existing"), TRANS ("Create New")))
        {
            setSourceFile (converted);
            return true;
        }

        converted.copyFileTo (converted.getNonexistentSibling (true));
    }

    // With no file, or an empty one, there is nothing to convert and the call counts as a success.
    if (file == juce::File() || ! file.existsAsFile() || file.getSize() == 0 || file == converted)
        return true;

    // The conversion is a plain copy under the new extension; the contents aren't altered and the
    // old file stays where it is.
    if (file.copyFileTo (converted))
    {
        setSourceFile (converted);
        return true;
    }

    host.showWarning (TRANS ("Unable to Open Edit"),
                      TRANS ("The selected Edit file could not be converted to the current project format.") + "\n\n"
                        + TRANS ("Please ensure you can write to the Edit directory and try again."));
    return false;
}

// The time range applies to "wave" items; an Edit is copied whole and other types are refused. The
// out parameter is set to the target even when the result is false.
bool ProjectItem::copyForArchive (const juce::File& target, juce::File& outFile, double start, double sectionLength)
{
    FERVALINE_CRASH_TRACER
    outFile = target;

    if (type == "wave")
        return ProjectHost::get().copyAudioSection (getSourceFile(), target, start, sectionLength) > 0;

    if (type == "edit")
    {
        auto source = getSourceFile();
        return source.existsAsFile() && source.copyFileTo (target);
    }

    return false;
}

void ProjectItem::moveToProject (int oldProjectNumber, int newProjectNumber)
{
    // The item number is kept. The ID changes before the Edit file is asked for, so a path not
    // resolved yet is looked up through the project with the new number.
    if (itemID.getProjectNumber() == oldProjectNumber)
        itemID = ProjectItemID (itemID.getItemNumber(), newProjectNumber);

    if (type == "edit")
        ProjectHost::get().redirectEditReferences (getSourceFile(), oldProjectNumber, newProjectNumber);
}

juce::File ProjectItem::getPreviewFile() const
{
    if (findOwningProject() == nullptr)
        return {};

    auto temporaryFolder = ProjectHost::get().getTemporaryFolder();

    if (temporaryFolder == juce::File())
        return {};   // the temporary folder has gone with the shut-down

    // Creates the folder but not the preview, so callers must check that the returned file exists.
    auto folder = temporaryFolder.getChildFile ("previews");
    folder.createDirectory();
    return folder.getChildFile ("preview_" + itemID.toFileNameString() + ".ogg");
}

} // namespace fervaline_engine
