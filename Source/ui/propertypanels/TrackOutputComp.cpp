/*
 * Shows where the selected audio tracks send their signal and reroutes them from a popup menu. The
 * constructor takes the list of possible destinations, and refresh looks the tracks up in it to
 * choose the text and icon. A click on the name runs showDestinationMenu, which builds the menu,
 * waits for a choice, drops tracks that have gone and passes the id on to be acted on. Menu ids
 * hold only list positions and track numbers, so building and handling must go through devices and
 * tracks in the same order.
 */
#include "TrackOutputComp.h"
#include "PropertyPanelHelpers.h"
#include "TrackSelectableClass.h"
#include "../ColourVariables.h"
#include "../PredefinedGraphics.h"
#include "../macros/PopupMenuUtilities.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    enum class Icon { none, audioOutput, midiOutput, track };

    juce::Path getIconPath (Icon icon)
    {
        auto& graphics = PredefinedGraphics::getInstance();

        switch (icon)
        {
            case Icon::audioOutput: return graphics.speakerShape;
            case Icon::midiOutput:  return graphics.fileListMidiShape;
            case Icon::track:       return graphics.fileListAudioShape;
            case Icon::none:        break;
        }

        return {};
    }

    std::unique_ptr<juce::Drawable> createIcon (Icon icon)
    {
        // Menus only ever shrink an icon to fit: the unit-square shapes get a menu icon's size.
        auto path = getIconPath (icon);
        path.applyTransform (path.getTransformToScaleToFit ({ 0.0f, 0.0f, 16.0f, 16.0f }, true));

        return createDrawablePath (path, textColour);
    }

    /** Whether routing the tracks to the candidate would send one into itself or close a loop. */
    bool isRefusedDestination (AudioTrack& candidate, const juce::Array<AudioTrack*>& tracks)
    {
        if (tracks.contains (&candidate) || TrackOutput::feedsIntoAnyOf (candidate, tracks))
            return true;

        for (auto* t : tracks)
            if (t->getOutput().wouldCloseLoop (candidate))
                return true;

        return false;
    }

    void addDestinationTrackItem (juce::PopupMenu& m, AudioTrack& candidate, const juce::Array<AudioTrack*>& tracks)
    {
        if (isRefusedDestination (candidate, tracks))
            return;

        // One feeding track is enough for a tick, so several destinations can be ticked at once
        // when the tracks differ.
        const bool fedByOne = std::any_of (tracks.begin(), tracks.end(),
                                           [&] (AudioTrack* t) { return t->getOutput().getDestinationTrack() == &candidate; });

        // Track number 3 gets id 4, which handleDestinationMenuResult turns back into index 2; 0
        // stays free for a dismissed menu.
        addPopupMenuItem (m, TrackOutputComp::getDestinationTrackText (candidate), candidate.getAudioTrackNumber() + 1, 0,
                          true, createIcon (Icon::track), fedByOne);
    }

    void addFolderDestinationSubMenu (juce::PopupMenu& parent, FolderTrack& folder, const juce::Array<AudioTrack*>& tracks)
    {
        juce::PopupMenu m;

        // Takes the direct children only, because the recursion below gives a nested folder its
        // own sub-menu; asking for deeper tracks here would list them twice.
        for (auto* sub : folder.getAllSubTracks (false))
        {
            if (auto* subFolder = dynamic_cast<FolderTrack*> (sub))
                addFolderDestinationSubMenu (m, *subFolder, tracks);
            else if (auto* audio = dynamic_cast<AudioTrack*> (sub))
                addDestinationTrackItem (m, *audio, tracks);
        }

        // A nested sub-menu counts as an item, so a folder holding just a folder still appears if
        // an allowed track lies further down; one whose tracks were all refused is dropped.
        bool hasItems = false;

        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            hasItems = hasItems || ! it.getItem().isSeparator;

        if (hasItems)
            parent.addSubMenu (folder.getName(), m);
    }
}

