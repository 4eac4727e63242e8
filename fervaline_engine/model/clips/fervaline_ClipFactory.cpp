/*
 * Turns a clip's tree node into a live clip object for a track. The id is settled first, since it
 * decides whether the Edit already has a clip for this very node; only then does the node's type
 * choose the class to build. An edit clip must also pass a source check before it is made. A
 * refused node gives null, and a new clip is initialised before the caller gets it.
 */
#include "fervaline_ClipFactory.h"
#include "fervaline_WaveAudioClip.h"
#include "fervaline_MidiClip.h"
#include "fervaline_EditClip.h"
#include "fervaline_StepClip.h"
#include "fervaline_MarkerClip.h"
#include "../edit/fervaline_Edit.h"
#include "../tracks/fervaline_ClipTrack.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_CrashTracer.h"
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

Clip::Ptr createClipFromState (const juce::ValueTree& clipState, ClipTrack& track, int projectNumber)
{
    FERVALINE_CRASH_TRACER

    auto v = clipState;

    // A file or a script may hold anything here: a bad ID reads as none and gets a new one.
    if (auto idText = v[IDs::mediaId].toString(); idText.isNotEmpty() && ! ProjectItemID (idText).isValid())
        logError ("The clip \"" + v[IDs::name].toString() + "\" had the ID \"" + idText + "\", which is not an ID: it gets a new one");

    // v is a second handle on the caller's node, not a copy, so an id written here lands in the
    // Edit's tree although clipState is const.
    auto id = ProjectItemID::fromProperty (v, IDs::mediaId, projectNumber);

    if (auto* existing = dynamic_cast<Clip*> (track.edit.findElementForID (id)))
    {
        // ValueTree equality means the same node, not equal contents, so a duplicate with
        // identical properties falls through to the new id.
        if (existing->state == v)
            return existing;

        // A second node claiming a live clip's id (a copy): it gets an id of its own.
        id = ProjectItemID::createNewID (projectNumber);
        v.setProperty (IDs::mediaId, id.toString(), nullptr);
    }

    Clip::Ptr clip;

    switch (TrackItem::stringToType (v[IDs::type].toString()))
    {
        case TrackItem::Type::wave:     clip = new WaveAudioClip (v, track, id); break;
        case TrackItem::Type::midi:     clip = new MidiClip (v, track, id); break;
        case TrackItem::Type::edit:
        {
            const ProjectItemID source (v[IDs::source].toString());
            auto error = EditClip::checkSourceForEdit (source, track.edit.getProjectItemID());

            if (error.isNotEmpty())
            {
                // The box is shown later from the message loop, so error is captured by value to
                // outlive this call.
                juce::MessageManager::callAsync ([error]
                {
                    ApplicationServices::get().showMessageBox (ApplicationServices::BoxType::warning,
                                                               TRANS ("Can't Import Edit"), error);
                });

                return {};
            }

            clip = new EditClip (v, track, id);
            break;
        }
        case TrackItem::Type::step:     clip = new StepClip (v, track, id); break;
        case TrackItem::Type::marker:   clip = new MarkerClip (v, track, id); break;

        case TrackItem::Type::unknown:
        case TrackItem::Type::pitch:
        case TrackItem::Type::timeSig:
        case TrackItem::Type::collection:
        case TrackItem::Type::video:
        default:
            logError ("The clip \"" + v[IDs::name].toString() + "\" is of the type \"" + v[IDs::type].toString()
                        + "\", which a track can't hold: left out");
            return {};
    }

    // clip already holds a reference here, so one taken and dropped during initialise() can't
    // delete the object.
    clip->initialise();
    return clip;
}

} // namespace fervaline_engine
