/*
 * Draws the pins and wires of the rack editor and turns mouse drags on them into changes of the
 * rack. Dragging from a ConnectionNodule creates a temporary connector, while dragging an existing
 * connector moves its nearer end. Both ways find a target with noduleAt, test it, highlight it
 * through retarget and make the change on release. ConnectorComp stores wires as connections of
 * the rack, and TrackConnectorComp stores them as channel settings of a rack plug-in instance. A
 * change may delete the component that started it, so the mouseUp methods check that they still
 * exist before touching their members.
 */
#include "RackConnections.h"
#include "RackFilterEditor.h"
#include "RackRouting.h"
#include "RackTooltip.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeelMethods.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace RackEditorClasses
{

namespace
{
    // Shared by pins and wires. The drawing is left to the look-and-feel, and nothing is painted
    // if that does not implement FervalineLookAndFeelMethods.
    void drawConnection (juce::Component& c, juce::Graphics& g, const juce::Path& body, const juce::Path& outline,
                         const juce::Path& end, const juce::Path& endOutline, bool isMidi, bool highlighted)
    {
        if (auto* lf = dynamic_cast<FervalineLookAndFeelMethods*> (&c.getLookAndFeel()))
            lf->drawRackConnector (g, body, outline, end, endOutline, isMidi, highlighted, false);
    }

    /** The topmost pin under the point. Wires never hide a pin: the one whose end is dragged
        runs under the mouse, above the boxes. */
    ConnectionNodule* noduleAt (juce::Component& container, juce::Point<int> p)
    {
        // Child components are ordered from back to front, so counting down meets the frontmost
        // first.
        for (int i = container.getNumChildComponents(); --i >= 0;)
        {
            auto* c = container.getChildComponent (i);
            const auto local = p - c->getPosition();

            // hitTest expects coordinates relative to the child, hence the subtraction above. A
            // child whose hit area misses the point is passed over, so what lies behind its empty
            // parts can still be found.
            if (! c->isVisible() || dynamic_cast<ConnectorCompBase*> (c) != nullptr
                 || ! c->getBounds().contains (p) || ! c->hitTest (local.x, local.y))
                continue;

            if (auto* pin = dynamic_cast<ConnectionNodule*> (c))
                return pin;

            // The first child that is hit ends the search, even when it is a box with no pin at
            // that spot: getComponentAt then gives something that is not a pin and the cast yields
            // null. A pin covered by a box is therefore not found.
            return dynamic_cast<ConnectionNodule*> (c->getComponentAt (local));
        }

        return nullptr;
    }

    /** Takes the highlight off an old target and gives it to a new one. */
    void retarget (juce::Component::SafePointer<ConnectionNodule>& target, ConnectionNodule* candidate)
    {
        // Called for every drag event, so an unchanged target must not have its highlight and
        // tooltip taken down and put up again.
        if (target.getComponent() == candidate)
            return;

        if (auto* old = target.getComponent(); old != nullptr && old->highlighted)
            old->setHighlighted (false);

        target = candidate;

        if (candidate != nullptr)
            candidate->setHighlighted (true);
    }
}

//==============================================================================
ConnectionNodule::ConnectionNodule (RackFilterType& r, const juce::String& name, int p, bool input,
                                    bool midi, bool trackConnection, ProjectItemID id)
    : juce::Component (name), rack (r), filterID (id), pin (p),
      isInput (input), isMidi (midi), isTrackConnection (trackConnection)
{
    setRepaintsOnMouseActivity (true);

    // A pin without a filter ID belongs to the rack itself. Keeping it on top leaves it above
    // boxes and wires, and ConnectorCompBase::mouseDown relies on that order.
    if (filterID.isInvalid())
        setAlwaysOnTop (true);
}

ConnectionNodule::~ConnectionNodule()
{
    // The tooltip was created with a reference to this pin, so it must not outlive it.
    RackTooltip::dismissTooltipFor (this);

    // A pin deleted in the middle of a drag would otherwise leave its target highlighted.
    if (auto* t = dragTarget.getComponent())
        t->setHighlighted (false);
}

void ConnectionNodule::setPinPosition (int px, int py, int lx, int ly)
{
    pinX = px; pinY = py; leadX = lx; leadY = ly;
    const int r = radius;
    // The bounds enclose the pin with a margin of 4 pixels as well as the far end of the lead.
    // With a radius of 5, px at 20 and lx at 0, they run from x = 0 to x = 29. The margin leaves
    // room for the hit circle, which is 3 pixels larger than the pin.
    setBounds (juce::Rectangle<int>::leftTopRightBottom (juce::jmin (lx, px - r - 4), juce::jmin (ly, py - r - 4),
                                                         juce::jmax (px + r + 4, lx), juce::jmax (py + r + 4, ly)));
    // Has to follow setBounds, because the paths are relative to the component's new top left
    // corner.
    buildPaths();
}

void ConnectionNodule::buildPaths()
{
    const auto r = (float) radius;
    const auto c = juce::Point<float> ((float) (pinX - getX()), (float) (pinY - getY()));
    const auto lead = juce::Point<float> ((float) (leadX - getX()), (float) (leadY - getY()));

    pinPath.clear();
    pinPath.addEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);

    leadPath.clear();
    leadOutlinePath.clear();

    // Just the rack's own pins have a lead, the short line from the pin to the lead position; a
    // pin on a filter's box is the circle alone.
    if (filterID.isInvalid())
    {
        juce::Path line;
        line.startNewSubPath (c);
        line.lineTo (lead);
        juce::PathStrokeType (0.6f * r).createStrokedPath (leadPath, line);
        juce::PathStrokeType (1.0f).createStrokedPath (leadOutlinePath, leadPath);
    }

    pinOutlinePath.clear();
    juce::PathStrokeType (1.0f).createStrokedPath (pinOutlinePath, pinPath);

    // The area that reacts to the mouse is larger than what is drawn, which makes small pins
    // easier to catch. For a radius of 5 the circle grows to 8, and the strip along the lead from
    // 3 to 7 pixels wide.
    hitPath.clear();
    hitPath.addEllipse (c.x - r - 3.0f, c.y - r - 3.0f, 2.0f * (r + 3.0f), 2.0f * (r + 3.0f));

    if (filterID.isInvalid())
    {
        juce::Path line, stroked;
        line.startNewSubPath (c);
        line.lineTo (lead);
        juce::PathStrokeType (0.6f * r + 4.0f).createStrokedPath (stroked, line);
        hitPath.addPath (stroked);
    }

    // The circle and the strip overlap. Under the even-odd rule the overlap would count as outside
    // and leave a dead spot on the pin.
    hitPath.setUsingNonZeroWinding (true);
    repaint();
}

