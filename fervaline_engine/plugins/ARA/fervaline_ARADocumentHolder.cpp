/*
 * Makes an Edit's ARA document the first time it is asked for and passes saves on to it.
 * Initialisation creates the document, starts the restore from the node, has the audio clips on
 * the clip tracks set up their ARA side, and ends the restore; the plug-in can match its saved
 * edits to the new objects only in that order.
 */
#include "fervaline_ARADocumentHolder.h"
#include "fervaline_ARADocument.h"
#include "../../model/clips/fervaline_AudioClipBase.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/tracks/fervaline_ClipTrack.h"
#include "../../utilities/fervaline_BlockingFunction.h"

namespace fervaline_engine
{

ARADocumentHolder::Pimpl::Pimpl (Edit& e) : edit (e) {}
ARADocumentHolder::Pimpl::~Pimpl() = default;

ARADocumentHolder::ARADocumentHolder (Edit& e, const juce::ValueTree& v)
    : edit (e), state (v)
{
}

ARADocumentHolder::~ARADocumentHolder()
{
    pimpl.reset();
}

ARADocumentHolder::Pimpl& ARADocumentHolder::getPimpl()
{
    if (pimpl == nullptr)
    {
        // Stored before initialise runs, because initialise writes through pimpl and because a
        // call to getPimpl during the clips' setup then gets this object instead of starting a
        // second document.
        pimpl = std::make_unique<Pimpl> (edit);

        // Another thread blocks here until the message thread has done the work, so it must not
        // hold a lock that the message thread may need.
        if (juce::MessageManager::existsAndIsCurrentThread())
            initialise();
        else
            callOnMessageThreadBlocking ([this] { initialise(); });
    }

    return *pimpl;
}

ARADocument* ARADocumentHolder::getDocumentIfCreated() const noexcept
{
    return pimpl != nullptr ? pimpl->document.get() : nullptr;
}

void ARADocumentHolder::initialise()
{
    pimpl->document = ARADocument::createDocumentInternal (edit.getViewState());

    auto* document = pimpl->document.get();

    if (document == nullptr)
        return;

    // The plug-in reads its archive while the clips' sources and regions are made, so that
    // it finds its own edits for them; editing cycles stay shut meanwhile.
    document->beginRestoringState (state);

    edit.forEachTrack ([this] (Track& track)
    {
        if (auto* clipTrack = dynamic_cast<ClipTrack*> (&track))
            for (auto* clip : clipTrack->getClips())
                if (auto* audioClip = dynamic_cast<AudioClipBase*> (clip))
                    audioClip->setupARA (edit, true);

        return true;
    });

    document->endRestoringState();
}

bool ARADocumentHolder::flushStateToValueTree()
{
    // Asks only for a document that already exists, so saving does not start a plug-in.
    if (auto* document = getDocumentIfCreated())
        return document->flushStateToValueTree (state);

    return true;
}

} // namespace fervaline_engine
