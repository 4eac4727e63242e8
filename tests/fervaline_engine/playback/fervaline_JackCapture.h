#pragma once

#include "support/fervaline_TestSupport.h"

namespace fervaline_test
{

/** Records the engine's output ports (the "Fervaline" client) for the seconds through
    tests/helpers/jack_audio_capture.py, dispatching messages meanwhile as playback would. With a
    gaps file the peer lists there the stretches it missed (kept as silence in the capture). The
    capture, or none on failure; talk holds what the peer said. */
inline juce::File captureEngineOutput (const juce::File& out, double seconds, const juce::File& gaps, juce::String& talk)
{
    juce::ChildProcess p;
    juce::StringArray args { "/usr/bin/python3", getTestSourceFolder().getChildFile ("helpers/jack_audio_capture.py").getFullPathName(),
                             "--name", "capture", "--source", "Fervaline", "--seconds", juce::String (seconds),
                             "--out", out.getFullPathName() };

    if (gaps != juce::File())
        args.addArray ({ "--gaps", gaps.getFullPathName() });

    if (! p.start (args))
        return {};

    pumpUntil ([&] { return ! p.isRunning(); }, 30000 + juce::roundToInt (seconds * 1000.0));
    talk = p.readAllProcessOutput();
    return ! p.isRunning() && p.getExitCode() == 0 && out.existsAsFile() ? out : juce::File();
}

} // namespace fervaline_test
