/*
 * Runs plug-ins in a separate hosting child and brings them back when that child dies.
 * createPlugin() registers an entry under the plug-in's id, gets the child started and has it
 * build the instance through the shared memory segment; calls coming back from the child look the
 * entry up by the same id. After a loss, handleChildCrash() retires segment and process, a timer
 * makes new ones, and the new child's start message leads to restorePlugins(). Entries, segment
 * pointer and shared manager have separate locks, and masterGeneration marks which process a
 * posted message belongs to.
 */
#include "fervaline_PluginProcessManager.h"
#include "fervaline_PluginMasterProcess.h"
#include "fervaline_PluginLogFile.h"
#include "fervaline_VSTPlugin.h"
#include "fervaline_VSTPlayHead.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../utilities/fervaline_ErrorLog.h"
#include "../fervaline_PluginWindowState.h"
#include "../../model/tracks/fervaline_Track.h"

#include <atomic>

namespace fervaline_engine
{

namespace
{
    juce::SpinLock sharedLock;
    // Weak, so the manager lives only as long as somebody holds a Ptr; the next getShared() after
    // that makes a new one.
    std::weak_ptr<PluginProcessManager> sharedManager;
    std::atomic<bool> managerExists { false };

    juce::CriticalSection executableLock;
    juce::File childExecutable;
}

void PluginProcessManager::setChildExecutable (const juce::File& f)
{
    const juce::ScopedLock sl (executableLock);
    childExecutable = f;
}

juce::File PluginProcessManager::getChildExecutable()
{
    const juce::ScopedLock sl (executableLock);
    return childExecutable;
}

std::weak_ptr<PluginProcessManager> PluginProcessManager::getWeak()
{
    const juce::SpinLock::ScopedLockType sl (sharedLock);
    return sharedManager;
}

// The lock is held through construction, so two threads cannot make two managers. A SpinLock is
// not re-entrant: nothing the constructor runs on this thread may come back to getShared() or
// getWeak().
PluginProcessManager::Ptr PluginProcessManager::getShared()
{
    const juce::SpinLock::ScopedLockType sl (sharedLock);

    if (auto existing = sharedManager.lock())
        return existing;

    Ptr manager (new PluginProcessManager());
    sharedManager = manager;
    managerExists = true;
    return manager;
}

bool PluginProcessManager::exists() noexcept
{
    return managerExists.load();
}

//==============================================================================
/** Brings the segment back once its time is up (deleting itself through the manager). */
class PluginProcessManager::RestartTimer  : private juce::Timer
{
public:
    explicit RestartTimer (PluginProcessManager& m)  : manager (m)     { startTimer (restartDelayMs); }
    ~RestartTimer() override    { stopTimer(); }

private:
    PluginProcessManager& manager;

    void timerCallback() override
    {
        stopTimer();
        // Taken out of the member first, because the reset below destroys this timer and its
        // members with it. Clearing restartTimer also lets handleChildCrash() act again, should
        // the new child be lost in turn.
        auto& m = manager;
        m.restartTimer.reset();     // deletes this
        m.createMasterProcess();
    }
};

/** Holds a lost child's segment until no caller of this process waits on it any more, then
    deletes it: the message thread never waits for the callers. */
class PluginProcessManager::CrashedSegmentReaper  : private juce::Timer
{
public:
    CrashedSegmentReaper (PluginProcessManager& m, std::shared_ptr<MasterSharedMemoryManager> s)
        : manager (m), segment (std::move (s)), giveUpAt (juce::Time::getMillisecondCounter() + (juce::uint32) crashedCallsWaitMs)
    {
        segment->markPeerLost();

        if (! segment->isClosing())     // the pipe's thread may have closed it already
            segment->shutDown();

        segment->releasePendingCalls();
        startTimer (pollMs);
    }

    ~CrashedSegmentReaper() override     { stopTimer(); }

private:
    static constexpr int pollMs = 20;
    PluginProcessManager& manager;
    std::shared_ptr<MasterSharedMemoryManager> segment;
    const juce::uint32 giveUpAt;

