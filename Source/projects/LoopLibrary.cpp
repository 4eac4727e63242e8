/*
 * Keeps a value tree of audio loops in step with an XML file and with the folders the user has
 * chosen. Construction starts a background load that parses the file and installs the tree;
 * destruction stops a scan still in the pool and then writes the tree back. Until a tree is
 * installed the state is invalid, and saving or adding then does nothing. A scan works on a copy
 * of the tree, so loops added or retagged meanwhile are noted by path and merged in when the
 * scanned tree replaces the live one. Tags come from file metadata first and from words in the
 * names last.
 */
#include "LoopLibrary.h"

#include "LoopScanJob.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/model/edit/fervaline_EditFileWriter.h>
#include <fervaline_engine/model/loops/fervaline_LoopInfo.h>
#include <fervaline_engine/model/loops/fervaline_LoopInfoWavChunk.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_UserFolders.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    namespace Settings = fervaline_engine::SettingKeys;
    using namespace fervaline_engine;

    // These names are the format of the saved file: load() refuses a root other than LOOPS, so
    // renaming one makes existing libraries unreadable or drops their values.
    const juce::Identifier loopsType ("LOOPS"), loopType ("LOOP");
    const juce::Identifier loopPathProperty ("path"), loopSizeProperty ("size"), loopTimeProperty ("time"), loopTagsProperty ("tags");

    // The value goes through text to an int, so "1" is on, while "0", an empty text or a word such
    // as "yes" gives 0 and is off. A bool default of true becomes the text "1" and takes the same
    // way.
    bool isOn (const UserSetting& key)
    {
        return GlobalFunctions::getUserSetting (key).toString().getIntValue() != 0;
    }

    juce::File getMusicFolder()
    {
        return UserFolders::get (UserFolders::Kind::music);
    }

    // Size and time are those at the moment of the call. The item gets no tags here; addLoop sets
    // them afterwards.
    juce::ValueTree createLoopItem (const juce::File& file)
    {
        juce::ValueTree item (loopType);
        item.setProperty (loopPathProperty, file.getFullPathName(), nullptr);
        item.setProperty (loopSizeProperty, juce::jmax ((juce::int64) 0, file.getSize()), nullptr);
        item.setProperty (loopTimeProperty, file.getLastModificationTime().toMilliseconds(), nullptr);
        return item;
    }

    /** The category rows: any of the words as a whole word in the file's or its folder's name. */
    struct CategoryRow
    {
        // Separated by ";" and in lower case, because getCategoryTags lowers the names before it
        // compares them. An entry containing a space is matched as one phrase.
        const char* words;
        const char* tag;
    };

    // The rows are independent, so a file can get several tags, in table order. "808 bass.wav" in
    // a folder "Kicks" gets "Bass" and "Drums", both from the file name: the folder adds nothing,
    // as the "s" after "kick" stops the whole-word match.
    const CategoryRow categoryRows[] =
    {
        { "percussion;gong;shaker;tambourine;conga;bongo;cowbell;clave;vinyl;scratch;chime;rattler", "Percussion" },
        { "keyboard;piano;organ;clavinet;accordion;synth;celestra;harpsicord", "Keyboard" },
        { "guitar;banjo;mandolin;lick;riff;strum", "Guitar" },
        { "bass;303", "Bass" },
        { "string;violin;viola;cello;harp;koto;sitar;doublebass", "Strings" },
        { "woodwind;sax;flute;clarinet;oboe;harmonica;recorder;panflute;bagpipe;bassoon;piccolo", "Woodwinds" },
        { "brass;trumpet;trombone;frenchhorn;tuba;englishhorn;frech horn;engish horn;horn", "Brass" },
        { "vocal;male;female;choir", "Vocal" },
        { "fx;woosh;ambient;ambience", "Sound FX" },
        { "drum;kit;beat;kick;tom;snare;cymbal;hihat;808;909;syncopated", "Drums" },
        { "mallet;steeldrum;vibraphone;marimba;xylophone;kalimba;bell;timpani", "Mallets" },
    };

    // The false is ignoreCase: "Bass" and "bass" count as two different tags, as everywhere in
    // this library.
    void addTagsOf (const LoopInfo& info, juce::StringArray& tags)
    {
        for (int i = 0; i < info.getNumTags(); ++i)
            tags.addIfNotAlreadyThere (info.getTag (i), false);
    }
}

