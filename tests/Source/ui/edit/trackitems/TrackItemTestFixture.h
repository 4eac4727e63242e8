#pragma once

#include "../EditWindowTestFixture.h"
#include "../../support/MouseDriver.h"
#include "ui/edit/trackitems/TrackItemComponentManager.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>

namespace fervaline_test
{

//==============================================================================
/** An edit window whose rows are 60 pixels high, so that every clip in view has a component. */
class TrackItemTest  : public EditWindowTest
{
public:
    /** A wave clip of that name; the ids run on from 0x100 so that none meets a track's. */
    static juce::String namedClip (const juce::String& name, double start, double length, const juce::String& attributes = {})
    {
        static int nextId = 0x100;
        return "<CLIP type=\"wave\" name=\"" + name + "\" start=\"" + juce::String (start) + "\" length=\""
                 + juce::String (length) + "\" mediaId=\"1234/" + juce::String::toHexString (nextId++) + "\" " + attributes + "/>";
    }

protected:
    static juce::String row (const juce::String& name, const juce::String& clips)
    {
        return track (name, clips, "height=\"60\"");
    }

    StripWindow& openRows (const juce::String& tracks)
    {
        auto& w = open ("<EDIT>" + tracks + "</EDIT>");
        relayOut();
        return w;
    }

    /** What the tree watcher does after a change: the lanes place their items again. */
    void relayOut()
    {
        update();

        for (auto* t : fervaline_engine::collectAllTracks (*edit))
            if (auto* r = stack().findTrackComponentFor (t))
                r->getLane().updateClipPositions (false);
    }

    fervaline_engine::Clip* clipNamed (const juce::String& name) const
    {
        for (auto* t : fervaline_engine::collectAllTracks (*edit))
            for (int i = 0; i < t->getNumTrackItems(); ++i)
                if (auto* c = dynamic_cast<fervaline_engine::Clip*> (t->getTrackItem (i)); c != nullptr && c->getName() == name)
                    return c;

        return nullptr;
    }

    fervaline_engine::Track* trackNamed (const juce::String& name) const
    {
        for (auto* t : fervaline_engine::collectAllTracks (*edit))
            if (t->getName() == name)
                return t;

        return nullptr;
    }

    TrackItemHolder& laneOf (fervaline_engine::Track* t) const
    {
        return stack().findTrackComponentFor (t)->getLane();
    }

    TrackItemComponent* componentOf (fervaline_engine::TrackItem* item) const
    {
        return stack().getItemComponentManager().getOrCreateComponentFor (item, selection.get(), false);
    }

    /** The centre of a time on the item's component, in the component's coordinates. */
    juce::Point<float> pointAt (TrackItemComponent& c, double time, float y = 30.0f) const
    {
        auto& lane = *c.getLane();
        return { (float) (lane.timeToX (time) - c.getX()), y };
    }

    juce::StringArray selectedNames() const
    {
        juce::StringArray names;

        for (auto* c : selection->getSelectedObjectsOf<fervaline_engine::Clip>())
            names.add (c->getName());

        names.sort (false);
        return names;
    }
};

} // namespace fervaline_test