    void timerCallback() override
    {
        // Another thread's reference (a call being made) must go first, so that the segment is
        // never deleted off the message thread.
        if (segment.use_count() > 1
             || (segment->getNumCallsInProgress() > 0 && juce::Time::getMillisecondCounter() < giveUpAt))
            return;

        stopTimer();
        // Deletes this object and its reference to the segment, so nothing may follow it.
        manager.reapers.removeObject (this);
    }
};

//==============================================================================
PluginProcessManager::PluginProcessManager()
{
    showCrashReport = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    };

    // Makes the segment and the process object, but launches no child yet, since there are no
    // entries.
    createMasterProcess();
}

PluginProcessManager::~PluginProcessManager()
{
    managerExists = false;
    childAttached = false;
    // Goes before the process and the segment, so that no restart can make new ones during the
    // teardown.
    restartTimer.reset();
    masterProcess.reset();      // ends the child first: it calls on the segment
    reapers.clear();
    setSharedMemory (nullptr);  // stops the call threads before the entries they read go

    const juce::ScopedLock sl (entryLock);
    entries.clear();
}

void PluginProcessManager::stopCallThreads()
{
    if (! managerExists.load())
        return;

    // Declared outside the locked block: if this turns out to be the last reference, the manager's
    // destructor runs after the spin lock is free.
    Ptr manager;

    {
        const juce::SpinLock::ScopedLockType sl (sharedLock);
        manager = sharedManager.lock();
    }

    // A child still attached keeps its call threads: nothing would start them again for it.
    if (manager != nullptr)
        if (auto* s = manager->getSharedMemory(); s != nullptr && s->getUserCount().value_or (0) <= 1)
            s->setNumCallThreads (0);
}

// The returned reference keeps the segment alive for the length of a call, even if a crash takes
// it out of the manager meanwhile. CrashedSegmentReaper sees it in the use count and waits for it.
std::shared_ptr<MasterSharedMemoryManager> PluginProcessManager::lockSharedMemory() const
{
    const juce::SpinLock::ScopedLockType sl (sharedMemoryLock);
    return sharedMemory;
}

void PluginProcessManager::setSharedMemory (std::shared_ptr<MasterSharedMemoryManager> s)
{
    // Receives the previous segment so that it is released after the lock. Destroying it under the
    // spin lock would keep other threads spinning while its call threads are stopped.
    std::shared_ptr<MasterSharedMemoryManager> old;

    {
        const juce::SpinLock::ScopedLockType sl (sharedMemoryLock);
        old = std::move (sharedMemory);
        sharedMemory = std::move (s);
    }
}

// Makes only what is missing, so it serves the first start, the restart and a retry alike. It does
// not wait for the child: the start message arrives later and ends in handleChildStarted().
void PluginProcessManager::createMasterProcess()
{
    if (sharedMemory == nullptr)
        setSharedMemory (std::make_shared<MasterSharedMemoryManager> (static_cast<CallHandler&> (*this)));

    if (masterProcess == nullptr)
    {
        // Raised before the new object exists, so that messages posted for the previous process no
        // longer match.
        ++masterGeneration;
        masterProcess = std::make_unique<PluginMasterProcess> (*this);
    }

    // A restart brings the child back for the plug-ins that wait for it.
    if (hasEntries() && ! masterProcess->isLaunched())
        if (auto exe = getChildExecutable(); exe != juce::File())
            if (! masterProcess->launch (exe))
                logError ("The plug-in hosting process could not be started: " + exe.getFullPathName());
}

bool PluginProcessManager::hasEntries() const
{
    const juce::ScopedLock sl (entryLock);
    return ! entries.empty();
}

