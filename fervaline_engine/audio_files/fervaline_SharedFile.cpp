#include "fervaline_SharedFile.h"
#include "fervaline_SharedFileManager.h"

namespace fervaline_engine
{

SharedFile::SharedFile (const juce::File& f)  : file (f)
{
    if (auto* m = SharedFileManager::getInstance())
        m->add (this);
}

SharedFile::~SharedFile()
{
    if (auto* m = SharedFileManager::getInstance())
        m->remove (this);
}

void SharedFile::notifyContentChanged()
{
    listeners.call ([this] (Listener& l) { l.sharedFileChanged (*this); });
}

} // namespace fervaline_engine
