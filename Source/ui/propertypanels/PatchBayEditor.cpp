/*
 * Shows a patch bay as a column of input boxes, a column of output boxes and an arrow for each
 * wire, and edits the wires by mouse. Dragging from a box ends in EditorComp::connect. An overlay
 * above the boxes takes the mouse only over a wire and passes it to the editor, which selects the
 * wire or pulls off one end and lets the box at the other end carry the drag on. selectedWire ties
 * the selection to the gain slider and the Delete key. The patch bay can go away, so it is fetched
 * and checked before each use.
 */
#include "PatchBayEditor.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/LookAndFeelInstances.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

#include <cmath>

using namespace fervaline_engine;

namespace PatchBayEditor
{
namespace
{
    const PropertyId editorRow ("Patch-bay Filter");

    constexpr float minGainDb = -90.0f, maxGainDb = 12.0f;
    constexpr int labelThickness = 18;

    // Used for drawing and for hit tests alike, so the clickable area follows the drawn arrow.
    // Only the shaft's thickness differs: 4 when drawn, 12 when tested.
    juce::Path makeArrow (juce::Line<float> line, float thickness)
    {
        juce::Path arrow;
        arrow.addArrow (line, thickness, 12.0f, 14.0f);
        return arrow;
    }

    /** Where the main window draws: its content, else the top of the box's hierarchy. */
    juce::Component* findArrowParent (juce::Component& c)
    {
        auto* top = c.getTopLevelComponent();

        if (auto* window = dynamic_cast<juce::ResizableWindow*> (top))
            if (auto* content = window->getContentComponent())
                return content;

        return top;
    }
}

//==============================================================================
DraggingArrowComp::DraggingArrowComp()
{
    // The arrow covers its whole parent. If it took the mouse, the search for a box under the
    // pointer would find the arrow instead.
    setInterceptsMouseClicks (false, false);
}

void DraggingArrowComp::setEnds (juce::Point<float> start, juce::Point<float> end)
{
    from = start;
    to = end;
    repaint();
}

void DraggingArrowComp::paint (juce::Graphics& g)
{
    // Nothing is drawn without a button held, nor for ends closer than 11 pixels, where the
    // 14-pixel head would not fit.
    if (! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || from.getDistanceFrom (to) < 11.0f)
        return;

    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.fillPath (makeArrow ({ from, to }, 4.0f));
}

//==============================================================================
IOComp::IOComp (EditorComp& e, bool input, int channelIndex, const juce::String& channelName)
    : isInput (input), channel (channelIndex), editor (e)
{
    // Channels count from 0 but are shown from 1: channel 0 called "Left" reads "1. Left".
    setName (juce::String (channelIndex + 1) + ". " + channelName);
}

IOComp::~IOComp()
{
    arrow = nullptr;
}

juce::String IOComp::getTooltip()
{
    return TRANS ("Drag this onto another I/O connector to create a connection");
}

// The point where a wire meets the box, in the box's own coordinates: near the tip of an input, at
// the left edge of an output. The lowest 4 pixels are the gap between rows, so a box 100 by 24
// gives (78, 10) or (0, 10).
juce::Point<float> IOComp::getConnectionPoint() const
{
    const auto w = (float) getWidth(), mid = (float) (getHeight() - 4) / 2.0f;
    return isInput ? juce::Point<float> (w - 22.0f, mid) : juce::Point<float> (0.0f, mid);
}

bool IOComp::hitTest (int x, int y)
{
    return hitArea.contains ((float) x, (float) y, 1.0f);
}

void IOComp::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight(), mid = (h - 4.0f) / 2.0f;
    outline.clear();

    // An input is a tag with its tip on the right; an output has a notch cut into its left side,
    // where the arrow head comes in.
    if (isInput)
    {
        outline.startNewSubPath (1.0f, 0.0f);
        outline.lineTo (w - 30.0f, 1.0f);
        outline.lineTo (w - 21.0f, mid);
        outline.lineTo (w - 30.0f, h - 4.0f);
        outline.lineTo (1.0f, h - 4.0f);
    }
    else
    {
        outline.startNewSubPath (1.0f, 1.0f);
        outline.lineTo (w - 21.0f, 1.0f);
        outline.lineTo (w - 21.0f, h - 4.0f);
        outline.lineTo (1.0f, h - 4.0f);
        outline.lineTo (10.0f, mid);
    }

