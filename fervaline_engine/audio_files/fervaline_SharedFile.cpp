#include "fervaline_SharedFile.h"
#include "fervaline_SharedFileManager.h"

namespace fervaline_engine
{

SharedFile::SharedFile (const juce::File& f)  : file (f)
{
    if (auto* m = SharedFileManager::getInstance())
    {
        m->add (this);
        registered = true;
    }
}

SharedFile::~SharedFile()
{
    // Deleted without ever being counted, or after the register went at shut-down.
    if (registered)
        if (auto* m = SharedFileManager::getInstanceWithoutCreating())
            m->remove (this);
}

bool SharedFile::decReferenceCountWithoutDeleting() noexcept
{
    jassert (getReferenceCount() > 0);

    // Not the last owner: no lookup can be racing a deletion.
    for (auto count = refCount.load(); count > 1;)
        if (refCount.compare_exchange_weak (count, count - 1))
            return false;

    // Possibly the last: lookups take new references under the register's lock, so the count
    // can only reach 0 while it is held, and the file leaves the register before anyone sees it.
    if (registered)
    {
        if (auto* m = SharedFileManager::getInstanceWithoutCreating())
        {
            const juce::ScopedLock sl (m->lock);

            if (--refCount > 0)
                return false;

            m->files.removeFirstMatchingValue (this);
            registered = false;
            return true;
        }
    }

    return --refCount == 0;
}

void SharedFile::decReferenceCount() noexcept
{
    if (decReferenceCountWithoutDeleting())
        delete this;
}

void SharedFile::notifyContentChanged()
{
    listeners.call ([this] (Listener& l) { l.sharedFileChanged (*this); });
}

} // namespace fervaline_engine
