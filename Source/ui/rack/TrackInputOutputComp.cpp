/*
 * Draws one rack plug-in instance as a box with a left and a right pin, and lets the user select
 * it or open a control for its levels. The outer component only handles placement: it sizes itself
 * from its parent and lays out the body and pins. The body finds its instance by id and listens to
 * it and to the selection manager. It holds a plain pointer to the instance, which the deletion
 * callback clears, so the methods here check it for null before use.
 */
#include "TrackInputOutputComp.h"
#include "RackRouting.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeelMethods.h"
#include "ui/RenderingHelpers.h"
#include "ui/plugins/FloatingParameterControl.h"

#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace RackEditorClasses
{

TrackInputOutputComp::TrackInputOutputComp (RackFilterType& r, SelectionManager& sm, bool isOutputSide,
                                            float fraction, ProjectItemID id)
    : rack (r), instanceID (id), outputSide (isOutputSide), yFraction (fraction),
      body (r, sm, isOutputSide, id)
{
    // The box itself lets clicks through to what lies behind; its body and pins still take them.
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (body);

    int pin = 0;

    // The order matters: findNoduleForChannel relies on index 0 being left and 1 being right.
    for (auto* name : { "Left", "Right" })
        addAndMakeVisible (pins.add (new ConnectionNodule (rack, name, pin++, outputSide, false, true, instanceID)));

    parentSizeChanged();
}

TrackInputOutputComp::~TrackInputOutputComp() = default;

ConnectionNodule* TrackInputOutputComp::findNoduleForChannel (const juce::Identifier& property) const
{
    if (property == IDs::leftTo || property == IDs::leftFrom)      return pins[0];
    if (property == IDs::rightTo || property == IDs::rightFrom)    return pins[1];
    return nullptr;
}

void TrackInputOutputComp::parentSizeChanged()
{
    auto* parent = getParentComponent();

    // There is no parent yet during construction, so the bounds stay as they are until a later
    // call.
    if (parent == nullptr)
        return;

    const int W = parent->getWidth(), H = parent->getHeight();
    // Half the panel within limits: 300 gives 150, 60 gives 40 and 500 gives 200.
    const int width = juce::jlimit (40, 200, W / 2);
    const int height = juce::jlimit (2 * pinMargin + 2, 2 * pinMargin + 60, H / 4);
    // The fraction applies to the height left over, so any value from 0 to 1 keeps a box that fits
    // inside the panel: 340 left over at 0.5 gives y = 170.
    const int y = juce::roundToInt ((float) (H - height) * yFraction);

    setBounds (outputSide ? W - width : 0, y, width, height);
}

void TrackInputOutputComp::resized()
{
    const int w = getWidth(), h = getHeight();

    auto bodyArea = juce::Rectangle<int> (juce::jmax (30, w) - bodyInset,
                                          juce::jmax (juce::roundToInt (0.7f * (float) h), h - 4 * pinMargin))
                        .withCentre (getLocalBounds().getCentre());
    // Shifts the body 3 away from the side that carries the pins.
    body.setBounds (bodyArea.translated (outputSide ? 3 : -3, 0));

    const auto centre = getLocalBounds().getCentre();

    for (int i = 0; i < pins.size(); ++i)
    {
        // The pins sit at one and two thirds of the height less a margin of 4 at each end: h = 68
        // gives 24 and 44.
        const int y = 4 + juce::roundToInt ((float) (h - 8) * (float) (i + 1) / 3.0f);
        pins[i]->setPinPosition (outputSide ? 9 : w - 9, y, centre.x, centre.y);
    }
}

//==============================================================================
using InputOutputComponent = TrackInputOutputComp::InputOutputComponent;

InputOutputComponent::InputOutputComponent (RackFilterType& r, SelectionManager& sm, bool isOutputSide, ProjectItemID id)
    : rack (r), selectionManager (sm), instanceID (id), outputSide (isOutputSide)
{
    selectionManager.addChangeListener (this);
    // May be null; the level pointers are then left unset, and the box shows no bars and ignores
    // clicks.
    instance = findRackFilterUsingRack (rack, instanceID);

    if (instance != nullptr)
    {
        selected = selectionManager.isSelected (instance);
        instance->addSelectableListener (this);
        leftLevel = outputSide ? instance->leftOutputGain : instance->leftInputGain;
        rightLevel = outputSide ? instance->rightOutputGain : instance->rightInputGain;
    }
}

InputOutputComponent::~InputOutputComponent()
{
    selectionManager.removeChangeListener (this);

    if (instance != nullptr)
        instance->removeSelectableListener (this);
}

Track* InputOutputComponent::findOwnerTrack() const
{
    return instance != nullptr ? instance->findOwningTrack() : nullptr;
}

juce::String InputOutputComponent::getOwnerName() const
{
    // An instance without a track and a missing instance both fall through to the master's name.
    if (auto* t = findOwnerTrack())
        return t->getName();

    return "(" + TRANS ("Master") + ")";
}

juce::Colour InputOutputComponent::getOwnerColour() const
{
    if (auto* t = findOwnerTrack())
        return getTrackDisplayColour (*t);

    return defaultTrackColour;
}

bool InputOutputComponent::isInstanceSelected() const
{
    return instance != nullptr && selectionManager.isSelected (instance);
}

// An empty area means no bars, and both painting and hit testing rely on that. A body 50 high
// gives its lowest 20 to the levels, less 3 at the bottom, so the bars cover y = 30 to 47.
juce::Rectangle<int> InputOutputComponent::getLevelArea() const
{
    if (getHeight() <= 35 || leftLevel == nullptr || rightLevel == nullptr)
        return {};

    auto bounds = getLocalBounds().toFloat();
    auto area = bounds.removeFromBottom (bounds.getHeight() / 2.5f).withTrimmedBottom (3.0f)
                    .getSmallestIntegerContainer().reduced (7, 0);
    return area.translated (outputSide ? 2 : -2, 0);
}

int InputOutputComponent::getLevelAreaAt (int x, int y) const
{
    auto area = getLevelArea();

    if (area.isEmpty() || ! area.contains (x, y))
        return -1;

    // Halves the area with the same integer division as paint(), so clicks match the bars: a
    // height of 17 splits into 8 above and 9 below.
    return y < area.getY() + area.getHeight() / 2 ? 0 : 1;
}

void InputOutputComponent::resized()
{
    // The inset of 1 keeps the strokes along the edge within the component.
    auto r = getLocalBounds().toFloat().reduced (1.0f);
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    shapePath.clear();

    if (outputSide)
    {
        shapePath.startNewSubPath (x, y);
        shapePath.lineTo (x + w, y);
        shapePath.lineTo (x + w, y + h);
        shapePath.lineTo (x, y + h);
        // The left edge is notched 5 inwards at mid-height; the other branch puts a tip on the
        // right edge instead, so both shapes point right.
        shapePath.lineTo (x + 5.0f, y + h / 2.0f);
    }
    else
    {
        shapePath.startNewSubPath (x, y);
        shapePath.lineTo (x + w - 5.0f, y);
        shapePath.lineTo (x + w, y + h / 2.0f);
        shapePath.lineTo (x + w - 5.0f, y + h);
        shapePath.lineTo (x, y + h);
    }

    shapePath.closeSubPath();
    outlinePath.clear();
    // The outline is computed here once per size, so paint() only has to draw it.
    juce::PathStrokeType (1.0f).createStrokedPath (outlinePath, shapePath);
}

void InputOutputComponent::paint (juce::Graphics& g)
{
    g.setColour (background.overlaidWith (getOwnerColour().withAlpha (0.16f)));
    g.fillPath (shapePath);

    if (auto* lf = dynamic_cast<FervalineLookAndFeelMethods*> (&getLookAndFeel()))
        lf->drawRaisedShape (g, shapePath, outlinePath, light);

    auto textArea = getLocalBounds();
    const auto levels = getLevelArea();

    if (! levels.isEmpty())
    {
        auto fraction = [] (const AutomatableParameter& p)
        {
            const auto range = p.valueRange;
            // The lower bound on the length avoids dividing by zero for an empty range. A value of
            // 0.5 in a range from 0 to 2 gives 0.25, a quarter of the bar.
            return juce::jlimit (0.0f, 1.0f, (p.getCurrentValue() - range.getStart()) / juce::jmax (1.0e-6f, range.getLength()));
        };

        auto top = levels.withHeight (levels.getHeight() / 2);
        auto bottom = levels.withTrimmedTop (top.getHeight());

        if (auto* lf = dynamic_cast<FervalineLookAndFeelMethods*> (&getLookAndFeel()))
        {
            lf->drawLevelBar (g, top, (float) top.getWidth() * fraction (*leftLevel));
            // While linked, the lower bar repeats the left level, and mouseDown likewise opens the
            // left parameter for either half.
            lf->drawLevelBar (g, bottom, (float) bottom.getWidth() * fraction (levelsLinked ? *leftLevel : *rightLevel));
        }

        // The name keeps only the space above the bars.
        textArea.setBottom (levels.getY());
    }

    if (getHeight() > 15)
    {
        g.setColour (textColour);
        g.setFont (12.0f);
        g.drawFittedText (getOwnerName(), textArea.reduced (4), juce::Justification::centred, 6);
    }
}

void InputOutputComponent::paintOverChildren (juce::Graphics& g)
{
    // Asks the selection manager afresh; the cached flag only serves to detect changes.
    if (isInstanceSelected())
    {
        g.setColour (red);
        g.strokePath (shapePath, juce::PathStrokeType (2.0f));
    }
}

void InputOutputComponent::mouseDown (const juce::MouseEvent& e)
{
    if (instance == nullptr)
        return;

    const int area = getLevelAreaAt (e.x, e.y);

    // Only a click outside the level bars selects the instance; one on a bar leaves the selection
    // alone.
    if (area < 0)
    {
        selectionManager.selectOnly (instance);
        return;
    }

    auto parameter = (area == 0 || levelsLinked) ? leftLevel : rightLevel;

    if (parameter != nullptr)
    {
        if (auto* top = getTopLevelComponent())
        {
            auto* control = new FloatingParameterControl (*parameter);
            floatingControl = control;
            control->showAt (e, *top);
        }
    }
}

void InputOutputComponent::selectableObjectChanged (Selectable*)
{
    // Copies the link flag of this box's own side, which painting and clicks then read.
    if (instance != nullptr)
        levelsLinked = outputSide ? instance->linkOutputs : instance->linkInputs;

    repaint();
}

void InputOutputComponent::selectableObjectAboutToBeDeleted (Selectable*)
{
    // Until the next refresh takes the box away, it draws as the master's.
    instance = nullptr;
    // With these cleared, getLevelArea() comes back empty, so no bar is drawn from a parameter of
    // the dying plug-in. The null instance also keeps the destructor from unregistering on it.
    leftLevel = nullptr;
    rightLevel = nullptr;
    repaint();
}

void InputOutputComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const bool nowSelected = isInstanceSelected();

    // The manager reports selection changes of other objects too, so the box repaints only when
    // its own state flips.
    if (nowSelected != selected)
    {
        selected = nowSelected;
        repaint();
    }
}

} // namespace RackEditorClasses