//==============================================================================
/** Reads "LoopLibrary.xml" on a pool thread and installs it (or an empty library). */
class LoopLibrary::LoadTask  : public ThreadPoolJobWithProgress
{
public:
    LoadTask (LoopLibrary& owner)
        : ThreadPoolJobWithProgress ("Loading Loop Library"), library (&owner), file (owner.getLibraryFile()) {}

    ~LoadTask() override        { removeFromManager(); }

    float getProgress() override        { return progress.load(); }

    // File reading and parsing happen here on the pool thread, away from the message thread.
    // Progress moves in two coarse steps, since parsing reports nothing in between.
    JobStatus runJob() override
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto tree = load (file);
        progress = 0.75f;

        // Waits until the tree has been handed over, so the job does not report itself finished
        // before that.
        SetLibraryTree<LoopLibrary> (library, tree).triggerAndWaitForCallback();
        progress = 1.0f;

        const auto elapsed = juce::RelativeTime::milliseconds ((juce::int64) (juce::Time::getMillisecondCounterHiRes() - start));
        juce::Logger::writeToLog ("Loop library loaded " + juce::String (tree.getNumChildren()) + " loops in "
                                  + elapsed.getDescription ("0"));
        return jobHasFinished;
    }

    /** The file's tree, or an empty library; a file that is there but can't be used is kept aside. */
    static juce::ValueTree load (const juce::File& file)
    {
        juce::MemoryBlock bytes;

        // A missing or zero-length file simply means an empty library, with nothing to keep aside.
        if (! file.existsAsFile() || file.getSize() == 0)
            return juce::ValueTree (loopsType);

        if (! file.loadFileAsData (bytes))
        {
            // The library's destructor later writes to this same path, so the old content has to
            // be set aside before an empty tree takes its place.
            keepUnreadableLibraryFile (file, "the file can't be opened");
            return juce::ValueTree (loopsType);
        }

        juce::String error;
        auto tree = OutsideXml::parseTree (bytes.getData(), bytes.getSize(), error);

        if (! tree.isValid() || ! tree.hasType (loopsType))
        {
            // A well-formed file with a foreign root parses without an error text, so that case
            // needs a reason of its own.
            keepUnreadableLibraryFile (file, tree.isValid() ? "its root is " + tree.getType().toString() + ", not LOOPS" : error);
            return juce::ValueTree (loopsType);
        }

        return tree;
    }

private:
    // Weak, because the library can be deleted while the job is still waiting or running. The file
    // is a copy for the same reason: the job can read it without reaching into the library.
    juce::WeakReference<TaggedLibrary> library;
    const juce::File file;
    std::atomic<float> progress { 0.0f };
};

//==============================================================================
LoopLibrary::LoopLibrary()
    : LoopLibrary (GlobalFunctions::getAppDataFolder().getChildFile (libraryFileName))
{
}

// With a job manager present the constructor returns before the file is read, so callers have to
// expect isLoaded() to be false for a while.
LoopLibrary::LoopLibrary (const juce::File& file)
    : libraryFile (file)
{
    startLoading();
}

// currentScan is a bare pointer, so the pool is first asked whether it still holds that job.
// Removal interrupts the job and waits up to 10 seconds for it. The manager is not created just
// for this.
LoopLibrary::~LoopLibrary()
{
    // A scan still going installs nothing into a library that is going.
    if (currentScan != nullptr)
        if (auto* manager = BackgroundJobManager::getInstanceWithoutCreating())
            if (manager->getPool().contains (currentScan))
                manager->getPool().removeJob (currentScan, true, 10000);

    // Comes after the scan has been stopped, so that the tree is not replaced during the write.
    saveAsXml();
}