// Blocks for up to childStartTimeoutMs. The launch inside createMasterProcess() happens only when
// there is an entry, so the caller has to register the plug-in first.
bool PluginProcessManager::ensureChildStarted()
{
    if (masterProcess == nullptr || sharedMemory == nullptr)
        return false;

    if (! masterProcess->hasStarted())
    {
        if (! masterProcess->isLaunched())
            createMasterProcess();

        if (! masterProcess->waitForStart (childStartTimeoutMs))
            return false;
    }

    // The call threads of a master without a child end when idle; the child's calls of its
    // plug-ins (parameter changes during their creation among them) need them from now on.
    sharedMemory->setNumCallThreads (SharedMemoryManager::defaultNumCallThreads);
    childAttached = true;
    return true;
}

void PluginProcessManager::handleChildStarted (int generation)
{
    // The message was posted, so by now the process may have been replaced, lost or deleted.
    // Acting on it then would mark a child as attached that is not there.
    if (generation != masterGeneration.load() || sharedMemory == nullptr || masterProcess == nullptr || ! masterProcess->hasStarted())
        return;

    childAttached = true;

    // The call threads of a master without a child end when idle: the child needs them now.
    sharedMemory->setNumCallThreads (SharedMemoryManager::defaultNumCallThreads);

    // With nothing restored, the transports are left undisturbed.
    if (restorePlugins() > 0)
        TransportControl::restartAllTransports (true);
}

// Creates the instances of entries that are not in the child, leaving out those blamed for the
// last crash. Plug-ins that createPlugin() has already put into this child are skipped by their
// inChildProcess flag. One that fails is passed over and stays marked as not in the child.
int PluginProcessManager::restorePlugins()
{
    struct Waiting { juce::int64 id; AudioFilter* owner; juce::PluginDescription description; };
    // Copied under the lock and worked through without it. While it builds a plug-in the child may
    // call back, and those calls need entryLock on another thread; holding it here could leave
    // both sides waiting.
    std::vector<Waiting> waiting;

    {
        const juce::ScopedLock sl (entryLock);

        for (auto& e : entries)
            if (! e->inChildProcess && ! leftOutAfterCrash.contains (e->pluginID))
                waiting.push_back ({ e->pluginID, e->owner, e->description });
    }

    int restored = 0;

    for (auto& w : waiting)
    {
        juce::String error;

        if (createInChild (w.id, w.description, 512, 44100.0, error) != CreationResult::created)
            continue;

        ++restored;

        if (auto* vst = dynamic_cast<VSTPlugin*> (w.owner))
        {
            setExtraFunctions (w.id, std::make_unique<EditVSTCallbacks> (vst->getEdit()));

            juce::MemoryBlock state;
            vst->getSavedStateData (state);

            // Sent only after the instance exists and its callbacks are set. An empty state is not
            // sent, which leaves the plug-in as it was created.
            if (state.getSize() > 0)
                callChild (w.id, 0, [&] (const PluginCallSender& child) { child.setStateInformation (state.getData(), (int) state.getSize()); return 0; });
        }
    }

    return restored;
}

juce::Array<juce::int64> PluginProcessManager::getPluginsLeftOutAfterCrash() const
{
    const juce::ScopedLock sl (entryLock);
    return leftOutAfterCrash;
}

PluginProcessManager::CreationResult PluginProcessManager::createInChild (juce::int64 pluginID, const juce::PluginDescription& description,
                                                                          int blockSize, double sampleRate, juce::String& errorMessage)
{
    auto segment = lockSharedMemory();

    if (segment == nullptr || masterProcess == nullptr || ! masterProcess->hasStarted())
        return CreationResult::noChild;

    // An empty message is the sign of success. The entry is marked only after that, so
    // isPluginInChildProcess() does not answer true for an instance still being built.
    errorMessage = PluginCallSender (*segment, pluginID).createPlugin (description, sampleRate, blockSize);

    if (errorMessage.isNotEmpty())
        return CreationResult::failed;

    const juce::ScopedLock sl (entryLock);

    if (auto* e = findEntry (pluginID))
        e->inChildProcess = true;

    return CreationResult::created;
}

