/*
 * Fetches XML on a pool thread and delivers it on the message thread. runJob calls the static
 * fetchXml, keeps the result in the job and then blocks until a CallbackCaller has passed it on,
 * so the two threads take turns with the result. A StreamWatchdog runs beside the blocking network
 * calls and can cancel them, which is why each failure path asks it for the real reason first.
 */
#include "AsyncURLCaller.h"
#include "StreamWatchdog.h"

#include <fervaline_engine/utilities/fervaline_MessageThreadCallback.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>


//==============================================================================
class AsyncURLCaller::CallbackCaller  : public fervaline_engine::MessageThreadCallback
{
public:
    explicit CallbackCaller (AsyncURLCaller& c) : caller (c) {}
    // Has to happen in this destructor: performAction uses the caller reference and must not run
    // once this part of the object is gone.
    ~CallbackCaller() override      { cancelAndWaitForAction(); }

    void performAction() override
    {
        // Moves the element out, so ownership passes to the callback and the job is left with
        // null.
        if (caller.callback != nullptr)
            caller.callback (caller.context, std::move (caller.fetched));
    }

private:
    AsyncURLCaller& caller;
};

//==============================================================================
AsyncURLCaller::AsyncURLCaller (const juce::URL& u, Callback cb, void* ctx, Limits l)
    : ThreadPoolJobWithProgress (TRANS ("URL Load")),
      callback (std::move (cb)), url (u), context (ctx), limits (l)
{
}

AsyncURLCaller::AsyncURLCaller (const juce::URL& u, Callback cb, void* ctx)
    : AsyncURLCaller (u, std::move (cb), ctx, Limits())
{
}

AsyncURLCaller::~AsyncURLCaller()
{
    // First: the manager's poll may call getProgress until the base's destructor runs, and
    // once this one has ended that is the base's pure function.
    removeFromManager();
}

juce::ThreadPoolJob::JobStatus AsyncURLCaller::runJob()
{
    juce::String whyNot;
    fetched = fetchXml (url, usePost, limits, whyNot, [this] { return shouldExit(); });

    // A null after a stop request is expected and not logged. toString (false) keeps the URL's
    // parameters out of the log.
    if (fetched == nullptr && ! shouldExit())
        juce::Logger::writeToLog ("URL load of " + url.toString (false) + " gave nothing: " + whyNot);

    CallbackCaller caller (*this);
    // Called after a failed fetch too, so the callback learns of it through a null element. The
    // wait keeps the job and its result alive meanwhile.
    caller.triggerAndWaitForCallback();
    return jobHasFinished;
}

std::unique_ptr<juce::XmlElement> AsyncURLCaller::fetchXml (const juce::URL& url, bool usePost, const Limits& limits,
                                                            juce::String& whyNot, const std::function<bool()>& shouldStop)
{
    juce::WebInputStream stream (url, usePost);
    stream.withConnectionTimeout (limits.timeoutMs)
          .withNumRedirectsToFollow (0);

    // The toolkit's reads block until their buffer is full, so a silent or trickling server is
    // stopped from outside: the watchdog cancels the stream at the limit or on a stop request.
    StreamWatchdog watchdog (stream, limits.timeoutMs, shouldStop);

    // A cancelled stream looks like an ordinary connection error, so the watchdog's outcome takes
    // precedence over the text passed in.
    auto reasonIfCancelled = [&] (const juce::String& otherwise) -> juce::String
    {
        switch (watchdog.getOutcome())
        {
            case StreamWatchdog::Outcome::timedOut:  return "no complete reply within " + juce::String (limits.timeoutMs) + " ms";
            case StreamWatchdog::Outcome::stopped:   return "stopped";
            case StreamWatchdog::Outcome::running:   break;
        }

        return otherwise;
    };

    if (! stream.connect (nullptr))
    {
        whyNot = reasonIfCancelled ("no connection");
        return {};
    }

    if (auto status = stream.getStatusCode(); status < 200 || status >= 300)
    {
        whyNot = reasonIfCancelled ("status " + juce::String (status));
        return {};
    }

    juce::MemoryOutputStream reply;
    juce::HeapBlock<char> buffer (8192);

    while (! stream.isExhausted())
    {
        auto numRead = stream.read (buffer, 8192);

        if (numRead < 0)
            break;

        reply.write (buffer, (size_t) numRead);

        // Checked after each block, so at most 8192 bytes are held beyond the limit. A reply of
        // exactly the limit is accepted.
        if (reply.getDataSize() > limits.maxReplyBytes)
        {
            whyNot = "a reply larger than " + juce::String ((juce::int64) limits.maxReplyBytes) + " bytes";
            return {};
        }
    }

    // A broken or cancelled stream also ends the loop above; without this check a truncated reply
    // would go on to the parser.
    if (stream.isError() || watchdog.getOutcome() != StreamWatchdog::Outcome::running)
    {
        whyNot = reasonIfCancelled ("the connection broke off");
        return {};
    }

    juce::String error;
    auto xml = fervaline_engine::OutsideXml::parseXml (reply.getData(), reply.getDataSize(), error);

    if (xml == nullptr)
        whyNot = error.isNotEmpty() ? error : juce::String ("not XML");

    return xml;
}