juce::Component* ConnectionNodule::getContainer() const
{
    auto* parent = getParentComponent();

    // The rack's own pins lie directly in the container, whereas a filter's pin lies in a box
    // inside it, one level further down. The result is null while the pin or its box has no
    // parent.
    if (filterID.isInvalid() || parent == nullptr)
        return parent;

    return parent->getParentComponent();
}

juce::Point<int> ConnectionNodule::getCentreInContainer() const
{
    juce::Point<int> p (pinX, pinY);

    // A filter's pin stores its position relative to its box: a pin at (10, 20) in a box at (100,
    // 50) gives (110, 70).
    if (filterID.isValid())
        if (auto* box = getParentComponent())
            p += box->getPosition();

    return p;
}

bool ConnectionNodule::canConnectTo (const ConnectionNodule* other) const
{
    // An output goes with an input, and MIDI goes with MIDI. Null is refused too, so callers may
    // pass a pin that was not found.
    if (other == nullptr || other->isInput == isInput || other->isMidi != isMidi)
        return false;

    // The rack is asked from the output side to the input side, whichever of the two pins the drag
    // began at.
    auto& source = isInput ? *other : *this;
    auto& destination = isInput ? *this : *other;
    return rack.canConnect (source.filterID, source.pin, destination.filterID, destination.pin);
}

std::unique_ptr<ConnectorCompBase> ConnectionNodule::createConnectorComp()
{
    // The invalid tree marks a connector that stands for no stored connection. It finds no pins of
    // its own, so its ends come from setStartPosition and setEndPosition.
    return std::make_unique<ConnectorComp> (rack, juce::ValueTree(), true);
}

