/*
 * Answers, for an opcode of a main-process call, which thread flag the sender sets and how many
 * argument bytes the record carries, by searching a constant table that needs no lock or set-up.
 */
#include "fervaline_FervalineArgs.h"

namespace fervaline_engine
{

bool getMasterCallLayout (juce::int32 opcode, MasterCallLayout& result) noexcept
{
    // The size is kept beside the flag so that one row settles all a sender must know: 8 bytes
    // hold the plug-in id alone, 16 leave eight more after it.
    struct Row { MasterCallOpcode opcode; FervalineArgs::Flag flag; int bytes; };

    constexpr auto message = FervalineArgs::runOnMessageThread;
    constexpr auto callThread = FervalineArgs::runOnCallThread;
    using Op = MasterCallOpcode;

    // Creation, deletion, the description, the name and both state transfers carry the message
    // flag, so the receiver must not run them on its call thread. A new opcode needs a row here,
    // or the lookup refuses it.
    static constexpr Row rows[] =
    {
        { Op::createPlugin,                message,    32 },
        { Op::askPlugin,                   message,    16 },
        { Op::deletePlugin,                message,    8 },
        { Op::getPluginDescription,        message,    16 },
        { Op::getName,                     message,    16 },
        { Op::prepareToPlay,               callThread, 24 },
        { Op::releaseResources,            callThread, 8 },
        { Op::processBlock,                callThread, 16 },
        { Op::getTotalNumInputChannels,    callThread, 16 },
        { Op::getTotalNumOutputChannels,   callThread, 16 },
        { Op::getInputChannelName,         callThread, 16 },
        { Op::getOutputChannelName,        callThread, 16 },
        { Op::getLatencySamples,           callThread, 16 },
        { Op::getTailLengthSeconds,        callThread, 16 },
        { Op::acceptsMidi,                 callThread, 16 },
        { Op::suspendProcessing,           callThread, 16 },
        { Op::reset,                       callThread, 8 },
        { Op::setPluginValue,              callThread, 16 },
        { Op::getNumParameters,            callThread, 16 },
        { Op::getParameterName,            callThread, 16 },
        { Op::getParameter,                callThread, 16 },
        { Op::getParameterText,            callThread, 16 },
        { Op::getParameterLabel,           callThread, 16 },
        { Op::setParameter,                callThread, 16 },
        { Op::isParameterAutomatable,      callThread, 16 },
        { Op::getNumPrograms,              callThread, 16 },
        { Op::getCurrentProgram,           callThread, 16 },
        { Op::setCurrentProgram,           callThread, 16 },
        { Op::getProgramName,              callThread, 16 },
        { Op::changeProgramName,           callThread, 16 },
        { Op::getStateInformation,         message,    16 },
        { Op::setStateInformation,         message,    16 },
        { Op::beginParameterChangeGesture, callThread, 16 },
        { Op::endParameterChangeGesture,   callThread, 16 },
    };

    // Rows are matched by value, not used as an index, because the numbering has a gap: opcode 5
    // gives callThread and 24 bytes, while 22 matches nothing.
    for (auto& row : rows)
    {
        if ((juce::int32) row.opcode == opcode)
        {
            result = { row.flag, row.bytes };
            return true;
        }
    }

    // The result is left untouched here, so a caller must test the return value before reading it.
    return false;
}

} // namespace fervaline_engine
