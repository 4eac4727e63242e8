/*
 * The dialog lists the songs a server offers and fetches the ticked ones in background jobs. One
 * job asks for the list and passes the reply to setSongList on the message thread, which fills the
 * songs and rebuilds the rows. Pressing the download button starts one DownloadSongJob per ticked
 * song and closes the dialog, so those jobs must manage without it. Each of them downloads to a
 * temporary archive, unpacks it into a new folder and then registers the projects on the message
 * thread. The history of downloaded ids, kept in the user settings, links the two halves: the jobs
 * add to it, and the dialog reads it to hide songs already fetched.
 */
#include "DemoSongDialog.h"
#include "../propertypanels/GenericPropertyComp.h"
#include "../../misc/AsyncURLCaller.h"
#include "../../misc/SetupTaskManager.h"
#include "../../misc/WebAccess.h"

#include <fervaline_engine/model/export/fervaline_ArchiveFile.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_BlockingFunction.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_UserFolders.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

#include <algorithm>

using namespace fervaline_engine;

namespace
{
    // These names both create the rows and identify them in getProperty and setProperty, so the
    // two uses have to stay the same constants.
    const juce::String folderRow ("Project Folder"), newOnlyRow ("Show new songs only");

    void showWarning (const juce::String& text)
    {
        ApplicationServices::get().showNotice ({ ApplicationServices::Notice::Kind::warningBox, TRANS ("Get Demo Songs"), text });
    }

    juce::File chooseStartFolder()
    {
        // The remembered path may be a project file, in which case its folder is used; a path that
        // is not an existing directory gives way to the documents folder.
        auto folder = GlobalFunctions::getLastPath ("projectfile");

        if (folder.existsAsFile())
            folder = folder.getParentDirectory();

        return folder.isDirectory() ? folder : UserFolders::get (UserFolders::Kind::documents);
    }
}

//==============================================================================
DemoSong DemoSong::fromXml (const juce::XmlElement& e)
{
    // An attribute the server left out becomes an empty string or 0. A song without a size is
    // still listed, but download() turns it down.
    DemoSong s;
    s.title = e.getStringAttribute ("title");
    s.id = e.getStringAttribute ("id");
    s.version = e.getIntAttribute ("version");
    s.date = e.getStringAttribute ("date");
    s.size = e.getIntAttribute ("size");
    s.url = e.getStringAttribute ("url");
    return s;
}

//==============================================================================
class DemoSongDialog::GetSongListJob  : public ThreadPoolJobWithProgress
{
public:
    explicit GetSongListJob (DemoSongDialog& d)
        : ThreadPoolJobWithProgress (TRANS ("Get Demo Song List")), dialog (&d)
    {
        // Without a server setting there is no list to ask for (and nothing to say).
        if (WebAccess::getAppRequestsURL (requests).failed())
            requests = {};
    }

    JobStatus runJob() override
    {
        if (requests.isEmpty())
            return jobHasFinished;

        juce::String whyNot;
        auto reply = AsyncURLCaller::fetchXml (requests.withParameter ("request", "getDemoSongs"), false, {}, whyNot,
                                               [this] { return shouldExit(); });

        // The lambda borrows the local reply by reference, so it has to run before this call
        // returns. The user may have closed the dialog during the fetch; the safe pointer is then
        // null and the reply is dropped.
        if (reply != nullptr)
            callOnMessageThreadBlocking ([this, &reply]
            {
                if (dialog != nullptr)
                    dialog->setSongList (*reply);
            });

        return jobHasFinished;
    }

    ~GetSongListJob() override
    {
        // First: the manager's poll may call getProgress until the base's destructor runs, and
        // once this one has ended that is the base's pure function.
        removeFromManager();
    }

    float getProgress() override    { return 0.0f; }

private:
    juce::Component::SafePointer<DemoSongDialog> dialog;    // read on the message thread only
    juce::URL requests;
};

//==============================================================================
DemoSongDialog::DemoSongDialog (bool fetchSongList)
    : OkCancelDialogBox (TRANS ("Get Demo Songs"), TRANS ("Cancel"), TRANS ("Download"), 8, 12, 50),
      demoFolder (chooseStartFolder()),
      downloadedSongIDs (getDownloadedSongIDs())
{
    // Comes before the job is started, so the dialog has its rows, with an empty list, while the
    // server is being asked.
    createPropertyRows();

    if (fetchSongList)
        if (auto* jobs = BackgroundJobManager::getInstance())
            jobs->addJob (new GetSongListJob (*this), true);
}

DemoSongDialog::~DemoSongDialog() = default;