std::unique_ptr<ConnectorCompBase> ConnectionNodule::createTrackConnectorComp()
{
    return std::make_unique<TrackConnectorComp> (rack, ProjectItemID(), juce::Identifier(), true);
}

void ConnectionNodule::setHighlighted (bool shouldBe)
{
    // The tooltip follows the highlight, so a real change of state is required; repeating the same
    // state does not build it again.
    if (highlighted != shouldBe)
    {
        highlighted = shouldBe;
        repaint();

        if (shouldBe)
            showTooltip();
        else
            RackTooltip::dismissTooltipFor (this);
    }
}

void ConnectionNodule::showTooltip()
{
    RackTooltip::dismissTooltipFor (this);

    // A pin without a parent is its own top-level component and gets no tooltip. The new object is
    // not kept here, as dismissTooltipFor looks it up by its pin.
    if (getTopLevelComponent() != this)
        new RackTooltip (*this, getName(), isInput, pinX - getX(), pinY - getY());
}

juce::String ConnectionNodule::getTooltip()
{
    return (isInput ? TRANS ("Input") : TRANS ("Output")) + ": " + getName() + "$rackconnectionnode$";
}

bool ConnectionNodule::hitTest (int x, int y)
{
    // Testing the shape instead of the rectangular bounds lets clicks in the empty corners reach
    // whatever lies behind the pin.
    return hitPath.contains ((float) x, (float) y, 1.0f);
}

void ConnectionNodule::paintOverChildren (juce::Graphics& g)
{
    const bool active = isMouseOverOrDragging() || highlighted;

    if (active)
    {
        g.setColour (textColour);
        g.fillPath (hitPath);
    }

    // An active pin is already filled over its whole hit area, so the lead and the outlines are
    // replaced by empty paths and only the pin itself is drawn on top.
    const bool showLead = filterID.isInvalid() && ! active;
    drawConnection (*this, g, showLead ? leadPath : juce::Path(), showLead ? leadOutlinePath : juce::Path(),
                    pinPath, active ? juce::Path() : pinOutlinePath, isMidi, false);
}

void ConnectionNodule::mouseEnter (const juce::MouseEvent&)
{
    showTooltip();
}

void ConnectionNodule::mouseDown (const juce::MouseEvent&)
{
    setHighlighted (false);
    RackTooltip::dismissTooltipFor (this);
    // A null connector means that no drag has begun, which is how mouseUp tells a click from a
    // drag.
    dragConnector = nullptr;
}

void ConnectionNodule::mouseDrag (const juce::MouseEvent& e)
{
    auto* container = getContainer();

    if (container == nullptr)
        return;

    if (dragConnector == nullptr)
    {
        // Until the mouse has moved this far no connector exists, so a slightly shaky click still
        // counts as a click in mouseUp.
        if (juce::roundToInt (e.getDistanceFromDragStart()) < dragThreshold)
            return;

        dragConnector = isTrackConnection ? createTrackConnectorComp() : createConnectorComp();
        // Added before its ends are set, because the positions are stored as fractions of the
        // parent's size and would come out as 0 without a parent.
        container->addAndMakeVisible (*dragConnector);
        const auto c = getCentreInContainer();
        dragConnector->setStartPosition (c.x, c.y);
        dragConnector->setEndPosition (c.x, c.y);
        dragConnector->toBack();
    }

    const auto m = container->getLocalPoint (this, e.getPosition());
    auto* candidate = noduleAt (*container, m);

    // The target counts if either test passes: canConnectTo asks the rack about a connection
    // inside it, while acceptsEnds lets the kind of connector apply its own rule, as
    // TrackConnectorComp does.
    if (candidate != nullptr && ! canConnectTo (candidate) && ! dragConnector->acceptsEnds (this, candidate))
        candidate = nullptr;

    retarget (dragTarget, candidate);

    // Over an accepted pin the wire snaps to the pin's centre; elsewhere it follows the mouse.
    const auto looseEnd = candidate != nullptr ? candidate->getCentreInContainer() : m;

    // The start of a wire is its output side. A drag that begins at an input therefore moves the
    // start, and the end stays on this pin.
    if (isInput)
        dragConnector->setStartPosition (looseEnd.x, looseEnd.y);
    else
        dragConnector->setEndPosition (looseEnd.x, looseEnd.y);

    // Hands the rest of the time slice to other threads between drag events.
    juce::Thread::sleep (0);
}

