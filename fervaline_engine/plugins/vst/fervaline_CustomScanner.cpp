#include "fervaline_CustomScanner.h"
#include "fervaline_HostedPluginFormats.h"
#include "fervaline_PluginScanMasterProcess.h"
#include "../fervaline_FilterManager.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

CustomScanner::CustomScanner()  : CustomScanner (Options()) {}

CustomScanner::CustomScanner (Options o)
    : options (std::move (o)), replyTimeoutMs (options.replyTimeoutMs),
      random (juce::Time::currentTimeMillis() ^ (juce::int64) juce::Time::getHighResolutionTicks())
{
}

CustomScanner::~CustomScanner() = default;

std::shared_ptr<PluginScanMasterProcess> CustomScanner::getMaster()
{
    const juce::ScopedLock sl (masterLock);
    auto& master = masters[juce::Thread::getCurrentThreadId()];

    if (master == nullptr || master->hasCrashed())
        master = std::make_shared<PluginScanMasterProcess> (options.executable);

    return master;
}

int CustomScanner::nextRequestId()
{
    const juce::ScopedLock sl (masterLock);
    return random.nextInt();
}

bool CustomScanner::scanInChild (PluginScanMasterProcess& m, juce::AudioPluginFormat& format,
                                 juce::OwnedArray<juce::PluginDescription>& result,
                                 const juce::String& file, int requestId)
{
    // A file is found by itself; an identifier only among what the child's format has loaded.
    const auto searchPath = options.searchPathFor != nullptr && ! juce::File::isAbsolutePath (file)
                              ? options.searchPathFor (format) : juce::String();

    return ! shouldExit()
            && m.sendScanRequest (format.getName(), file, requestId, searchPath)
            && m.waitForScanResult (requestId, file, format.getName(), result, replyTimeoutMs,
                                    [this] { return shouldExit(); });
}

bool CustomScanner::findPluginTypesFor (juce::AudioPluginFormat& format,
                                        juce::OwnedArray<juce::PluginDescription>& result,
                                        const juce::String& fileOrIdentifier)
{
    FERVALINE_CRASH_TRACER

    // The toolkit's LV2 search lists URIs beyond ASCII misread (see mendLV2Text).
    const auto file = format.getName() == "LV2" ? mendLV2Text (fileOrIdentifier) : fileOrIdentifier;

    auto m = getMaster();
    const auto requestId = nextRequestId();

    if (! m->launchScanner())
    {
        logError ("Falling back to scanning in main process..");
        InProcessScanner::scan (format, result, file);
        return true;
    }

    if (scanInChild (*m, format, result, file, requestId))
        return true;

    // One more try in a fresh child after a crash, which may have been a previous file's doing.
    // A module that hung its child had its time: a second wait would only double it.
    if (m->hasCrashed() && ! m->hasTimedOut() && ! shouldExit())
    {
        m = getMaster();
        return ! shouldExit() && m->launchScanner() && scanInChild (*m, format, result, file, requestId);
    }

    return false;
}

static void tellManagerScanFinished()
{
    if (auto* manager = FilterManager::getInstanceWithoutCreating())
        if (manager->onScanFinished != nullptr)
            manager->onScanFinished();
}

void CustomScanner::scanFinished()
{
    juce::Logger::writeToLog ("----- Ended Plugin Scan");

    {
        const juce::ScopedLock sl (masterLock);
        masters.clear();     // closing the pipes ends the children
    }

    tellManagerScanFinished();
}

//==============================================================================
void InProcessScanner::scan (juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& result,
                             const juce::String& fileOrIdentifier)
{
    const auto before = result.size();
    format.findAllTypesForFile (result, format.getName() == "LV2" ? mendLV2Text (fileOrIdentifier) : fileOrIdentifier);

    for (int i = before; i < result.size(); ++i)
        mendLV2Texts (*result[i]);
}

bool InProcessScanner::findPluginTypesFor (juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& result,
                                           const juce::String& fileOrIdentifier)
{
    FERVALINE_CRASH_TRACER
    scan (format, result, fileOrIdentifier);
    return true;
}

void InProcessScanner::scanFinished()
{
    tellManagerScanFinished();
}

} // namespace fervaline_engine
