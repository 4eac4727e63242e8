#include "OnlineTranslationTools.h"
#include "../../misc/AsyncURLCaller.h"
#include "../../misc/Translations.h"
#include "../../misc/WebAccess.h"

#include "../../misc/LanguageFileList.h"

#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

#include <algorithm>

#include <vector>

namespace
{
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
            if (mustStop (job))
                return nullptr;

            auto* e = toVisit.back();
            toVisit.pop_back();

            if (test (*e))
                return e;

            const auto firstChild = toVisit.size();

            for (auto* child : e->getChildIterator())
                toVisit.push_back (child);

            std::reverse (toVisit.begin() + (std::ptrdiff_t) firstChild, toVisit.end());
        }

        return nullptr;
    }

    juce::String getNestedText (const juce::XmlElement& e)
    {
        return e.getAllSubText();
    }

    AsyncURLCaller::Limits getPageLimits()
    {
        return { 15000, OnlineTranslationTools::maxReplyBytes };
    }
}

//==============================================================================
OnlineTranslationTools::OnlineTranslationTools() = default;

OnlineTranslationTools::~OnlineTranslationTools()
{
    clearSingletonInstance();
}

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

    if (listUrl.isEmpty())
        listUrl = fetchTranslationsListUrl();

    return listUrl;
}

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
    return juce::URL (getTranslationsListUrl().toString (false));
}

juce::URL OnlineTranslationTools::getTranslationPageUrl (const TranslationInfo& info)
{
    return getTranslationsPageUrl().withParameter ("title", info.pageTitle);
}

std::unique_ptr<juce::XmlElement> OnlineTranslationTools::readPage (const juce::URL& url, juce::ThreadPoolJob* job)
{
    if (url.isEmpty())
        return {};

    juce::String whyNot;
    auto page = AsyncURLCaller::fetchXml (url, false, getPageLimits(), whyNot, [job] { return mustStop (job); });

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
    auto* heading = findXmlElementWithAttributeWithValue (page.get(), "id", "Select_Your_Language", job);
    auto* parent = findParentElement (page.get(), heading, job);
    auto* list = parent != nullptr ? parent->getNextElementWithTagName ("ul") : nullptr;

    if (list != nullptr)
    {
        for (auto* item : list->getChildIterator())
        {
            if (mustStop (job))
                break;

            if (! item->getTagName().equalsIgnoreCase ("li"))
                continue;

            if (auto* link = item->getChildByName ("a"))
                names.add (getNestedText (*link));
        }
    }

    names.sort (true);
    return names;
}

juce::String OnlineTranslationTools::getTranslationContent (const juce::XmlElement* page, juce::ThreadPoolJob* job)
{
    auto* content = findXmlElementWithAttributeWithValue (const_cast<juce::XmlElement*> (page), "id", "mw-content-text", job);
    auto* pre = content != nullptr ? findXmlElementWithTagName ("pre", content, job) : nullptr;

    if (pre == nullptr || pre->getStringAttribute ("id") != "translation")
        return {};

    return getNestedText (*pre);
}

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

    return juce::Time (field (0, 4), field (5, 7) - 1, field (8, 10), field (15, 17), field (18, 20), field (21, 23), 0, true);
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

    if (target.getParentDirectory() != folder || ! folder.createDirectory())
        return false;

    info.localFile = target.getFullPathName();

    juce::TemporaryFile temp (target);

    {
        juce::FileOutputStream out (temp.getFile(), 16384);

        if (! out.openedOk())
            return false;

        out.write (content.toRawUTF8(), content.getNumBytesAsUTF8());
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

void OnlineTranslationTools::showTranslationsWebsite()
{
    auto site = WebAccess::getWebsiteAddress();
    WebAccess::openWebsite (site.isNotEmpty() ? site.trimCharactersAtEnd ("/") + "/translations" : site);
}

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
OnlineTranslationTools::CheckTranslationSatusJob::CheckTranslationSatusJob (const juce::String& language)
    : ThreadPoolJobWithProgress (TRANS ("Checking Current Language For Updates")), languageName (language)
{
}

OnlineTranslationTools::CheckTranslationSatusJob::~CheckTranslationSatusJob()
{
    removeFromManager();
}

juce::ThreadPoolJob::JobStatus OnlineTranslationTools::CheckTranslationSatusJob::runJob()
{
    auto* tools = getInstance();

    if (tools == nullptr || ! tools->getAvailableTranslations (this).contains (languageName))
        return jobHasFinished;

    progress = 0.25f;
    auto info = TranslationInfo::fromName (languageName);
    auto page = tools->readPage (tools->getTranslationPageUrl (info), this);
    info.onlineTime = getTranslationTime (page.get(), this).toMilliseconds();

    auto localFile = getTranslationsFolder().getChildFile (info.fileName);
    progress = 0.5f;

    if (page == nullptr || shouldExit()
         || (localFile.existsAsFile() && info.onlineTime <= localFile.getLastModificationTime().toMilliseconds()))
        return jobHasFinished;

    juce::Logger::writeToLog ("Downloading language file: " + info.name);

    if (saveTranslationToFile (info, getTranslationContent (page.get(), this)))
    {
        juce::MessageManager::callAsync ([file = juce::File (info.localFile)] { addLanguageFile (file, true); });
    }

    progress = 1.0f;
    return jobHasFinished;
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
        return e.hasAttribute (attribute) && e.getStringAttribute (attribute).equalsIgnoreCase (value);
    });
}

juce::XmlElement* OnlineTranslationTools::findParentElement (juce::XmlElement* root, const juce::XmlElement* target,
                                                             juce::ThreadPoolJob* job)
{
    if (target == nullptr)
        return nullptr;

    return findFirst (root, job, [target] (const juce::XmlElement& e) { return e.containsChildElement (target); });
}