//==============================================================================
class TrackOutputComp::OutputNameComp  : public juce::Component
{
public:
    explicit OutputNameComp (TrackOutputComp& o) : owner (o)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    void setDestination (const juce::String& text, Icon newIcon)
    {
        // The component's name doubles as the displayed text, which paint reads back; an unchanged
        // refresh costs no repaint.
        if (text != getName() || newIcon != icon)
        {
            setName (text);
            icon = newIcon;
            repaint();
        }
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (isMouseOver (true) ? textColour.brighter (0.4f) : textColour);
        int x = 8;

        if (icon != Icon::none)
        {
            // For a height of 24 the icon is 20 square, from x 8 to 28, and the text starts at 34.
            // The lower bound keeps the side from going negative in a row less than 4 high.
            const auto side = (float) juce::jmax (0, getHeight() - 4);
            auto path = getIconPath (icon);
            g.fillPath (path, path.getTransformToScaleToFit ({ 8.0f, 2.0f, side, side }, true));
            x = getHeight() + 10;
        }

        g.setFont ((float) juce::jmin (15, getHeight() - 4));
        g.drawText (getName(), x, 0, getWidth() - 2 - x, getHeight(), juce::Justification::centredLeft, true);
    }

    void mouseEnter (const juce::MouseEvent&) override  { repaint(); }
    void mouseExit (const juce::MouseEvent&) override   { repaint(); }
    void mouseDown (const juce::MouseEvent&) override   { owner.showDestinationMenu(); }

    Icon icon = Icon::none;

private:
    TrackOutputComp& owner;
};

//==============================================================================
TrackOutputComp::TrackOutputComp (const SelectableList& selection)
    : LabeledPropertyComp ("Track Destination", {}, selection, 10.0f)
{
    // The lists and nameComp must be set before refresh, which indexes the first and calls through
    // the second. The row's lists are taken once, here; the menu fetches its own.
    TrackOutput::getPossibleOutputs (getRoutedTracks(), destinationNames, displayNames, audioOutputBits, midiOutputBits);
    setEditor (nameComp = new OutputNameComp (*this));
    refresh();
}

TrackOutputComp::~TrackOutputComp() = default;

juce::Array<AudioTrack*> TrackOutputComp::getRoutedTracks() const
{
    return TrackSelectableClass::getSelectedAudioTracksWithSubTracks (getSelection());
}

int TrackOutputComp::getCurrentDestinationIndex() const
{
    const auto tracks = getRoutedTracks();
    int found = -1;

    for (int i = 0; i < destinationNames.size(); ++i)
    {
        for (auto* t : tracks)
        {
            if (t->getOutput().outputsToDevice (destinationNames[i], false))
            {
                // With tracks on entries 2, 2 and 5, found becomes 2, the second track agrees, and
                // entry 5 then ends the search with -2. A track that matches no entry has no
                // influence.
                if (found >= 0 && found != i)
                    return -2;

                found = i;
            }
        }
    }

    return found;
}

juce::String TrackOutputComp::getDestinationText() const
{
    const auto index = getCurrentDestinationIndex();

    if (index == -2)  return "<" + TRANS ("Multiple outputs") + ">";
    if (index == -1)  return "<" + TRANS ("No outputs") + ">";

    return displayNames[index];
}

void TrackOutputComp::refresh()
{
    const auto index = getCurrentDestinationIndex();
    auto icon = Icon::none;

    // An entry with neither bit set is a track; the check on index keeps -1 and -2 out of the bit
    // lookups.
    if (index >= 0)
        icon = audioOutputBits[index] ? Icon::audioOutput : midiOutputBits[index] ? Icon::midiOutput : Icon::track;

    nameComp->setDestination (getDestinationText(), icon);
    LabeledPropertyComp::refresh();
}