void LoopLibrary::startLoading()
{
    auto* manager = BackgroundJobManager::getInstance();

    // Without a manager the file is read on the calling thread. load() returns a valid tree in
    // every case, so the library is loaded when this returns.
    if (manager == nullptr)
    {
        setLibraryTree (LoadTask::load (libraryFile));
        return;
    }

    // Listed, linked to the manager (so that it leaves the list when it goes) and run.
    manager->addJob (new LoadTask (*this), true);
}

bool LoopLibrary::isTagProperty (const juce::ValueTree& tree, const juce::Identifier& property)
{
    return property == loopTagsProperty && tree.hasType (loopType);
}

// An item whose tags property is missing reads as empty text and counts as untagged, just like one
// with an empty value.
bool LoopLibrary::isTaggedItem (const juce::ValueTree&, const juce::ValueTree& child)
{
    return child.hasType (loopType) && child[loopTagsProperty].toString().isNotEmpty();
}

bool LoopLibrary::saveAsXml()
{
    // The load has not installed a tree yet, so there is nothing to save. Writing now would
    // replace the user's file with an empty one.
    if (! state.isValid())
        return true;

    auto xml = state.createXml();
    const auto text = xml != nullptr ? xml->toString() : juce::String();
    // Points into the storage of text, which therefore has to live until the write is done.
    auto utf8 = text.toUTF8();

    // sizeInBytes() counts the terminating null, which must not end up in the file: for "abc" it
    // gives 4, and 3 bytes are written.
    if (auto result = EditFileWriter::writeAtomically (libraryFile, utf8.getAddress(), utf8.sizeInBytes() - 1); result.failed())
    {
        logError ("the loop library " + libraryFile.getFullPathName() + " could not be saved: " + result.getErrorMessage());
        return false;
    }

    return true;
}

//==============================================================================
juce::ValueTree LoopLibrary::findLoop (const juce::String& path) const
{
    // A linear search from the end, so the cost grows with the library, and if a path occurs twice
    // the later item is found.
    for (int i = state.getNumChildren(); --i >= 0;)
        if (auto item = state.getChild (i); item.hasType (loopType) && item[loopPathProperty].toString() == path)
            return item;

    return {};
}

bool LoopLibrary::addLoop (const juce::File& file)
{
    if (! state.isValid() || containsLoop (file.getFullPathName()))
        return false;

    auto item = createLoopItem (file);
    // The tags are set before the item joins the tree, so listeners on the tree receive it
    // complete. Reading them opens the file on the calling thread.
    setTags (item, getTagsFromFile (file));
    state.appendChild (item, nullptr);

    // The running scan works on a copy made before this item existed. Without the note,
    // installScannedTree would not know to carry it over.
    if (currentScan != nullptr)
        pathsEditedDuringScan.insert (file.getFullPathName());

    return true;
}

// Notes the path and not the node, because the scanned tree holds different nodes for the same
// files and the merge matches them by path.
void LoopLibrary::tagsChanged (const juce::ValueTree& node)
{
    if (currentScan != nullptr && node.hasType (loopType))
        pathsEditedDuringScan.insert (node[loopPathProperty].toString());
}

//==============================================================================
void LoopLibrary::scanForLoops (bool clearExisting, bool announce)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (currentScan != nullptr)
    {
        GlobalFunctions::showBubbleMessage (TRANS ("Loop scan in progress, cancel the current scan to start a new one"));
        return;
    }

    auto* manager = BackgroundJobManager::getInstance();

    if (manager == nullptr)
        return;

    if (announce)
        GlobalFunctions::showBubbleMessage (TRANS ("Loop scan started (see task list for progress)"));

    // A deep copy, so that the job can change its tree while the user goes on editing the live
    // one.
    auto tree = clearExisting ? juce::ValueTree() : state.createCopy();

    // Covers both a cleared start and a library that is not loaded yet, whose copy is an invalid
    // tree.
    if (! tree.hasType (loopsType))
        tree = juce::ValueTree (loopsType);

    // Notes from an earlier scan must go before currentScan is set, since from then on addLoop and
    // tagsChanged record paths for this scan.
    pathsEditedDuringScan.clear();
    currentScan = new LoopScanJob (*this, tree, LoopScanOptions::fromSettings(), announce);
    manager->addJob (currentScan, true);
}

