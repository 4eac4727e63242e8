/*
 * Finds interface translations on a wiki, downloads them and installs them as language files. The
 * requests server names the wiki's address, which is kept once found; pages are then read as XML
 * and searched by tag or attribute. There are two ways to a download: the menu object lists the
 * languages and lets the user pick, while the status check waits for the same kind of list,
 * compares times and fetches a newer page by itself. Pages are read in pool jobs, and a finished
 * file is installed on the message thread. A job added with false still belongs to its maker, who
 * must take it out of the pool before it is deleted.
 */
#include "OnlineTranslationTools.h"
#include "../../misc/AsyncURLCaller.h"
#include "../../misc/Translations.h"
#include "../../misc/WebAccess.h"

#include "../../misc/LanguageFileList.h"
#include "../../misc/SpinningWaitComponent.h"
#include "../StandardButton.h"

#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <algorithm>

#include <vector>

namespace
{
    // A null job means the work runs outside the pool, where nobody can ask it to stop.
    bool mustStop (juce::ThreadPoolJob* job)
    {
        return job != nullptr && job->shouldExit();
    }

    /** Pre-order through the tree from the start element: the first element the test accepts. */
    template <typename Test>
    juce::XmlElement* findFirst (juce::XmlElement* start, juce::ThreadPoolJob* job, Test&& test)
    {
        // An explicit stack: pages from outside may nest deeper than the call stack should go.
        std::vector<juce::XmlElement*> toVisit;

        if (start != nullptr)
            toVisit.push_back (start);

        while (! toVisit.empty())
        {
            // Tested before each element, so a stop takes effect quickly even on a large page. The
            // null it gives looks the same as "not found"; a caller that must tell them apart asks
            // the job.
            if (mustStop (job))
                return nullptr;

            auto* e = toVisit.back();
            toVisit.pop_back();

            if (test (*e))
                return e;

            // Children go on in page order and that part of the stack is then reversed. With
            // children a, b and c it reads c, b, a from the bottom up, so a comes off first and
            // its own children are visited before b.
            const auto firstChild = toVisit.size();

            for (auto* child : e->getChildIterator())
                toVisit.push_back (child);

            std::reverse (toVisit.begin() + (std::ptrdiff_t) firstChild, toVisit.end());
        }

        return nullptr;
    }

    // Collects the text of inner elements too, so a link with a bold word in it still gives its
    // full name.
    juce::String getNestedText (const juce::XmlElement& e)
    {
        return e.getAllSubText();
    }

    /** Takes an owned list job out of the pool before it goes; one still running after 30 s is
        left behind rather than deleted under the pool's feet. */
    template <typename Job>
    void removeListJob (std::unique_ptr<Job>& job)
    {
        auto* jobs = fervaline_engine::BackgroundJobManager::getInstanceWithoutCreating();

        // A job the pool does not hold is not being run, so its owner can delete it in the usual
        // way.
        if (job == nullptr || jobs == nullptr || ! jobs->getPool().contains (job.get()))
            return;

        // Asks a running job to stop and waits for it. The jobs test shouldExit() between their
        // steps, which keeps this wait short in the usual case.
        if (! jobs->getPool().removeJob (job.get(), true, 30000))
        {
            fervaline_engine::logError ("A translations list job did not stop within 30 s");
            job.release();
        }
    }

    // The byte limit is the one isUsableTranslation() applies to a translation's text as well.
    AsyncURLCaller::Limits getPageLimits()
    {
        return { 15000, OnlineTranslationTools::maxReplyBytes };
    }
}

//==============================================================================
OnlineTranslationTools::OnlineTranslationTools() = default;

OnlineTranslationTools::~OnlineTranslationTools()
{
    // Clears the singleton's stored pointer, so that nobody is handed an object that has been
    // deleted.
    clearSingletonInstance();
}

