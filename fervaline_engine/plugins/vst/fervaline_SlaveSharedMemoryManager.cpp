/*
 * Turns fixed-size call records into calls on hosted plug-ins, and plug-in events back into
 * records. A record arriving at handleCall is run either on the call thread or on the message
 * thread; dispatchCall then reads its arguments by byte offset and writes the results into the
 * same record. Text, XML, MIDI and state do not travel in the record: it carries the index of a
 * pool block that holds them. Calls in the other direction start from makeCallback, fill in their
 * arguments and go out through postToCallQueue, falling back to a default when the post fails.
 */
#include "fervaline_SlaveSharedMemoryManager.h"
#include "fervaline_CallMarshalling.h"
#include "fervaline_PluginInstanceWrapper.h"
#include "fervaline_PluginLogFile.h"
#include "../../utilities/fervaline_BlockingFunction.h"

#include <cstring>

namespace fervaline_engine
{

// The call threads start here and not in the base class, because they reach handleCall, which is
// overridden in this class and uses host. Both must be in place before the first call comes in.
SlaveSharedMemoryManager::SlaveSharedMemoryManager (const juce::String& segmentName, PluginSlaveProcess& h)
    : FervalineArgsSharedMemoryManager (Role::slave, segmentName), host (h)
{
    startCallThreads();
}

SlaveSharedMemoryManager::~SlaveSharedMemoryManager()
{
    // Must come first in the teardown: a thread still running a call would use host and this
    // class's overrides, which are gone once this destructor has finished.
    deleteCallThreads();
}

bool SlaveSharedMemoryManager::handleCall (FervalineArgs& record)
{
    // Only the exact value runOnMessageThread moves a call to the message thread; any other flag
    // runs directly on the calling thread, as audio blocks need.
    if (record.flag != FervalineArgs::runOnMessageThread)
    {
        dispatchCall (record);
        return true;
    }

    // The record is captured by reference, so the function works on the caller's own record and
    // the results land where the caller reads them. This relies on the caller waiting in
    // triggerAndWaitForCallback. The return value says whether the call did run to its end.
    BlockingFunction call ([this, &record] { dispatchCall (record); });
    call.triggerAndWaitForCallback();
    return call.hasFinished();
}

// Reads a 32-bit block index at the given byte offset and looks it up in the memory pool. The
// result is nullptr when there is no pool, so code that uses the block directly has to test it
// first.
SharedMemoryManager::PoolBlock* SlaveSharedMemoryManager::findMemoryBlock (const FervalineArgs& r, int offset) const noexcept
{
    auto* pool = getMemoryPool();
    return pool != nullptr ? pool->findBlock (r.get<juce::int32> (offset)) : nullptr;
}

void SlaveSharedMemoryManager::dispatchCall (FervalineArgs& r)
{
    using Op = MasterCallOpcode;
    const auto id = r.getPluginID();
    const auto opcode = (Op) r.opcode;

    // Creation and removal are about the list, not an instance.
    if (opcode == Op::createPlugin)
    {
        // Layout of a creation record: description block index at 8, a double at 16, an int at 24
        // and the error block index at 28. The error block is looked up first because every
        // outcome, good or bad, is reported through it.
        auto* errorBlock = findMemoryBlock (r, 28);
        // Starts out as a failure, so that a missing block or XML that does not load as a
        // description is reported without a branch of its own.
        juce::String error ("Unable to create plugin");
        juce::PluginDescription description;

        if (auto xml = BlockContents::readXml (findMemoryBlock (r, 8)); xml != nullptr && description.loadFromXml (*xml))
        {
            error.clear();
            const PluginLogFile::ScopedCall inProgress (id);
            host.createPlugin (description, r.get<juce::int32> (24), error, id, r.get<double> (16));

            // An empty error alone does not count as success: the host must also know the plug-in
            // under this id, or the general message is put back.
            if (error.isEmpty() && ! host.hasPlugin (id))
                error = "Unable to create plugin";
        }

        // Written on success too, when the text is empty, so that the block does not keep whatever
        // it held before.
        BlockContents::writeString (errorBlock, error);
        return;
    }

    if (opcode == Op::askPlugin)
    {
        r.set<juce::uint8> (8, host.hasPlugin (id) ? 1 : 0);
        return;
    }

    if (opcode == Op::deletePlugin)
    {
        // Placed ahead of the removal, since tearing a plug-in down runs its code as well.
        const PluginLogFile::ScopedCall inProgress (id);
        host.removePlugin (id);
        return;
    }

    auto plugin = host.findPlugin (id);

    if (plugin == nullptr)
        return;     // the master reads what it posted: its defaults

    auto& instance = *plugin->getInstance();
    // Stays in scope to the end of the function, so it covers the whole switch, including the
    // small getters. It comes after the null test, so an unknown id is not marked.
    const PluginLogFile::ScopedCall inProgress (id);

    const auto textAt = [this, &r] (int offset, const juce::String& text) { BlockContents::writeString (findMemoryBlock (r, offset), text); };
    // Gathers all buses of one direction in bus order, since the channel number in the record is
    // given for the plug-in as a whole and has to be matched to a bus.
    const auto channelName = [&instance] (bool isInput, int channel)
    {
        juce::Array<juce::AudioProcessor::Bus*> buses;

        for (int i = 0; i < instance.getBusCount (isInput); ++i)
            buses.add (instance.getBus (isInput, i));

        return PluginInstanceWrapper::getBusChannelName (buses, channel);
    };
    // Looked up for every opcode that gets this far, but meaningful just in the parameter cases.
    // Elsewhere offset 8 holds something else, such as half of the double sent with prepareToPlay,
    // so do not use this pointer there.
    auto* parameter = plugin->getParameter (r.get<juce::int32> (8));

    // Arguments start at offset 8. A call without arguments puts its result at 8 too, while one
    // that takes an index there puts its result at 12: getParameter reads the index from 8 to 11
    // and writes its float from 12 to 15. Both processes must agree on these offsets.
    switch (opcode)
    {
        case Op::getPluginDescription:
            if (auto xml = plugin->getDescription().createXml())
                BlockContents::writeXml (findMemoryBlock (r, 8), *xml);
            break;

        case Op::getName:                   textAt (8, instance.getName()); break;
        // The double fills bytes 8 to 15, which is why the int follows at 16 and not at 12.
        case Op::prepareToPlay:             instance.prepareToPlay (r.get<double> (8), r.get<juce::int32> (16)); break;
        case Op::releaseResources:          instance.releaseResources(); break;
        case Op::processBlock:              processBlock (*plugin, r); break;
        case Op::getTotalNumInputChannels:  r.set<juce::int32> (8, instance.getTotalNumInputChannels()); break;
        case Op::getTotalNumOutputChannels: r.set<juce::int32> (8, instance.getTotalNumOutputChannels()); break;
        case Op::getInputChannelName:       textAt (12, channelName (true, r.get<juce::int32> (8))); break;
        case Op::getOutputChannelName:      textAt (12, channelName (false, r.get<juce::int32> (8))); break;
        case Op::getLatencySamples:         r.set<juce::int32> (8, instance.getLatencySamples()); break;
        case Op::getTailLengthSeconds:      r.set<double> (8, instance.getTailLengthSeconds()); break;
        case Op::acceptsMidi:               r.set<juce::uint8> (8, instance.acceptsMidi() ? 1 : 0); break;
        case Op::suspendProcessing:         instance.suspendProcessing (r.get<juce::int32> (8) != 0); break;
        case Op::reset:                     instance.reset(); break;
        // Despite its general name, this opcode sets one thing: the non-realtime flag.
        case Op::setPluginValue:            instance.setNonRealtime (r.get<juce::int32> (8) != 0); break;

        case Op::getNumParameters:          r.set<juce::int32> (8, instance.getParameters().size()); break;
        // An index without a parameter still gets an answer, an empty text or zero, unlike an
        // unknown plug-in id, which leaves the record untouched.
        case Op::getParameterName:          textAt (12, parameter != nullptr ? parameter->getName (1024) : juce::String()); break;
        case Op::getParameter:              r.set<float> (12, parameter != nullptr ? parameter->getValue() : 0.0f); break;
        case Op::getParameterText:          textAt (12, parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String()); break;
        case Op::getParameterLabel:         textAt (12, parameter != nullptr ? parameter->getLabel() : juce::String()); break;
        case Op::isParameterAutomatable:    r.set<juce::uint8> (12, parameter != nullptr && parameter->isAutomatable() ? 1 : 0); break;

        // setValue, unlike setValueNotifyingHost, does not itself call the parameter's listeners,
        // so a value sent by the main process is not announced straight back to it.
        case Op::setParameter:
            if (parameter != nullptr)
                parameter->setValue (r.get<float> (12));
            break;

        case Op::beginParameterChangeGesture:
            if (parameter != nullptr)
                parameter->beginChangeGesture();
            break;

        case Op::endParameterChangeGesture:
            if (parameter != nullptr)
                parameter->endChangeGesture();
            break;

        case Op::getNumPrograms:            r.set<juce::int32> (8, instance.getNumPrograms()); break;
        case Op::getCurrentProgram:         r.set<juce::int32> (8, instance.getCurrentProgram()); break;
        case Op::setCurrentProgram:         instance.setCurrentProgram (r.get<juce::int32> (8)); break;
        case Op::getProgramName:            textAt (12, instance.getProgramName (r.get<juce::int32> (8))); break;

        // Without a block the program keeps its name, instead of being renamed to an empty text.
        case Op::changeProgramName:
            if (auto* block = findMemoryBlock (r, 12))
                instance.changeProgramName (r.get<juce::int32> (8), BlockContents::readString (block));
            break;

        case Op::getStateInformation:
            if (auto* block = findMemoryBlock (r, 8))
            {
                // Collected locally first, because the size is not known until the plug-in has
                // written its state; the shared block is then sized to match.
                juce::MemoryBlock state;
                instance.getStateInformation (state);
                block->setSize ((juce::uint32) state.getSize());

                // Tested after setSize because growing the block can fail. A state of 5000 bytes
                // with a capacity still at 4096 is not copied in part: the size becomes 0, which
                // tells the reader that there is no state.
                if (block->getData() != nullptr && block->capacity >= state.getSize())
                    std::memcpy (block->getData(), state.getData(), state.getSize());
                else
                    block->size = 0;
            }
            break;

        case Op::setStateInformation:
            // A missing or empty block is skipped, so the plug-in keeps its present state and is
            // not handed zero bytes to restore from.
            if (auto* block = findMemoryBlock (r, 8))
                if (auto numBytes = BlockContents::getReadableBytes (block); numBytes > 0)
                    instance.setStateInformation (block->getData(), (int) numBytes);
            break;

        default:
            break;      // the reserved opcodes come back as posted
    }
}

void SlaveSharedMemoryManager::processBlock (PluginSlaveProcess::Plugin& plugin, FervalineArgs& r)
{
    auto* audioPool = getAudioPool();

    if (audioPool == nullptr)
        return;

    // The two indices belong to different pools: the one at 8 to the audio pool, the one at 12 to
    // the memory pool.
    SharedAudioBuffer audio (audioPool->findBlock (r.get<juce::int32> (8)));
    auto* midiBlock = findMemoryBlock (r, 12);

    // Each call thread keeps its own, so that MIDI allocates only when a block brings more.
    thread_local juce::MidiBuffer midi;
    BlockContents::readMidi (midiBlock, midi);

    plugin.getInstance()->processBlock (audio.getBuffer(), midi);

    // The plug-in has changed this thread's own MIDI buffer, so its output has to be copied into
    // the block that brought the input. The same block serves both directions.
    BlockContents::writeMidi (midiBlock, midi);
}

//==============================================================================
FervalineArgs SlaveSharedMemoryManager::makeCallback (SlaveCallOpcode opcode, juce::int64 pluginID) const noexcept
{
    FervalineArgs r;
    r.opcode = (juce::int32) opcode;
    r.flag = FervalineArgs::runOnCallThread;    // the master's message thread may be waiting on this very call
    r.setPluginID (pluginID);
    return r;
}

// The result of the post is ignored: if the main process does not take the change in time, it is
// dropped and not retried.
void SlaveSharedMemoryManager::parameterChanged (juce::int64 pluginID, int parameterIndex, float newValue)
{
    auto r = makeCallback (SlaveCallOpcode::parameterChanged, pluginID);
    r.set<juce::int32> (8, parameterIndex);
    r.set<float> (12, newValue);
    postToCallQueue (r, callbackTimeoutMs);
}

bool SlaveSharedMemoryManager::getPlayHeadPosition (juce::int64 pluginID, juce::AudioPlayHead::PositionInfo& info)
{
    using Info = juce::AudioPlayHead::PositionInfo;
    // The struct crosses the process boundary as raw bytes, which is valid only for a trivially
    // copyable type.
    static_assert (std::is_trivially_copyable_v<Info>);

    auto* pool = getMemoryPool();

    if (pool == nullptr)
        return false;

    PoolBlockHandle block (pool);
    block.setSize ((juce::uint32) sizeof (Info));

    if (! block.isValid())
        return false;

    auto r = makeCallback (SlaveCallOpcode::getPlayHeadPosition, pluginID);
    r.set<juce::int32> (8, block.getIndex());
    // Cleared beforehand, so that a record coming back unanswered reads as no position.
    r.set<juce::int32> (12, 0);

    // Only the lowest byte is the answer; the mask leaves out the other three. A value of 0x100
    // would therefore count as no.
    if (! postToCallQueue (r, callbackTimeoutMs) || (r.get<juce::int32> (12) & 0xff) == 0)
        return false;

    // A block shorter than the struct is refused before the copy. On every path that returns
    // false, info is left as the caller passed it.
    if (BlockContents::getReadableBytes (block.getBlock()) < sizeof (Info))
        return false;

    std::memcpy (&info, block.getData(), sizeof (Info));
    return true;
}

// The position fills bytes 8 to 15 and the answer comes back in 16 to 23. That slot is set to 0
// first, so a failed post and an unanswered record both give 0.
juce::int64 SlaveSharedMemoryManager::getTempoAt (juce::int64 pluginID, juce::int64 samplePosition)
{
    auto r = makeCallback (SlaveCallOpcode::getTempoAt, pluginID);
    r.set<juce::int64> (8, samplePosition);
    r.set<juce::int64> (16, 0);
    return postToCallQueue (r, callbackTimeoutMs) ? r.get<juce::int64> (16) : 0;
}

int SlaveSharedMemoryManager::getAutomationState (juce::int64 pluginID)
{
    auto r = makeCallback (SlaveCallOpcode::getAutomationState, pluginID);
    r.set<juce::int32> (8, 0);
    return postToCallQueue (r, callbackTimeoutMs) ? r.get<juce::int32> (8) : 0;
}

} // namespace fervaline_engine