void LoopLibrary::installScannedTree (juce::ValueTree scanned)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! pathsEditedDuringScan.empty() && state.isValid())
    {
        // An index by path, so that each edited path needs a lookup and not another walk through
        // the scanned items.
        std::map<juce::String, juce::ValueTree> scannedByPath;

        for (auto item : scanned)
            if (item.hasType (loopType))
                scannedByPath[item[loopPathProperty].toString()] = item;

        for (auto& path : pathsEditedDuringScan)
        {
            auto live = findLoop (path);

            // The item has left the live tree since it was noted, so there is no edit to carry
            // over.
            if (! live.isValid())
                continue;

            if (auto found = scannedByPath.find (path); found != scannedByPath.end())
            {
                // Scanned tags come first, then the live ones that are missing: scanned "Bass" and
                // live "Bass", "Dark" become "Bass", "Dark".
                auto united = getTags (found->second);

                for (auto& tag : getTags (live))
                    united.addIfNotAlreadyThere (tag, false);

                setTags (found->second, united);
            }
            else if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            {
                // The scan did not list this loop but its file exists, so the item is kept; an
                // item whose file is gone is dropped. It has to be a copy, as the live item still
                // belongs to the current tree and a ValueTree node can have just one parent.
                scanned.appendChild (live.createCopy(), nullptr);
            }
        }
    }

    pathsEditedDuringScan.clear();
    setLibraryTree (scanned);
}

void LoopLibrary::scanFinished (LoopScanJob* job, bool announce)
{
    // A job that is not the current one must not end the bookkeeping of the scan that is. The
    // pointer is compared, not followed.
    if (currentScan != job)
        return;

    currentScan = nullptr;
    // Already empty after an install. If the scan ended without one, the live tree was never
    // replaced and still holds the edits.
    pathsEditedDuringScan.clear();

    if (announce)
        GlobalFunctions::showBubbleMessage (TRANS ("Finished loop scan"));
}

//==============================================================================
void LoopLibrary::ensureFilesInLoopFolders (juce::StringArray& paths)
{
    const auto searchPath = getSearchPath();

    // True at any depth below a search folder, not just for files directly in it.
    auto isInside = [&searchPath] (const juce::File& file)
    {
        for (auto& folder : searchPath)
            if (file.isAChildOf (folder))
                return true;

        return false;
    };

    // Indexes and not paths, because an import replaces these entries of the caller's array in
    // place.
    juce::Array<int> outside;
    bool someNew = false;

    for (int i = 0; i < paths.size(); ++i)
    {
        // juce::File needs an absolute path, so other entries are left as they are and take no
        // part in the decision.
        if (! juce::File::isAbsolutePath (paths[i]))
            continue;

        if (! isInside (juce::File (paths[i])))
            outside.add (i);
        else if (! containsLoop (paths[i]))
            someNew = true;
    }

    // With all files inside the folders no question is needed; a scan runs if at least one of them
    // has no item yet.
    if (outside.isEmpty())
    {
        if (someNew)
            scanForLoops (false, false);

        return;
    }

    auto mode = getNewLoopMode();

    if (mode == 2)
    {
        const auto choice = askAboutNewLoops != nullptr ? askAboutNewLoops() : askWithAlertWindow();

        // Cancel, or a result that is neither button, leaves the paths and settings alone and
        // starts no scan.
        if (choice.result != 1 && choice.result != 2)
            return;

        // The button numbers are not the stored modes: Import is 1 and becomes mode 0, Add path is
        // 2 and becomes mode 1. The remembered value is the converted one.
        mode = choice.result == 1 ? 0 : 1;

        if (choice.remember)
            setNewLoopMode (mode);
    }

    if (mode == 1)
    {
        juce::StringArray folders;

        // Several files from one folder add that folder once.
        for (auto i : outside)
            folders.addIfNotAlreadyThere (juce::File (paths[i]).getParentDirectory().getFullPathName());

        auto loopPaths = getLoopPaths();

        // Keeps the old last folder and the first new one apart: "/a" plus "/b" becomes "/a;/b".
        // An empty setting gets no leading separator.
        if (loopPaths.isNotEmpty() && ! loopPaths.endsWithChar (';'))
            loopPaths << ';';

        setLoopPaths (loopPaths + folders.joinIntoString (";"));
    }
    else if (mode == 0)
    {
        const auto folder = getUserLoopPaths (true);

        for (auto i : outside)
        {
            auto copy = copyToFreeName (juce::File (paths[i]), folder);

            // A failed copy is logged and its entry keeps the original path; the remaining files
            // are still tried.
            if (copy != juce::File())
                paths.set (i, copy.getFullPathName());
            else
                logError ("the loop " + paths[i] + " could not be copied into " + folder.getFullPathName());
        }
    }

    // The scan runs in the background, so the new items are not in the library yet when this
    // returns.
    scanForLoops (false, false);
}

