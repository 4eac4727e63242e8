#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/**
    One file on disk that several owners share and listen to (an Edit file that edit clips play,
    for instance): when its content changes, the file tells its listeners.

    Reference-counted through juce::ReferenceCountedObjectPtr; registers itself with the
    SharedFileManager while it lives. It keeps its own count because the register's lookups
    take new references from any thread: the release that may be the last one takes the
    register's lock and unregisters the file before it is deleted, so a lookup never hands out
    a file that is being destroyed. Listeners: message thread.
*/
class SharedFile
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SharedFile>;

    explicit SharedFile (const juce::File&);
    virtual ~SharedFile();

    const juce::File& getFile() const noexcept      { return file; }

    //==============================================================================
    struct Listener
    {
        virtual ~Listener() = default;

        /** The file's content changed: re-read what depends on it. */
        virtual void sharedFileChanged (SharedFile&) = 0;
    };

    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }

    /** Tells every listener that the content changed, last added first. */
    void notifyContentChanged();

    //==============================================================================
    /** The counting that juce::ReferenceCountedObjectPtr uses. */
    void incReferenceCount() noexcept                   { ++refCount; }
    void decReferenceCount() noexcept;
    bool decReferenceCountWithoutDeleting() noexcept;
    int getReferenceCount() const noexcept              { return refCount.load(); }

private:
    const juce::File file;
    std::atomic<int> refCount { 0 };            // changed by whichever thread takes or drops a reference
    bool registered = false;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedFile)
};

} // namespace fervaline_engine
