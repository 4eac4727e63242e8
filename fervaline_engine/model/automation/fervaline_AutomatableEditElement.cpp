/*
 * Turns the parameters' curves and LFO links into playback tables on the message thread, and moves
 * the parameters from those tables on the audio thread. A curve change starts a short timer, whose
 * callback samples the curves into a fresh PlaybackTables and swaps it in under the spin lock.
 * While playing, updateParameterStreams steps through the sampled entries; updateParametersAtTime
 * evaluates the copied points instead. The tables hold LFOs by plain pointer, so this element
 * registers with each LFO before the swap and unregisters after it.
 */
#include "fervaline_AutomatableEditElement.h"
#include "fervaline_AutomationRecordManager.h"
#include "../edit/fervaline_LFO.h"
#include "fervaline_SavedValueWriter.h"
#include "../../utilities/fervaline_WaitOrTryLock.h"
#include "../edit/fervaline_Edit.h"
#include "../../playback/fervaline_TransportControl.h"

namespace fervaline_engine
{

/** What the audio thread reads, built whole on the message thread and swapped in. */
struct AutomatableEditElement::PlaybackTables
{
    /** A parameter that names an LFO; the LFO is null when it names none that exists. Not
        counted (an LFO taken away by undo must go, and two LFOs may modulate each other): a
        dying LFO clears itself from every holder's tables under the holder's lock. */
    struct ModulatedParameter
    {
        // Counted, so a parameter taken off the element's list stays alive for as long as a table
        // names it.
        AutomatableParameter::Ptr parameter;
        LFO* lfo;
    };

    // Lists an LFO once even when it modulates several parameters, because swapPlaybackTables
    // registers and unregisters per LFO, not per parameter.
    juce::Array<LFO*> getLFOs() const
    {
        juce::Array<LFO*> lfos;

        for (auto& m : parametersWithLFO)
            if (m.lfo != nullptr)
                lfos.addIfNotAlreadyThere (m.lfo);

        return lfos;
    }

    /** The points of a parameter that follows its curve while stopped. */
    struct CurveCopy
    {
        AutomatableParameter::Ptr parameter;
        std::vector<AutomationCurve::AutomationPoint> points;
    };

    std::vector<InterpolatedPoints> interpolatedPoints;
    std::vector<ModulatedParameter> parametersWithLFO;
    std::vector<CurveCopy> curves;

    // Curve copies don't count: a curve with a single point makes no table, so it leaves nothing
    // to do per block while playing.
    bool isActive() const noexcept      { return ! (interpolatedPoints.empty() && parametersWithLFO.empty()); }
};

struct AutomatableEditElement::DeferredCurveUpdateTimer  : public juce::Timer
{
    explicit DeferredCurveUpdateTimer (AutomatableEditElement& e) : element (e) {}

    void timerCallback() override
    {
        // A juce::Timer repeats until stopped. Stopping it before the rebuild makes this one shot,
        // and a change made during the rebuild can start a new countdown.
        stopTimer();
        element.updateCurvePointsNow();
    }

