#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    One file on disk that several owners share and listen to (an Edit file that edit clips play,
    for instance): when its content changes, the file tells its listeners.

    Reference-counted; registers itself with the SharedFileManager while it lives. Message thread.
*/
class SharedFile  : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SharedFile>;

    explicit SharedFile (const juce::File&);
    ~SharedFile() override;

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

    /** Tells every listener that the content changed. */
    void notifyContentChanged();

private:
    const juce::File file;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedFile)
};

} // namespace fervaline_engine