// "Brazilian Portuguese" gives the file name "brazilian portuguese.lang" and the page title
// "Brazilian_Portuguese". The local file is left unset; GetTranslationsJob fills it in when such a
// file exists. The name becomes a file name, so that job passes it through makeSafeLanguageName()
// first.
OnlineTranslationTools::TranslationInfo OnlineTranslationTools::TranslationInfo::fromName (const juce::String& languageName)
{
    TranslationInfo info;
    info.name = languageName;
    info.fileName = languageName.toLowerCase() + ".lang";
    info.pageTitle = languageName.replaceCharacter (' ', '_');
    return info;
}

//==============================================================================
juce::URL OnlineTranslationTools::getTranslationsListUrl()
{
    // One request at a time: jobs that ask while it runs wait for its answer.
    const std::lock_guard<std::mutex> lock (listUrlLock);

    // A failed fetch gives an empty URL, so the next caller tries again; a found address is kept
    // for the life of this object.
    if (listUrl.isEmpty())
        listUrl = fetchTranslationsListUrl();

    return listUrl;
}

// Asks the requests server for "translations" and takes the "url" attribute of a TRANSLATIONS_URL
// reply. Each failure is logged here and gives an empty URL, so callers can stop without logging
// it again.
juce::URL OnlineTranslationTools::fetchTranslationsListUrl()
{
    juce::URL requests;

    if (auto found = WebAccess::getAppRequestsURL (requests); found.failed())
    {
        fervaline_engine::logError ("Can't find the translations: " + found.getErrorMessage());
        return {};
    }

    juce::String whyNot;
    auto reply = AsyncURLCaller::fetchXml (requests.withParameter ("request", "translations"), true, getPageLimits(), whyNot);

    if (reply == nullptr || ! reply->getTagName().equalsIgnoreCase ("TRANSLATIONS_URL"))
    {
        fervaline_engine::logError ("Can't find the translations: " + (reply == nullptr ? whyNot : "the reply was " + reply->getTagName()));
        return {};
    }

    // The address comes from outside: only a web page on the requests' own host is followed.
    auto address = reply->getStringAttribute ("url");

    if (auto vetted = WebAccess::vetURL (address, requests.getDomain()); vetted.failed())
    {
        fervaline_engine::logError ("The translations address \"" + address + "\" was refused: " + vetted.getErrorMessage());
        return {};
    }

    return juce::URL (address);
}

juce::URL OnlineTranslationTools::getTranslationsPageUrl()
{
    // Drops the parameters the listed address came with. If it carried a "title" of its own,
    // adding the wanted page's title would otherwise leave two of them.
    return juce::URL (getTranslationsListUrl().toString (false));
}

juce::URL OnlineTranslationTools::getTranslationPageUrl (const TranslationInfo& info)
{
    return getTranslationsPageUrl().withParameter ("title", info.pageTitle);
}

std::unique_ptr<juce::XmlElement> OnlineTranslationTools::readPage (const juce::URL& url, juce::ThreadPoolJob* job)
{
    // The address is empty when the wiki could not be found, which has been logged by then. Adding
    // a title does not change that, so the test also covers the URLs of single pages.
    if (url.isEmpty())
        return {};

    juce::String whyNot;
    // The last argument lets a stopped job break off the request instead of waiting for the reply.
    auto page = AsyncURLCaller::fetchXml (url, false, getPageLimits(), whyNot, [job] { return mustStop (job); });

    // A read that ended because the job was told to stop is no error and is not logged.
    if (page == nullptr && ! mustStop (job))
        fervaline_engine::logError ("Can't read the translations page " + url.toString (true) + ": " + whyNot);

    return page;
}