void ConnectionNodule::mouseUp (const juce::MouseEvent& e)
{
    if (dragConnector == nullptr)
    {
        // A pin of a rack plug-in's box in a panel has nothing to offer.
        if (e.mods.isPopupMenu() && ! e.mouseWasDraggedSinceMouseDown() && ! isMidi
             && findRackFilterUsingRack (rack, filterID) == nullptr)
        {
            // The rack's own pins can be removed, and a filter's audio input can take a
            // side-chain; a filter's output has no menu.
            if (filterID.isInvalid())
                showRemovePinMenu();
            else if (isInput)
                showSidechainMenu();
        }

        return;
    }

    // Making the connection may rebuild the editor and delete this pin. The weak reference tells
    // whether the members may still be touched afterwards.
    juce::WeakReference<ConnectionNodule> self (this);

    if (auto* target = dragTarget.getComponent())
    {
        // The highlight goes first, since the target may not exist any more once the connection is
        // made.
        target->setHighlighted (false);
        dragConnector->connectNodules (*this, *target);
    }

    if (self != nullptr)
    {
        dragTarget = nullptr;
        dragConnector = nullptr;
    }
}

void ConnectionNodule::showRemovePinMenu()
{
    // Seen from inside the rack, one of its inputs is where signals start, so its pin acts as an
    // output and the flag is turned round. In the track panel the rack is seen from outside and
    // the flag is used as it stands.
    const bool rackInput = isTrackConnection ? isInput : ! isInput;
    juce::PopupMenu menu;
    menu.addItem (1, rackInput ? TRANS ("Remove this input") : TRANS ("Remove this output"));

    if (ApplicationServices::get().showMenu (menu) == 1)
    {
        if (rackInput)
            rack.removeInputPin (pin);
        else
            rack.removeOutputPin (pin);
    }
}

juce::Array<Track*> ConnectionNodule::getSidechainSources (const Edit& edit)
{
    juce::Array<Track*> sources;

    for (auto* t : collectAllTracks (edit))
    {
        if (dynamic_cast<AudioTrack*> (t) != nullptr)
        {
            sources.add (t);
        }
        else if (auto* folder = dynamic_cast<FolderTrack*> (t))
        {
            // A folder qualifies once it holds a plug-in other than a VCA or a text: a folder with
            // just a VCA is left out. The break keeps it from being added again for each further
            // plug-in.
            for (auto* f : folder->getPluginList().getFilters())
                if (f->getPluginType() != "vca" && f->getPluginType() != "text")
                {
                    sources.add (t);
                    break;
                }
        }
    }

    return sources;
}

void ConnectionNodule::showSidechainMenu()
{
    auto* filter = rack.findFilterForID (filterID);

    // The box may still be shown for a filter that the rack can no longer find; there is then no
    // menu.
    if (filter == nullptr)
        return;

    juce::StringArray inputChannels;
    filter->getChannelNames (&inputChannels, nullptr);

    const auto sources = getSidechainSources (rack.edit);
    juce::PopupMenu tracks;

    for (int t = 0; t < sources.size(); ++t)
    {
        juce::PopupMenu sub;
        // Each item id holds both the track and the channels: the track's index plus one, times 4,
        // plus 1 for left, 2 for right or 3 for both. Track 0 uses 5 to 7, and track 2 uses 13 to
        // 15. No item has the id 0, which stands for a dismissed menu.
        sub.addItem (4 * t + 5, TRANS ("Left"));
        sub.addItem (4 * t + 6, TRANS ("Right"));

        // Both channels need a next input to feed the right one into.
        if (pin < inputChannels.size())
            sub.addItem (4 * t + 7, TRANS ("Left + Right"));

        tracks.addSubMenu (sources[t]->getName(), sub, true);
    }

    juce::PopupMenu menu;
    menu.addSubMenu (TRANS ("Use this input as a side-chain from:"), tracks, true);

    const int result = ApplicationServices::get().showMenu (menu);
    // Takes the id apart again: 15 gives track 15 / 4 - 1 = 2, and 15 % 4 = 3 sets bits 0 and 1 of
    // the channel mask, left and right. A change to the numbering above has to be matched here.
    const int t = result / 4 - 1;

    if (result != 0 && juce::isPositiveAndBelow (t, sources.size()))
        rack.createSidechainInput (*sources[t], juce::BigInteger (result % 4), filterID, pin);
}

