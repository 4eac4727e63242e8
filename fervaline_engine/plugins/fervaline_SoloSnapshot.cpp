/*
 * Clears solo and solo-isolate flags in the constructor and sets them again in the destructor,
 * finding tracks by index alone. The list is collected afresh each time, so tracks must not be
 * added, removed or reordered in between.
 */
#include "fervaline_SoloSnapshot.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/tracks/fervaline_Track.h"

namespace fervaline_engine
{

SoloSnapshot::SoloSnapshot (Edit& e)
    : edit (e)
{
    auto tracks = collectAllTracks (edit);

    for (int i = 0; i < tracks.size(); ++i)
    {
        auto* t = tracks.getUnchecked (i);

        if (t->isSolo (false))
        {
            // With only track 2 soloed, bit 2 alone is set and the destructor re-solos nothing
            // else.
            soloed.setBit (i);
            t->setSolo (false);
        }

        if (t->isSoloIsolate (false))
        {
            isolated.setBit (i);
            t->setSoloIsolate (false);
        }
    }
}

SoloSnapshot::~SoloSnapshot()
{
    auto tracks = collectAllTracks (edit);

    for (int i = 0; i < tracks.size(); ++i)
    {
        auto* t = tracks.getUnchecked (i);

        if (soloed[i])      t->setSolo (true);
        if (isolated[i])    t->setSoloIsolate (true);
    }
}

} // namespace fervaline_engine