juce::StringArray OnlineTranslationTools::getAvailableTranslations (juce::ThreadPoolJob* job)
{
    juce::StringArray names;
    auto listPage = getTranslationsPageUrl();

    if (listPage.isEmpty())
        return names;

    auto page = readPage (listPage.withParameter ("title", "Translations"), job);
    // The marked element sits inside the heading, while the list follows the heading itself, so
    // the search goes up one level and then on to the next "ul". Each step accepts the null of the
    // one before: an unread page or a changed layout ends as an empty list of names.
    auto* heading = findXmlElementWithAttributeWithValue (page.get(), "id", "Select_Your_Language", job);
    auto* parent = findParentElement (page.get(), heading, job);
    auto* list = parent != nullptr ? parent->getNextElementWithTagName ("ul") : nullptr;

    if (list != nullptr)
    {
        for (auto* item : list->getChildIterator())
        {
            // Leaves a partial list. GetTranslationsJob tests for the stop again before it uses
            // the names.
            if (mustStop (job))
                break;

            if (! item->getTagName().equalsIgnoreCase ("li"))
                continue;

            // Takes a link directly under the item; an item without one adds no name.
            if (auto* link = item->getChildByName ("a"))
                names.add (getNestedText (*link));
        }
    }

    names.sort (true);
    return names;
}

juce::String OnlineTranslationTools::getTranslationContent (const juce::XmlElement* page, juce::ThreadPoolJob* job)
{
    // The cast serves the search functions, which take non-const elements; nothing here changes
    // the page.
    auto* content = findXmlElementWithAttributeWithValue (const_cast<juce::XmlElement*> (page), "id", "mw-content-text", job);
    auto* pre = content != nullptr ? findXmlElementWithTagName ("pre", content, job) : nullptr;

    // Just the first "pre" of the content is considered, and its id must match exactly. A page
    // that puts another block before the translation therefore gives an empty text.
    if (pre == nullptr || pre->getStringAttribute ("id") != "translation")
        return {};

    return getNestedText (*pre);
}

// Time 0 stands for "unknown". GetTranslationTimeJob downloads only when the online time is
// greater than the local one, so an unreadable footer leads to no download.
juce::Time OnlineTranslationTools::getTranslationTime (const juce::XmlElement* page, juce::ThreadPoolJob* job)
{
    auto* footer = findXmlElementWithAttributeWithValue (const_cast<juce::XmlElement*> (page), "id", "footer-info-lastmod", job);

    if (footer == nullptr)
        return juce::Time (0);

    const juce::String lead ("This page was last modified on ");
    auto text = getNestedText (*footer).trim();
    // A footer in other words says nothing about the time.
    if (! text.contains (lead))
        return juce::Time (0);

    auto date = text.fromFirstOccurrenceOf (lead, false, false);

    // Fixed places: "yyyy-mm-dd, at hh:mm:ss"; a field without a number counts 0.
    auto field = [&date] (int start, int end) { return date.substring (start, end).getIntValue(); };

    // In "2014-03-09, at 17:05:42" the year is at 0 to 3, the month at 5 and 6, the day at 8 and
    // 9, and the clock's fields start at 15, 18 and 21.
    const int year = field (0, 4), month = field (5, 7), day = field (8, 10);

    // Without a date there is no time: zeros would make a date two thousand years back.
    if (year <= 0 || month < 1 || month > 12 || day < 1 || day > 31)
        return juce::Time (0);

    // juce::Time counts months from 0, so March, read as 3, is passed as 2. The closing true takes
    // the fields as local time.
    return juce::Time (year, month - 1, day, field (15, 17), field (18, 20), field (21, 23), 0, true);
}

