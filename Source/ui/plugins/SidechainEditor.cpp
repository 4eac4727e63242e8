/*
 * Shows source channels in a left column and plug-in inputs in a right one, with the filter's
 * wires drawn as arrows between them. The wires live in the filter: lines are worked out from it
 * and from the boxes' positions whenever they are needed, and the editor keeps just the index of
 * the selected wire. Dragging from one box to a box of the other column adds a wire. The overlay
 * lies on top, takes the mouse only over a wire and passes it to the editor, which removes a
 * dragged wire and hands the rest of the drag to the box at its other end.
 */
#include "SidechainEditor.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterWires.h>

using namespace fervaline_engine;

namespace SidechainEditor
{

namespace
{
    // The head is 12 wide and 14 long whatever the thickness. Painting uses a shaft of 4; finding
    // a wire uses 12, as wide as the head, so that a thin wire is easier to grab.
    juce::Path makeArrow (juce::Line<float> line, float thickness)
    {
        juce::Path p;
        p.addArrow (line, thickness, 12.0f, 14.0f);
        return p;
    }

    /** The wire's channels, when it names whole ones. */
    std::optional<std::pair<int, int>> channelsOf (const AudioFilter& filter, int wireIndex)
    {
        if (auto* wire = filter.getWireAt (wireIndex))
            return wire->getChannels();

        return {};
    }
}

//==============================================================================
DraggingArrowComp::DraggingArrowComp()
{
    // The arrow lies over the boxes while it is dragged and must not take the mouse from them.
    setInterceptsMouseClicks (false, false);
}

void DraggingArrowComp::setLine (juce::Point<int> s, juce::Point<int> e)
{
    start = s;
    end = e;
    // The ends are in the parent's coordinates, and the margin of 16 leaves room for the
    // arrowhead. A line from (100, 50) to (200, 90) gives bounds of (84, 34) with size 132 x 72,
    // and paint() then draws from (16, 16) to (116, 56).
    setBounds (juce::Rectangle<int> (start, end).expanded (16));
}

void DraggingArrowComp::paint (juce::Graphics& g)
{
    // A line shorter than 11 pixels is not drawn, so a plain click shows no arrow.
    if (! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || start.getDistanceFrom (end) < 11)
        return;

    const auto origin = getPosition().toFloat();
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.fillPath (makeArrow ({ start.toFloat() - origin, end.toFloat() - origin }, 4.0f));
}

//==============================================================================
IOComp::IOComp (AudioFilter& f, bool source, int i, const juce::String& name)
    : filter (f), isSource (source), index (i)
{
    setName (name);
    setRepaintsOnMouseActivity (true);
}

IOComp::~IOComp()
{
    arrow.reset();
}

EditorComp* IOComp::getEditor() const
{
    return findParentComponentOfClass<EditorComp>();
}

juce::Point<int> IOComp::getConnectionPoint (juce::Component& relativeTo) const
{
    // A source's wire starts near its tip, an input's ends at its left edge. A source box of 200 x
    // 25 gives (178, 10), beside the tip that resized() puts at (179, 10.5).
    const juce::Point<int> local (isSource ? getWidth() - 22 : 0, (getHeight() - 4) / 2);
    return relativeTo.getLocalPoint (this, local);
}

IOComp* IOComp::findIOCompAt (EditorComp& editor, juce::Point<int> position)
{
    // Looked up directly: the overlay lies over the boxes where wires end.
    for (auto* viewport : { &editor.sourceViewport, &editor.inputViewport })
    {
        // A box scrolled out of view still has a position in the editor, so the visible area has
        // to contain the point before any box is tried.
        if (! viewport->getBounds().contains (position))
            continue;

        auto* list = viewport == &editor.sourceViewport ? &editor.sourceList : &editor.inputList;

        for (auto* box : list->boxes)
            if (auto local = box->getLocalPoint (&editor, position); box->getLocalBounds().contains (local) && box->hitTest (local.x, local.y))
                return box;
    }

    return nullptr;
}

juce::String IOComp::getTooltip()
{
    return TRANS ("Drag this onto another I/O connector to create a connection");
}

bool IOComp::hitTest (int x, int y)
{
    // The same outline is drawn and tested, so the free strip at the right and the notch of an
    // input box do not react to the mouse.
    return outline.contains ((float) x, (float) y, 1.0f);
}

void IOComp::resized()
{
    // The outline leaves 20 pixels free at the right and 4 below, which separates the rows: a box
    // of 200 x 25 gets 180 x 21. Sources end in a point at the right, inputs have a notch at the
    // left.
    const auto w = (float) (getWidth() - 20), h = (float) (getHeight() - 4);
    outline.clear();
    outline.setUsingNonZeroWinding (true);

    if (isSource)
    {
        outline.startNewSubPath (1.0f, 0.0f);
        outline.lineTo (w - 10.0f, 1.0f);
        outline.lineTo (w - 1.0f, h * 0.5f);
        outline.lineTo (w - 10.0f, h);
        outline.lineTo (1.0f, h);
    }
    else
    {
        outline.startNewSubPath (1.0f, 1.0f);
        outline.lineTo (w - 1.0f, 1.0f);
        outline.lineTo (w - 1.0f, h);
        outline.lineTo (1.0f, h);
        outline.lineTo (10.0f, h * 0.5f);
    }

    outline.closeSubPath();
}

void IOComp::paint (juce::Graphics& g)
{
    const bool over = isMouseOver (true);
    const auto fill = over ? light.brighter (0.1f) : light;
    g.setColour (fill);
    g.fillPath (outline);

    if (highlighted || over)
    {
        g.setColour (juce::Colours::white);
        g.strokePath (outline, juce::PathStrokeType (highlighted ? 1.9f : 1.3f));
    }

    const auto h = getHeight() - 4;
    g.setColour (fill.contrasting (1.0f));
    g.setFont ((float) h * 0.7f);

    if (isSource)
        g.drawFittedText (getName(), { 6, 0, getWidth() - 40, h }, juce::Justification::centredLeft, 1);
    else
        g.drawFittedText (getName(), { 0, 0, getWidth() - 46, h }, juce::Justification::centredRight, 1);
}

void IOComp::setHighlighted (bool shouldBe)
{
    if (highlighted != shouldBe)
    {
        highlighted = shouldBe;
        repaint();
    }
}

void IOComp::mouseEnter (const juce::MouseEvent&)
{
    setHighlighted (false);
    arrow.reset();
}

void IOComp::mouseExit (const juce::MouseEvent&)
{
    arrow.reset();
}

void IOComp::mouseDown (const juce::MouseEvent&)
{
    auto* editor = getEditor();

    if (editor == nullptr)
        return;

    // The box owns the arrow although it is a child of the editor; deleting it also takes it off
    // the editor. It is added hidden and appears with the first mouseDrag().
    arrow = std::make_unique<DraggingArrowComp>();
    editor->addChildComponent (*arrow);
    editor->repaint();
}

void IOComp::mouseDrag (const juce::MouseEvent& e)
{
    auto* editor = getEditor();

    if (arrow == nullptr || editor == nullptr)
        return;

    const auto mouse = editor->getLocalPoint (this, e.getPosition());
    auto* target = findIOCompAt (*editor, mouse);

    // Highlights change only when the box under the mouse differs from the drop target. The old
    // one is cleared before the new one is set, so at most one box is lit by this drag.
    if (target != dropTarget.getComponent())
    {
        if (auto* old = dropTarget.getComponent())
            old->setHighlighted (false);

        dropTarget = nullptr;

        // Wires run between the columns only.
        if (target != nullptr && target->isSource != isSource)
        {
            dropTarget = target;
            target->setHighlighted (true);
        }
    }

    const auto fixed = getConnectionPoint (*editor);
    // Over a valid target the free end snaps to that box's connection point; elsewhere it follows
    // the mouse.
    const auto free = dropTarget != nullptr ? dropTarget->getConnectionPoint (*editor) : mouse;

    // The arrow points from source to input whichever end the drag began at.
    if (isSource)
        arrow->setLine (fixed, free);
    else
        arrow->setLine (free, fixed);

    arrow->setVisible (true);
    arrow->toFront (false);
}

void IOComp::mouseUp (const juce::MouseEvent&)
{
    arrow.reset();

    if (auto* target = dropTarget.getComponent())
    {
        target->setHighlighted (false);
        dropTarget = nullptr;

        // The box's own column tells which index is which. Dragging from input 1 to source 2 gives
        // source 2 and input 1, the same wire as a drag the other way.
        const int source = isSource ? index : target->index;
        const int input  = isSource ? target->index : index;
        filter.addWire (source, input, filter.getUndoManager());
    }

    if (auto* editor = getEditor())
        editor->repaint();
}

//==============================================================================
void IOCompList::update (AudioFilter& filter, const juce::StringArray& names, bool source)
{
    isSourceList = source;
    // The range is clipped to the array: with 6 boxes and 4 names, the last 2 are deleted. Boxes
    // that remain are kept, and the loop below makes just the missing ones.
    boxes.removeRange (names.size(), boxes.size());

    for (int i = boxes.size(); i < names.size(); ++i)
        addAndMakeVisible (boxes.add (new IOComp (filter, source, i, juce::String (i + 1) + ". " + names[i])));
}

void IOCompList::layout (int width, int rowHeight)
{
    // Half a row separates the first two sources, the track's own channels, from the sidechain's.
    // With rows of 24 the sources lie at 0, 24, 60 and 84, and the list is 108 high.
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setBounds (0, i * rowHeight + (isSourceList && i >= 2 ? rowHeight / 2 : 0), width, rowHeight);

    setSize (width, boxes.size() * rowHeight + (isSourceList ? rowHeight / 2 : 0));
}

//==============================================================================
OverlayComp::OverlayComp (EditorComp& e)  : editor (e)
{
    setAlwaysOnTop (true);
}

bool OverlayComp::hitTest (int x, int y)
{
    // False away from the wires lets the mouse reach the boxes underneath. The point is moved into
    // the editor's coordinates, in which the wire lines are given.
    return editor.findWireAt (juce::Point<int> (x, y).toFloat() + getPosition().toFloat()) >= 0;
}

// The editor compares positions with wire lines in its own coordinates, so each event is converted
// before it is passed on.
void OverlayComp::mouseDown (const juce::MouseEvent& e)    { editor.wireMouseDown (e.getEventRelativeTo (&editor)); }
void OverlayComp::mouseDrag (const juce::MouseEvent& e)    { editor.wireMouseDrag (e.getEventRelativeTo (&editor)); }
void OverlayComp::mouseUp (const juce::MouseEvent& e)      { editor.wireMouseUp (e.getEventRelativeTo (&editor)); }

//==============================================================================
EditorComp::EditorComp (AudioFilter& f)
    : filter (f), sourceLabel (TRANS ("Source Channels")), inputLabel (TRANS ("Plug-in Inputs"))
{
    setWantsKeyboardFocus (true);

    for (auto* v : { &sourceViewport, &inputViewport })
    {
        v->setScrollBarsShown (true, false);
        v->getVerticalScrollBar().addListener (this);
        addAndMakeVisible (*v);
    }

    // False leaves ownership with the editor, as the lists are its members and the viewports must
    // not delete them.
    sourceViewport.setViewedComponent (&sourceList, false);
    inputViewport.setViewedComponent (&inputList, false);

    addAndMakeVisible (sourceLabel);
    addAndMakeVisible (inputLabel);
    addAndMakeVisible (overlay);

    buildLists();
}

EditorComp::~EditorComp()
{
    for (auto* v : { &sourceViewport, &inputViewport })
        v->getVerticalScrollBar().removeListener (this);
}

void EditorComp::buildLists()
{
    const auto left = TRANS ("Left"), right = TRANS ("Right");
    juce::StringArray sources;

    if (auto* track = filter.getEdit().findTrackFor (&filter))
        sources.addArray ({ left + " " + track->getName(), right + " " + track->getName() });
    else
        sources.addArray ({ left, right });

    auto sidechain = filter.getSidechainSourceName();

    if (sidechain.isEmpty())
        sidechain = TRANS ("Sidechain track");

    // The order matters: a box's index is the source channel given to addWire(). 0 and 1 are the
    // track's left and right, 2 and 3 the sidechain's, also when fallback names are shown.
    sources.addArray ({ left + " " + sidechain, right + " " + sidechain });

    juce::StringArray inputs;
    filter.getChannelNames (&inputs, nullptr);

    sourceList.update (filter, sources, true);
    inputList.update (filter, inputs, false);
    repaint();
    resized();
}

void EditorComp::resized()
{
    const auto w = getWidth(), h = getHeight();
    sourceViewport.setBounds (15, 0, juce::roundToInt (w * 0.3), h);
    inputViewport.setBounds (juce::roundToInt (w * 0.7), 0, juce::roundToInt (w * 0.3), h);

    // The label is turned by a quarter, so its width is the column's height. It reads upwards in
    // an 18 pixel strip ending at the source column's left edge.
    sourceLabel.setSize (sourceViewport.getHeight(), 18);
    sourceLabel.setTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi)
                                  .translated ((float) sourceViewport.getX() - 18.0f, (float) sourceViewport.getBottom()));

    // This one reads downwards over the last 18 pixels of the input column.
    inputLabel.setSize (inputViewport.getHeight(), 18);
    inputLabel.setTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi)
                                 .translated ((float) inputViewport.getRight(), (float) sourceViewport.getY()));

    overlay.setBounds (getLocalBounds());

    // The source count sets the row height of both columns, so their rows are equally high. With 4
    // sources, a height of 90 gives 22, 200 gives 25, and 60 gives 20, where the column becomes
    // taller than its viewport and scrolls. The lower bound of 1 avoids a division by zero.
    const int row = juce::jlimit (20, 25, h / juce::jmax (1, sourceList.boxes.size()));
    sourceList.layout (sourceViewport.getMaximumVisibleWidth(), row);
    inputList.layout (inputViewport.getMaximumVisibleWidth(), row);
}