    AutomatableEditElement& element;
};

//==============================================================================
AutomatableEditElement::AutomatableEditElement (Edit& edit, const juce::ValueTree& v)
    : parameterTree (std::make_unique<AutomatableParameterTree>()),
      deferredCurveUpdateTimer (std::make_unique<DeferredCurveUpdateTimer> (*this))
{
    // A copied ValueTree refers to the same shared node, so the binding still reaches the
    // element's own state; referTo needs a non-const tree.
    auto tree = v;
    remapOnTempoChange.referTo (tree, IDs::remapOnTempoChange, &edit.getUndoManager(), false);

    if (auto* writer = SavedValueWriter::getInstance())
        writer->addElement (*this);
}

AutomatableEditElement::~AutomatableEditElement()
{
    // The callback calls getEdit, which is pure virtual once the derived part has gone, so no
    // countdown may outlast this point.
    deferredCurveUpdateTimer->stopTimer();

    if (auto* writer = SavedValueWriter::getInstanceWithoutCreating())
        writer->removeElement (*this);

    // When the owner has already called it, the list is empty and the tables are null, and this
    // second call changes nothing.
    deleteAutomatableParameters();
}

void AutomatableEditElement::addAutomatableParameter (AutomatableParameter::Ptr p)
{
    if (p != nullptr)
        automatableParams.add (p);
}

void AutomatableEditElement::removeAutomatableParameter (AutomatableParameter* p)
{
    automatableParams.removeObject (p);
}

void AutomatableEditElement::deleteAutomatableParameters()
{
    // The audio thread lets go of the parameters before anything of them goes.
    releasePlaybackTables();

    // A parameter someone still holds must not reach saved values that die with the owner.
    for (auto* p : automatableParams)
    {
        p->detachFromCurrentValue();
        p->ownerHasGone = true;
    }

    automatableParams.clear();
    // The tree's nodes hold counted references too, so clearing the list alone would keep the
    // parameters alive.
    resetParameterTree();
}

AutomatableParameter* AutomatableEditElement::getAutomatableParameter (int index) const
{
    // An index out of range gives null, as the array's subscript checks its bounds.
    return automatableParams[index].get();
}

AutomatableParameter* AutomatableEditElement::getAutomatableParameterByID (const juce::String& id) const
{
    for (auto* p : automatableParams)
        if (p->paramID == id)
            return p;

    return nullptr;
}

int AutomatableEditElement::indexOfAutomatableParameter (const AutomatableParameter* p) const
{
    return automatableParams.indexOf (p);
}

juce::Array<AutomatableParameter*> AutomatableEditElement::getAutomatableParameters() const
{
    juce::Array<AutomatableParameter*> result;

    for (auto* p : automatableParams)
        result.add (p);

    return result;
}

//==============================================================================
void AutomatableEditElement::AutomatableParameterTree::TreeNode::addSubNode (TreeNode* node)
{
    node->parent = this;
    subNodes.add (node);
}

void AutomatableEditElement::resetParameterTree()
{
    // Pointers to nodes of the old tree dangle from here on. Clearing the flag makes the next
    // getFlattenedParameterTree fill the new root.
    parameterTree = std::make_unique<AutomatableParameterTree>();
    parameterTreeBuilt = false;
}

void AutomatableEditElement::buildParameterTree()
{
    for (auto* p : automatableParams)
        parameterTree->rootNode->addSubNode (new AutomatableParameterTree::TreeNode (p));
}

void AutomatableEditElement::getFlattenedParameterTree (juce::Array<AutomatableParameter*>& result)
{
    if (! parameterTreeBuilt)
    {
        buildParameterTree();
        parameterTreeBuilt = true;
    }

    // A std::function rather than a plain lambda, because the visitor has to call itself by name.
    // Results are appended, so whatever the caller's array already held stays in front.
    std::function<void (const AutomatableParameterTree::TreeNode&)> visit
        = [&] (const AutomatableParameterTree::TreeNode& node)
    {
        if (node.parameter != nullptr)
            result.add (node.parameter.get());

        for (auto* sub : node.subNodes)
            visit (*sub);
    };

    visit (*parameterTree->rootNode);
}

//==============================================================================
std::vector<AutomatableEditElement::InterpolatedPoints::Entry>
AutomatableEditElement::InterpolatedPoints::sampleCurve (const AutomationCurve& curve, juce::Range<float> range)
{
    std::vector<Entry> entries;
    auto points = curve.getAllPoints();

    if (points.empty())
        return entries;

    // An empty range holds one value: a single entry, which makes no table.
    auto minStep = (range.getEnd() - range.getStart()) / 256.0f;

    // Written as a negation so that a step that is not a number ends here as well.
    if (! (minStep > 0.0f))
    {
        entries.push_back ({ 0.0, points.front().value });
        return entries;
    }

    // A corrupt file's point far beyond any song must not keep the message thread sampling for
    // ever: tables stop after two days.
    constexpr double longestSampledTime = 48.0 * 3600.0;
    auto endTime = juce::jmin (points.back().time + 1.0, longestSampledTime);
    // Far outside any ordinary range, so the first sample differs by more than a step and makes an
    // entry.
    auto lastValue = 10000000000.0f;
    size_t next = 0;   // the first point not before the sample: the walk carries the segment along

    for (int n = 0;; ++n)
    {
        // Computed from the count rather than summed up, so rounding errors don't build up over a
        // long curve.
        auto t = n * 0.01;

        if (! (t < endTime))
            break;

        // With points at 0 s and 1 s, the sample at 0.5 s leaves next at 1, and the value comes
        // from the segment between points 0 and 1. Where two points share a time, a sample exactly
        // there takes the first, and the following sample has passed both.
        while (next < points.size() && points[next].time < t)
            ++next;

        float v;

        if (next == 0)
            v = points.front().value;
        else if (next >= points.size())
            v = points.back().value;
        else
            v = AutomationCurve::getSegmentValueAt (points[next - 1], points[next], t);

        // Compares with the last stored value, not the previous sample, so a slow ramp still adds
        // up to entries. A rise from 0 to 1 over 10 s moves 0.001 per sample against a step of
        // about 0.0039, which gives an entry every fourth sample.
        if (std::abs (v - lastValue) >= minStep)
        {
            entries.push_back ({ t, v });
            lastValue = v;
        }
        else if (next >= points.size())
        {
            break;   // past the last point nothing changes any more
        }
    }

    return entries;
}

// Walks from the previous index, so steady playback costs a step or so per block and a jump costs
// its distance in entries. With entries at 0, 0.04 and 0.08 s, time 0.05 settles on index 1, while
// exactly 0.04 stays on index 0. The entries must not be empty, which updateInterpolatedPoints
// ensures.
void AutomatableEditElement::InterpolatedPoints::updateTo (double time)
{
    auto num = (int) entries.size();
    auto index = juce::isPositiveAndBelow (currentIndex, num) ? currentIndex : 0;

    while (index > 0 && time <= entries[(size_t) index].time)
        --index;

    while (index + 1 < num && time > entries[(size_t) index + 1].time)
        ++index;

    // A new table starts at -1, which no walk can return, so its first call applies a value even
    // at the first entry.
    if (index != currentIndex)
    {
        currentIndex = index;
        parameter->applyNewValue (entries[(size_t) index].value, true);
    }
}

//==============================================================================
namespace
{
    thread_local bool inOfflineBlock = false;
}

AutomatableEditElement::OfflineBlockScope::OfflineBlockScope (bool isOfflineRender) noexcept
    : previous (inOfflineBlock)
{
    // A live scope nested inside a render stays offline, since the outer block is still not real
    // time.
    inOfflineBlock = previous || isOfflineRender;
}

AutomatableEditElement::OfflineBlockScope::~OfflineBlockScope() noexcept
{
    inOfflineBlock = previous;
}

bool AutomatableEditElement::OfflineBlockScope::isActive() noexcept
{
    return inOfflineBlock;
}

//==============================================================================
void AutomatableEditElement::updateParametersAtTime (double time)
{
    const WaitOrTryLock<juce::SpinLock> tablesLock (lock, OfflineBlockScope::isActive() || juce::MessageManager::existsAndIsCurrentThread());

    if (! tablesLock.isLocked())
    {
        lastTime = -1.0;    // the next position update moves them, even to this time
        return;
    }

    if (playbackTables == nullptr)
        return;

    for (auto& c : playbackTables->curves)
        if (! c.parameter->isRecording)
            c.parameter->applyNewValue (AutomationCurve::getValueAt (c.points.data(), (int) c.points.size(), time,
                                                                     c.parameter->getCurrentValue()), true);

    for (auto& m : playbackTables->parametersWithLFO)
    {
        // An inactive LFO leaves the parameter at its last value rather than returning it to a
        // default.
        if (m.lfo != nullptr && m.lfo->isActiveAt (time))
        {
            // On a range from 20 to 220, an LFO value of 0.25 gives 20 + 200 * 0.25 = 70.
            auto range = m.parameter->valueRange;
            m.parameter->applyNewValue (range.getStart() + range.getLength() * m.lfo->getValueAt (time), true);
        }
    }
}

void AutomatableEditElement::updateAutomatableParamPosition (double time)
{
    // The time is stored before the parameters move, which is why a failed try for the lock has to
    // put -1 back.
    if (lastTime.exchange (time) == time)
        return;

    if (getEdit().getAutomationRecordManager().isReadingAutomation())
        updateParametersAtTime (time);
}

void AutomatableEditElement::updateParameterStreams (double time)
{
    // A skipped block needs no mark for the next one: each table keeps its index and walks on from
    // there.
    const WaitOrTryLock<juce::SpinLock> tablesLock (lock, OfflineBlockScope::isActive());

    if (! tablesLock.isLocked() || playbackTables == nullptr)
        return;

    for (auto& table : playbackTables->interpolatedPoints)
        table.updateTo (time);

    for (auto& m : playbackTables->parametersWithLFO)
    {
        if (m.lfo != nullptr && m.lfo->isActiveAt (time))
        {
            auto range = m.parameter->valueRange;
            m.parameter->applyNewValue (range.getStart() + range.getLength() * m.lfo->getValueAt (time), true);
        }
    }
}

void AutomatableEditElement::updateInterpolatedPoints()
{
    auto tables = std::make_unique<PlaybackTables>();

    for (auto* p : automatableParams)
    {
        auto& curve = p->getCurve();
        auto numPoints = curve.getNumPoints();

        // Named but missing, the LFO still takes the parameter off its table while playing.
        if (p->getLFOSource().isValid())
        {
            tables->parametersWithLFO.push_back ({ p, p->getLFO() });
        }
        else if (numPoints > 0)
        {
            InterpolatedPoints table;
            table.parameter = p;
            table.entries = InterpolatedPoints::sampleCurve (curve, p->valueRange);

            // A single entry means the value never moves by a full step, so there is nothing to
            // follow. The check also gives updateTo the non-empty list it indexes.
            if (table.entries.size() >= 2)
                tables->interpolatedPoints.push_back (std::move (table));
        }

        // A parameter whose LFO is missing gets a copy here though it got no table above: it
        // follows its curve while stopped and is left alone while playing.
        if (p->getLFO() == nullptr && numPoints > 0)
            tables->curves.push_back ({ p, curve.getAllPoints() });
    }

    swapPlaybackTables (tables);
}

void AutomatableEditElement::swapPlaybackTables (std::unique_ptr<PlaybackTables>& tables)
{
    juce::Array<LFO*> newLFOs, oldLFOs;

    if (tables != nullptr)
        newLFOs = tables->getLFOs();

    // Registering before the swap means the audio thread can't reach an LFO that doesn't yet know
    // whose tables point to it.
    for (auto* lfo : newLFOs)
        lfo->addPlaybackTableHolder (*this);

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        std::swap (playbackTables, tables);
        automationActive.store (playbackTables != nullptr && playbackTables->isActive(), std::memory_order_release);
        // Makes the next position update count as new even at an unchanged position.
        // updateCurvePointsNow relies on this to show an edited curve while the transport is
        // stopped.
        lastTime = -1.0;
    }