LoopLibrary::NewLoopsChoice LoopLibrary::askWithAlertWindow()
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::AlertWindow window (TRANS ("Loop Library"), TRANS ("Some of the selected files are not in the loop library"),
                              juce::MessageBoxIconType::QuestionIcon);
    // The window does not own a custom component. Being declared after the window, the button is
    // destroyed first and takes itself out of it.
    juce::ToggleButton remember (TRANS ("Remember my choice"));
    remember.setSize (200, 20);
    window.addCustomComponent (&remember);
    window.addButton (TRANS ("Import"), 1);
    window.addButton (TRANS ("Add path"), 2);
    window.addButton (TRANS ("Cancel"), 3, juce::KeyPress (juce::KeyPress::escapeKey));

    NewLoopsChoice choice;
    choice.result = window.runModalLoop();
    choice.remember = remember.getToggleState();
    return choice;
   #else
    // Without modal loops the default result 3 stands for cancel, so asking has an effect only if
    // setNewLoopsQuestion supplied a question.
    return {};
   #endif
}

//==============================================================================
juce::String LoopLibrary::getLoopPaths()
{
    return GlobalFunctions::getSettingValue (Settings::loopPaths, getMusicFolder().getFullPathName()).toString();
}

void LoopLibrary::setLoopPaths (const juce::String& text)
{
    GlobalFunctions::setSettingValue (Settings::loopPaths, text);
}

int LoopLibrary::getNewLoopMode()
{
    return GlobalFunctions::getUserSetting (Settings::newLoopMode).toString().getIntValue();
}

void LoopLibrary::setNewLoopMode (int mode)
{
    GlobalFunctions::setUserSetting (Settings::newLoopMode, juce::String (mode));
}

juce::File LoopLibrary::getUserLoopPaths (bool createIfMissing)
{
    auto stored = GlobalFunctions::getSettingValue (Settings::userLoopPaths, {}).toString().trim();
    // Empty or relative text falls back to the default folder.
    auto folder = juce::File::isAbsolutePath (stored) ? juce::File (stored)
                                                      : getMusicFolder().getChildFile ("Fervaline Loops");

    // A failure is just logged, so the returned folder need not exist.
    if (createIfMissing && ! folder.isDirectory() && ! folder.createDirectory())
        logError ("the user loop folder " + folder.getFullPathName() + " could not be made");

    return folder;
}

juce::Array<juce::File> LoopLibrary::getSearchPath()
{
    juce::StringArray entries;
    // A ";" within double quotes does not split, so a folder name may contain one if the entry is
    // quoted.
    entries.addTokens (getLoopPaths(), ";", "\"");

    juce::Array<juce::File> folders;

    for (auto entry : entries)
    {
        // The second trim removes spaces that stood inside the quotes.
        entry = entry.trim().unquoted().trim();

        // getChildFile returns an absolute entry unchanged and resolves a relative one against the
        // working directory.
        if (entry.isNotEmpty())
            folders.addIfNotAlreadyThere (juce::File::getCurrentWorkingDirectory().getChildFile (entry));
    }

    const auto userFolder = getUserLoopPaths (false);

    for (auto& folder : folders)
    {
        if (userFolder.isAChildOf (folder))
        {
            folders.addIfNotAlreadyThere (userFolder);
            // Must leave at once: adding to the array can move its storage, which the range loop
            // is still pointing into.
            break;
        }
    }

    return folders;
}

