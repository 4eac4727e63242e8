/*
 * Lets the user assign MIDI controls by laying an overlay over the learnable component under the
 * mouse. While learning is active a timer calls poll(), which finds that component, moves the
 * overlay into the window content that holds it and calls setTarget(); that rebuilds the list of
 * assignments and then places the title, frame and list in resized(). A click on the frame starts
 * an assignment, and a click on an assignment can remove it and rebuild the list.
 */
#include "ControlSurfaceMidiLearnManager.h"
#include "ui/ColourVariables.h"
#include "ui/MidiLearnOverlay.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowContent.h"
#include "ui/mainwindow/WindowManager.h"

using namespace fervaline_engine;

namespace
{
    using Overlay = ControlSurfaceMidiLearnManager::OverlayComponent;
    using ControlComp = Overlay::AssignmentsComp::ControlComp;

    const juce::Font& getLabelFont()
    {
        static const juce::Font font (14.0f);
        return font;
    }

    void styleLabel (juce::Label& l)
    {
        l.setFont (getLabelFont());
        l.setJustificationType (juce::Justification::centred);
        l.setColour (juce::Label::backgroundColourId, dark.withAlpha (0.75f));
        l.setColour (juce::Label::textColourId, overlayText);
        l.setInterceptsMouseClicks (false, false);
    }

    // While one of these keys is down the target stays fixed, so the pointer can travel from the
    // control to the assignment list, for a Shift click, without the overlay jumping elsewhere.
    bool holdsTarget (juce::ModifierKeys mods)
    {
        return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown();
    }

    // Null stands for no particular component and gives the active main window; a component in any
    // other kind of top-level window gives null.
    MainWindow* findMainWindowOf (juce::Component* c)
    {
        auto* windows = WindowManager::getInstance();

        if (windows == nullptr)
            return nullptr;

        if (c == nullptr)
            return windows->getActiveMainWindow();

        auto* window = dynamic_cast<MainWindow*> (c->getTopLevelComponent());
        return windows->ownsWindow (window) ? window : nullptr;
    }
}

