#pragma once

#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>
#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

#include <juce_events/juce_events.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

//==============================================================================
/**
    The translations kept on the maker's wiki, one page per language: where the wiki is (asked
    once of the maker's web interface), which languages it offers, a language page's text and
    when it last changed, and saving a downloaded text into the "Translations" folder.

    The wiki's address comes from a server reply, so it is held to plain http(s) on the host of
    the "appRequestsHost" setting (WebAccess); pages are read with the web door's time and size
    limits and parsed as outside XML.

    A process-wide object deleted at shut-down. The readers run on job threads: a job passed in
    stops a search as soon as it is asked to exit (null never stops one).
*/
class OnlineTranslationTools  : public juce::DeletedAtShutdown
{
public:
    FERVALINE_DECLARE_SINGLETON (OnlineTranslationTools, fervaline_engine::SingletonPolicy::recreatable)

    ~OnlineTranslationTools() override;

    /** One language the wiki offers. */
    struct TranslationInfo
    {
        /** The info of a language name: its file name (lower case + ".lang") and page title
            (blanks made "_"). */
        static TranslationInfo fromName (const juce::String& languageName);

        juce::String name, fileName, pageTitle;
        juce::String localFile;         // set to the saved file's path
        juce::int64 onlineTime = 0;     // the page's last change, ms since 1970; 0 until read
    };

    //==============================================================================
    /** The wiki's page address; empty when it cannot be found. A failed request is made again at
        the next call; a found address is kept. Threads asking at once wait for one request. */
    juce::URL getTranslationsListUrl();

    /** The list address without its parameters, and that with "title" set to the info's page. */
    juce::URL getTranslationsPageUrl();
    juce::URL getTranslationPageUrl (const TranslationInfo&);

    /** The language names on the wiki's "Translations" page, sorted ignoring case. */
    juce::StringArray getAvailableTranslations (juce::ThreadPoolJob*);

    /** A language page's text (the "pre" element with the id "translation"); empty when none. */
    static juce::String getTranslationContent (const juce::XmlElement* page, juce::ThreadPoolJob*);

    /** When a page was last changed, from its footer; time 0 when it does not say. */
    static juce::Time getTranslationTime (const juce::XmlElement* page, juce::ThreadPoolJob*);

    /** Writes the text into the info's file in the translations folder (through a temporary
        file and a rename) and sets its localFile. False for an empty text or a file name that
        would lead out of the folder. */
    static bool saveTranslationToFile (TranslationInfo&, const juce::String& content);

    /** Reads a page of the wiki (GET, with the limits of the web door). */
    std::unique_ptr<juce::XmlElement> readPage (const juce::URL&, juce::ThreadPoolJob*);

    /** Opens the maker's "/translations" page in the user's browser. */
    static void showTranslationsWebsite();

    /** Starts the update check of the user's language on the background jobs; English, the
        built-in language, is never checked. The language checked, or empty. */
    static juce::String checkTranslationStatus();

    /** A wiki language name made safe as a file name: legal characters only, without "/",
        "\\" and ".." (empty when nothing is left). */
    static juce::String makeSafeLanguageName (const juce::String& wikiName);

    /** Whether a downloaded text may be kept as a translation: under the reply size limit and
        read as a translation file that names its language. */
    static bool isUsableTranslation (const juce::String& content);

    /** Opens the menu of the languages on the wiki at the button under the mouse (it deletes
        itself); without a requests server a bubble says the feature is off. */
    class UpdatingTranslationMenu;
    static UpdatingTranslationMenu* showTranslationsMenu();

    //==============================================================================
    /** The translations a job found, shared with whoever waits for them. */
    struct InfoList
    {
        juce::CriticalSection lock;
        juce::Array<TranslationInfo> infos;

        juce::Array<TranslationInfo> getCopy() const    { const juce::ScopedLock sl (lock); return infos; }
    };

    /** Lists the wiki's languages into the list (the local file of each, when there is one)
        and then broadcasts a change. */
    class GetTranslationsJob  : public fervaline_engine::ThreadPoolJobWithProgress,
                                public juce::ChangeBroadcaster
    {
    public:
        explicit GetTranslationsJob (InfoList&);
        ~GetTranslationsJob() override;

        JobStatus runJob() override;
        float getProgress() override        { return progress; }

    private:
        InfoList& list;
        std::atomic<float> progress { 0.0f };
    };