bool OnlineTranslationTools::saveTranslationToFile (TranslationInfo& info, const juce::String& content)
{
    if (content.isEmpty())
        return false;

    // The name comes from the wiki: nothing in it may lead out of the folder.
    const auto& name = info.fileName;

    if (name.isEmpty() || name.containsAnyOf ("/\\") || name.contains ("..") || name.containsChar (0))
    {
        fervaline_engine::logError ("A translation file name was refused: " + name);
        return false;
    }

    auto folder = getTranslationsFolder();
    auto target = folder.getChildFile (name);

    // A second test after the one on the name: the resolved file must lie directly in the
    // translations folder. The folder is created here if it does not exist yet.
    if (target.getParentDirectory() != folder || ! folder.createDirectory())
        return false;

    // Set before anything is written, so a caller must go by the returned bool and not by this
    // field.
    info.localFile = target.getFullPathName();

    // The text goes to a temporary file first and replaces the target only when complete, so a
    // failed write leaves an earlier translation as it was.
    juce::TemporaryFile temp (target);

    {
        // The block closes the stream before the replacement below; Windows may refuse to move a
        // file that is still open.
        juce::FileOutputStream out (temp.getFile(), 16384);

        if (! out.openedOk())
            return false;

        out.write (content.toRawUTF8(), content.getNumBytesAsUTF8());
        // The stream buffers its output, so a full disk may show only now; the status is read
        // after the flush for that reason.
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

void OnlineTranslationTools::showTranslationsWebsite()
{
    // The maker's site, else the requests server, whose host is the maker's too.
    auto site = WebAccess::getWebsiteAddress();
    WebAccess::Server server;

    if (site.isEmpty()
         && WebAccess::parseServer (fervaline_engine::GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::appRequestsHost).toString(),
                                    server).wasOk())
        site = server.getBaseAddress();

    if (site.isEmpty())
    {
        fervaline_engine::GlobalFunctions::showBubbleMessage (WebAccess::getNotSetMessage (fervaline_engine::SettingKeys::appRequestsHost));
        return;
    }

    // Trimming the end keeps a site address that closes with a slash from getting two in a row.
    WebAccess::openWebsite (site.trimCharactersAtEnd ("/") + "/translations");
}

// Starts the background check and returns the language it is for. An empty result means no check
// was started, either because the language is English or because there is no job manager.
juce::String OnlineTranslationTools::checkTranslationStatus()
{
    getLanguageFileList();
    auto language = getUserLanguage();

    if (language == "English")
        return {};

    auto* jobs = fervaline_engine::BackgroundJobManager::getInstance();

    if (jobs == nullptr)
        return {};

    jobs->addJob (new CheckTranslationSatusJob (language), true);
    return language;
}

//==============================================================================
juce::String OnlineTranslationTools::makeSafeLanguageName (const juce::String& wikiName)
{
    // "../Deutsch" loses its slash and becomes "..Deutsch", then "Deutsch" once the dots are gone.
    // A name made of nothing but ".." ends up empty, and GetTranslationsJob skips it.
    auto name = juce::File::createLegalFileName (wikiName.trim()).removeCharacters ("/\\");

    while (name.contains (".."))
        name = name.replace ("..", {});

    return name.trim();
}

// The text must parse as a language file and carry a language name. This keeps some other page's
// text from being saved as a translation. The size is measured in UTF-8 bytes, not in characters.
bool OnlineTranslationTools::isUsableTranslation (const juce::String& content)
{
    if (content.isEmpty() || (size_t) content.getNumBytesAsUTF8() > maxReplyBytes)
        return false;

    auto strings = parseTranslationText (content);
    return strings != nullptr && strings->getLanguageName().trim().isNotEmpty();
}

// The returned object deletes itself when its menu has been answered or the list turned out empty,
// so the caller must not delete it and should not rely on the pointer later. Null means no
// requests server could be worked out, which the user has been told.
OnlineTranslationTools::UpdatingTranslationMenu* OnlineTranslationTools::showTranslationsMenu()
{
    juce::URL requests;

    if (auto found = WebAccess::getAppRequestsURL (requests); found.failed())
    {
        fervaline_engine::GlobalFunctions::showBubbleMessage (found.getErrorMessage());
        return nullptr;
    }

    return new UpdatingTranslationMenu();
}

//==============================================================================
OnlineTranslationTools::GetTranslationsJob::GetTranslationsJob (InfoList& l)
    : ThreadPoolJobWithProgress (TRANS ("Finding Translations")), list (l)
{
}

OnlineTranslationTools::GetTranslationsJob::~GetTranslationsJob()
{
    removeFromManager();
}

juce::ThreadPoolJob::JobStatus OnlineTranslationTools::GetTranslationsJob::runJob()
{
    progress = 0.25f;
    juce::StringArray localNames;

    // Gathered once before the names are fetched, so each language can be matched with its file
    // without another look at the disk.
    for (auto& f : getTranslationsFolder().findChildFiles (juce::File::findFiles, false, "*.lang"))
        localNames.add (f.getFileName());

    progress = 0.5f;
    auto names = getInstance()->getAvailableTranslations (this);
    progress = 0.75f;

    // Its owner is waiting to take it out of the pool: the list may be going.
    if (shouldExit())
        return jobHasFinished;

    for (auto& wikiName : names)
    {
        // The names come from outside and become file names.
        auto name = makeSafeLanguageName (wikiName);

        if (name.isEmpty())
            continue;

        auto info = TranslationInfo::fromName (name);

        // Gives GetTranslationTimeJob the file whose time it compares with the page's.
        if (localNames.contains (info.fileName))
            info.localFile = getTranslationsFolder().getChildFile (info.fileName).getFullPathName();

        // Locked for one addition at a time, since other threads may be taking copies of the list.
        const juce::ScopedLock sl (list.lock);
        list.infos.add (info);
    }

    progress = 1.0f;
    // Reaches the listeners later, on the message thread, which is how UpdatingTranslationMenu
    // learns that the names are ready. A job told to stop returns above and sends nothing.
    // CheckTranslationSatusJob does not listen; it watches the pool instead.
    sendChangeMessage();
    return jobHasFinished;
}

//==============================================================================
OnlineTranslationTools::GetTranslationTimeJob::GetTranslationTimeJob (const TranslationInfo& i, bool download)
    : ThreadPoolJobWithProgress (TRANS ("Looking for Updated Translations")), info (i), downloadIfNewer (download)
{
}

OnlineTranslationTools::GetTranslationTimeJob::~GetTranslationTimeJob()
{
    removeFromManager();
}

juce::ThreadPoolJob::JobStatus OnlineTranslationTools::GetTranslationTimeJob::runJob()
{
    progress = 0.25f;
    auto* tools = getInstance();
    auto page = tools->readPage (tools->getTranslationPageUrl (info), this);
    progress = 0.5f;

    if (page != nullptr)
        info.onlineTime = getTranslationTime (page.get(), this).toMilliseconds();

    progress = 0.75f;
    // Without a local file this is 0, so a page with a known time counts as newer.
    auto localTime = info.localFile.isNotEmpty() ? juce::File (info.localFile).getLastModificationTime().toMilliseconds() : 0;

    // With a local time of 1000 ms, a page time of 1001 starts a download and a page time of 1000
    // does not. The download is a job of its own, owned by the pool, with its own copy of the
    // info, so this job can end at once.
    if (downloadIfNewer && ! shouldExit() && info.onlineTime > localTime)
        if (auto* jobs = fervaline_engine::BackgroundJobManager::getInstance())
            jobs->addJob (new DownloadTranslationJob (info, true), true);

    progress = 1.0f;
    return jobHasFinished;
}

//==============================================================================
struct OnlineTranslationTools::DownloadTranslationJob::Installation
{
    // Shared by the download job and the message thread, each holding a reference. The fields are
    // filled before the call is posted and only read after that, so they need no lock.
    TranslationInfo info;
    bool saved = false, makeCurrent = false;
    // Signalled at the end of install(), after a failure too, so the waiting job gets free in both
    // cases.
    juce::WaitableEvent done;
};

OnlineTranslationTools::DownloadTranslationJob::DownloadTranslationJob (const TranslationInfo& i, bool current)
    : ThreadPoolJobWithProgress (TRANS ("Downloading Translation")), info (i), makeCurrent (current)
{
}

OnlineTranslationTools::DownloadTranslationJob::~DownloadTranslationJob()
{
    removeFromManager();
}

juce::ThreadPoolJob::JobStatus OnlineTranslationTools::DownloadTranslationJob::runJob()
{
    progress = 0.25f;
    auto* tools = getInstance();
    auto page = tools->readPage (tools->getTranslationPageUrl (info), this);

    if (page != nullptr && ! shouldExit())
    {
        progress = 0.5f;
        auto content = getTranslationContent (page.get(), this);
        progress = 0.75f;

        if (content.isNotEmpty())
        {
            juce::Logger::writeToLog ("Downloading language file: " + info.name);

            auto installation = std::make_shared<Installation>();
            installation->makeCurrent = makeCurrent;

            // The text will replace what the interface says: only a real translation is kept.
            if (isUsableTranslation (content))
                installation->saved = saveTranslationToFile (info, content);
            else
                fervaline_engine::logError ("The downloaded text of " + info.name + " is not a translation file");

            // Copied after the save, because saveTranslationToFile() fills in the local path that
            // install() needs.
            installation->info = info;

            // The call holds the installation too: a job told to stop may end before it runs.
            juce::MessageManager::callAsync ([installation] { install (*installation); });

            // Waits in steps of half a second, so a request to stop is noticed even when the
            // message thread is busy and has not run install() yet.
            while (! installation->done.wait (500))
                if (shouldExit())
                    break;
        }
    }

    progress = 1.0f;
    return jobHasFinished;
}

// Runs on the message thread, since it changes the interface's language or shows a box. The signal
// comes last, so the job does not report itself finished before the language file has been added.
void OnlineTranslationTools::DownloadTranslationJob::install (Installation& installation)
{
    if (installation.saved)
        addLanguageFile (juce::File (installation.info.localFile), installation.makeCurrent);
    else
        fervaline_engine::ApplicationServices::get().showWarningMessage (TRANS ("Unable to Download Language File"),
                                                                         TRANS ("There was a problem downloading the language file, please try again later"));

    installation.done.signal();
}

//==============================================================================
OnlineTranslationTools::CheckTranslationSatusJob::CheckTranslationSatusJob (const juce::String& language)
    : ThreadPoolJobWithProgress (TRANS ("Checking Current Language For Updates")), languageName (language),
      listJob (std::make_unique<GetTranslationsJob> (list))
{
    // Queued here, before checkTranslationStatus() puts this job in the pool. When runJob() later
    // finds the list job gone from the pool, it has therefore finished rather than not begun.
    if (auto* jobs = fervaline_engine::BackgroundJobManager::getInstance())
        jobs->addJob (listJob.get(), false);
}

OnlineTranslationTools::CheckTranslationSatusJob::~CheckTranslationSatusJob()
{
    // The list job writes into this object's list, so it must leave the pool while the members
    // still exist.
    removeListJob (listJob);
    removeFromManager();
}

juce::ThreadPoolJob::JobStatus OnlineTranslationTools::CheckTranslationSatusJob::runJob()
{
    progress = 0.25f;

    if (auto* jobs = fervaline_engine::BackgroundJobManager::getInstance(); jobs != nullptr && jobs->getPool().contains (listJob.get()))
    {
        if (shouldExit())
            return jobHasFinished;

        // The pool runs a job that asks again at once: a short pause keeps this one from spinning.
        juce::Thread::sleep (20);
        // Going back to the queue frees the thread between looks. Waiting here instead could hold
        // up the list job itself if the pool had no other thread to spare.
        return jobNeedsRunningAgain;
    }

    progress = 0.5f;

    // The name must match the user's language exactly; with no match the job ends without a
    // download. The entry already carries the local file's path, which the time comparison needs.
    for (auto& info : list.getCopy())
        if (info.name == languageName)
            if (auto* jobs = fervaline_engine::BackgroundJobManager::getInstance())
                jobs->addJob (new GetTranslationTimeJob (info, true), true);

    progress = 1.0f;
    return jobHasFinished;
}

//==============================================================================
namespace
{
    /** The wait menu's one item: a spinner. */
    struct SpinnerItem  : public juce::PopupMenu::CustomComponent
    {
        // With false, a click on the spinner does not count as choosing the item.
        SpinnerItem() : juce::PopupMenu::CustomComponent (false)
        {
            addAndMakeVisible (spinner);
        }

        void getIdealSize (int& w, int& h) override     { w = 160; h = 40; }
        void resized() override                         { spinner.setBounds (getLocalBounds().withSizeKeepingCentre (30, 30)); }

        SpinningWaitComponent spinner;
    };
}

OnlineTranslationTools::UpdatingTranslationMenu::WaitMenu::WaitMenu (UpdatingTranslationMenu& o, juce::Rectangle<int> area)
    : owner (o)
{
    menu.addCustomItem (1, std::make_unique<SpinnerItem>(), nullptr, TRANS ("Finding Translations"));

    // The area is empty when no button was under the mouse, and the menu then opens at the mouse
    // position.
    auto options = area.isEmpty() ? juce::PopupMenu::Options().withMousePosition()
                                  : juce::PopupMenu::Options().withTargetScreenArea (area);

    // The menu may answer after this object has gone; the pointer then reads null and the answer
    // is dropped.
    juce::Component::SafePointer<WaitMenu> self (this);

    menu.showMenuAsync (options, [self] (int)
    {
        // Closed by the user (a wait menu we deleted ourselves has no one left to tell).
        if (auto* w = self.getComponent(); w != nullptr && ! w->closing)
            w->owner.waitMenuClosedByUser();
    });
}

OnlineTranslationTools::UpdatingTranslationMenu::WaitMenu::~WaitMenu()
{
    // Set before the menus are dismissed: an answer that arrives during this destructor still
    // finds the object and would otherwise be taken for the user's closing it.
    closing = true;
    // Closes whatever pop-up menus are open, not just this one.
    juce::PopupMenu::dismissAllActiveMenus();
}

OnlineTranslationTools::UpdatingTranslationMenu::UpdatingTranslationMenu (bool withWaitMenu)
    : listJob (std::make_unique<GetTranslationsJob> (list))
{
    auto& desktop = juce::Desktop::getInstance();

    // Remembers where the button that was clicked is, so the wait menu can open beside it.
    if (auto* under = desktop.getMainMouseSource().getComponentUnderMouse())
        if (auto* button = dynamic_cast<StandardButton*> (under))
            targetArea = button->getScreenBounds();

    // Added before the job is queued, so that a list that arrives quickly still finds its
    // listener.
    listJob->addChangeListener (this);

    if (auto* jobs = fervaline_engine::BackgroundJobManager::getInstance())
        jobs->addJob (listJob.get(), false);

    // Without a display there is nowhere to show a menu; the list is fetched all the same.
    if (withWaitMenu && desktop.getDisplays().getPrimaryDisplay() != nullptr)
        waitMenu = std::make_unique<WaitMenu> (*this, targetArea);
}

OnlineTranslationTools::UpdatingTranslationMenu::~UpdatingTranslationMenu()
{
    // Must come before removeListJob(), which leaves the pointer null when the job does not stop
    // in time.
    listJob->removeChangeListener (this);
    removeListJob (listJob);
    waitMenu = nullptr;
}

// Called from the wait menu's own callback, so the wait menu is deleted on a later turn and not
// under the function that is still running.
void OnlineTranslationTools::UpdatingTranslationMenu::waitMenuClosedByUser()
{
    // The list still comes; its menu shows when it arrives.
    juce::MessageManager::callAsync ([self = juce::WeakReference<UpdatingTranslationMenu> (this)]
    {
        if (self != nullptr)
            self->waitMenu = nullptr;
    });
}

// Runs on the message thread once the list job has finished. Either the names are offered in a
// menu, or the user is told why there are none and the object goes.
void OnlineTranslationTools::UpdatingTranslationMenu::changeListenerCallback (juce::ChangeBroadcaster*)
{
    waitMenu = nullptr;

    if (list.getCopy().isEmpty())
    {
        auto host = WebAccess::getWebsiteDisplayName();

        if (host.isEmpty())
            host = fervaline_engine::GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::appRequestsHost).toString();

        // The address tells the two cases apart: without one the server or wiki could not be
        // reached, with one the page held no names.
        auto message = getInstance()->getTranslationsListUrl().isEmpty()
                         ? TRANS ("There appears to be a problem contacting XZZX. Please verify you are connected to the Internet and try again")
                         : TRANS ("Couldn't find any translation files online, please check online at XZZX for more details");

        // The host goes in after translation, so the translated sentences keep the XZZX mark where
        // their own word order wants it.
        fervaline_engine::ApplicationServices::get().showWarningMessage (TRANS ("Unable to Find Language Files"), message.replace ("XZZX", host));
        // Deletion is put off because this call comes from the list job, which the object owns.
        deleteSoon();
        return;
    }

    showMenu();
}