// Without a segment, as between a crash and the restart, audio and midi are left untouched.
void PluginProcessManager::processBlock (juce::int64 pluginID, juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi, double timeoutMs) const
{
    if (auto segment = lockSharedMemory())
        PluginCallSender (*segment, pluginID).processBlock (audio, midi, timeoutMs);
}

// Called on the pipe's thread as soon as the child is lost. The segment is closed but stays in its
// place: handleChildCrash() takes it out later on the message thread, and the isClosing() test
// keeps the reaper from shutting it down twice.
void PluginProcessManager::closeSharedMemoryAfterLoss()
{
    if (auto segment = lockSharedMemory(); segment != nullptr && ! segment->isClosing())
    {
        segment->markPeerLost();
        segment->shutDown();
        segment->releasePendingCalls();
    }
}

// Builds one line per logged id, such as "Reverb (Drums)" for a plug-in named Reverb on a track
// named Drums. Ids with no entry or owner are passed over, so the list may be empty although a
// crash took place.
juce::String PluginProcessManager::getCrashReportNames() const
{
    juce::String names ("\r\n\r\n");
    const juce::ScopedLock sl (entryLock);

    for (auto id : PluginLogFile::getCrashedPluginIDs())
    {
        if (auto* e = findEntry (id); e != nullptr && e->owner != nullptr)
        {
            names << e->owner->getName();

            if (auto* track = e->owner->findOwningTrack())
                names << " (" << track->getName() << ")";

            names << "\r\n";
        }
    }

    return names;
}

void PluginProcessManager::handleChildCrash()
{
    // No segment or a pending restart means that this loss has already been dealt with.
    if (sharedMemory == nullptr || restartTimer != nullptr)
        return;

    auto names = getCrashReportNames();

    {
        const juce::ScopedLock sl (entryLock);
        // Only the latest crash counts. If one crash logs id 7 and the next logs id 9, 9 is left
        // out and 7 is tried again at the following restart. With an empty log every entry is
        // restored.
        leftOutAfterCrash.clear();

        for (auto id : PluginLogFile::getCrashedPluginIDs())
            if (findEntry (id) != nullptr)
                leftOutAfterCrash.addIfNotAlreadyThere (id);

        for (auto& e : entries)
            e->inChildProcess = false;
    }

    childAttached = false;

    std::shared_ptr<MasterSharedMemoryManager> lostSegment;

    {
        const juce::SpinLock::ScopedLockType sl (sharedMemoryLock);
        // Moving it out leaves the member null, so new calls find no segment at once. The old one
        // is handed on instead of being released here, as callers may still be inside it.
        lostSegment = std::move (sharedMemory);
    }

    reapers.add (new CrashedSegmentReaper (*this, std::move (lostSegment)));
    // Deleting the process object kills what is left of the child. It comes after the reaper's
    // constructor, which has marked the peer as lost and released the pending calls.
    masterProcess.reset();

    if (showCrashReport != nullptr)
        showCrashReport (TRANS ("Audio Engine Crashed"),
                         TRANS ("The audio engine has crashed while playing the plugins listed below and will restart automatically shortly.")
                           + names);

    // Until this fires masterProcess is null, so createPlugin() answers noChild; the entry it
    // registers is picked up by restorePlugins() afterwards.
    restartTimer = std::make_unique<RestartTimer> (*this);
}

