#include "fervaline_CustomScanner.h"
#include "fervaline_PluginScanMasterProcess.h"
#include "../fervaline_FilterManager.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

CustomScanner::CustomScanner()  : CustomScanner (Options()) {}

CustomScanner::CustomScanner (Options o)
    : options (std::move (o)), random (juce::Time::currentTimeMillis() ^ (juce::int64) juce::Time::getHighResolutionTicks())
{
}

CustomScanner::~CustomScanner() = default;

std::shared_ptr<PluginScanMasterProcess> CustomScanner::getMaster (const PluginScanMasterProcess* crashed)
{
    const juce::ScopedLock sl (masterLock);

    if (master == nullptr || (master.get() == crashed) || (crashed == nullptr && master->hasCrashed()))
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
    return ! shouldExit()
            && m.sendScanRequest (format.getName(), file, requestId)
            && m.waitForScanResult (requestId, file, format.getName(), result, options.replyTimeoutMs,
                                    [this] { return shouldExit(); });
}

bool CustomScanner::findPluginTypesFor (juce::AudioPluginFormat& format,
                                        juce::OwnedArray<juce::PluginDescription>& result,
                                        const juce::String& file)
{
    FERVALINE_CRASH_TRACER

    auto m = getMaster();
    const auto requestId = nextRequestId();

    if (! m->launchScanner())
    {
        logError ("Falling back to scanning in main process..");
        format.findAllTypesForFile (result, file);
        return true;
    }

    if (scanInChild (*m, format, result, file, requestId))
        return true;

    // One more try in a fresh child: the crash may have been another file's.
    if (m->hasCrashed() && ! shouldExit())
    {
        m = getMaster (m.get());
        return ! shouldExit() && m->launchScanner() && scanInChild (*m, format, result, file, requestId);
    }

    return false;
}

void CustomScanner::scanFinished()
{
    juce::Logger::writeToLog ("----- Ended Plugin Scan");

    {
        const juce::ScopedLock sl (masterLock);
        master.reset();      // closing the pipe ends the child
    }

    if (auto* manager = FilterManager::getInstanceWithoutCreating())
        if (manager->onScanFinished != nullptr)
            manager->onScanFinished();
}

} // namespace fervaline_engine