void OnlineTranslationTools::UpdatingTranslationMenu::showMenu()
{
    juce::PopupMenu menu;
    int id = 0;

    // Ids start at 1 because a menu closed without a choice answers 0; id n stands for entry n - 1
    // of the list.
    for (auto& info : list.getCopy())
        menu.addItem (++id, info.name);

    // On a later turn: the list job's message must finish first, and the menu answers by weak
    // reference, as the object may have gone by then.
    juce::MessageManager::callAsync ([self = juce::WeakReference<UpdatingTranslationMenu> (this), menu]
    {
        if (self == nullptr)
            return;

        auto result = fervaline_engine::ApplicationServices::get().showMenu (menu);

        if (self != nullptr)
            self->performPopupMenuAction (result);
    });
}

void OnlineTranslationTools::UpdatingTranslationMenu::performPopupMenuAction (int result)
{
    // The list job has finished adding by the time a menu shows, so this copy has the order the
    // ids were given in. With three languages, result 2 picks entry 1; results 0 and 4 pick
    // nothing and the object just goes.
    auto infos = list.getCopy();

    if (result >= 1 && result - 1 < infos.size())
    {
        // The job keeps its own copy of the entry, so it can outlive this object and its list.
        if (auto* jobs = fervaline_engine::BackgroundJobManager::getInstance())
            jobs->addJob (new DownloadTranslationJob (infos.getReference (result - 1), true), true);

        fervaline_engine::ApplicationServices::get().showWarningMessage (TRANS ("Downloading Language"),
            TRANS ("The selected will be applied once the download has completed.\r\n"
                   "Fervaline language files are automatically generated by machine translation, however, they are constantly being "
                   "improved and updated online. You can make sure you stay up to date by setting the \"Check For Language Updates\" "
                   "option to \"At startup\".\r\n"
                   "Additionally you can help improve the language files yourself by clicking the \"Go to Translations Wiki\" button "
                   "in the \"User Interface\" settings and editing the page for your required language. Simply search for the phrase "
                   "you want to change and save the changes. Fervaline will then download the updates the next time it starts up."));
    }

    deleteSoon();
}