    // The outline is left open for its stroke; a test of the inside needs its closing edge.
    hitArea = outline;
    hitArea.closeSubPath();
}

void IOComp::paint (juce::Graphics& g)
{
    const bool over = isMouseOverOrDragging();
    const auto colour = over ? light.brighter (0.1f) : light;

    g.setColour (colour);
    g.fillPath (outline);

    if (highlighted || isMouseOver())
    {
        g.setColour (juce::Colours::white);
        // A drop target gets a thicker line than a box that is merely under the mouse.
        g.strokePath (outline, juce::PathStrokeType (highlighted ? 1.9f : 1.3f));
    }

    const auto w = getWidth(), h = getHeight();
    g.setColour (colour.contrasting (1.0f));
    g.setFont ((float) (h - 4) * 0.7f);

    if (isInput)
        g.drawText (getName(), 6, 0, w - 20, h - 4, juce::Justification::centredLeft, true);
    else
        g.drawText (getName(), 0, 0, w - 26, h - 4, juce::Justification::centredRight, true);
}

void IOComp::setHighlighted (bool on)
{
    if (highlighted != on)
    {
        highlighted = on;
        repaint();
    }
}

// Drag events keep going to the box that was pressed, so the box under the pointer is searched for
// from the top of the hierarchy. The first box found on the way up decides: one on the same side,
// this one included, gives null.
IOComp* IOComp::findBoxOfTheOtherSideAt (juce::Point<int> screenPosition) const
{
    auto* top = getTopLevelComponent();
    auto* hit = top->getComponentAt (top->getLocalPoint (nullptr, screenPosition));

    for (auto* c = hit; c != nullptr; c = c->getParentComponent())
        if (auto* box = dynamic_cast<IOComp*> (c))
            return box->isInput != isInput ? box : nullptr;

    return nullptr;
}

void IOComp::mouseDown (const juce::MouseEvent&)
{
    arrow = std::make_unique<DraggingArrowComp>();

    if (auto* parent = findArrowParent (*this))
    {
        // Covering the parent from its origin makes the arrow's coordinates equal to the parent's,
        // which mouseDrag relies on. It is added hidden and appears with the first drag.
        arrow->setBounds (parent->getLocalBounds());
        parent->addChildComponent (*arrow);
    }

    // A newly drawn wire starts at 0 dB. When a wire is being moved, the editor sets the old gain
    // after this call.
    pendingGainDb = 0.0f;
}

void IOComp::mouseDrag (const juce::MouseEvent& e)
{
    if (arrow == nullptr)
        return;

    auto* target = findBoxOfTheOtherSideAt (e.getScreenPosition());

    // Highlights change only when the pointer moves to a different target.
    if (target != dropTarget.getComponent())
    {
        if (auto* previous = dropTarget.getComponent())
            previous->setHighlighted (false);

        dropTarget = target;

        if (target != nullptr)
            target->setHighlighted (true);
    }

    auto* parent = arrow->getParentComponent();
    auto inParent = [parent] (juce::Component& c, juce::Point<float> p)
    {
        return parent != nullptr ? parent->getLocalPoint (&c, p) : p;
    };

    const auto own = inParent (*this, getConnectionPoint());
    // Over a valid box the free end snaps to that box's connection point; elsewhere it follows the
    // mouse.
    const auto other = target != nullptr ? inParent (*target, target->getConnectionPoint())
                                         : inParent (*this, e.position);

    // The arrow points from input to output whichever side the drag began on.
    if (isInput)
        arrow->setEnds (own, other);
    else
        arrow->setEnds (other, own);

    arrow->setVisible (true);
}

void IOComp::mouseUp (const juce::MouseEvent&)
{
    arrow = nullptr;

    // Released anywhere but on a box of the other side, the drag adds nothing. For a wire pulled
    // off by the editor this means that it stays disconnected.
    if (auto* target = dropTarget.getComponent())
    {
        // The drag's state is cleared before connect changes the patch bay.
        dropTarget = nullptr;
        target->setHighlighted (false);
        editor.connect (*this, *target, pendingGainDb);
    }
}

void IOComp::mouseEnter (const juce::MouseEvent&)
{
    arrow = nullptr;
    setHighlighted (false);
    repaint();
}

void IOComp::mouseExit (const juce::MouseEvent&)
{
    arrow = nullptr;
    repaint();
}

