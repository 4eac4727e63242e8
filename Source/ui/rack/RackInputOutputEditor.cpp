/*
 * Rebuilds one side of the rack window from the rack's pins and the rack plug-ins found in the
 * Edit. Tree changes queue an asynchronous refresh, while a resize runs one directly. A refresh
 * keeps what still matches, works through connectors, pins and boxes in that order, and ends by
 * telling the children to place themselves. The arrays run parallel to the list of instances: box
 * k and connectors 2k and 2k + 1 belong to instance k. The plus button takes a separate path and
 * inserts a new rack plug-in into a chosen track.
 */
#include "RackInputOutputEditor.h"
#include "RackRouting.h"
#include "ui/ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace RackEditorClasses
{

RackInputOutputEditor::RackInputOutputEditor (RackFilterType& r, SelectionManager& sm, bool isInputSide)
    : rack (r), selectionManager (sm), inputSide (isInputSide), rackState (r.state)
{
    setOpaque (true);
    addAndMakeVisible (addButton);
    addButton.addListener (this);
    watcher = std::make_unique<TrackTreeWatcher> (*this, rack);
    // A juce::ValueTree keeps its listeners per object, so this registers on the member copy,
    // which has to live as long as the panel listens.
    rackState.addListener (this);
}

RackInputOutputEditor::~RackInputOutputEditor()
{
    rackState.removeListener (this);
    addButton.removeListener (this);
    // Connectors go first, while the boxes and pins they join still exist.
    trackConnectors.clear();
    instanceBoxes.clear();
    pinNodules.clear();
}

void RackInputOutputEditor::refresh()
{
    const int W = getWidth(), H = getHeight();
    const auto names = inputSide ? rack.getInputNames() : rack.getOutputNames();
    const int n = names.size();
    const auto instances = TrackTreeWatcher::findRackInstances (rack);

    // Routing: two slots per instance, left and right; a pin that is gone gets no connector.
    while (trackConnectors.size() > 2 * instances.size())
        trackConnectors.removeLast();

    while (trackConnectors.size() < 2 * instances.size())
        trackConnectors.add (nullptr);

    for (int k = 0; k < instances.size(); ++k)
    {
        for (int c = 0; c < 2; ++c)
        {
            const auto slot = 2 * k + c;
            const auto property = getRackChannelPropertyName (c, inputSide);
            const int p = getRackChannel (*instances[k], property);
            auto* existing = trackConnectors[slot];

            // With n = 3, pins 0 to 2 pass; a routing that still names pin 3, or -1 for none,
            // empties the slot instead.
            if (p != -1 && p < n)
            {
                // A connector is built for one id and property, so a slot whose instance has
                // shifted needs a new one; set() deletes the old.
                if (existing == nullptr || existing->instanceID != instances[k]->getID() || existing->channelProperty != property)
                {
                    existing = new TrackConnectorComp (rack, instances[k]->getID(), property, false);
                    trackConnectors.set (slot, existing, true);
                }

                addAndMakeVisible (*existing);
            }
            else
            {
                trackConnectors.set (slot, nullptr, true);
            }
        }
    }

    // The rack's pins, meeting the canvas's pins of the same numbers across the inner edge.
    while (pinNodules.size() > n)
        pinNodules.removeLast();

    for (int i = 0; i < n; ++i)
    {
        auto* pin = pinNodules[i];

        if (pin == nullptr)
            pin = pinNodules.add (new ConnectionNodule (rack, names[i], i, inputSide, i == 0, true, {}));
        else
            pin->setName (names[i]);

        // The MIDI pin is made but never shown: instances route audio only.
        if (i > 0)
            addAndMakeVisible (*pin);

        // Even spacing that stays off the edges: n = 3 and H = 400 give 100, 200 and 300. Pin 0
        // takes its share of the height although it is hidden, so the others keep their places.
        const int y = (i + 1) * H / (n + 1);

        if (inputSide)
            pin->setPinPosition (W - 20, y, W + 2, y);
        else
            pin->setPinPosition (20, y, -2, y);
    }

    // One box per instance, kept where it shows the same instance.
    while (instanceBoxes.size() > instances.size())
        instanceBoxes.removeLast();

    for (int k = 0; k < instances.size(); ++k)
    {
        // Three instances get 0.25, 0.5 and 0.75.
        const auto fraction = (float) (k + 1) / (float) (instances.size() + 1);
        auto* box = instanceBoxes[k];

        if (box != nullptr && box->instanceID == instances[k]->getID())
        {
            box->yFraction = fraction;
        }
        else
        {
            box = new TrackInputOutputComp (rack, selectionManager, ! inputSide, fraction, instances[k]->getID());
            instanceBoxes.set (k, box, true);
        }

        box->setWantsKeyboardFocus (false);
        addAndMakeVisible (*box);
        // Raised after the connectors and pins were added, so the boxes lie above them.
        box->toFront (false);
    }

    // Placement waits until pins and boxes are all present. Counting down with a null check
    // tolerates children that vanish during the calls.
    for (int i = getNumChildComponents(); --i >= 0;)
        if (auto* child = getChildComponent (i))
            child->parentSizeChanged();
}

ConnectionNodule* RackInputOutputEditor::findTrackNodule (const juce::Identifier& property, ProjectItemID id)
{
    for (auto* box : instanceBoxes)
        if (box->instanceID == id)
            if (auto* pin = box->findNoduleForChannel (property))
                return pin;

    return nullptr;
}

// A number out of range gives null; 0 gives the MIDI pin, which exists but is not shown.
ConnectionNodule* RackInputOutputEditor::findRackNodule (int pin)
{
    return pinNodules[pin];
}

//==============================================================================
void RackInputOutputEditor::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground.overlaidWith (textColour.contrasting().withAlpha (0.24f))
                                  .overlaidWith (textColour.withAlpha (0.04f)));
}