juce::StringArray DemoSongDialog::getDownloadedSongIDs()
{
    // The ids lie in one setting, joined with "|" as addProjects writes them: "12|40" is read as
    // the two ids 12 and 40.
    return juce::StringArray::fromTokens (GlobalFunctions::getSettingValue (SettingKeys::demoDownloadHisory).toString(), "|", {});
}

void DemoSongDialog::createPropertyRows()
{
    auto& set = getPropertySet();
    // The whole set is rebuilt whenever the songs or the filter change, so the old rows have to go
    // first or they would appear twice.
    set.clear();

    auto* list = new ToggleListBoxComponent (*this, TRANS ("No new demo songs"));
    set.addComponent (new GenericPropertyComp (set.getSelection(), list), 0, 0, 8, 10);
    set.addFileProperty (folderRow, TRANS ("Folder for demo projects"), 0, 10, 8, 1, false, 2.0f);
    set.addButtonProperty (newOnlyRow, TRANS ("Whether to show songs already downloaded"), 0, 11, 4, 1, nullptr, 0.0f);

    createContent();
    refreshContent();
}

//==============================================================================
void DemoSongDialog::parseSongList (const juce::String& text)
{
    // The server's answer comes from outside: read within bounds.
    if (auto xml = OutsideXml::parseXml (text, "the list of demo songs"))
        setSongList (*xml);
}

void DemoSongDialog::setSongList (const juce::XmlElement& reply)
{
    // Replaces the old list along with its ticks, and makes pointers handed out earlier by
    // getListedSongs invalid.
    songs.clear();

    for (auto* e : reply.getChildWithTagNameIterator ("DEMOSONG"))
        songs.push_back (DemoSong::fromXml (*e));

    // The comparison is case-sensitive, so "Zebra" comes before "apple"; songs with equal titles
    // keep the server's order.
    std::stable_sort (songs.begin(), songs.end(), [] (const DemoSong& a, const DemoSong& b)
    {
        return a.title.compare (b.title) < 0;
    });

    createPropertyRows();
}

std::vector<DemoSong*> DemoSongDialog::getListedSongs()
{
    // Made anew on each call so that row numbers follow the filter: with songs A, B and C, of
    // which A was downloaded, row 0 is A, or B when only new songs are shown. The pointers lead
    // into songs, so use them at once and do not keep them.
    std::vector<DemoSong*> listed;

    for (auto& s : songs)
        if (! showNewSongsOnly || ! downloadedSongIDs.contains (s.id))
            listed.push_back (&s);

    return listed;
}

int DemoSongDialog::getNumRows()
{
    return (int) getListedSongs().size();
}

juce::String DemoSongDialog::getItemName (int row)
{
    auto listed = getListedSongs();

    // A row number from before the list shrank gets an empty name instead of reading past the end.
    if (! juce::isPositiveAndBelow (row, (int) listed.size()))
        return {};

    return listed[(size_t) row]->title + " (" + juce::File::descriptionOfSizeInBytes (listed[(size_t) row]->size) + ")";
}

void DemoSongDialog::toggleItem (int row)
{
    auto listed = getListedSongs();

    // The tick is stored in the song, not by row, so it stays with its song when the filter
    // renumbers the rows.
    if (juce::isPositiveAndBelow (row, (int) listed.size()))
        listed[(size_t) row]->selected = ! listed[(size_t) row]->selected;
}

bool DemoSongDialog::isItemTicked (int row)
{
    auto listed = getListedSongs();
    return juce::isPositiveAndBelow (row, (int) listed.size()) && listed[(size_t) row]->selected;
}

//==============================================================================
juce::var DemoSongDialog::getProperty (const juce::String& propertyName)
{
    if (propertyName == PropertyId (newOnlyRow).getDisplayText())    return showNewSongsOnly;
    if (propertyName == PropertyId (folderRow).getDisplayText())     return demoFolder.getFullPathName();

    // Any other row gets a void value.
    return {};
}

void DemoSongDialog::setProperty (const juce::String& propertyName, const juce::var& newValue)
{
    if (propertyName == PropertyId (newOnlyRow).getDisplayText())
    {
        showNewSongsOnly = (bool) newValue;
        // The filter changes how many songs are listed, so the rows are built again.
        createPropertyRows();
    }
    else if (propertyName == PropertyId (folderRow).getDisplayText())
    {
        const auto text = newValue.toString();

        // Text that begins with "$browse" is a request for the folder chooser; anything else is
        // taken as a typed path.
        if (text.startsWithIgnoreCase ("$browse"))
        {
            auto chosen = ApplicationServices::get().browseForFolder (TRANS ("Select the directory to use"), demoFolder);

            // An empty File means that no folder was chosen, and the old one stays.
            if (chosen != juce::File())
                demoFolder = chosen;
        }
        else
        {
            // A relative path is ignored, since it would depend on the process's current
            // directory.
            demoFolder = juce::File::isAbsolutePath (text) ? juce::File (text) : demoFolder;
        }

        // Shows the folder now in use, which also puts the old path back after a rejected entry.
        refreshContent();
    }
}