//==============================================================================
void IOCompList::update (EditorComp& editor, bool isInput, const juce::StringArray& names)
{
    // Boxes go and come at the end only, so a box's index in the list remains its channel number.
    while (boxes.size() > names.size())
        boxes.removeLast();

    for (int i = boxes.size(); i < names.size(); ++i)
        addAndMakeVisible (boxes.add (new IOComp (editor, isInput, i, names[i])));
}

void IOCompList::layOut (int width, int rowHeight)
{
    for (int i = 0; i < boxes.size(); ++i)
        boxes.getUnchecked (i)->setBounds (0, i * rowHeight, width, rowHeight);

    // The height follows the boxes, and the viewport scrolls once that exceeds its own: 4 rows of
    // 25 make 100.
    setSize (width, rowHeight * boxes.size());
}

//==============================================================================
DbSlider::DbSlider()
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft)
{
    setName (TRANS ("Gain"));
    setRange (minGainDb, maxGainDb, 0.1);
    // A skew above 1 gives the upper values more of the track: the lower half of the range, up to
    // -39 dB, takes the first quarter, and 0 dB sits at about 78 percent.
    setSkewFactor (2.0);
    setTooltip (TRANS ("Adjusts the gain applied to signals passing through the currently selected connector"));

    if (auto* instances = LookAndFeelInstances::getInstanceWithoutCreating())
        if (auto* look = instances->getRoles().numberCompLookAndFeel)
            setLookAndFeel (look);
}

juce::String DbSlider::getTextFromValue (double value)
{
    return juce::String (value, 1) + " dB";
}

//==============================================================================
OverlayComp::OverlayComp (EditorComp& e)  : editor (e) {}

// Claims the mouse only on a wire; anywhere else it goes to the boxes, scroll bars and slider
// underneath.
bool OverlayComp::hitTest (int x, int y)
{
    return editor.findWireAt (editor.getLocalPoint (this, juce::Point<float> ((float) x, (float) y))) >= 0;
}

void OverlayComp::mouseDown (const juce::MouseEvent& e)     { editor.handleMouseDown (e.getEventRelativeTo (&editor)); }
void OverlayComp::mouseDrag (const juce::MouseEvent& e)     { editor.handleMouseDrag (e.getEventRelativeTo (&editor)); }
void OverlayComp::mouseUp (const juce::MouseEvent& e)       { editor.handleMouseUp (e.getEventRelativeTo (&editor)); }

//==============================================================================
EditorComp::EditorComp (PatchBayFilter& bay, const SelectableList& selection)
    : PropertyComp (editorRow, {}, selection), patchBay (&bay),
      inputLabel (TRANS ("Input Channels")), outputLabel (TRANS ("Output Channels"))
{
    // The lists are members, so the viewports are told not to delete them.
    inputView.setViewedComponent (&inputs, false);
    outputView.setViewedComponent (&outputs, false);

    for (auto* view : { &inputView, &outputView })
    {
        view->setScrollBarsShown (true, false);
        view->getVerticalScrollBar().addListener (this);
        addAndMakeVisible (*view);
    }

    slider.addListener (this);
    addChildComponent (slider);
    // Added after the viewports so that it lies above the boxes; below them it would miss a press
    // on a wire that crosses a box.
    addAndMakeVisible (overlay);
    addAndMakeVisible (inputLabel);
    addAndMakeVisible (outputLabel);
    setWantsKeyboardFocus (true);
    refresh();
}

EditorComp::~EditorComp()
{
    slider.removeListener (this);

    for (auto* view : { &inputView, &outputView })
        view->getVerticalScrollBar().removeListener (this);
}

// Reads the channels again; without a patch bay both name lists stay empty and the boxes go. The
// layout is run explicitly because the row height depends on the number of inputs, not just on
// this component's size.
void EditorComp::refresh()
{
    juce::StringArray ins, outs;

    if (auto* bay = patchBay.get())
        bay->getChannelNames (&ins, &outs);

    inputs.update (*this, true, ins);
    outputs.update (*this, false, outs);
    repaint();
    resized();
}