juce::Line<float> EditorComp::getWireLine (int wireIndex) const
{
    if (auto channels = channelsOf (filter, wireIndex))
    {
        // An index outside the array gives a null box. A wire to a channel without a box therefore
        // ends as an empty line, which callers recognise by its zero length and skip.
        auto* source = sourceList.boxes[channels->first];
        auto* input = inputList.boxes[channels->second];

        if (source != nullptr && input != nullptr)
        {
            // The cast serves only to match the parameter type of getConnectionPoint(), which
            // converts coordinates and changes nothing.
            auto& self = const_cast<EditorComp&> (*this);
            return { source->getConnectionPoint (self).toFloat(), input->getConnectionPoint (self).toFloat() };
        }
    }

    return {};
}

int EditorComp::findWireAt (juce::Point<float> p) const
{
    // Where wires cross, the one with the lowest index is found. The overlay's hit test runs this
    // for mouse positions, so it should stay cheap.
    for (int i = 0; i < filter.countWires(); ++i)
        if (auto line = getWireLine (i); line.getLength() > 0.0f)
            if (makeArrow (line, 12.0f).contains (p, 1.0f))
                return i;

    return -1;
}

juce::String EditorComp::getTooltip()
{
    const auto mouse = getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
    return findWireAt (mouse) >= 0 ? TRANS ("Click and drag the ends of this connector to move/disconnect it") : juce::String();
}