//==============================================================================
LoopScanOptions LoopScanOptions::fromSettings()
{
    LoopScanOptions options;
    options.searchFolders = LoopLibrary::getSearchPath();
    options.rex = isOn (Settings::rexLoops);
    options.appleLoops = isOn (Settings::appleLoops);
    options.acidLoops = isOn (Settings::acidLoops);
    options.waveAiff = isOn (Settings::waveAiffLoops);
    options.mp3OggEtc = isOn (Settings::mp3OggEtcLoops);
    return options;
}

bool LoopScanOptions::keepsFile (const juce::File& file, const std::function<juce::StringPairArray (const juce::File&)>& readMetadata) const
{
    if (rex && file.hasFileExtension ("rex;rcy;rx2"))
        return true;

    if (appleLoops && file.hasFileExtension ("caf"))
        return true;

    // With waveAiff on, the file is taken unopened. With just appleLoops on, it has to carry Apple
    // loop metadata, so a plain AIFF is refused.
    if ((appleLoops || waveAiff) && file.hasFileExtension ("aiff;aif"))
        return waveAiff || readMetadata (file)[juce::AiffAudioFormat::appleDenominator].isNotEmpty();

    // The same pattern for WAV: with acidLoops on and waveAiff off, a "beat.wav" without an acid
    // denominator is refused after its metadata is read.
    if ((waveAiff || acidLoops) && file.hasFileExtension ("wav;w64"))
        return waveAiff || readMetadata (file)[juce::WavAudioFormat::acidDenominator].isNotEmpty();

    // "caf" appears again so that such files are still taken through this switch when appleLoops
    // is off.
    return mp3OggEtc && file.hasFileExtension ("ogg;mp3;flac;au;voc;caf");
}

//==============================================================================
juce::StringArray LoopLibrary::getTagsFromFile (const juce::File& file)
{
    juce::StringArray tags;

    if (file.hasFileExtension ("aiff;aif"))
        tags = getTagsFromAiff (file);

    if (file.hasFileExtension ("wav;bwav;bwf"))
        for (auto& tag : getTagsFromWav (file))
            tags.addIfNotAlreadyThere (tag, false);

    // The fallbacks run only while nothing has been found, so a guess from the names never mixes
    // with tags stored in the file.
    if (tags.isEmpty())
        tags = getTagsFromLoopInfo (file);

    if (tags.isEmpty())
        tags = getCategoryTags (file);

    return tags;
}

juce::StringArray LoopLibrary::getTagsFromAiff (const juce::File& file)
{
    auto reader = createReaderForFile (file);

    if (reader == nullptr)
        return {};

    juce::StringArray tags;
    tags.addTokens (reader->metadataValues[juce::AiffAudioFormat::appleTag], ";", {});

    // The key becomes one more tag: "Drums;Dark;Drums" with key "C" ends as "Drums", "Dark", "C"
    // once duplicates are removed.
    if (auto key = reader->metadataValues[juce::AiffAudioFormat::appleKey]; key.isNotEmpty())
        tags.add (key);

    tags.removeDuplicates (false);
    return tags;
}

juce::StringArray LoopLibrary::getTagsFromWav (const juce::File& file)
{
    auto reader = createReaderForFile (file);

    if (reader == nullptr)
        return {};

    // The toolkit's WAV reader does not see the chunk our writers keep the loop info in.
    LoopInfoWavChunk::addToMetadata (file, reader->metadataValues);
    auto text = reader->metadataValues[LoopInfo::metadataKey];

    if (text.isEmpty())
        return {};

    juce::String error;
    auto tree = OutsideXml::parseTree (text, error);

    if (! tree.isValid())
        return {};

    juce::StringArray tags;
    addTagsOf (LoopInfo (tree, nullptr, false), tags);
    return tags;
}