void EditorComp::resized()
{
    // At a width of 400 each column is 105 wide, at x 15 and 245. The space from 120 to 245 is
    // left for the wires and the slider.
    const auto w = getWidth(), h = getHeight();
    const auto sideWidth = juce::roundToInt (w * 0.2625);
    inputView.setBounds (15, 0, sideWidth, h);
    outputView.setBounds (juce::roundToInt (w * 0.6125), 0, sideWidth, h);

    const auto in = inputView.getBounds(), out = outputView.getBounds();
    // Each label is laid out flat, as long as its column is high, then turned about its origin and
    // moved beside the column. The input label ends up to the left and reads upwards, the output
    // label to the right and reads downwards.
    inputLabel.setBounds (0, 0, in.getHeight(), labelThickness);
    inputLabel.setTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi)
                                 .translated ((float) (in.getX() - labelThickness), (float) in.getBottom()));
    outputLabel.setBounds (0, 0, out.getHeight(), labelThickness);
    outputLabel.setTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi)
                                  .translated ((float) (out.getRight() + labelThickness), (float) out.getY()));

    slider.setBounds (in.getRight() + 2, h - 24, out.getX() - in.getRight() - 4, 20);
    overlay.setBounds (getLocalBounds());

    // With 300 pixels of height, 8 inputs get rows of 25, 14 get 21, and 20 get 20 and must
    // scroll. The jmax prevents a division by zero when there are no inputs. Outputs use the same
    // height, so rows line up across the two columns.
    const auto rowHeight = juce::jlimit (20, 25, h / juce::jmax (1, inputs.getNumBoxes()));
    inputs.layOut (inputView.getWidth(), rowHeight);
    outputs.layOut (outputView.getWidth(), rowHeight);
}

// Goes from the input box to the output box in the editor's coordinates, so it includes how far
// each column is scrolled. A wire whose channel has no box gives nullopt, and is then neither
// drawn nor clickable.
std::optional<juce::Line<float>> EditorComp::getWireLine (const PatchBayFilter::Wire& wire) const
{
    auto* source = inputs.getBox (wire.sourceChannel.get());
    auto* dest = outputs.getBox (wire.destChannel.get());

    if (source == nullptr || dest == nullptr)
        return std::nullopt;

    return juce::Line<float> (getLocalPoint (source, source->getConnectionPoint()),
                              getLocalPoint (dest, dest->getConnectionPoint()));
}

// Returns the index of the first wire under the point, or -1; where wires cross, the lower index
// wins.
int EditorComp::findWireAt (juce::Point<float> p) const
{
    if (auto* bay = patchBay.get())
        for (int i = 0; i < bay->getNumWires(); ++i)
            if (auto line = getWireLine (*bay->getWire (i)))
                if (makeArrow (*line, 12.0f).contains (p, 1.0f))
                    return i;

    return -1;
}

void EditorComp::connect (const IOComp& from, const IOComp& to, float gainDb)
{
    auto* bay = patchBay.get();

    if (bay == nullptr || from.isInput == to.isInput)
        return;

    startUndoTimerForUserChange (*this);
    // The drag may have started on either side, so the ends are sorted here: from output 2 to
    // input 0 still adds the wire 0 to 2.
    const auto& input = from.isInput ? from : to;
    const auto& output = from.isInput ? to : from;
    bay->addWire (input.channel, output.channel, gainDb, bay->getUndoManager());
    repaint();
}

// The slider is brought up to date even when the index is unchanged. For -1 the code counts on
// getWire giving null, which hides the slider.
void EditorComp::selectWire (int index)
{
    if (index != selectedWire)
    {
        selectedWire = index;
        repaint();
    }

    auto* bay = patchBay.get();
    auto* wire = bay != nullptr ? bay->getWire (selectedWire) : nullptr;

    if (wire != nullptr)
        slider.setValue (wire->gainDb.get(), juce::sendNotificationAsync);

    slider.setVisible (wire != nullptr);
}

void EditorComp::handleMouseDown (const juce::MouseEvent& e)
{
    if (isShowing())
        grabKeyboardFocus();    // for Delete

    endDragBox = nullptr;
    selectWire (findWireAt (e.position));
}

