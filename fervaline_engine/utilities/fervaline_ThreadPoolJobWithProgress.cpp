/*
 * Keeps a job's link to its manager consistent: the destructor and setName() test and use the
 * manager pointer under one hold of the link lock, so it cannot change between the test and the
 * call.
 */
#include "fervaline_ThreadPoolJobWithProgress.h"
#include "fervaline_BackgroundJobManager.h"

namespace fervaline_engine
{

ThreadPoolJobWithProgress::ThreadPoolJobWithProgress (const juce::String& name)
    : juce::ThreadPoolJob (name)
{
}

ThreadPoolJobWithProgress::~ThreadPoolJobWithProgress()
{
    const juce::ScopedLock sl (BackgroundJobManager::getLinkLock());

    if (manager != nullptr)
        manager->removeJob (this);
}

void ThreadPoolJobWithProgress::setName (const juce::String& newName)
{
    const juce::ScopedLock sl (BackgroundJobManager::getLinkLock());

    setJobName (newName);

    if (manager != nullptr)
        manager->jobWasRenamed (this, newName);
}

} // namespace fervaline_engine
