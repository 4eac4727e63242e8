#pragma once

// Suite services a test sets itself: the clock, the mouse buttons, and what reveal and trash were
// asked for (and what they answer).

#include <effects/framework/fervaline_SuiteServices.h>

namespace fervaline_test
{

struct FakeSuiteServices  : public fervaline::SuiteServices
{
    juce::uint32 getMillisecondCounter() override               { return now; }
    bool isMouseButtonDown() override                           { return mouseDown; }
    bool revealInFileBrowser (const juce::File& f) override     { revealed.add (f); return answer; }
    bool moveToTrash (const juce::File& f) override             { trashed.add (f); return answer; }

    juce::uint32 now = 1000;
    bool mouseDown = false;
    bool answer = true;
    juce::Array<juce::File> revealed, trashed;
};

/** Installs a FakeSuiteServices for the life of the object. */
struct ScopedFakeSuiteServices  : public FakeSuiteServices
{
    ScopedFakeSuiteServices()   : scope (*this) {}

    fervaline::ScopedSuiteServices scope;
};

} // namespace fervaline_test