void RackInputOutputEditor::resized()
{
    auto strip = getLocalBounds().removeFromBottom (20);
    addButton.setBounds (inputSide ? strip.removeFromLeft (20) : strip.removeFromRight (20));
    refresh();
}

void RackInputOutputEditor::buttonClicked (juce::Button* b)
{
    if (b == &addButton)
        showAddToTrackMenu();
}

void RackInputOutputEditor::showAddToTrackMenu()
{
    const auto tracks = collectAudioTracks (rack.edit);
    juce::PopupMenu tracksMenu;

    // Ids start at 1 because a JUCE menu returns 0 when it is dismissed.
    for (int i = 0; i < tracks.size(); ++i)
        tracksMenu.addItem (i + 1, juce::String (i + 1) + ". " + tracks[i]->getName());

    juce::PopupMenu menu;
    menu.addSubMenu (TRANS ("Add to track"), tracksMenu);

    addRackToTrack (rack, tracks, ApplicationServices::get().showMenu (menu));
}

void RackInputOutputEditor::addRackToTrack (RackFilterType& rack, const juce::Array<AudioTrack*>& tracks, int result)
{
    // juce::Array returns a null pointer for an index outside it, so result 0 (index -1) stops
    // here, while result 3 picks tracks[2].
    if (auto* track = tracks[result - 1]; track != nullptr && result >= 1)
    {
        rack.edit.startUndoTransactionTimer();
        track->getPluginList().insertFilter (RackFilter::createStateFor (&rack), 0);
    }
}

//==============================================================================
void RackInputOutputEditor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Box moves on the canvas change nothing here.
    if (property != IDs::x && property != IDs::y)
        triggerAsyncUpdate();
}

// Several tree changes in a row collapse into one call. A hidden panel drops the refresh rather
// than postponing it; the call in resized() has no such check.
void RackInputOutputEditor::handleAsyncUpdate()
{
    if (isShowing())
        refresh();
}

} // namespace RackEditorClasses