//==============================================================================
ConnectorCompBase::ConnectorCompBase (bool highlighted)  : drawHighlighted (highlighted)
{
    setRepaintsOnMouseActivity (true);
}

ConnectorCompBase::~ConnectorCompBase()
{
    if (auto* t = dragTarget.getComponent())
        t->setHighlighted (false);
}

juce::Point<int> ConnectorCompBase::getParentSize() const
{
    if (auto* p = getParentComponent())
        return { p->getWidth(), p->getHeight() };

    return {};
}

void ConnectorCompBase::setStartPosition (int x, int y)
{
    const auto size = getParentSize();
    // Ends are stored as fractions of the parent's size, so a wire keeps its relative place when
    // the editor is resized: x = 150 in a parent 600 wide becomes 0.25. An empty parent gives 0
    // instead of a division by zero.
    startX = size.x > 0 ? (float) x / (float) size.x : 0.0f;
    startY = size.y > 0 ? (float) y / (float) size.y : 0.0f;
    updatePosition (false);
}

void ConnectorCompBase::setEndPosition (int x, int y)
{
    const auto size = getParentSize();
    endX = size.x > 0 ? (float) x / (float) size.x : 0.0f;
    endY = size.y > 0 ? (float) y / (float) size.y : 0.0f;
    updatePosition (false);
}

void ConnectorCompBase::updatePosition (bool followPins)
{
    const auto size = getParentSize();
    const auto W = (float) size.x, H = (float) size.y;

    // Without a usable parent size the stored ends stay as they are until a later call.
    if (W <= 0.0f || H <= 0.0f)
        return;

    float sx = startX, sy = startY, ex = endX, ey = endY;
    isMidi = false;

    if (followPins)
    {
        // A pin that is not found leaves its end at the stored position, so a wire can still be
        // placed when one of its pins is missing.
        if (auto* source = getSourceNodule())
        {
            isMidi = source->isMidi;
            const auto c = source->getCentreInContainer();
            sx = (float) c.x / W;
            sy = (float) c.y / H;
        }

        if (auto* destination = getDestinationNodule())
        {
            isMidi = destination->isMidi;
            const auto c = destination->getCentreInContainer();
            ex = (float) c.x / W;
            ey = (float) c.y / H;
        }

        // Nothing has moved, so the paths need no rebuilding. Empty bounds mean that the wire has
        // not been placed yet, and it must then go on even if its ends match the stored ones.
        if (sx == startX && sy == startY && ex == endX && ey == endY && ! getBounds().isEmpty())
            return;
    }

    // A file may hold anything: a NaN would poison every later position.
    auto clamp01 = [] (float v) { return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f; };
    startX = clamp01 (sx); startY = clamp01 (sy); endX = clamp01 (ex); endY = clamp01 (ey);

    const int x1 = juce::roundToInt (startX * W), y1 = juce::roundToInt (startY * H);
    const int x2 = juce::roundToInt (endX * W), y2 = juce::roundToInt (endY * H);
    // The margin of 4 is half the width of the hit stroke, so even a level wire, with y1 equal to
    // y2, is 8 pixels high and can be clicked.
    setBounds (juce::jmin (x1, x2) - 4, juce::jmin (y1, y2) - 4, std::abs (x2 - x1) + 8, std::abs (y2 - y1) + 8);
    // setBounds calls resized only when the size changes. The ends can move or swap within bounds
    // of the same size, so the paths are rebuilt explicitly.
    resized();
    repaint();
}