//==============================================================================
PluginProcessManager::CreationResult PluginProcessManager::createPlugin (const juce::PluginDescription& description, int blockSize,
                                                                         juce::String& errorMessage, double sampleRate,
                                                                         juce::int64 pluginID, AudioFilter& owner)
{
    {
        const juce::ScopedLock sl (entryLock);
        // Registered before anything can fail and kept if it does, so a child that starts later
        // can still restore the plug-in. The description is replaced on every call.
        getOrCreateEntry (pluginID, owner).description = description;
    }

    if (getChildExecutable() == juce::File() || masterProcess == nullptr)
    {
        // Without a hosting child nothing makes the instance; say so rather than fail silently.
        if (errorMessage.isEmpty())
            errorMessage = "No plug-in hosting process is running";

        return CreationResult::noChild;
    }

    if (! ensureChildStarted())
    {
        // Whatever was started is no hosting child: the next plug-in that asks tries afresh.
        if (masterProcess != nullptr && ! masterProcess->hasStarted())
        {
            ++masterGeneration;
            // A launched process object cannot be launched again, so it is replaced. Its
            // destructor kills a child that was merely slow, and the raised generation makes a
            // late start message count for nothing.
            masterProcess = std::make_unique<PluginMasterProcess> (*this);
        }

        errorMessage = "The plug-in hosting process did not start";
        return CreationResult::childDidNotStart;
    }

    return createInChild (pluginID, description, blockSize, sampleRate, errorMessage);
}

// The entry goes first, so calls from the child about this id find nothing from then on. The child
// is told to delete its instance only after entryLock is free, as it may call back while doing so.
void PluginProcessManager::removePlugin (juce::int64 pluginID)
{
    bool wasInChild = false;

    {
        const juce::ScopedLock sl (entryLock);

        // Runs backwards because erase() moves the later entries down by one.
        for (auto i = (int) entries.size(); --i >= 0;)
        {
            if (entries[(size_t) i]->pluginID == pluginID)
            {
                wasInChild = wasInChild || entries[(size_t) i]->inChildProcess;
                entries.erase (entries.begin() + i);
            }
        }
    }

    if (wasInChild)
        if (auto segment = lockSharedMemory())
            PluginCallSender (*segment, pluginID).deletePlugin();
}

bool PluginProcessManager::hasEntry (juce::int64 pluginID) const
{
    return findEntry (pluginID) != nullptr;
}

bool PluginProcessManager::isPluginInChildProcess (juce::int64 pluginID) const
{
    // Answers without taking the lock while no child is attached.
    if (! childAttached.load())
        return false;

    const juce::ScopedLock sl (entryLock);
    auto* e = findEntry (pluginID);
    return e != nullptr && e->inChildProcess;
}

//==============================================================================
void PluginProcessManager::setPlayHead (juce::int64 pluginID, juce::AudioPlayHead* playHead)
{
    const juce::ScopedLock sl (entryLock);
    if (auto* e = findEntry (pluginID))
        e->playHead = playHead;
}

juce::AudioPlayHead* PluginProcessManager::getPlayHead (juce::int64 pluginID) const
{
    const juce::ScopedLock sl (entryLock);
    auto* e = findEntry (pluginID);
    return e != nullptr ? e->playHead : nullptr;
}

void PluginProcessManager::setExtraFunctions (juce::int64 pluginID, std::unique_ptr<ExtraVSTCallbacks> callbacks)
{
    const juce::ScopedLock sl (entryLock);
    auto* e = findEntry (pluginID);

    if (e == nullptr)
        return;     // the object goes with `callbacks`

    if (e->extraFunctions.get() == callbacks.get())
    {
        // Without the release two owners would hold one object: the assignment below would delete
        // it and keep a dangling pointer.
        callbacks.release();    // it is already the entry's own
        return;
    }

    e->extraFunctions = std::move (callbacks);
}

// The object still belongs to the entry, so the pointer is good only until setExtraFunctions()
// replaces it or removePlugin() drops the entry.
ExtraVSTCallbacks* PluginProcessManager::getExtraFunctions (juce::int64 pluginID) const
{
    const juce::ScopedLock sl (entryLock);
    auto* e = findEntry (pluginID);
    return e != nullptr ? e->extraFunctions.get() : nullptr;
}

void PluginProcessManager::addListener (juce::int64 pluginID, PluginListener* listener)
{
    const juce::ScopedLock sl (entryLock);
    if (auto* e = findEntry (pluginID); e != nullptr && listener != nullptr)
        e->listeners.addIfNotAlreadyThere (listener);
}