    /** Reads when a language's page changed and, when asked and it is newer than the local
        file, starts its download (made current). */
    class GetTranslationTimeJob  : public fervaline_engine::ThreadPoolJobWithProgress
    {
    public:
        GetTranslationTimeJob (const TranslationInfo&, bool downloadIfNewer);
        ~GetTranslationTimeJob() override;

        JobStatus runJob() override;
        float getProgress() override        { return progress; }

        TranslationInfo info;

    private:
        const bool downloadIfNewer;
        std::atomic<float> progress { 0.0f };
    };

    /** Downloads one language's page and saves its text; the message thread then installs it
        (and makes it current when asked), or says that the download failed. The job waits
        for that before it ends; the installing call owns its data with the job, so a job told
        to stop meanwhile may go first. */
    class DownloadTranslationJob  : public fervaline_engine::ThreadPoolJobWithProgress
    {
    public:
        DownloadTranslationJob (const TranslationInfo&, bool makeCurrent);
        ~DownloadTranslationJob() override;

        JobStatus runJob() override;
        float getProgress() override        { return progress; }

        TranslationInfo info;

    private:
        const bool makeCurrent;
        std::atomic<float> progress { 0.0f };

        struct Installation;
        static void install (Installation&);
    };

    /** The update check of one language: lists the wiki's languages (an inner job it owns),
        then, when the wiki offers the language, checks its page's time with download-if-newer. */
    class CheckTranslationSatusJob  : public fervaline_engine::ThreadPoolJobWithProgress
    {
    public:
        explicit CheckTranslationSatusJob (const juce::String& languageName);
        ~CheckTranslationSatusJob() override;

        JobStatus runJob() override;
        float getProgress() override        { return progress; }

        const juce::String languageName;

    private:
        InfoList list;
        std::unique_ptr<GetTranslationsJob> listJob;
        std::atomic<float> progress { 0.0f };
    };

    //==============================================================================
    /** The language menu: while the wiki's list is read, a wait menu with a spinner shows at
        the button; then the languages in a menu, and the chosen one is downloaded and made
        current. Lives from the request until its choice or its error is handled, then deletes
        itself. Message thread. */
    class UpdatingTranslationMenu  : public juce::Component,
                                     private juce::ChangeListener
    {
    public:
        /** Starts reading the list; the wait menu shows (when there is a display) unless not
            asked for. */
        explicit UpdatingTranslationMenu (bool withWaitMenu = true);
        ~UpdatingTranslationMenu() override;

        /** A pop-up holding a spinner; deleting it closes every open pop-up menu. */
        class WaitMenu  : public juce::Component
        {
        public:
            WaitMenu (UpdatingTranslationMenu&, juce::Rectangle<int> targetArea);
            ~WaitMenu() override;

        private:
            UpdatingTranslationMenu& owner;
            juce::PopupMenu menu;
            bool closing = false;
        };

        bool isWaitMenuShowing() const noexcept     { return waitMenu != nullptr; }
        juce::Rectangle<int> getTargetArea() const  { return targetArea; }

        /** Acts on the language menu's answer: 1 .. n downloads that language. Then the object
            deletes itself. */
        void performPopupMenuAction (int result);

    private:
        juce::Rectangle<int> targetArea;
        InfoList list;
        std::unique_ptr<GetTranslationsJob> listJob;
        std::unique_ptr<WaitMenu> waitMenu;

        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void showMenu();
        void waitMenuClosedByUser();
        void deleteSoon();

        JUCE_DECLARE_WEAK_REFERENCEABLE (UpdatingTranslationMenu)
    };

    //==============================================================================
    /** Depth first, in document order: the first element with the tag (ignoring case), or with
        the attribute holding the value (ignoring case); null when none or the job must exit. */
    static juce::XmlElement* findXmlElementWithTagName (const juce::String& tag, juce::XmlElement* start,
                                                        juce::ThreadPoolJob*);
    static juce::XmlElement* findXmlElementWithAttributeWithValue (juce::XmlElement* start, const juce::String& attribute,
                                                                   const juce::String& value, juce::ThreadPoolJob*);

    /** The element whose child the target is, searched from the root; null for the root itself. */
    static juce::XmlElement* findParentElement (juce::XmlElement* root, const juce::XmlElement* target,
                                                juce::ThreadPoolJob*);

    /** Replies larger than this are not read (a wiki page is a few hundred KB). */
    static constexpr size_t maxReplyBytes = (size_t) 4 * 1024 * 1024;

private:
    OnlineTranslationTools();

    std::mutex listUrlLock;
    juce::URL listUrl;

    juce::URL fetchTranslationsListUrl();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnlineTranslationTools)
};