void ConnectorCompBase::resized()
{
    const auto size = getParentSize();
    const auto W = (float) size.x, H = (float) size.y;
    // Turns the stored fractions into pixels of the parent and then into coordinates of this
    // component.
    const juce::Point<float> s (startX * W - (float) getX(), startY * H - (float) getY());
    const juce::Point<float> e (endX * W - (float) getX(), endY * H - (float) getY());
    const auto dx = e.x - s.x, dy = e.y - s.y;

    juce::Path curve;
    curve.startNewSubPath (s);
    // The first control point keeps the start's height and the second the end's, so the curve
    // leaves and arrives level. From (0, 0) to (100, 40) they are (33, 0) and (66, 40).
    curve.cubicTo (s.x + 0.33f * dx, s.y, s.x + 0.66f * dx, e.y, e.x, e.y);

    hitPath.clear(); outlinePath.clear(); curvePath.clear();
    // Three widths around the same curve: 8 for catching the mouse, 4 for the outline and 2 for
    // the wire itself.
    juce::PathStrokeType (8.0f).createStrokedPath (hitPath, curve);
    juce::PathStrokeType (4.0f).createStrokedPath (outlinePath, curve);
    juce::PathStrokeType (2.0f).createStrokedPath (curvePath, curve);

    // The arrow below is drawn pointing right, and this is its rotation onto the line from start
    // to end. For dx = 10 and dy = 0, atan2 gives half pi, so the angle is 0 and the arrow points
    // right; a reversed wire gets minus pi and points left.
    const auto angle = (isReversed() ? -juce::MathConstants<float>::halfPi : juce::MathConstants<float>::halfPi)
                         - std::atan2 (dx, dy);
    arrowPath.clear();
    // Built around the origin, so the rotation turns it on the spot before it is moved to the
    // middle of the wire.
    arrowPath.addTriangle (-4.0f, 5.0f, -4.0f, -5.0f, 4.0f, 0.0f);
    arrowPath.applyTransform (juce::AffineTransform::rotation (angle).translated ((s + e) * 0.5f));

    arrowOutlinePath.clear();
    juce::PathStrokeType (1.0f).createStrokedPath (arrowOutlinePath, arrowPath);
}

void ConnectorCompBase::paint (juce::Graphics& g)
{
    drawConnection (*this, g, curvePath, outlinePath, arrowPath, arrowOutlinePath, isMidi,
                    drawHighlighted || isMouseOverOrDragging());
}

bool ConnectorCompBase::hitTest (int x, int y)
{
    return hitPath.contains ((float) x, (float) y, 1.0f);
}

int ConnectorCompBase::getNearestEnd (int x, int y) const
{
    const auto size = getParentSize();
    const juce::Point<float> p ((float) (x + getX()), (float) (y + getY()));
    const juce::Point<float> s (startX * (float) size.x, startY * (float) size.y);
    const juce::Point<float> e (endX * (float) size.x, endY * (float) size.y);
    // 1 stands for the start and 2 for the end, the same values as in dragEnd, where 0 means that
    // no end is being dragged. At equal distance the end is taken.
    return p.getDistanceFrom (s) < p.getDistanceFrom (e) ? 1 : 2;
}

void ConnectorCompBase::mouseEnter (const juce::MouseEvent&)
{
    for (auto* pin : { getSourceNodule(), getDestinationNodule() })
        if (pin != nullptr)
            pin->showTooltip();
}

void ConnectorCompBase::mouseDown (const juce::MouseEvent&)
{
    dragEnd = 0;
    setAlwaysOnTop (true);
    toBehind (nullptr);

    // Back of the always-on-top group: above boxes and wires, below the rack pins.
    if (auto* p = getParentComponent())
        for (int i = 0; i < p->getNumChildComponents(); ++i)
            if (auto* c = p->getChildComponent (i); c != this && c->isAlwaysOnTop())
            {
                // The first other always-on-top child found is the rearmost of that group, since
                // children run from back to front, so the search can stop here.
                toBehind (c);
                break;
            }
}

void ConnectorCompBase::mouseDrag (const juce::MouseEvent& e)
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    if (dragEnd == 0)
    {
        if (juce::roundToInt (e.getDistanceFromDragStart()) < endDragThreshold)
            return;

        // Chosen once, from where the button was pressed, so the wire does not switch ends when
        // the mouse comes nearer to the other one.
        dragEnd = getNearestEnd (e.getMouseDownX(), e.getMouseDownY());
    }

    const auto m = parent->getLocalPoint (this, e.getPosition());
    auto* candidate = noduleAt (*parent, m);
    // The end that stays in place. The candidate is tested against this pin, not against the one
    // being left; if it cannot be found, neither test accepts a candidate.
    auto* fixed = dragEnd == 1 ? getDestinationNodule() : getSourceNodule();

    if (candidate != nullptr && ! candidate->canConnectTo (fixed) && ! acceptsEnds (fixed, candidate))
        candidate = nullptr;

    retarget (dragTarget, candidate);

    const auto p = candidate != nullptr ? candidate->getCentreInContainer() : m;

    if (dragEnd == 1)
        setStartPosition (p.x, p.y);
    else
        setEndPosition (p.x, p.y);
}