//==============================================================================
bool DemoSongDialog::downloadSelectedSongs()
{
    // Succeeds for a folder that already exists and creates missing parents. Testing it before any
    // job starts means one warning instead of a failure in each download.
    if (! demoFolder.createDirectory())
    {
        showWarning (TRANS ("Can not access project folder"));
        return false;
    }

    int started = 0;

    // Goes through all songs, not just the listed ones, so a song that was ticked and then hidden
    // by the filter is downloaded too.
    for (auto& s : songs)
    {
        if (! s.selected)
            continue;

        if (auto* jobs = BackgroundJobManager::getInstance())
        {
            jobs->addJob (new DownloadSongJob (s, demoFolder), true);
            ++started;
        }
    }

    // With nothing started the dialog stays open, so the user can still tick a song or cancel.
    if (started == 0)
    {
        showWarning (TRANS ("You did not select any songs to download"));
        return false;
    }

    GlobalFunctions::showBubbleMessage (TRANS ("Your download has started. Demo songs will appear in the 'Active Projects' when the download is complete."));
    closeLater();
    return true;
}

void DemoSongDialog::okButtonPressed()
{
    downloadSelectedSongs();
}

void DemoSongDialog::closeButtonPressed()
{
    closeLater();
}

void DemoSongDialog::closeLater()
{
    // Only ends the modal state; the callback attached in show() does the deleting, because the
    // button click that led here is still running inside the dialog. Hiding it makes it disappear
    // at once.
    exitModalState (0);
    setVisible (false);
}

void DemoSongDialog::show()
{
    auto* dialog = new DemoSongDialog();
    dialog->launch();

    // The modal state's end is told after the click that ended it has returned, and also when
    // the program's close-down dismisses the dialog.
    juce::Component::SafePointer<DemoSongDialog> safe (dialog);
    juce::ModalComponentManager::getInstance()->attachCallback (dialog, juce::ModalCallbackFunction::create ([safe] (int)
    {
        // If something else has already deleted the dialog, the safe pointer is null and the
        // delete does nothing.
        delete safe.getComponent();
    }));
}

//==============================================================================
namespace
{
    /** A song's title as a file name: nothing a shell or a quoted path could take for syntax. */
    juce::String getFileNameForTitle (const juce::String& title)
    {
        // A title such as Rock 'n' Roll becomes "Rock n Roll", and one made up only of removed
        // characters, such as "$$$", falls back to the fixed name.
        auto name = juce::File::createLegalFileName (title).removeCharacters ("$`'\"").trim();
        return name.isNotEmpty() ? name : juce::String ("Demo Song");
    }

    juce::File makeArchiveFile (const DemoSong& song)
    {
        auto* holder = getTempFolderHolder();
        auto folder = holder != nullptr ? holder->getTempFolder() : juce::File::getSpecialLocation (juce::File::tempDirectory);
        // The random number keeps jobs for songs with the same title apart, even before either has
        // created its file.
        auto name = juce::String ((juce::uint64) juce::Random::getSystemRandom().nextInt64())
                      + getFileNameForTitle (song.title);

        return folder.getChildFile (name + ArchiveFile::fileExtension)
                     .getNonexistentSibling (true);
    }
}

DemoSongDialog::DownloadSongJob::DownloadSongJob (const DemoSong& s, const juce::File& destination)
    : ThreadPoolJobWithProgress (TRANS ("Downloading Demo Song")),
      song (s), destinationFolder (destination), archiveFile (makeArchiveFile (s))
{
    // The host is worked out once, from the user's server setting; if that gives no address it
    // stays empty and download() refuses to start.
    juce::URL requests;

    if (WebAccess::getAppRequestsURL (requests).wasOk())
        requestsHost = requests.getDomain();
}

DemoSongDialog::DownloadSongJob::~DownloadSongJob()
{
    // First: the manager's poll may call getProgress until the base's destructor runs, and
    // once this one has ended that is the base's pure function.
    removeFromManager();
}

