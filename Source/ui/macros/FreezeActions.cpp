/*
 * Re-decides the frozen state of each collected audio track on every run, so a track that has
 * since gained a recording input or a feeding track is unfrozen again.
 */
#include "FreezeActions.h"
#include "ActionContext.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>

using namespace fervaline_engine;

namespace NamedActions
{

void freezeAllTracksWithoutInputs()
{
    if (auto* edit = ActionContext::getCurrentEdit())
        freezeAllTracksWithoutInputs (*edit);
}

void freezeAllTracksWithoutInputs (Edit& edit)
{
    for (auto* t : collectAudioTracks (edit))
        t->setFrozen (! t->hasRecordingActiveInput() && ! t->isFedByOtherTrack(), Track::groupFreeze);
}

} // namespace NamedActions
