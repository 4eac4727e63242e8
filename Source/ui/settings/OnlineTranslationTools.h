#pragma once

#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>
#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

#include <juce_events/juce_events.h>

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

    //==============================================================================
    /** The update check of one language: when the wiki offers it and its page changed after the
        local file, downloads it ("Downloading language file: " in the log), saves it and, back on
        the message thread, makes it the language in use. */
    class CheckTranslationSatusJob  : public fervaline_engine::ThreadPoolJobWithProgress
    {
    public:
        explicit CheckTranslationSatusJob (const juce::String& languageName);
        ~CheckTranslationSatusJob() override;

        JobStatus runJob() override;
        float getProgress() override        { return progress; }

        const juce::String languageName;

    private:
        std::atomic<float> progress { 0.0f };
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