bool DemoSongDialog::DownloadSongJob::download()
{
    // The address is the server's: only its own host is asked, without redirects.
    if (requestsHost.isEmpty() || WebAccess::vetURL (song.url, requestsHost).failed() || song.size <= 0)
        return false;

    juce::int64 received = 0;

    {
        // A FileOutputStream appends to an existing file, so the unused name from makeArchiveFile
        // matters. The inner block closes the stream, writing out its buffer, before unpack()
        // opens the archive.
        juce::FileOutputStream out (archiveFile, 32768);

        if (out.failedToOpen())
            return false;

        auto in = juce::URL (song.url).createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                            .withConnectionTimeoutMs (timeoutMs)
                                                            .withNumRedirectsToFollow (0));

        if (in == nullptr)
            return false;

        // Large reads: each one is a turn of the web stream's transfer loop.
        constexpr int bufferSize = 1 << 16;
        juce::HeapBlock<char> buffer (bufferSize);

        // One byte past the promised size is enough to know the download is wrong.
        while (! shouldExit() && received <= song.size)
        {
            // For a size of 100000 the first read asks for at most 65536 bytes; if all arrive, the
            // next asks for at most 34465, one more than is due. Should that extra byte come,
            // received is 100001, the loop ends and the size test fails.
            auto n = in->read (buffer, (int) juce::jmin ((juce::int64) bufferSize, song.size + 1 - received));

            // Zero or a negative count ends the loop for a finished and a broken transfer alike;
            // the size test after it tells them apart.
            if (n <= 0)
                break;

            out.write (buffer, (size_t) n);
            received += n;
            progress = (float) ((double) received / (double) song.size);
        }
    }

    return received == song.size && ! shouldExit();
}

juce::Array<juce::File> DemoSongDialog::DownloadSongJob::unpack()
{
    ArchiveFile archive (archiveFile);

    if (! archive.isValid())
        return {};

    // Picks a name not yet in use, so downloading a song again unpacks beside the earlier copy and
    // leaves the user's changes there alone.
    auto folder = destinationFolder.getNonexistentChildFile (getFileNameForTitle (song.title), {}, false);
    juce::Array<juce::File> created, projectFiles;

    if (! folder.createDirectory() || ! archive.extractAll (folder, created))
        return {};

    // Set only once everything has been extracted, which is how runJob tells a good archive
    // without project files from one that failed to unpack.
    unpackedFolder = folder;

    for (auto& f : created)
        if (f.hasFileExtension (".fervaline"))
            projectFiles.add (f);

    return projectFiles;
}

void DemoSongDialog::DownloadSongJob::addProjects (const juce::Array<juce::File>& projectFiles)
{
    callOnMessageThreadBlocking ([&]
    {
        auto* projects = ProjectManager::getInstance();

        // A file that yields no project, or a project without items, is passed over and the others
        // still go in.
        for (int i = projectFiles.size(); --i >= 0;)
            if (auto project = projects->addProjectToFolder (projectFiles[i], false, -1, projects->getActiveProjectsFolder()))
                if (auto first = project->getProjectItemAt (0))
                    GlobalFunctions::showProjectItemInProjectsTab (*first);

        // Read afresh from the settings, as another download may have added its id since the
        // dialog opened. Reading and writing within one message-thread call keeps two finishing
        // jobs from overwriting each other's entry.
        auto history = getDownloadedSongIDs();

        if (! history.contains (song.id))
        {
            history.add (song.id);
            GlobalFunctions::setSettingValue (SettingKeys::demoDownloadHisory, history.joinIntoString ("|"));
        }

        if (auto* tasks = SetupTaskManager::getInstance())
            tasks->markTaskCompleted (SetupTaskManager::demoSongsTask);

        GlobalFunctions::showBubbleMessage (TRANS ("Your demo song download has completed."));

        for (auto& f : projectFiles)
        {
            if (auto project = projects->getProjectForFile (f))
            {
                project->createDefaultMediaFolders();
                project->sortMediaIntoFolders();
            }
        }

        // Saved once, after all the projects have been added and their media sorted.
        projects->saveList();
    });
}

juce::ThreadPoolJob::JobStatus DemoSongDialog::DownloadSongJob::runJob()
{
    // The downloaded archive is only a step: whole or not, it goes when the job ends.
    const juce::ScopeGuard deleteArchive { [this] { archiveFile.deleteFile(); } };

    if (! download())
        return jobHasFinished;

    auto projectFiles = unpack();

    // Tests the folder and not projectFiles, so an archive that unpacked without any project file
    // still enters the history and is reported as completed.
    if (unpackedFolder != juce::File())
        addProjects (projectFiles);

    return jobHasFinished;
}
