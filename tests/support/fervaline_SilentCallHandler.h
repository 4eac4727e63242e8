#pragma once

#include <fervaline_engine/plugins/vst/fervaline_SharedMemoryManager.h>

namespace fervaline_test
{

/** A main process's answers to a hosting child that has nothing to say: every call of the child
    gets the empty answer, for tests and benches that look at the queue, not at the calls. */
struct SilentCallHandler  : public fervaline_engine::MasterSharedMemoryManager::CallHandler
{
    void parameterChanged (juce::int64, int, float) override {}
    bool getPlayHeadPosition (juce::int64, fervaline_engine::SharedMemoryManager::PoolBlock&) override { return false; }
    juce::int64 getTempoAt (juce::int64, juce::int64) override  { return 0; }
    int getAutomationState (juce::int64) override               { return 0; }
    juce::Rectangle<int> getWindowBounds (juce::int64) override { return {}; }
    void setWindowBounds (juce::int64, juce::Rectangle<int>) override {}
    void closeWindow (juce::int64) override {}
    bool keyPressed (juce::int64, int, int, juce::juce_wchar) override  { return false; }
    bool keyStateChanged (bool) override                        { return false; }
    bool isEditShowing (juce::int64) override                   { return false; }
    void setWindowLocked (juce::int64, bool) override {}
    bool isWindowLocked (juce::int64) override                  { return false; }
};

} // namespace fervaline_test
