#pragma once

#include <fervaline_engine/utilities/fervaline_ThreadPoolJobWithProgress.h>

#include <functional>
#include <memory>

//==============================================================================
/**
    A background job that fetches an XML document from a URL and hands it to a callback on the
    message thread: the element, or null when nothing arrived in time, the server answered with
    an error status, the reply grew beyond the limit or was not XML.

    The fetch gives up after the time limit (15 s by default) as a whole, connection and reply,
    and stops reading at the size limit (4 MiB): a hung or endless server never holds a pool
    thread for long. Fetches run side by side; none waits for another (no shared lock across the
    network). Redirects are not followed, so a reply can only come from the host that was asked.

    The caller gives the job to a BackgroundJobManager (addJob, usually deleting it when done).
    runJob: pool thread; the callback: message thread, while the pool thread waits for it.
*/
class AsyncURLCaller  : public fervaline_engine::ThreadPoolJobWithProgress
{
public:
    /** Takes the context given at construction and the fetched element (owned by the callback). */
    using Callback = std::function<void (void* context, std::unique_ptr<juce::XmlElement> xml)>;

    struct Limits
    {
        int timeoutMs = 15000;
        size_t maxReplyBytes = (size_t) 4 * 1024 * 1024;
    };

    AsyncURLCaller (const juce::URL&, Callback, void* context);
    AsyncURLCaller (const juce::URL&, Callback, void* context, Limits);
    ~AsyncURLCaller() override;

    /** Sends the request as a POST with the URL's parameters in the body (false: a GET). */
    void setUsePost (bool shouldUsePost)                    { usePost = shouldUsePost; }

    juce::ThreadPoolJob::JobStatus runJob() override;
    float getProgress() override                            { return 1.0f; }
    bool canCancel() override                               { return false; }

    /** The fetch itself: the element, or null with the reason in whyNot. Any thread; gives up
        early when shouldStop answers true. */
    static std::unique_ptr<juce::XmlElement> fetchXml (const juce::URL&, bool usePost, const Limits&,
                                                       juce::String& whyNot,
                                                       const std::function<bool()>& shouldStop = {});

    //==============================================================================
    /** The message-thread half of one fetch: hands the element to the callback. */
    class CallbackCaller;

private:
    Callback callback;
    const juce::URL url;
    bool usePost = false;
    void* context = nullptr;
    const Limits limits;
    std::unique_ptr<juce::XmlElement> fetched;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncURLCaller)
};
