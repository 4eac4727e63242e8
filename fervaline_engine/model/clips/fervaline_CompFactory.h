#pragma once

#include "fervaline_CompManager.h"
#include "../../utilities/fervaline_SingletonHolder.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The registry of live comp managers: one manager per clip, found again by whoever asks for
    the clip's manager while anything holds it. Managers add and remove themselves.

    Process-wide, made on first use and deleted at shut-down. The list is guarded by a lock;
    managers themselves are made and used on the message thread only.
*/
class CompFactory  : private juce::DeletedAtShutdown
{
public:
    ~CompFactory() override;

    FERVALINE_DECLARE_SINGLETON (CompFactory, SingletonPolicy::recreatable)

    /** The clip's registered manager, else a new one for a wave or MIDI clip (the caller
        initialises it); none for other clips. Message thread. */
    CompManager::Ptr getCompManager (Clip&);

    void addManager (CompManager&);
    void removeManager (CompManager&);

private:
    CompFactory();

    juce::Array<CompManager*> managers;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompFactory)
};

} // namespace fervaline_engine