    // The old tables (now in the argument) go outside the lock, on this thread.
    if (tables != nullptr)
        oldLFOs = tables->getLFOs();

    // An LFO named by both sets keeps this element as a holder, because the live tables still
    // point to it.
    for (auto* lfo : oldLFOs)
        if (! newLFOs.contains (lfo))
            lfo->removePlaybackTableHolder (*this);

    tables.reset();
}

// The entries stay in place with a null LFO, so the parameter still counts as modulated and
// automationActive needs no change until the next rebuild.
void AutomatableEditElement::forgetLFO (LFO& lfo)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (playbackTables != nullptr)
        for (auto& m : playbackTables->parametersWithLFO)
            if (m.lfo == &lfo)
                m.lfo = nullptr;
}

// Swapping in null also turns automationActive off and unregisters this element from every LFO the
// old tables named.
void AutomatableEditElement::releasePlaybackTables()
{
    std::unique_ptr<PlaybackTables> none;
    swapPlaybackTables (none);
}

void AutomatableEditElement::updateCurvePointsNow()
{
    auto& edit = getEdit();

    if (edit.isLoading())
        return;

    // Must come before the position update, which reads the swapped-in copies and would otherwise
    // apply the old curve.
    updateInterpolatedPoints();

    if (! edit.getTransport().isPlaying())
        updateAutomatableParamPosition (edit.getTransport().getPosition());
}