void EditorComp::paintOverChildren (juce::Graphics& g)
{
    // The selected wire's outline is kept until the loop ends, so that wires with a higher index
    // cannot cover it.
    juce::Path selected;

    for (int i = 0; i < filter.countWires(); ++i)
    {
        const auto line = getWireLine (i);

        if (line.getLength() <= 0.0f)
            continue;

        const auto arrow = makeArrow (line, 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.fillPath (arrow);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.strokePath (arrow, juce::PathStrokeType (0.45f));

        if (i == selectedWire)
            selected = arrow;
    }

    if (! selected.isEmpty())
    {
        g.setColour (red.withAlpha (0.9f));
        g.strokePath (selected, juce::PathStrokeType (1.6f));
    }
}

bool EditorComp::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::deleteKey && key.getKeyCode() != juce::KeyPress::backspaceKey)
        return false;

    auto channels = channelsOf (filter, selectedWire);

    if (! channels)
        return false;

    // The wire that moves into this place is another one: it must not look selected.
    filter.removeWire (channels->first, channels->second);
    selectedWire = -1;
    repaint();
    return true;
}

void EditorComp::wireMouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();     // Delete and Backspace come here
    const auto wire = findWireAt (e.position);

    if (wire != selectedWire)
    {
        selectedWire = wire;
        repaint();
    }

    // Null means that no wire has been detached during this press, which is what wireMouseDrag()
    // and wireMouseUp() test.
    endDragBox = nullptr;
}