void PluginProcessManager::removeListener (juce::int64 pluginID, PluginListener* listener)
{
    const juce::ScopedLock sl (entryLock);
    if (auto* e = findEntry (pluginID))
        e->listeners.removeFirstMatchingValue (listener);
}

int PluginProcessManager::getNumListeners (juce::int64 pluginID) const
{
    const juce::ScopedLock sl (entryLock);
    auto* e = findEntry (pluginID);
    return e != nullptr ? e->listeners.size() : 0;
}

void PluginProcessManager::parameterChanged (juce::int64 pluginID, int parameterIndex, float value)
{
    const juce::ScopedLock sl (entryLock);
    auto* e = findEntry (pluginID);

    if (e == nullptr)
        return;

    // A listener may remove listeners from within its callback, since the lock is re-entrant.
    // Going backwards with a second size check copes with that: if the callback at index 2 of
    // three removes two of them, index 1 is skipped and index 0 is still called.
    for (int i = e->listeners.size(); --i >= 0;)
        if (i < e->listeners.size())
            e->listeners.getUnchecked (i)->audioProcessorParameterChanged (nullptr, parameterIndex, value);
}

//==============================================================================
bool PluginProcessManager::getPlayHeadPosition (juce::int64 pluginID, SharedMemoryManager::PoolBlock& block)
{
    const juce::ScopedLock sl (entryLock);
    auto* e = findEntry (pluginID);

    if (e == nullptr || e->playHead == nullptr)
        return false;

    using Info = juce::AudioPlayHead::PositionInfo;
    // The position crosses to the other process as raw bytes, which is valid only for a trivially
    // copyable type.
    static_assert (std::is_trivially_copyable_v<Info>);
    block.setSize ((juce::uint32) sizeof (Info));

    // The block may not have grown as asked, so its memory and capacity are checked before
    // anything is written.
    if (block.getData() == nullptr || block.capacity < sizeof (Info))
        return false;

    auto position = e->playHead->getPosition();

    if (! position.hasValue())
        return false;

    std::memcpy (block.getData(), &*position, sizeof (Info));
    return true;
}

// An unknown id and an entry without callbacks both give 0, so the caller cannot tell these from a
// real answer of 0. getAutomationState() does the same.
juce::int64 PluginProcessManager::getTempoAt (juce::int64 pluginID, juce::int64 time)
{
    const juce::ScopedLock sl (entryLock);
    auto* e = findEntry (pluginID);
    return e != nullptr && e->extraFunctions != nullptr ? e->extraFunctions->getTempoAt (time) : 0;
}

int PluginProcessManager::getAutomationState (juce::int64 pluginID)
{
    const juce::ScopedLock sl (entryLock);
    auto* e = findEntry (pluginID);
    return e != nullptr && e->extraFunctions != nullptr ? e->extraFunctions->getAutomationState() : 0;
}

// Null when the entry is gone or its owner is not a VSTPlugin. The lock ends with this method, so
// callers off the message thread hold entryLock themselves for as long as they use the pointer.
PluginWindowState* PluginProcessManager::findWindowState (juce::int64 pluginID) const
{
    const juce::ScopedLock sl (entryLock);

    if (auto* e = findEntry (pluginID))
        if (auto* vst = dynamic_cast<VSTPlugin*> (e->owner))
            return &vst->getWindowState();

    return nullptr;
}

juce::Rectangle<int> PluginProcessManager::getWindowBounds (juce::int64 pluginID)
{
    const juce::ScopedLock sl (entryLock);
    auto* state = findWindowState (pluginID);
    return state != nullptr ? state->rememberedBounds : juce::Rectangle<int>();
}