void AutomatableEditElement::startDeferredCurveUpdate()
{
    // Until the message thread has finished loading (which rebuilds every element), the Edit
    // may still be under construction on another thread.
    if (! getEdit().hasMessageThreadLoadFinished())
        return;

    // Restarting a running countdown would let a drag that changes the curve more often than every
    // 10 ms hold off the rebuild until it ends.
    if (! deferredCurveUpdateTimer->isTimerRunning())
        deferredCurveUpdateTimer->startTimer (10);
}

void AutomatableEditElement::resetRecordingStatus()
{
    for (auto* p : automatableParams)
        p->resetRecordingStatus();
}

void AutomatableEditElement::markUpdated() noexcept
{
    // Relaxed order is enough, as the stamp guards no other data.
    lastUpdateMillis.store (juce::Time::getApproximateMillisecondCounter(), std::memory_order_relaxed);
}

// With a stamp of 4294967290 and a counter that has wrapped to 10, the difference is 16 ms, so the
// element counts as recently updated.
bool AutomatableEditElement::wasUpdatedRecently() const noexcept
{
    // Unsigned difference: right across the counter's wrap.
    return juce::Time::getApproximateMillisecondCounter() - lastUpdateMillis.load (std::memory_order_relaxed) < 150;
}

//==============================================================================
std::vector<AutomatableEditElement::InterpolatedPoints::Entry>
AutomatableEditElement::getInterpolatedPoints (const AutomatableParameter& p) const
{
    // Waits for the lock and copies the entries under it; a live block arriving meanwhile skips
    // its update.
    const juce::SpinLock::ScopedLockType sl (lock);

    if (playbackTables != nullptr)
        for (auto& table : playbackTables->interpolatedPoints)
            if (table.parameter.get() == &p)
                return table.entries;

    return {};
}

juce::Array<AutomatableParameter*> AutomatableEditElement::getParametersWithLFO() const
{
    juce::Array<AutomatableParameter*> result;
    const juce::SpinLock::ScopedLockType sl (lock);

    if (playbackTables != nullptr)
        for (auto& m : playbackTables->parametersWithLFO)
            result.add (m.parameter.get());

    return result;
}

//==============================================================================
void AutomatableEditElement::noteSavedValueWritePending() noexcept
{
    // The element's flag is set before the writer is told, so a writer that responds to the note
    // finds it set.
    savedValuesPending.store (true, std::memory_order_release);
    SavedValueWriter::noteWritePending();
}

void AutomatableEditElement::writePendingSavedValues()
{
    // Cleared before the values are written, so a parameter that moves during the loop sets the
    // flag again and is picked up by the next pass.
    if (! savedValuesPending.exchange (false, std::memory_order_acq_rel))
        return;

    for (auto* p : automatableParams)
        p->writePendingSavedValue();
}

} // namespace fervaline_engine