juce::StringArray LoopLibrary::getTagsFromLoopInfo (const juce::File& file)
{
    juce::StringArray tags;
    addTagsOf (LoopInfo (file), tags);
    return tags;
}

juce::StringArray LoopLibrary::getCategoryTags (const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension().toLowerCase();
    // Just the immediate parent folder counts; folders further up give no tags.
    const auto folder = file.getParentDirectory().getFileName().toLowerCase();
    juce::StringArray tags;

    for (auto& row : categoryRows)
        if (matchesAnyWord (name, row.words) || matchesAnyWord (folder, row.words))
            tags.add (row.tag);

    return tags;
}

bool LoopLibrary::matchesAnyWord (const juce::String& text, const juce::String& words)
{
    juce::StringArray list;
    list.addTokens (words, ";", {});

    for (auto& word : list)
    {
        // An empty entry, as in "a;;b", names no word and must not count as a match.
        if (word.isEmpty())
            continue;

        // A rejected hit does not end the search, which goes on one character later: in "snarekick
        // kick" the hit at 5 fails because of the "e" before it, and the one at 10 matches.
        for (int at = text.indexOf (word); at >= 0; at = text.indexOf (at + 1, word))
        {
            const auto before = at > 0 ? text[at - 1] : juce::juce_wchar (' ');
            // At the end of the text this reads the terminating null, which is neither letter nor
            // digit. An underscore is neither as well, so "kick_01" matches "kick" while "kick01"
            // does not.
            const auto after = text[at + word.length()];

            if (! juce::CharacterFunctions::isLetterOrDigit (before) && ! juce::CharacterFunctions::isLetterOrDigit (after))
                return true;
        }
    }

    return false;
}

void LoopLibrary::updateTagsFromFile (juce::ValueTree& item, const juce::File& file)
{
    auto tags = getTags (item);
    const auto before = tags.size();

    for (auto& tag : getTagsFromFile (file))
        tags.addIfNotAlreadyThere (tag, false);

    // Tags are only ever added here, so an equal count means nothing changed and the item is not
    // written to.
    if (tags.size() != before)
        setTags (item, tags);
}

std::unique_ptr<juce::AudioFormatReader> LoopLibrary::createReaderForFile (const juce::File& file)
{
    auto& formats = AudioFileFormatManager::getInstance().getReadFormats();

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);

        if (! format->canHandleFile (file))
            continue;

        // Opened anew for each format tried, so that each starts reading at the beginning of the
        // file.
        auto stream = std::make_unique<juce::FileInputStream> (file);

        // Ends the whole search, as the next format would have to open the same file.
        if (! stream->openedOk())
            return {};

        // The buffer takes over the file stream and deletes it along with itself.
        auto buffered = std::make_unique<juce::BufferedInputStream> (stream.release(), 65536, true);

        // On failure the stream stays ours (deleteStreamIfOpeningFails is off).
        if (auto* reader = format->createReaderFor (buffered.get(), false))
        {
            // The reader owns the stream from here on; without the release it would be deleted
            // twice.
            buffered.release();
            return std::unique_ptr<juce::AudioFormatReader> (reader);
        }
    }

    return {};
}

juce::File LoopLibrary::copyToFreeName (const juce::File& source, const juce::File& folder)
{
    auto target = folder.getChildFile (source.getFileName());

    // Numbering starts at 2: with "beat.wav" and "beat (2).wav" taken, the copy becomes "beat
    // (3).wav". A folder of that name counts as taken too.
    for (int i = 2; target.exists(); ++i)
        target = folder.getChildFile (source.getFileNameWithoutExtension() + " (" + juce::String (i) + ")" + source.getFileExtension());

    if (! source.existsAsFile() || ! source.copyFileTo (target))
        return {};

    return target;
}
