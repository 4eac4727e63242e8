/*
 * Lists, draws and removes the MIDI mappings of one target, either an action or a parameter.
 * Drawing, hit testing and removal each call getAllMappings afresh and lay the result out with
 * getBoxes, so box i belongs to mapping i as long as the target's mappings stay the same. Removal
 * hands the change to the parameter's edit or to the custom surface, then tells the MIDI-learn
 * listeners.
 */
#include "MidiLearnControl.h"
#include "ColourVariables.h"

#include <fervaline_engine/control_surfaces/fervaline_CustomControlSurface.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalController.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>
#include <fervaline_engine/model/automation/fervaline_ParameterControlMappings.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>

using namespace fervaline_engine;

MidiLearnControl::MidiLearnControl()
    : MidiLearnControl (midiLearnControls.withAlpha (0.3f))
{
}

MidiLearnControl::MidiLearnControl (juce::Colour colour)
    : overlayColour (colour)
{
}

MidiLearnControl::~MidiLearnControl() = default;

// An action and a parameter exclude each other, so setting one clears the other; passing -1 here
// leaves the control without a target.
void MidiLearnControl::setAction (int newActionId)
{
    parameter = nullptr;
    actionId = newActionId;
}

void MidiLearnControl::setParameter (AutomatableParameter* p)
{
    actionId = -1;
    parameter = p;
}

juce::Array<MidiLearnControl::Mapping> MidiLearnControl::getAllMappings() const
{
    juce::Array<Mapping> mappings;

    if (actionId != -1)
        if (auto* manager = ExternalControllerManager::getInstanceWithoutCreating())
            for (auto& m : manager->getAllCustomMappings (actionId))
            {
                // A surface row without a controller holds id 0.
                const auto controller = m.id > 0 ? m.id : -1;

                // With id 0 and note 60 a row on channel 1 is kept for its note; with id 0 and
                // note -1 it has nothing to show and is dropped.
                if (m.channel != 0 && (m.note != -1 || controller != -1))
                    mappings.add ({ m.colour, m.channel, m.note, controller, nullptr, m.controllerName, m.controller });
            }

    if (parameter != nullptr)
    {
        Mapping m;
        m.colour = juce::Colours::white;
        parameter->getEdit().getParameterControlMappings().getParameterMapping (*parameter, m.channel, m.controller);
        // A non-null parameter is what marks this entry as the parameter's own mapping when
        // removeAssignmentAtPoint chooses whom to ask.
        m.parameter = parameter;
        mappings.add (m);
    }

    return mappings;
}

juce::Array<juce::Rectangle<int>> MidiLearnControl::getBoxes (juce::Rectangle<int> area, int count)
{
    juce::Array<juce::Rectangle<int>> boxes;
    int x = area.getRight() - boxWidth, y = area.getY();

    while (boxes.size() < count && y <= area.getBottom())
    {
        // The row is full, so the next one starts at the right edge. In an area from x 0 to 80,
        // boxes go at x 46 and 12, and the third at x 46 one row down. An area narrower than a box
        // wraps until y passes the bottom and yields no boxes.
        if (x < area.getX())
        {
            x = area.getRight() - boxWidth;
            y += boxHeight;
            continue;
        }

        boxes.add ({ x, y, boxWidth, boxHeight });
        x -= boxWidth;
    }

    return boxes;
}

juce::String MidiLearnControl::getControllerText (int controller)
{
    if (controller < 0)           return {};
    // Plain ids keep their low seven bits, so 0x10007 reads "7". The ranges below keep fifteen:
    // 0x20102 gives "NRPN #258".
    if (controller < 0x20000)     return juce::String (controller & 0x7f);
    if (controller < 0x30000)     return "NRPN #" + juce::String (controller & 0x7fff);
    if (controller < 0x40000)     return "RPN #" + juce::String (controller & 0x7fff);
    return "CP";
}

juce::String MidiLearnControl::getMappingLabel (const Mapping& m)
{
    juce::String what;

    // A note takes precedence over a controller. Channel pressure is caught before
    // getControllerText, which would return an empty text for -1.
    if (m.note != -1)
        what = juce::MidiMessage::getMidiNoteName (m.note, true, true, 4);
    else if (m.controller == -1)
        what = "CP";
    else
        what = getControllerText (m.controller);

    return juce::String (m.channel) + "/" + what;
}

void MidiLearnControl::drawAssignments (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (overlayColour);
    g.fillRect (area.getIntersection (g.getClipBounds()));

    const auto mappings = getAllMappings();
    const auto boxes = getBoxes (area, mappings.size());
    g.setFont (12.0f);

    // There may be fewer boxes than mappings when the area is full, so the boxes set the limit.
    for (int i = 0; i < boxes.size(); ++i)
    {
        const auto& m = mappings.getReference (i);
        // Only the drawing is inset; hit testing uses the full box, so a click in the two-pixel
        // margin still counts.
        const auto box = boxes[i].reduced (2);
        const auto edge = m.colour.darker (0.9f);

        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.fillRect (box);
        g.setColour (m.colour);
        g.fillRect (box);
        g.setColour (edge);
        g.drawRect (box, 1);
        g.drawFittedText (getMappingLabel (m), box, juce::Justification::centred, 1);
    }
}

bool MidiLearnControl::pointContainsAssignment (juce::Rectangle<int> area, int x, int y) const
{
    for (auto& box : getBoxes (area, getAllMappings().size()))
        if (box.contains (x, y))
            return true;

    return false;
}

bool MidiLearnControl::removeAssignmentAtPoint (juce::Rectangle<int> area, int x, int y)
{
    const auto mappings = getAllMappings();
    const auto boxes = getBoxes (area, mappings.size());

    for (int i = 0; i < boxes.size(); ++i)
    {
        if (! boxes[i].contains (x, y))
            continue;

        const auto& m = mappings.getReference (i);
        bool removed = false;

        if (m.parameter != nullptr)
            removed = m.parameter->getEdit().getParameterControlMappings().removeParameterMapping (*m.parameter);
        else if (auto* surface = actionId != -1 ? findSurface (m) : nullptr)
            removed = surface->removeMapping (actionId, m.controller == -1 ? 0 : m.controller, m.note, m.channel);
        else
            continue;   // the surface has gone since the list was made

        // Only a real removal is news: the status line reports it as made.
        if (removed)
            handleMidiLearnEvent (MidiLearn::Listener::removed);

        return removed;
    }

    // Reached when no box was hit, or when the box hit belonged to a surface that has gone. A
    // removal that was refused returns above without telling the listeners.
    handleMidiLearnEvent (MidiLearn::Listener::unchanged);
    return false;
}

CustomControlSurface* MidiLearnControl::findSurface (const Mapping& m)
{
    if (auto* manager = ExternalControllerManager::getInstanceWithoutCreating())
        for (auto* controller : manager->getControllers())
            if (controller == m.device)
                return dynamic_cast<CustomControlSurface*> (controller->getSurface());

    return nullptr;
}

//==============================================================================
void handleMidiLearnEvent (int state)
{
    MidiLearn::getInstance()->notifyListeners (state);
}
