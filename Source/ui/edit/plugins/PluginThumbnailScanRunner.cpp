/*
 * Works through the plug-in list on its own thread, asking a child process for one picture at a
 * time. The child is started on first need, kept from plug-in to plug-in and replaced after a
 * crash; if none starts, the plug-in is shown and captured here through blocking calls to the
 * message thread. File names gather in a list under a lock, since another thread may read it.
 */
#include "PluginThumbnailScanRunner.h"
#include "PluginThumbnailScanSlaveProcess.h"

#include "ui/plugins/PluginLibrary.h"

#include <fervaline_engine/utilities/fervaline_BlockingFunction.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>

using namespace fervaline_engine;

namespace
{
    /** The library learns of the picture on the message thread, the only one that may touch it. */
    void recordPicture (const juce::PluginDescription& d)
    {
        callOnMessageThreadBlocking ([d] { PluginLibrary::getThumbnail (d); });
    }
}

PluginThumbnailScanRunner::PluginThumbnailScanRunner (const juce::Array<juce::PluginDescription>& list, const juce::File& exe)
    : juce::ThreadWithProgressWindow (TRANS ("Scanning for plugin thumbnails"), true, true, 10000, {}, nullptr),
      executable (exe), plugins (list)
{
    formatManager.addDefaultFormats();
}

PluginThumbnailScanRunner::~PluginThumbnailScanRunner()
{
    // The thread uses the master, so it has to end before the master is released.
    stopThread (10000);
    master = nullptr;
}

juce::StringArray PluginThumbnailScanRunner::getResults() const
{
    const juce::ScopedLock sl (resultsLock);
    return results;
}

void PluginThumbnailScanRunner::run()
{
    // Read before the loop because the list shrinks as plug-ins are taken from its front. With
    // four plug-ins the progress goes 0.25, 0.5, 0.75, 1.0.
    const int total = plugins.size();

    for (int n = 0; n < total && ! threadShouldExit(); ++n)
    {
        const auto d = plugins.removeAndReturn (0);
        findThumbnailFor (d);
        setProgress ((n + 1) / (double) total);
    }
}

void PluginThumbnailScanRunner::threadComplete (bool)
{
    juce::Logger::writeToLog ("----- Ended Plugin Thumbnail Scan");
    master = nullptr;   // tells the child to quit
}

PluginThumbnailScanMasterProcess::Outcome PluginThumbnailScanRunner::askChild (const juce::PluginDescription& d, int requestId)
{
    using Outcome = PluginThumbnailScanMasterProcess::Outcome;

    // Exit is checked on both sides of the send so that a cancel during it starts no wait. A
    // failed send also counts as cancelled and is not tried again.
    if (threadShouldExit() || ! master->sendScanRequest (d, requestId) || threadShouldExit())
        return Outcome::cancelled;

    juce::StringArray made;
    const auto outcome = master->waitForReply (made, requestId, d, [this] { return threadShouldExit(); }, replyDeadlineMs);

    if (! made.isEmpty())
    {
        recordPicture (d);
        // Taken after the picture is recorded: that call waits for the message thread, which could
        // itself be waiting for this lock in getResults.
        const juce::ScopedLock sl (resultsLock);
        results.addArray (made);
    }

    return outcome;
}

bool PluginThumbnailScanRunner::findThumbnailFor (const juce::PluginDescription& d)
{
    using Outcome = PluginThumbnailScanMasterProcess::Outcome;

    // A child that crashed on an earlier plug-in is dropped here, so this one starts with a new
    // child.
    if (master != nullptr && master->hasCrashed())
        master = nullptr;

    if (master == nullptr)
        master = std::make_unique<PluginThumbnailScanMasterProcess> (executable, connectionTimeoutMs);

    const int requestId = juce::Random (juce::Time::currentTimeMillis()).nextInt();

    if (! master->ensureLaunched())
    {
        logError ("Falling back to scanning in main process..");

        // Editors belong to the message thread, which the window keeps running. The editor paints
        // while this thread waits: a message loop run inside a message would hand the loop around
        // it descriptor callbacks that it had cleared away.
        std::unique_ptr<PluginThumbnailShow> show;
        juce::String path;
        // Capturing by reference works because the call blocks until the message thread is done
        // with the locals.
        callOnMessageThreadBlocking ([&] { show = std::make_unique<PluginThumbnailShow> (formatManager, d); });
        juce::Thread::sleep (PluginThumbnailShow::paintTimeMs);
        callOnMessageThreadBlocking ([&] { path = show->capture(); show = nullptr; });

        if (path.isNotEmpty() && juce::File (path).existsAsFile())
        {
            recordPicture (d);
            const juce::ScopedLock sl (resultsLock);
            results.add (juce::File (path).getFileName());
        }

        return true;
    }

    auto outcome = askChild (d, requestId);

    // A second crash is final for this plug-in: the result is false and the run moves on to the
    // next one.
    if (outcome == Outcome::crashed && ! threadShouldExit())
    {
        master = std::make_unique<PluginThumbnailScanMasterProcess> (executable, connectionTimeoutMs);

        if (master->ensureLaunched())
            outcome = askChild (d, requestId);
    }

    return outcome == Outcome::replied;
}

void scanPluginThumbnails (const juce::Array<juce::PluginDescription>& list)
{
    if (list.isEmpty())
        return;

    PluginThumbnailScanRunner runner (list);
    runner.runThread (juce::Thread::Priority::normal);
}