void ConnectorCompBase::mouseUp (const juce::MouseEvent&)
{
    // endDragged may delete this connection through the rack's tree.
    juce::WeakReference<ConnectorCompBase> self (this);
    // Copied to a local variable because dragTarget is a member and goes away with this component.
    juce::Component::SafePointer<ConnectionNodule> target (dragTarget);

    // A plain click leaves dragEnd at 0 and changes nothing. A drag released away from any
    // accepted pin passes null, which endDragged takes as a request to disconnect.
    if (dragEnd != 0)
        endDragged (dragEnd == 2, target.getComponent());

    // The safe pointer has become null if the change deleted the pin along with its box.
    if (auto* t = target.getComponent(); t != nullptr && t->highlighted)
        t->setHighlighted (false);

    if (self != nullptr)
    {
        dragTarget = nullptr;
        dragEnd = 0;
    }
}

//==============================================================================
ConnectorComp::ConnectorComp (RackFilterType& r, const juce::ValueTree& v, bool highlighted)
    : ConnectorCompBase (highlighted), rack (r), state (v)
{
}

ConnectionNodule* ConnectorComp::getSourceNodule()
{
    if (! state.isValid())
        return nullptr;

    if (auto* editor = findParentComponentOfClass<RackFilterEditor>())
    {
        // A source without a filter ID is one of the rack's own inputs, while a filter is a source
        // through its outputs. That is why the second argument here is the opposite of the one in
        // getDestinationNodule.
        const ProjectItemID src (state[IDs::src].toString());
        return editor->findNodule (src, src.isInvalid(), state[IDs::srcPin]);
    }

    return nullptr;
}

ConnectionNodule* ConnectorComp::getDestinationNodule()
{
    if (! state.isValid())
        return nullptr;

    if (auto* editor = findParentComponentOfClass<RackFilterEditor>())
    {
        const ProjectItemID dst (state[IDs::dst].toString());
        return editor->findNodule (dst, dst.isValid(), state[IDs::dstPin]);
    }

    return nullptr;
}

void ConnectorComp::endDragged (bool destinationEnd, ConnectionNodule* newPin)
{
    if (! state.isValid())
        return;

    rack.edit.startUndoTransactionTimer();

    ProjectItemID src (state[IDs::src].toString()), dst (state[IDs::dst].toString());
    int srcPin = state[IDs::srcPin], dstPin = state[IDs::dstPin];
    // Removing the connection deletes this object, so the rack is reached through a local
    // reference from then on, and the ends are held in local variables.
    auto& r = rack;

    // Dropped on no pin, the wire is taken away.
    if (newPin == nullptr)
    {
        r.removeConnection (src, srcPin, dst, dstPin);   // deletes this
        return;
    }

    // The old ends are kept because src and dst are about to be overwritten, and the old
    // connection can be removed only by its own values.
    const auto oldSrc = src, oldDst = dst;
    const int oldSrcPin = srcPin, oldDstPin = dstPin;

    if (destinationEnd)
    {
        dst = newPin->filterID;
        dstPin = newPin->pin;
    }
    else
    {
        src = newPin->filterID;
        srcPin = newPin->pin;
    }

    // All of newPin has been read by now, and after this call neither it nor a member of this
    // object is used. Dropping the end on the pin it came from removes the connection and adds the
    // same one again.
    r.removeConnection (oldSrc, oldSrcPin, oldDst, oldDstPin);
    r.addConnection (src, srcPin, dst, dstPin);
}

void ConnectorComp::connectNodules (ConnectionNodule& from, ConnectionNodule& to)
{
    rack.edit.startUndoTransactionTimer();

    // Stored from the output side to the input side, whichever end the drag started at.
    auto& source = from.isInput ? to : from;
    auto& destination = from.isInput ? from : to;
    rack.addConnection (source.filterID, source.pin, destination.filterID, destination.pin);
}