// Returns at once; `f` runs later on the message thread, or not at all if the manager or the
// window state cannot be found by then.
void PluginProcessManager::withWindowStateLater (juce::int64 pluginID, std::function<void (PluginWindowState&)> f)
{
    // The manager and the plug-in may both be gone by then: look both up again.
    std::weak_ptr<PluginProcessManager> weakManager;

    {
        const juce::SpinLock::ScopedLockType sl (sharedLock);
        weakManager = sharedManager;
    }

    juce::MessageManager::callAsync ([weakManager, pluginID, f = std::move (f)]
    {
        if (auto manager = weakManager.lock())
            if (auto* state = manager->findWindowState (pluginID))
                f (*state);
    });
}

juce::Rectangle<int> PluginProcessManager::keepOnDisplays (juce::Rectangle<int> bounds)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    auto* display = displays.getDisplayForRect (bounds);

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    if (display == nullptr)
        return bounds;

    auto area = display->userArea;
    // Shrinks first and moves second, so the result lies wholly inside. In an area of 1920 by 1040
    // at the origin, 800 by 600 at (1800, 900) keeps its size and moves to (1120, 440), while a
    // width of 2500 is cut to 1920.
    bounds.setSize (juce::jlimit (0, area.getWidth(), bounds.getWidth()),
                    juce::jlimit (0, area.getHeight(), bounds.getHeight()));
    return bounds.constrainedWithin (area);
}

void PluginProcessManager::setWindowBounds (juce::int64 pluginID, juce::Rectangle<int> bounds)
{
    withWindowStateLater (pluginID, [bounds] (PluginWindowState& state)
    {
        // Only remembers the bounds and does not move a window. The displays are looked up here,
        // on the message thread, and not on the calling one.
        state.rememberedBounds = keepOnDisplays (bounds);
    });
}

void PluginProcessManager::closeWindow (juce::int64 pluginID)
{
    withWindowStateLater (pluginID, [] (PluginWindowState& state)
    {
        // A close that arrives when no window is showing changes nothing, so closedByUser is not
        // set by a late or repeated request.
        if (state.isWindowShowing())
        {
            state.closedByUser = true;
            state.closeWindow();
            state.stopTimer();
        }
    });
}

bool PluginProcessManager::keyPressed (juce::int64 pluginID, int keyCode, int, juce::juce_wchar)
{
    // The child's keys reach only its own window: no command of the program runs from them.
    if (keyCode != juce::KeyPress::escapeKey)
        return false;

    // Only posts the close, so the key is reported as used before the window has gone.
    closeWindow (pluginID);
    return true;
}

bool PluginProcessManager::keyStateChanged (bool)
{
    return false;
}

bool PluginProcessManager::isEditShowing (juce::int64)
{
    return true;
}

// Set directly under the lock and not posted, so an isWindowLocked() that follows already sees it.
void PluginProcessManager::setWindowLocked (juce::int64 pluginID, bool locked)
{
    const juce::ScopedLock sl (entryLock);

    if (auto* state = findWindowState (pluginID))
        state->windowLocked = locked;
}

bool PluginProcessManager::isWindowLocked (juce::int64 pluginID)
{
    const juce::ScopedLock sl (entryLock);
    auto* state = findWindowState (pluginID);
    return state != nullptr && state->windowLocked;
}

//==============================================================================
PluginProcessManager::Entry* PluginProcessManager::findEntry (juce::int64 pluginID) const
{
    const juce::ScopedLock sl (entryLock);

    for (auto& e : entries)
        if (e->pluginID == pluginID)
            return e.get();

    return nullptr;
}

// An existing entry is returned as it is, with its first owner, even if another is passed.
// createPlugin() holds entryLock around the whole call, so no second entry for the same id can
// slip in between lookup and insertion.
PluginProcessManager::Entry& PluginProcessManager::getOrCreateEntry (juce::int64 pluginID, AudioFilter& owner)
{
    if (auto* e = findEntry (pluginID))
        return *e;

    const juce::ScopedLock sl (entryLock);
    auto& e = entries.emplace_back (std::make_unique<Entry>());
    e->pluginID = pluginID;
    e->owner = &owner;
    return *e;
}

} // namespace fervaline_engine
