/*
 * Repoints a media item at another file or renames the file it uses, asking the user at each
 * decision. searchForLostFile leads either to a search below a folder or to a file chooser, and
 * both end in useFile, which changes the item only for a file that exists. renameSourceFile
 * settles the name and any overwrite first, then has the engine let go of the file, moves it on
 * disk and updates the item last. A failure at any step before that leaves the item's source as it
 * was.
 */
#include "MediaFileOperations.h"
#include "LostFileSearch.h"

#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectHost.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

#include <cstdio>

using namespace fervaline_engine;

namespace MediaFileOperations
{

namespace
{
    bool isPresent (const juce::File& f)
    {
        // A folder of that name does not count as the file being present.
        return f != juce::File() && f.existsAsFile();
    }

    juce::File getStartFolder (ProjectItem& item)
    {
        if (auto project = item.findOwningProject())
            return project->getDirectory();

        // An item without an owning project has no folder of its own to start from.
        return juce::File::getCurrentWorkingDirectory();
    }

    void useFile (ProjectItem& item, const juce::File& f)
    {
        // Checked here for both ways of choosing: an empty choice, or a file deleted while a
        // question was open, leaves the item as it is.
        if (isPresent (f))
            item.setSourceFile (f);
    }

    // Offers what the folder holds: a message for no match, a yes or no for one match, a list for
    // more. The item changes only when the user accepts a file.
    void searchFolder (ProjectItem& item, const juce::String& lostName)
    {
        auto& services = ApplicationServices::get();
        auto folder = services.browseForFolder (TRANS ("Directory to search"), getStartFolder (item));

        if (folder == juce::File() || ! folder.isDirectory())
            return;

        auto found = findCandidateFiles (folder, lostName, item.getName());

        if (found.isEmpty())
        {
            services.showWarningMessage (TRANS ("Search for lost material"),
                                         TRANS ("No matching files were found in XZZX").replace ("XZZX", folder.getFullPathName()));
            return;
        }

        if (found.size() == 1)
        {
            if (services.showOkCancelBox (TRANS ("Searching for missing files..."),
                                          TRANS ("Do you want to use the file \"XZZX\" as the new source for this item?")
                                              .replace ("XZZX", found.getFirst().getFullPathName()),
                                          TRANS ("OK"), TRANS ("Cancel")))
                useFile (item, found.getFirst());

            return;
        }

        // The names are added in the order of found, because the chosen index is used on found
        // afterwards.
        juce::StringArray names;

        for (auto& f : found)
            names.add (f.getFileName());

        const auto chosen = services.showChoiceBox (TRANS ("Searching for missing files..."),
                                                    TRANS ("Please choose a file to use as the new source for this item"), names);

        // An answer outside the list changes nothing.
        if (juce::isPositiveAndBelow (chosen, found.size()))
            useFile (item, found.getReference (chosen));
    }