//==============================================================================
TrackConnectorComp::TrackConnectorComp (RackFilterType& r, ProjectItemID instance, const juce::Identifier& property, bool highlighted)
    : ConnectorCompBase (highlighted), rack (r), instanceID (instance), channelProperty (property)
{
}

int TrackConnectorComp::getChannelIndex() const
{
    // Left is 0 and right is 1 in both directions; any other property gives -1.
    if (channelProperty == IDs::leftTo || channelProperty == IDs::leftFrom)     return 0;
    if (channelProperty == IDs::rightTo || channelProperty == IDs::rightFrom)   return 1;
    return -1;
}

ConnectionNodule* TrackConnectorComp::getSourceNodule()
{
    if (instanceID.isInvalid())
        return nullptr;

    if (auto* panel = findParentComponentOfClass<TrackConnectionPanel>())
        return panel->findTrackNodule (channelProperty, instanceID);

    return nullptr;
}

ConnectionNodule* TrackConnectorComp::getDestinationNodule()
{
    // A negative pin means that this channel of the instance is not connected, as endDragged sets
    // it, so there is no pin to find.
    const int pin = getRackFilterChannel (rack, instanceID, channelProperty);

    if (pin < 0)
        return nullptr;

    if (auto* panel = findParentComponentOfClass<TrackConnectionPanel>())
        return panel->findRackNodule (pin);

    return nullptr;
}

bool TrackConnectorComp::acceptsEnds (ConnectionNodule* a, ConnectionNodule* b)
{
    // The rack is not asked, since this wire is not one of its internal connections. Opposite
    // directions and two audio pins are enough, and a missing pin is refused.
    return a != nullptr && b != nullptr && a->isInput != b->isInput && ! a->isMidi && ! b->isMidi;
}

void TrackConnectorComp::endDragged (bool destinationEnd, ConnectionNodule* newPin)
{
    // The wire stores only the instance's ID, so the plug-in is looked up again for each change
    // and may be gone by then.
    auto* instance = findRackFilterUsingRack (rack, instanceID);

    if (instance == nullptr)
        return;

    rack.edit.startUndoTransactionTimer();
    int pin = getRackChannel (*instance, channelProperty);

    // Released over no pin, the channel is set to -1, which disconnects it.
    if (newPin == nullptr)
    {
        setRackChannel (-1, *instance, channelProperty);
        return;
    }

    auto newInstanceID = instanceID;
    auto newProperty = channelProperty;

    // The destination end lies on the rack's own pin, so the instance and channel stay and only
    // the pin number changes.
    if (destinationEnd)
    {
        pin = newPin->pin;
    }
    else
    {
        // The instance end moved to another box's pin: that instance and channel take the pin.
        newInstanceID = newPin->filterID;
        newProperty = getRackChannelPropertyName (newPin->pin, ! newPin->isInput);
    }

    // The old channel is cleared only when the wire has moved to another instance or channel.
    // Otherwise the assignment below replaces its pin directly.
    if (newInstanceID != instanceID || newProperty != channelProperty)
        setRackChannel (-1, *instance, channelProperty);

    if (auto* newInstance = findRackFilterUsingRack (rack, newInstanceID))
        setRackChannel (pin, *newInstance, newProperty);
}

void TrackConnectorComp::connectNodules (ConnectionNodule& from, ConnectionNodule& to)
{
    // The pin with a filter ID belongs to the instance's box and the other to the rack, so a drag
    // may begin at either end.
    auto& instancePin = from.filterID.isValid() ? from : to;
    auto& rackPin = from.filterID.isValid() ? to : from;

    if (auto* instance = findRackFilterUsingRack (rack, instancePin.filterID))
    {
        rack.edit.startUndoTransactionTimer();
        setRackChannel (rackPin.pin, *instance, getRackChannelPropertyName (instancePin.pin, ! instancePin.isInput));
    }
}

bool TrackConnectorComp::isReversed() const
{
    // The instance's pin counts as the source in every case, but on these two channels the signal
    // runs from the rack to the instance, so the arrow has to point the other way.
    return channelProperty == IDs::leftFrom || channelProperty == IDs::rightFrom;
}

} // namespace RackEditorClasses