//==============================================================================
ControlSurfaceMidiLearnManager::ControlSurfaceMidiLearnManager()
{
    overlay = std::make_unique<OverlayComponent> (*this);
    overlayRef = overlay.get();
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ControlSurfaceMidiLearnManager::~ControlSurfaceMidiLearnManager()
{
    juce::PopupMenu::dismissAllActiveMenus();
    clearSingletonInstance();
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    // A window that went first took the overlay with it.
    if (overlayRef == nullptr)
        overlay.release();

    // Deletes an overlay that is still alive. One released above is skipped, which prevents a
    // second delete of a component its window has already destroyed.
    overlay = nullptr;
    stopTimer();
}

juce::Component* ControlSurfaceMidiLearnManager::findHost (juce::Component* c) const
{
    if (hostFinder != nullptr)
        return hostFinder (c);

    if (auto* window = findMainWindowOf (c))
        return window->getContent();

    return nullptr;
}

//==============================================================================
juce::Component* ControlSurfaceMidiLearnManager::findLearnableComponent (juce::Component* c)
{
    // The nearest component with an overlay, going outwards, decides: if it is not learnable the
    // answer is null, and those further out are not tried.
    for (; c != nullptr; c = c->getParentComponent())
        if (auto* learnable = MidiLearnOverlay::findOverlayOf (c))
            return learnable->isLearnable() ? c : nullptr;

    return nullptr;
}

juce::Rectangle<int> ControlSurfaceMidiLearnManager::getTargetArea (juce::Component* t) const
{
    auto* host = t != nullptr ? findHost (t) : nullptr;

    if (host == nullptr)
        return {};

    auto area = host->getLocalArea (t, t->getLocalBounds());

    // A preferred size keeps the top-left corner and counts only when both sides are positive. For
    // a 200 by 30 component that prefers 40 by 30, a pointer 100 pixels in is outside the area,
    // and poll() then drops the candidate.
    if (auto* learnable = MidiLearnOverlay::findOverlayOf (t))
        if (auto size = learnable->getPreferredOverlaySize(); size.getWidth() > 0 && size.getHeight() > 0)
            area.setSize (size.getWidth(), size.getHeight());

    return area;
}

void ControlSurfaceMidiLearnManager::poll (juce::ModifierKeys mods, juce::Point<int> screenPosition)
{
    if (holdsTarget (mods))
        return;

    // Makes the overlay's hitTest() fail during the search, so findComponentAt() sees the control
    // beneath and not the overlay covering it. The setter restores the flag however the method is
    // left.
    const juce::ScopedValueSetter<bool> whileSearching (searching, true);

    auto* candidate = findLearnableComponent (juce::Desktop::getInstance().findComponentAt (screenPosition));

    if (candidate != nullptr)
        if (auto* host = findHost (candidate))
            if (! getTargetArea (candidate).contains (host->getLocalPoint (nullptr, screenPosition)))
                candidate = nullptr;

    if (candidate == nullptr)
    {
        hideOverlay();
        return;
    }

    // An unchanged target is left alone, since a rebuild on each timer tick would close open menus
    // and remake the rows.
    if (candidate != target.getComponent())
    {
        target = candidate;

        if (auto* o = getOverlay())
        {
            // The window under the mouse may not have the focus yet (just made, or no window
            // manager to activate it).
            if (auto* host = findHost (candidate); host != nullptr && o->getParentComponent() != host)
                host->addChildComponent (o);

            // Must come after the overlay has its new parent, because rebuild() returns early when
            // the parent is not the overlay's host.
            o->setTarget (candidate);
        }
    }
}

// Clearing the target makes the next poll over the same component count as a change, so the
// overlay is rebuilt and shown again.
void ControlSurfaceMidiLearnManager::hideOverlay()
{
    // No rebuild: that would dismiss the learn menu that the mouse has just moved onto.
    target = nullptr;

    if (auto* o = getOverlay())
        o->setVisible (false);
}

//==============================================================================
void ControlSurfaceMidiLearnManager::midiLearnStatusChanged (bool isActive)
{
    if (! isActive)
    {
        // Nothing is learnable any more: the overlay goes with the poll.
        stopTimer();
        hideOverlay();
        return;
    }

    if (juce::Desktop::getInstance().getMainMouseSource().isMouse())
        startTimer (pollIntervalMs);

    if (auto* host = findHost (nullptr))
        if (auto* o = getOverlay())
            host->addChildComponent (o);
}

void ControlSurfaceMidiLearnManager::midiLearnAssignmentChanged (int)
{
    // The lists show what the surfaces hold now.
    if (auto* o = getOverlay(); o != nullptr && o->getTarget() != nullptr)
        o->repaint();
}

void ControlSurfaceMidiLearnManager::timerCallback()
{
    // A timer tick brings no event with it, so the keys are read as they are at this moment.
    const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();

    if (holdsTarget (mods))
        return;

    if (! juce::Process::isForegroundProcess())
        hideOverlay();

    auto source = juce::Desktop::getInstance().getMainMouseSource();

    if (source.isMouse())
        poll (mods, source.getScreenPosition().roundToInt());
    else
        hideOverlay();
}

// Moves the overlay along with the focus from one host to another, and takes it out of its parent
// when the focus goes where there is no host. Focus going to nothing leaves it in place.
void ControlSurfaceMidiLearnManager::globalFocusChanged (juce::Component* focused)
{
    auto* o = getOverlay();

    if (o == nullptr || focused == nullptr)
        return;

    if (auto* host = findHost (focused))
    {
        if (o->getParentComponent() != host)
            host->addChildComponent (o);
    }
    else if (auto* parent = o->getParentComponent())
    {
        parent->removeChildComponent (o);
    }
}

//==============================================================================
ControlSurfaceMidiLearnManager::OverlayComponent::OverlayComponent (ControlSurfaceMidiLearnManager& m)
    : manager (m),
      targetComp (std::make_unique<TargetComp> (*this)),
      assignments (std::make_unique<AssignmentsComp> (*this))
{
    styleLabel (title);
    addChildComponent (title);
    addAndMakeVisible (*targetComp);
    addAndMakeVisible (*assignments);
}

ControlSurfaceMidiLearnManager::OverlayComponent::~OverlayComponent() = default;

juce::String ControlSurfaceMidiLearnManager::OverlayComponent::getTooltip()
{
    return TRANS ("Click then move a MIDI control to make assignments. Shift click on an assignment label to remove it.");
}

bool ControlSurfaceMidiLearnManager::OverlayComponent::hitTest (int x, int y)
{
    return ! manager.isSearching() && juce::Component::hitTest (x, y);
}

void ControlSurfaceMidiLearnManager::OverlayComponent::setTarget (juce::Component* c)
{
    target = c;
    rebuild();
}

MidiLearnOverlay* ControlSurfaceMidiLearnManager::OverlayComponent::getTargetOverlay() const
{
    return MidiLearnOverlay::findOverlayOf (target.getComponent());
}

void ControlSurfaceMidiLearnManager::OverlayComponent::rebuild()
{
    // Outside a main window there is nothing to show, and no menu of ours to close.
    if (getParentComponent() == nullptr || manager.findHost (this) != getParentComponent())
        return;

    juce::PopupMenu::dismissAllActiveMenus();

    assignments->clearItems();

    if (auto* learnable = getTargetOverlay())
    {
        const auto name = learnable->getAssignableName();
        title.setText (name, juce::dontSendNotification);
        title.setVisible (name.isNotEmpty());

        // A control on a track has its fader index added to each action number: index 3 turns
        // action 100 into 103. Without a track the offset is 0.
        const int faderOffset = learnable->getTrack() != nullptr ? learnable->getFaderIndex() : 0;

        for (auto& entry : learnable->getEntries())
        {
            assignments->addLabel (entry.name + ":");
            assignments->addControl (entry.actionID + faderOffset);
        }

        setVisible (true);
        setAlwaysOnTop (true);
        toFront (false);
    }
    else
    {
        setVisible (false);
    }

    // Called directly because new content may need a new layout while the overlay's own size,
    // whose change would trigger it, stays the same.
    resized();
}

// The layout is worked out in host coordinates from the target and the contents, not from the
// overlay's present bounds. setBounds() below may therefore call this method again without a loop:
// the second pass finds the same bounds and goes no deeper.
void ControlSurfaceMidiLearnManager::OverlayComponent::resized()
{
    auto* host = getParentComponent();

    if (target == nullptr || host == nullptr || manager.findHost (this) != host)
        return;

    const auto window = host->getLocalBounds();
    const auto area = manager.getTargetArea (target.getComponent()).expanded (4);

    const auto titleWidth = juce::jmax (area.getWidth(),
                                        (int) std::ceil (title.getFont().getStringWidthFloat (title.getText())) + 4);
    auto titleBox = juce::Rectangle<int> (titleWidth, 16).withCentre ({ area.getCentreX(), 0 })
                                                         .withBottomY (area.getY());

    auto listBox = juce::Rectangle<int> (area.getX(), area.getBottom(),
                                         juce::jmax (area.getWidth(), assignments->getMaxLabelWidth()),
                                         assignments->getNeededHeight());

    // Boxes crossing the window's edge are pushed back inside, so they may cover the frame: in a
    // window 400 high, a 40-pixel list starting at 390 moves up to 360.
    titleBox = titleBox.constrainedWithin (window);
    const auto frame = area.constrainedWithin (window);
    listBox = listBox.constrainedWithin (window);

    auto all = frame.getUnion (listBox);

    if (title.isVisible())
        all = all.getUnion (titleBox);

    setBounds (all);
    title.setBounds (titleBox - all.getPosition());
    targetComp->setBounds (frame - all.getPosition());
    assignments->setBounds (listBox - all.getPosition());
}

//==============================================================================
juce::Path ControlSurfaceMidiLearnManager::OverlayComponent::TargetComp::createFrame (juce::Rectangle<int> bounds)
{
    // Taking the rectangle inset by 3 from the one inset by 2 leaves a ring one pixel wide.
    juce::RectangleList<int> ring (bounds.reduced (2));
    ring.subtract (bounds.reduced (3));

    // Only the corners: the middle of each side is cut away, leaving 12-pixel arms.
    ring.subtract (bounds.reduced (14, 0));
    // On a 60-pixel side, 14 to 46 is cut and 2 to 14 and 46 to 58 remain; a side of 28 pixels or
    // less has no middle to cut and stays whole.
    ring.subtract (bounds.reduced (0, 14));

    juce::Path frame;

    for (auto& r : ring)
        frame.addRectangle (r);

    return frame;
}

void ControlSurfaceMidiLearnManager::OverlayComponent::TargetComp::paint (juce::Graphics& g)
{
    const auto frame = createFrame (getLocalBounds());
    g.setColour (dark);
    g.fillPath (frame, juce::AffineTransform::translation (1.0f, 1.0f));
    g.setColour (midiLearnControls);
    g.fillPath (frame);
}

void ControlSurfaceMidiLearnManager::OverlayComponent::TargetComp::mouseDown (const juce::MouseEvent&)
{
    if (auto* learnable = owner.getTargetOverlay())
        learnable->triggerAssignment();
}

//==============================================================================
void ControlSurfaceMidiLearnManager::OverlayComponent::AssignmentsComp::clearItems()
{
    labels.clear();
    rows.clear();
}

void ControlSurfaceMidiLearnManager::OverlayComponent::AssignmentsComp::addLabel (const juce::String& text)
{
    auto* l = labels.add (new juce::Label ({}, text));
    styleLabel (*l);
    l->setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (l);
}

// Rows and labels are matched by index, so each addControl() has to go with its own addLabel().
void ControlSurfaceMidiLearnManager::OverlayComponent::AssignmentsComp::addControl (int actionId)
{
    auto* row = rows.add (new ControlComp (owner));
    row->setAction (actionId);
    addAndMakeVisible (row);
}

int ControlSurfaceMidiLearnManager::OverlayComponent::AssignmentsComp::getMaxLabelWidth() const
{
    // A single item's label is not shown.
    if (labels.size() < 2)
        return 0;

    float widest = 0.0f;

    for (auto* l : labels)
        widest = juce::jmax (widest, l->getFont().getStringWidthFloat (l->getText()));

    return (int) std::ceil (widest);
}

int ControlSurfaceMidiLearnManager::OverlayComponent::AssignmentsComp::getNeededHeight() const
{
    // Three entries take six lines, a label and a row each; a single entry takes one, as its label
    // is hidden.
    return (labels.size() >= 2 ? rowHeight * labels.size() : 0) + rowHeight * rows.size();
}

void ControlSurfaceMidiLearnManager::OverlayComponent::AssignmentsComp::resized()
{
    const bool withLabels = labels.size() >= 2;

    for (int i = 0; i < labels.size(); ++i)
    {
        labels[i]->setVisible (withLabels);

        if (withLabels)
            labels[i]->setBounds (0, 2 * rowHeight * i, getWidth(), rowHeight);
    }

    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, withLabels ? rowHeight + 2 * rowHeight * i : rowHeight * i, getWidth(), rowHeight);
}

bool ControlSurfaceMidiLearnManager::OverlayComponent::AssignmentsComp::hitTest (int x, int y)
{
    // With Shift held the whole list takes the mouse; otherwise only the assignments do, and
    // elsewhere the list lets it through.
    if (juce::ModifierKeys::getCurrentModifiers().isShiftDown())
        return true;

    for (auto* row : rows)
        if (row->pointContainsAssignment (row->getBounds(), x, y))
            return true;

    return false;
}

//==============================================================================
ControlComp::ControlComp (OverlayComponent& o)
    : MidiLearnControl (dark.withAlpha (0.75f)), owner (o)
{
}

void ControlComp::paint (juce::Graphics& g)
{
    drawAssignments (g, getLocalBounds());
}

void ControlComp::mouseDown (const juce::MouseEvent& e)
{
    // The rebuild discards the rows, this one included, so nothing in this method may touch the
    // object after it.
    if (removeAssignmentAtPoint (getLocalBounds(), e.x, e.y))
        owner.rebuild();
}