    void browse (ProjectItem& item)
    {
        auto f = ApplicationServices::get().browseForFile (TRANS ("Select the new file that this clip should refer to"),
                                                            getStartFolder (item), getFilePatternsForType (item.getType()), false);
        useFile (item, f);
    }
}

juce::String getFilePatternsForType (const juce::String& type)
{
    if (type == "wave")  return "*.wav;*.aiff;*.aif;*.ogg;*.mp3;*.flac;*.au;*.voc;*.caf;*.w64;*.rx2;*.rcy;*.rex";
    if (type == "midi")  return "*.midi;*.mid";
    if (type == "edit")  return "*.fervalineedit;*.fvlnedit";
    return "*";
}

// Either name is enough for a match. With the lost file "Kick.wav" and an item called "Kick",
// "kick_02.WAV" is found through the item's name although it does not contain the file's name.
juce::Array<juce::File> findCandidateFiles (const juce::File& folder, const juce::String& lostName,
                                            const juce::String& itemName, int maxFilesVisited)
{
    juce::Array<juce::File> found;
    int visited = 0;

    // noCycles: a link back up the tree would otherwise make the walk endless.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::noCycles))
    {
        // Counts the files looked at, not the matches. With a limit of 3, the fourth file ends the
        // walk before its name is compared, and the matches among the first three are still
        // returned.
        if (++visited > maxFilesVisited)
        {
            logError ("the search for a lost file stopped after " + juce::String (maxFilesVisited) + " files in "
                      + folder.getFullPathName());
            break;
        }

        const auto name = entry.getFile().getFileName();

        if (name.containsIgnoreCase (lostName) || name.containsIgnoreCase (itemName))
            found.add (entry.getFile());
    }

    return found;
}

// An item whose file is present, or whose stored path gives no name, has nothing to search for and
// goes straight to the chooser. True means that the question was not cancelled, not that the item
// has a new file.
bool searchForLostFile (ProjectItem& item)
{
    auto& services = ApplicationServices::get();
    // A missing file resolves to nothing: its name comes from the path the project stores.
    auto lostName = isPresent (item.getSourceFile()) ? juce::String()
                                                     : LostFileSearch::getNameToLookFor (item.getStoredFileName());

    bool searching = false;

    if (lostName.isNotEmpty())
    {
        const auto answer = services.showYesNoCancelBox (TRANS ("Search for file"),
                                                         TRANS ("Do you want to search through a directory for a file called \"XZZX\", or browse for a new file to use?")
                                                             .replace ("XZZX", lostName),
                                                         TRANS ("Search directory"), TRANS ("Browse"), TRANS ("Cancel"));
        // 0 is the cancel, 1 the search; any other answer browses.
        if (answer == 0)
            return false;

        searching = answer == 1;
    }

    if (searching)
        searchFolder (item, lostName);
    else
        browse (item);

    // Done after either way, even when the user accepted no file.
    SelectionManager::refreshAllSelectionManagers();
    return true;
}

// Drops the codes below 32 and 127 and keeps the rest, accented letters included: "Kick", a tab
// and "1" become "Kick1".
juce::String removeControlCharacters (const juce::String& text)
{
    juce::String result;

    for (auto c : text)
        if (c >= 32 && c != 127)
            result << juce::String::charToString (c);

    return result;
}

// Reduces a typed path to its last part and cleans that. "../loops/ kick?.wav" becomes "
// kick?.wav", then "kick?.wav" after the trim and "kick.wav" once the illegal character is gone.
juce::String getLegalFileNameFromTyping (const juce::String& typed)
{
    auto name = removeControlCharacters (typed.fromLastOccurrenceOf ("/", false, false)
                                              .fromLastOccurrenceOf ("\\", false, false))
                    .trim();

    // Trimmed a second time because removing characters can expose a space: "? kick" turns into "
    // kick" first.
    name = juce::File::createLegalFileName (name).trim();

    // "." and ".." are legal characters but no name of a file in this folder.
    if (name.containsOnly ("."))
        return {};

    return name;
}

// Everything that can be refused is settled before the transports stop, so a cancelled or illegal
// name does not interrupt playback.
bool renameSourceFile (ProjectItem& item)
{
    auto& services = ApplicationServices::get();
    const auto oldFile = item.getSourceFile();

    if (! isPresent (oldFile))
    {
        services.showWarningMessage (TRANS ("Can't rename"), TRANS ("Couldn't find the file that this clip refers to."));
        return false;
    }

    // Holds the present name for the text box and the user's text afterwards.
    juce::String typed = oldFile.getFileName();

    if (! services.showTextEntryBox (TRANS ("Rename file"),
                                     TRANS ("This will rename the file that this clip refers to.") + "\n\n" + TRANS ("Enter a new name") + ":",
                                     "nm", typed))
        return false;

    const auto legal = getLegalFileNameFromTyping (typed);

    if (legal.isEmpty())
    {
        services.showWarningMessage (TRANS ("Can't rename"), TRANS ("The filename you entered wasn't legal"));
        return false;
    }

    // The old extension wins over a typed one: "kick.aif" typed for "snare.wav" gives "kick.wav".
    // Typing "snare" or "snare.aif" for that file leads back to the old file and ends below
    // without a rename.
    const auto target = oldFile.getSiblingFile (legal).withFileExtension (oldFile.getFileExtension());

    // Compared as the file system does (case matters here): a change of case is a rename.
    if (target == oldFile)
        return false;

    if (target.exists())
    {
        if (! services.showOkCancelBox (TRANS ("Renaming"), TRANS ("A file with that name already exists - is it ok to overwrite this?"),
                                        TRANS ("Overwrite"), TRANS ("Cancel")))
            return false;

        // exists() is true for folders too, and a folder or a write-protected file cannot be
        // replaced even with the user's consent.
        if (target.isDirectory() || ! target.hasWriteAccess())
        {
            services.showWarningMessage (TRANS ("Can't rename"), TRANS ("Couldn't overwrite the existing file"));
            return false;
        }
    }

    // Playback stops and the file is released before the move, so that the engine does not go on
    // using it under the old name.
    auto& host = ProjectHost::get();
    host.stopAllTransports();
    host.releaseFile (oldFile);

    // rename(2) replaces an existing target in one step: when it fails, both files stay.
    const bool moved = std::rename (oldFile.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;

    if (! moved)
    {
        logError ("couldn't rename " + oldFile.getFullPathName() + " to " + target.getFullPathName());
        services.showWarningMessage (TRANS ("Can't rename"),
                                     TRANS ("Couldn't rename the file - check it's not read-only or in use by another application"));
        SelectionManager::refreshAllSelectionManagers();
        return false;
    }

    // Both paths are reported: nothing is at the old one any more, and the new one may have held
    // another file until now.
    host.fileChanged (oldFile);
    host.fileChanged (target);
    // The item follows only after the move has succeeded, so it does not point at a name that was
    // never created.
    item.setSourceFile (target);

    const auto newName = target.getFileNameWithoutExtension();

    // Asked only when the names differ. The file already carries the new name, hence keepFileName;
    // declining still counts as a successful rename.
    if (item.getName() != newName
         && services.showOkCancelBox (TRANS ("Renaming"),
                                      TRANS ("Do you also want to change the name of the clip to \"XZZX\"?").replace ("XZZX", newName),
                                      TRANS ("Rename clip"), TRANS ("Don't rename")))
        item.setName (newName, ProjectItem::keepFileName);

    SelectionManager::refreshAllSelectionManagers();
    return true;
}

}