// Lets the calling member function return before the object goes. If it is called twice, the
// second turn finds the weak reference empty, and deleting null does nothing.
void OnlineTranslationTools::UpdatingTranslationMenu::deleteSoon()
{
    juce::MessageManager::callAsync ([self = juce::WeakReference<UpdatingTranslationMenu> (this)]
    {
        delete self.get();
    });
}

//==============================================================================
juce::XmlElement* OnlineTranslationTools::findXmlElementWithTagName (const juce::String& tag, juce::XmlElement* start,
                                                                     juce::ThreadPoolJob* job)
{
    return findFirst (start, job, [&tag] (const juce::XmlElement& e) { return e.getTagName().equalsIgnoreCase (tag); });
}

juce::XmlElement* OnlineTranslationTools::findXmlElementWithAttributeWithValue (juce::XmlElement* start, const juce::String& attribute,
                                                                                const juce::String& value, juce::ThreadPoolJob* job)
{
    return findFirst (start, job, [&] (const juce::XmlElement& e)
    {
        // The first test matters when the value looked for is empty: an element without the
        // attribute reads as an empty string and would match.
        return e.hasAttribute (attribute) && e.getStringAttribute (attribute).equalsIgnoreCase (value);
    });
}

// An XmlElement does not know its parent, so the tree is searched from the root for the element
// that has the target as a direct child. A target that is the root itself, or lies in another
// tree, gives null.
juce::XmlElement* OnlineTranslationTools::findParentElement (juce::XmlElement* root, const juce::XmlElement* target,
                                                             juce::ThreadPoolJob* job)
{
    if (target == nullptr)
        return nullptr;

    return findFirst (root, job, [target] (const juce::XmlElement& e) { return e.containsChildElement (target); });
}