void EditorComp::wireMouseDrag (const juce::MouseEvent& e)
{
    if (endDragBox == nullptr)
    {
        // Under 11 pixels of movement the press remains a click that just selects the wire.
        if (selectedWire < 0 || e.getDistanceFromDragStart() < 11)
            return;

        auto channels = channelsOf (filter, selectedWire);

        if (! channels)
            return;

        // The end grabbed goes with the mouse; the wire starts again from the other end.
        const bool grabbedSource = juce::roundToInt (e.mouseDownPosition.x) < juce::roundToInt (getWidth() * 0.4375);
        // The channels were copied before this call and remain usable after the wire has gone. The
        // split lies at 0.4375 of the width: in an editor 400 wide, a press at x = 160 is left of
        // 175 and takes the source end.
        filter.removeWire (channels->first, channels->second);
        selectedWire = -1;

        // The box at the end that stays carries on. For a wire from 0 to 1 grabbed at its input
        // end, source box 0 takes over: dropping on input 3 adds 0 to 3, and dropping on nothing
        // leaves the wire removed.
        endDragBox = grabbedSource ? inputList.boxes[channels->second] : sourceList.boxes[channels->first];

        // The box gets the original press as its mouseDown(), which creates the arrow that its
        // mouseDrag() below needs.
        if (auto* box = endDragBox.getComponent())
            box->mouseDown (e.getEventRelativeTo (box).withNewPosition (box->getLocalPoint (this, e.mouseDownPosition)));

        repaint();
    }

    if (auto* box = endDragBox.getComponent())
        box->mouseDrag (e.getEventRelativeTo (box));
}

void EditorComp::wireMouseUp (const juce::MouseEvent& e)
{
    if (auto* box = endDragBox.getComponent())
    {
        // The box adds the new wire first, if there is a target, and the filter is marked
        // afterwards. A plain click never sets endDragBox and so marks nothing.
        box->mouseUp (e.getEventRelativeTo (box));
        filter.markChanged();
    }

    endDragBox = nullptr;
}

} // namespace SidechainEditor

//==============================================================================
void showSidechainEditor (AudioFilter& filter, juce::Component& button)
{
    auto editor = std::make_unique<SidechainEditor::EditorComp> (filter);
    // The call-out box sizes itself to its content, so the size has to be set before the launch.
    editor->setSize (SidechainEditor::EditorComp::defaultWidth, SidechainEditor::EditorComp::defaultHeight);
    // The call-out takes ownership of the editor and outlives this call. The editor keeps a
    // reference to the filter, which must exist for as long as the box is open. Without a parent
    // component the target area is in screen coordinates.
    juce::CallOutBox::launchAsynchronously (std::move (editor), button.getScreenBounds(), nullptr);
}