void EditorComp::handleMouseDrag (const juce::MouseEvent& e)
{
    // Once an end has been pulled off, the rest of the drag belongs to the box at the other end.
    if (auto* box = endDragBox.getComponent())
    {
        box->mouseDrag (e.getEventRelativeTo (box));
        return;
    }

    auto* bay = patchBay.get();
    auto* wire = bay != nullptr ? bay->getWire (selectedWire) : nullptr;

    // Up to 10 pixels of movement still counts as a click, so selecting a wire does not disconnect
    // it.
    if (wire == nullptr || e.getDistanceFromDragStart() <= 10)
        return;

    // The end nearer the press is grabbed; the box at the other end drags on from there.
    const bool grabbedInput = e.getMouseDownX() < juce::roundToInt (0.4375 * getWidth());
    // At a width of 400 the dividing line is x = 175: a press at 130 takes the input end, and the
    // output box drags on. The wire's values are copied because it is removed below.
    const int source = wire->sourceChannel.get(), dest = wire->destChannel.get();
    const float gain = wire->gainDb.get();
    auto* other = grabbedInput ? outputs.getBox (dest) : inputs.getBox (source);

    startUndoTimerForUserChange (*this);
    bay->removeWire (source, dest);
    // The index belonged to the removed wire and could now mean another one.
    selectedWire = -1;
    slider.setVisible (false);
    repaint();

    if (other == nullptr)
        return;

    // The order matters: mouseDown creates the arrow and resets the pending gain to 0, so the old
    // gain must be set after it. The mouseDrag then shows the arrow at once, without waiting for
    // the next movement.
    endDragBox = other;
    other->mouseDown (e.getEventRelativeTo (other));
    other->pendingGainDb = gain;
    other->mouseDrag (e.getEventRelativeTo (other));
}

void EditorComp::handleMouseUp (const juce::MouseEvent& e)
{
    if (auto* box = endDragBox.getComponent())
    {
        // Cleared before the release is passed on, so that the next press starts afresh.
        endDragBox = nullptr;
        box->mouseUp (e.getEventRelativeTo (box));
    }
}

juce::String EditorComp::getTooltip()
{
    const auto mouse = getMouseXYRelative().toFloat();
    return findWireAt (mouse) >= 0 ? TRANS ("Click and drag the ends of this connector to move/disconnect it") : juce::String();
}

bool EditorComp::keyPressed (const juce::KeyPress& key)
{
    // Returning false for other keys, or with nothing selected, lets a parent handle the press.
    if (key != juce::KeyPress::deleteKey && key != juce::KeyPress::backspaceKey)
        return false;

    auto* bay = patchBay.get();
    auto* wire = bay != nullptr ? bay->getWire (selectedWire) : nullptr;

    if (wire == nullptr)
        return false;

    // The selection goes with the wire, so that a second press removes nothing the user did
    // not choose.
    startUndoTimerForUserChange (*this);
    bay->removeWire (wire->sourceChannel.get(), wire->destChannel.get());
    selectWire (-1);
    repaint();
    return true;
}

void EditorComp::sliderValueChanged (juce::Slider*)
{
    auto* bay = patchBay.get();
    auto* wire = bay != nullptr ? bay->getWire (selectedWire) : nullptr;

    if (wire == nullptr)
        return;

    const auto gain = juce::jlimit (minGainDb, maxGainDb, (float) slider.getValue());

    // Selecting a wire also sends a slider message, with that wire's own gain. Equal values are
    // dropped, so a mere selection starts no undo step.
    if (gain != wire->gainDb.get())
    {
        startUndoTimerForUserChange (*this);
        wire->gainDb.setValue (gain, bay->getUndoManager());
    }

    repaint();
}

void EditorComp::scrollBarMoved (juce::ScrollBar*, double)
{
    // The arrows are drawn by the editor, not by the viewport that scrolled, so the editor has to
    // be repainted for them to follow the boxes.
    repaint();
}

void EditorComp::paint (juce::Graphics& g)
{
    // The caption belongs to the slider and appears only with it, while a wire is selected.
    if (! slider.isVisible())
        return;

    const auto s = slider.getBounds();
    g.setColour (containerBackground.contrasting (0.5f));
    g.setFont (11.5f);
    g.drawText (TRANS ("Attenuation of selected connector") + ":", s.getX(), s.getY() - 18, s.getWidth(), 14,
                juce::Justification::centredLeft, true);
}

void EditorComp::paintOverChildren (juce::Graphics& g)
{
    auto* bay = patchBay.get();

    if (bay == nullptr)
        return;

    // The selected arrow is kept back and outlined last, so that no other wire covers its outline.
    std::optional<juce::Path> selected;

    for (int i = 0; i < bay->getNumWires(); ++i)
    {
        auto line = getWireLine (*bay->getWire (i));

        if (! line)
            continue;

        const auto arrow = makeArrow (*line, 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.fillPath (arrow);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.strokePath (arrow, juce::PathStrokeType (0.45f));

        if (i == selectedWire)
            selected = arrow;
    }

    if (selected)
    {
        g.setColour (red.withAlpha (0.9f));
        g.strokePath (*selected, juce::PathStrokeType (1.6f));
    }
}
} // namespace PatchBayEditor