//==============================================================================
juce::String TrackOutputComp::getDestinationTrackText (AudioTrack& t)
{
    const auto prefix = TRANS ("Track") + " ";
    auto text = prefix + juce::String (t.getAudioTrackNumber());
    auto name = t.getName();

    // Track 3 named "Bass" reads "Track 3 (Bass)", but one named "track 7" reads just "Track 3":
    // the test ignores case and uses the translated prefix.
    if (! name.startsWithIgnoreCase (prefix))
        text << " (" << name << ")";

    return text;
}

juce::PopupMenu TrackOutputComp::createDestinationMenu (const juce::Array<AudioTrack*>& tracks)
{
    juce::PopupMenu m;

    if (tracks.isEmpty())
        return m;

    juce::StringArray names, shownNames;
    juce::BigInteger audioBits, midiBits;
    TrackOutput::getPossibleOutputs (tracks, names, shownNames, audioBits, midiBits);

    // Relies on devices coming before tracks in the list: the loop stops at the first entry that
    // is neither kind of device. The third device, index 2, gets id 100002.
    for (int i = 0; i < names.size() && (audioBits[i] || midiBits[i]); ++i)
    {
        const bool used = std::any_of (tracks.begin(), tracks.end(),
                                       [&] (AudioTrack* t) { return t->getOutput().outputsToDevice (names[i], false); });

        addPopupMenuItem (m, shownNames[i], firstDeviceID + i, 0, true,
                          createIcon (audioBits[i] ? Icon::audioOutput : Icon::midiOutput), used);
    }

    m.addSeparator();

    for (auto* t : collectAllTracks (tracks.getFirst()->edit))
    {
        // Tracks inside a folder are left to addFolderDestinationSubMenu, which lists them under
        // that folder.
        if (t->getParentFolderTrack() != nullptr)
            continue;

        if (auto* folder = dynamic_cast<FolderTrack*> (t))
            addFolderDestinationSubMenu (m, *folder, tracks);
        else if (auto* audio = dynamic_cast<AudioTrack*> (t))
            addDestinationTrackItem (m, *audio, tracks);
    }

    return m;
}

void TrackOutputComp::handleDestinationMenuResult (int itemID, const juce::Array<AudioTrack*>& tracks)
{
    if (itemID <= 0 || tracks.isEmpty())
        return;

    if (itemID < firstDeviceID)
    {
        // The array gives null for an index out of range, so id 1 (index -1) or a number past the
        // last track changes nothing.
        auto* destination = collectAudioTracks (tracks.getFirst()->edit)[itemID - 2];

        // Checked again because an id can arrive without the menu, and the routing may have
        // changed since the menu was built.
        if (destination == nullptr || isRefusedDestination (*destination, tracks))
            return;

        for (auto* t : tracks)
            t->getOutput().setOutputToTrack (destination);

        return;
    }

    juce::StringArray names, shownNames;
    juce::BigInteger audioBits, midiBits;
    // The id is only a position, so the list is fetched again for the given tracks and must come
    // back in the menu's order.
    TrackOutput::getPossibleOutputs (tracks, names, shownNames, audioBits, midiBits);
    const auto index = itemID - firstDeviceID;

    // A bit beyond the list reads as false, so this rejects positions past the end, and entries
    // that are tracks, before names is indexed.
    if (! (audioBits[index] || midiBits[index]))
        return;

    for (auto* t : tracks)
        t->getOutput().setOutputByName (names[index]);
}

void TrackOutputComp::showDestinationMenu()
{
    const auto tracks = getRoutedTracks();

    if (tracks.isEmpty())
        return;

    const auto chosen = ApplicationServices::get().showMenu (createDestinationMenu (tracks));

    // The menu may have outlived some of the tracks.
    juce::Array<AudioTrack*> alive;

    for (auto* t : tracks)
        if (Selectable::isSelectableValid (t))
            alive.add (t);

    handleDestinationMenuResult (chosen, alive);

    // A folder's panel shows its tracks' destination too.
    for (auto* s : getSelection())
        if (Selectable::isSelectableValid (s))
            if (auto* folder = dynamic_cast<FolderTrack*> (s))
                folder->markChanged();
}
