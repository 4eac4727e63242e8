/*
 * Shows a group of clips either as a labelled strip or, on a folder track, as coloured bars in one
 * row per audio track. The kind of track decides in the constructor what the base class is told,
 * and later whether the buttons allow vertical moves and which way paint() draws. The bars are
 * worked out afresh from the group's members at each paint, so no layout is stored between calls.
 */
#include "CollectionClipStrip.h"
#include "StripComponentButtons.h"

#include "../../ColourVariables.h"
#include "../../PredefinedGraphics.h"
#include "../../RenderingHelpers.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>

#include <set>

using namespace fervaline_engine;

namespace
{
    bool liesOnFolderTrack (const CollectionClip& c)
    {
        return dynamic_cast<FolderTrack*> (c.getTrack()) != nullptr;
    }
}

CollectionClipStrip::CollectionClipStrip (CollectionClip& c, SelectionManager& sm)
    : TrackItemComponent (c, sm, ! liesOnFolderTrack (c)),
      collection (&c), label (std::make_unique<StripLabel>())
{
    setVisible (true);
    objectChanged();
}

CollectionClipStrip::~CollectionClipStrip()
{
    // The button bar was given pointers to this strip and its collection, so it goes while both
    // still exist.
    setButtons (nullptr);
}

bool CollectionClipStrip::isOnFolderTrack() const
{
    return liesOnFolderTrack (*collection);
}

juce::String CollectionClipStrip::getTooltip()
{
    // The same words as a marker's would tell the user about markers: this one is a group.
    return TRANS ("Click to select this group; hold down shift/ctrl/alt to select multiple groups") + "$collectionclip$";
}

juce::String CollectionClipStrip::getGroupText() const
{
    return TRANS ("Group") + " (" + juce::String (collection->getNumClips()) + " " + TRANS ("clips") + ")";
}

void CollectionClipStrip::showButtons()
{
    if (getButtons() != nullptr)
        return;

    auto* bar = new StripComponentButtons (collection.get(), this, true);
    bar->setAllowedDirections (true, ! isOnFolderTrack());
    setButtons (bar);
}

void CollectionClipStrip::updatePosition (TrackItemHolder& lane)
{
    TrackItemComponent::updatePosition (lane);

    if (auto* bar = getButtons())
        bar->resized();
}

std::vector<CollectionClipStrip::SummaryBar> CollectionClipStrip::getSummaryBars() const
{
    std::vector<SummaryBar> bars;
    auto* folder = collection->getTrack();

    if (folder == nullptr)
        return bars;

    const auto tracks = folder->getAllAudioSubTracks (true);

    if (tracks.isEmpty())
        return bars;

    // Whole-pixel division keeps the rows equal: 50 pixels for 4 tracks give rows of 12, with 2
    // pixels left empty at the bottom.
    const int rowHeight = getHeight() / tracks.size();
    std::set<const CollectionClip*> nestedDone;

    for (int i = 0; i < collection->getNumClips(); ++i)
    {
        auto* member = collection->getClip (i);

        if (member == nullptr)
            continue;

        auto range = member->getEditTimeRange();

        // A member that belongs to another group stands for that whole group. The first such
        // member draws one bar over the group's full time range, in its own row and colour, and
        // later members of the same group are skipped.
        if (auto* nested = member->getGroupClip(); nested != nullptr && nested != collection.get())
        {
            if (! nestedDone.insert (nested).second)
                continue;

            range = { nested->getStart(), nested->getEnd() };
        }

        const int left = timeToXInt (range.getStart()), right = timeToXInt (range.getEnd());

        if (left >= getWidth() || right <= 0)
            continue;

        // A member whose track is not an audio track, or not among the folder's tracks, gives -1
        // here and gets no bar.
        const int row = tracks.indexOf (dynamic_cast<AudioTrack*> (member->getTrack()));

        if (row < 0)
            continue;

        auto colour = quantiseToPaletteColour (member->getColour()).withAlpha (0.6f);

        if (member->isMuted())
            colour = colour.withSaturation (0.1f).withMultipliedAlpha (0.5f);

        // The part before the left edge is cut off: a bar from -20 to 30 starts at 0 and is 30
        // wide. The cap of 10000 bounds the right edge of a long clip when zoomed in.
        const int x = juce::jmax (0, left);
        bars.push_back ({ { x, row * rowHeight, juce::jmin (right, 10000) - x, rowHeight }, colour });
    }

    return bars;
}

void CollectionClipStrip::paint (juce::Graphics& g)
{
    if (isShownSelected())
    {
        g.setColour (red);
        g.drawRect (1, 1, getWidth() - 2, getHeight() - 2);
    }

    if (! isOnFolderTrack())
    {
        // An empty group has no first clip to take a colour from, so it uses the default track
        // colour.
        auto* first = collection->getClip (0);
        auto colour = first != nullptr ? first->getColour() : defaultTrackColour;
        label->paint (g, *this, getGroupText(), false, &PredefinedGraphics::getInstance().groupShape, colour);
        return;
    }

    for (auto& bar : getSummaryBars())
    {
        g.setColour (bar.colour);
        g.fillRect (bar.area);
    }
}
