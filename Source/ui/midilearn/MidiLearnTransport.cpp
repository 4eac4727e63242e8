/*
 * Builds and lays out a screen of MIDI-learnable controls, each bound to one or more
 * control-surface actions, under a top strip with a hide button and a status line. The constructor
 * creates the controls as children of content, and resized() later places the button lists by
 * index, so the order in which buttons are added decides where they appear. The hide button's
 * toggle state is the one switch for the screen: it drives the visibility of content and status,
 * the dimmed background and whether clicks are caught. The status line follows the parameter
 * change handler, keeps the name of what is waiting and flashes when an assignment is made or
 * removed.
 */
#include "MidiLearnTransport.h"
#include "ui/ColourVariables.h"
#include "ui/PredefinedGraphics.h"

#include <fervaline_engine/control_surfaces/fervaline_CustomControlSurface.h>
#include <fervaline_engine/model/automation/fervaline_ParameterChangeHandler.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>

using Action = fervaline_engine::CustomControlSurface::ActionID;

namespace
{
    /** The cross of a centre cell and its four neighbours in a half of a block: the centre is
        the middle third of the half's width, scaled by 0.33 about its centre. */
    struct Cross
    {
        // All five cells have the same size, and neighbours lie 2 * margin apart.
        juce::Rectangle<int> centre, up, down, left, right;
    };

    // The neighbours are found by growing the centre by the margin, stepping one grown size away
    // and shrinking back. With a 30 x 20 centre and a margin of 4 the grown cell is 38 x 28, so
    // the upper cell starts 28 pixels higher and leaves a gap of 8.
    Cross layOutCross (juce::Rectangle<int> half, int margin)
    {
        // Only the width is cut to a third here. The height stays whole, so for a block three rows
        // high the 0.33 below gives cells about one row high.
        const auto third = half.reduced (half.getWidth() / 3, 0);
        const auto centre = third.toFloat().withSizeKeepingCentre (third.getWidth() * 0.33f,
                                                                   third.getHeight() * 0.33f).toNearestInt();
        const auto grown = centre.expanded (margin);

        return { centre,
                 grown.translated (0, -grown.getHeight()).reduced (margin),
                 grown.translated (0, grown.getHeight()).reduced (margin),
                 grown.translated (-grown.getWidth(), 0).reduced (margin),
                 grown.translated (grown.getWidth(), 0).reduced (margin) };
    }
}

//==============================================================================
MidiLearnTransport::MidiLearnTransport (fervaline_engine::ParameterChangeHandler& handler)
    : hideButton (std::make_unique<HideButton>()),
      status (std::make_unique<StatusComp> (handler))
{
    auto& shapes = PredefinedGraphics::getInstance();

    addAndMakeVisible (*hideButton);
    // Balanced by removeListener() in the destructor.
    hideButton->addListener (this);
    addAndMakeVisible (content);
    addAndMakeVisible (*status);

    markIn = std::make_unique<MarkInOutComp> (TRANS ("Mark-In"), true);
    markOut = std::make_unique<MarkInOutComp> (TRANS ("Mark-Out"), false);
    markIn->setSingleAssignment (Action::markIn);
    markOut->setSingleAssignment (Action::markOut);
    content.addAndMakeVisible (*markIn);
    content.addAndMakeVisible (*markOut);

    // Added in the order they appear from left to right.
    addButton (&markerButtons, TRANS ("Previous Marker"), Action::previousMarker);
    addButton (&markerButtons, TRANS ("Add Marker"), Action::addMarker);
    addButton (&markerButtons, TRANS ("Next Marker"), Action::nextMarker);

    selectedFilter = std::make_unique<SelectedFilter>();
    content.addAndMakeVisible (*selectedFilter);

    // The labels let clicks through, since they only caption the buttons around them. The labels
    // list lets resized() scale their fonts together.
    for (auto* l : { &bankLabel, &scrollLabel, &zoomLabel })
    {
        l->setJustificationType (juce::Justification::centred);
        l->setColour (juce::Label::textColourId, overlayText);
        l->setInterceptsMouseClicks (false, false);
        content.addAndMakeVisible (l);
        labels.add (l);
    }

    bankLabel.setText (TRANS ("Bank"), juce::dontSendNotification);
    scrollLabel.setText (TRANS ("Scroll"), juce::dontSendNotification);
    zoomLabel.setText (TRANS ("Zoom"), juce::dontSendNotification);

    const auto left = TRANS ("Left"), right = TRANS ("Right");
    addButton (&bankButtons, left + " 8", Action::bankLeft8);
    addButton (&bankButtons, left + " 4", Action::bankLeft4);
    addButton (&bankButtons, left + " 1", Action::bankLeft1);
    addButton (&bankButtons, left, Action::bankLeft);
    // Holds the middle slot, index 4 of 9, for bankLabel. Code that walks bankButtons has to
    // expect this null.
    bankButtons.add (nullptr);
    addButton (&bankButtons, right, Action::bankRight);
    addButton (&bankButtons, right + " 1", Action::bankRight1);
    addButton (&bankButtons, right + " 4", Action::bankRight4);
    addButton (&bankButtons, right + " 8", Action::bankRight8);

    // Up, down, left, right is the order placeCross() in resized() relies on; another order would
    // put the arrows on the wrong sides.
    addButton (&scrollButtons, TRANS ("Up"), Action::scrollTracksUp, &shapes.triangleUp, -0.5f);
    addButton (&scrollButtons, TRANS ("Down"), Action::scrollTracksDown, &shapes.triangleDown, -0.5f);
    addButton (&scrollButtons, TRANS ("Left"), Action::scrollTracksLeft, &shapes.triangleLeft, -0.5f);
    addButton (&scrollButtons, TRANS ("Right"), Action::scrollTracksRight, &shapes.triangleRight, -0.5f);

    // Same cross order: the track zoom pair lands above and below the label, zoomOut to its left
    // and zoomIn to its right. The texts repeat, so only the action ids tell the pairs apart.
    addButton (&zoomButtons, TRANS ("Zoom In"), Action::zoomTracksIn, &shapes.plusShape, -0.5f);
    addButton (&zoomButtons, TRANS ("Zoom Out"), Action::zoomTracksOut, &shapes.minusShape, -0.2f);
    addButton (&zoomButtons, TRANS ("Zoom Out"), Action::zoomOut, &shapes.minusShape, -0.2f);
    addButton (&zoomButtons, TRANS ("Zoom In"), Action::zoomIn, &shapes.plusShape, -0.5f);

    // Takes the centre of the selection cross, where the other two crosses have a label.
    selectMode = makeButton (TRANS ("Select Mode"), Action::toggleSelectionMode);
    addButton (&selectionArrows, TRANS ("Up"), Action::selectUp, &shapes.triangleUp, -0.5f);
    addButton (&selectionArrows, TRANS ("Down"), Action::selectDown, &shapes.triangleDown, -0.5f);
    addButton (&selectionArrows, TRANS ("Left"), Action::selectLeft, &shapes.triangleLeft, -0.5f);
    addButton (&selectionArrows, TRANS ("Right"), Action::selectRight, &shapes.triangleRight, -0.5f);

    // The last text goes to the assignment as its name, apart from the shorter text on the button.
    // Without an icon the scale of 0 is not used.
    selectClip = makeButton (TRANS ("Select Clip"), Action::selectClipInTrack, nullptr, 0.0f, TRANS ("Select clip in track"));
    selectFilter = makeButton (TRANS ("Select Plugin"), Action::selectFilterInTrack, nullptr, 0.0f, TRANS ("Select plugin in track"));

    jog = std::make_unique<JogComp>();
    jog->setSingleAssignment (Action::jog);
    content.addAndMakeVisible (*jog);

    nudgeLeft = makeButton (TRANS ("Nudge Left"), Action::nudgeLeft);
    nudgeRight = makeButton (TRANS ("Nudge Right"), Action::nudgeRight);
    abort = makeButton (TRANS ("Abort"), Action::abort);
    abortAndRestart = makeButton (TRANS ("Abort & Restart"), Action::abortAndRestart);
}

MidiLearnTransport::~MidiLearnTransport()
{
    // Runs before the members are destroyed, so the button still exists here.
    hideButton->removeListener (this);
}

// Creates the button, binds it to its action and shows it in content. The caller receives the
// ownership and must keep it: content does not own its children, and a button that is deleted
// disappears from it.
std::unique_ptr<MidiLearnButton> MidiLearnTransport::makeButton (const juce::String& text, int actionId,
                                                                 const juce::Path* icon, float iconScale,
                                                                 const juce::String& learnName)
{
    // The icon is copied, so the shared shape in PredefinedGraphics is not handed to the button.
    auto b = icon != nullptr ? std::make_unique<MidiLearnButton> (text, new juce::Path (*icon), StandardButton::glowButton,
                                                                  juce::String(), iconScale)
                             : std::make_unique<MidiLearnButton> (text, StandardButton::glowButton, juce::String());
    b->setSingleAssignment ((fervaline_engine::CustomControlSurface::ActionID) actionId, learnName);
    content.addAndMakeVisible (*b);
    return b;
}

// The list takes over the ownership; the returned pointer is only for use while the list holds the
// button.
MidiLearnButton* MidiLearnTransport::addButton (juce::OwnedArray<MidiLearnButton>* list, const juce::String& text,
                                                int actionId, const juce::Path* icon, float iconScale)
{
    return list->add (makeButton (text, actionId, icon, iconScale).release());
}

// Collects the learnable controls, without the labels and the hide button. The pointers stay owned
// by this component. As the constructor leaves things there are 34 entries, because the null slot
// among the bank buttons is skipped.
juce::Array<juce::Component*> MidiLearnTransport::getControls() const
{
    juce::Array<juce::Component*> all { markIn.get(), markOut.get() };

    for (auto* b : markerButtons)   all.add (b);
    all.add (selectedFilter.get());
    for (auto* b : bankButtons)     if (b != nullptr) all.add (b);
    for (auto* b : scrollButtons)   all.add (b);
    for (auto* b : zoomButtons)     all.add (b);
    all.add (selectMode.get());
    for (auto* b : selectionArrows) all.add (b);
    for (auto* c : std::initializer_list<juce::Component*> { selectClip.get(), selectFilter.get(), jog.get(), nudgeLeft.get(),
                                                             nudgeRight.get(), abort.get(), abortAndRestart.get() })
        all.add (c);
    return all;
}

//==============================================================================
void MidiLearnTransport::buttonClicked (juce::Button*) {}

// Does the work of the hide button in place of the empty buttonClicked(). It is also called for
// changes such as hovering or pressing, not just for toggling.
void MidiLearnTransport::buttonStateChanged (juce::Button* b)
{
    if (b != hideButton.get())
        return;

    const bool hidden = hideButton->getToggleState();

    // Acts only when the visibility is out of step with the toggle, so hovering over the button
    // causes no repaint of the whole screen.
    if (content.isVisible() != ! hidden)
    {
        content.setVisible (! hidden);
        status->setVisible (! hidden);
        // While hidden, this component lets clicks through to what lies behind it. Its children
        // still receive them, otherwise the hide button could not bring the screen back.
        setInterceptsMouseClicks (! hidden, true);
        repaint();
    }
}

void MidiLearnTransport::paint (juce::Graphics& g)
{
    if (! hideButton->getToggleState())
        g.fillAll (juce::Colours::black.withAlpha (0.75f));
}

// Gives a centred 4:3 area whose nominal width is the shorter side, but at least 600, shrunk when
// it does not fit. 1000 x 800 gives 800 x 600; 1000 x 500 gives 600 x 450; 400 x 400 starts from
// 600 and is scaled by 2/3 to 400 x 300. The minimum also keeps the divisions away from zero for
// an empty area.
juce::Rectangle<int> MidiLearnTransport::getContentArea (juce::Rectangle<int> remaining)
{
    const auto side = (float) juce::jmax (600, juce::jmin (remaining.getWidth(), remaining.getHeight()));
    const auto scale = juce::jmin (1.0f, (float) remaining.getWidth() / side, (float) remaining.getHeight() / (0.75f * side));

    return remaining.toFloat().withSizeKeepingCentre (side * scale, 0.75f * side * scale).toNearestInt();
}

void MidiLearnTransport::resized()
{
    auto r = getLocalBounds();
    auto top = r.removeFromTop (40);
    hideButton->setBounds (top.removeFromRight (40).reduced (5));
    status->setBounds (top.reduced (5));
    content.setBounds (getContentArea (r));

    // The controls are children of content, so from here on the coordinates are relative to it,
    // and its bounds must have been set first.
    auto area = content.getLocalBounds();
    const auto H = (float) area.getHeight();
    // The sizes follow the content height. At 600 the gap is 24, a row 60 and the margin 8; the
    // rows and blocks below use eight rows and three gaps, 552 pixels in total.
    const int gap = juce::roundToInt (0.04f * H), row = juce::roundToInt (0.1f * H);
    const int margin = juce::roundToInt (gap / 3.0f);

    for (auto* l : labels)
        l->setFont (juce::Font (0.33f * (float) row));

    // The markers and the selected plug-in.
    auto firstRow = area.removeFromTop (row);
    // Taken off before the mark-out strip, so that the strip ends up to the left of the plug-in
    // box. In a row 800 wide the box gets 177 pixels, 8 of them left blank as spacing.
    selectedFilter->setBounds (firstRow.removeFromRight (firstRow.getWidth() * 2 / 9).withTrimmedLeft (margin));
    markIn->setBounds (firstRow.removeFromLeft (20));
    markOut->setBounds (firstRow.removeFromRight (20));

    // The lower bound of 1 avoids a division by zero with an empty list.
    const auto markerWidth = firstRow.getWidth() / juce::jmax (1, markerButtons.size());

    for (auto* b : markerButtons)
        b->setBounds (firstRow.removeFromLeft (markerWidth));

    // The banks, with the label in the empty slot.
    area.removeFromTop (gap);
    const auto bankRow = area.removeFromTop (row);

    for (int i = 0; i < bankButtons.size(); ++i)
    {
        // Both edges are computed from the full width, so rounding does not add up and the last
        // slot ends exactly at the right edge. At a width of 800 the nine slots start at 0, 88,
        // 177 and so on, and the last runs from 711 to 800.
        const auto x0 = bankRow.getX() + bankRow.getWidth() * i / bankButtons.size();
        const auto x1 = bankRow.getX() + bankRow.getWidth() * (i + 1) / bankButtons.size();
        const auto slot = juce::Rectangle<int> (x0, bankRow.getY(), x1 - x0, row).reduced (margin, 0);

        if (auto* b = bankButtons[i])
            b->setBounds (slot);
        else
            bankLabel.setBounds (slot);
    }

    // Scroll and zoom, each a cross around its label.
    area.removeFromTop (gap);
    auto block = area.removeFromTop (3 * row);
    // Expects at least four buttons, in the order up, down, left, right. The cells are returned so
    // that further buttons can be lined up with the cross.
    auto placeCross = [margin] (juce::Rectangle<int> half, juce::Component& centre,
                                const juce::OwnedArray<MidiLearnButton>& around)
    {
        const auto c = layOutCross (half, margin);
        centre.setBounds (c.centre);
        around[0]->setBounds (c.up);
        around[1]->setBounds (c.down);
        around[2]->setBounds (c.left);
        around[3]->setBounds (c.right);
        return c;
    };

    // The width is halved before the left part is removed; the second call then gets whatever
    // remains, including an odd pixel.
    placeCross (block.removeFromLeft (block.getWidth() / 2), scrollLabel, scrollButtons);
    placeCross (block, zoomLabel, zoomButtons);

    // The selection cross with its clip and plug-in buttons, then nudge, jog and abort.
    area.removeFromTop (gap);
    block = area.removeFromTop (3 * row);
    const auto selection = placeCross (block.removeFromLeft (block.getWidth() / 2), *selectMode, selectionArrows);
    // One more step outward at the spacing of the cross, which makes a row of five: clip, left,
    // mode, right, plug-in.
    selectClip->setBounds (selection.left.translated (-(selection.left.getWidth() + 2 * margin), 0));
    selectFilter->setBounds (selection.right.translated (selection.right.getWidth() + 2 * margin, 0));

    const auto columnWidth = block.getWidth() / 3;
    auto leftColumn = block.removeFromLeft (columnWidth);
    auto middleColumn = block.removeFromLeft (columnWidth);
    // The last column takes the remainder of the division by three.
    auto rightColumn = block;
    // Nudge takes the top third and abort the bottom third of the outer columns; the third between
    // them stays empty.
    const auto third = leftColumn.getHeight() / 3;

    nudgeLeft->setBounds (leftColumn.removeFromTop (third));
    abort->setBounds (leftColumn.removeFromBottom (third));
    jog->setBounds (middleColumn.reduced (margin));
    nudgeRight->setBounds (rightColumn.removeFromTop (third));
    abortAndRestart->setBounds (rightColumn.removeFromBottom (third));
}

//==============================================================================
MidiLearnTransport::HideButton::HideButton()
    : juce::Button ("Hide"), colour (overlayText)
{
    // A toggle state of on means hidden; buttonStateChanged() and paint() read it.
    setClickingTogglesState (true);
    setTooltip (TRANS ("Hides the assignment overlay to enable clip plugin assignments"));

    // Cross and dot are both drawn in a 100 x 100 box, so paintButton() can fit either with the
    // same transform.
    cross.startNewSubPath (0.0f, 0.0f);
    cross.lineTo (100.0f, 100.0f);
    cross.startNewSubPath (100.0f, 0.0f);
    cross.lineTo (0.0f, 100.0f);
    // Replaces the two lines by their outline, which can then be filled like the dot.
    juce::PathStrokeType (20.0f).createStrokedPath (cross, cross);

    dot.addEllipse (35.0f, 35.0f, 30.0f, 30.0f);
}

// Off shows a ring with a cross; on shows a filled disc with a dark ring and dot. The 30 x 30
// button that resized() gives has a radius of 9.75, or 9 while pressed, which reads as a slight
// push.
void MidiLearnTransport::HideButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    const auto r = (float) juce::jmin (getWidth(), getHeight()) / 2.0f * (isButtonDown ? 0.6f : 0.65f);
    const bool on = getToggleState();
    auto c = colour;

    if (on)
    {
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre));
        c = juce::Colours::black.withAlpha (0.65f);
    }

    // Disabled wins over hovering. The hover shade goes lighter when on, because the mark is
    // nearly black then, and darker when off.
    if (! isEnabled())
        c = c.withAlpha (0.6f);
    else if (isMouseOver)
        c = on ? c.brighter (0.4f) : c.darker (0.4f);

    g.setColour (c);
    g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre), 0.2f * r);

    const auto& shape = on ? dot : cross;
    // Maps the fixed 100 x 100 box rather than the bounds of the shape, so the dot keeps its
    // smaller size relative to the cross.
    const auto box = juce::Rectangle<float> (1.1f * r, 1.1f * r).withCentre (centre);
    g.fillPath (shape, juce::RectanglePlacement (juce::RectanglePlacement::centred)
                          .getTransformToFit (juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 100.0f), box));
}

//==============================================================================
MidiLearnTransport::StatusComp::StatusComp (fervaline_engine::ParameterChangeHandler& h)
    : handler (h)
{
    label.setFont (juce::Font (16.0f));
    label.setColour (juce::Label::textColourId, overlayText);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    // The destructor unregisters again, so the handler must live at least as long as this
    // component.
    handler.addChangeListener (this);
    updateText();
}

MidiLearnTransport::StatusComp::~StatusComp()
{
    handler.removeChangeListener (this);
}

// A pending parameter comes first, then a pending action; with neither, the text says it is
// listening. The name is kept in waitingName because midiLearnAssignmentChanged() reports it once
// the assignment is made.
void MidiLearnTransport::StatusComp::updateText()
{
    juce::String text;

    if (auto param = handler.getPendingParam (false))
    {
        waitingName.clear();

        // The plug-in name is put in front when there is an owner: "Delay" and "Mix" give "Delay -
        // Mix".
        if (auto* filter = param->getOwnerFilter())
            waitingName << filter->getName() << " - ";

        waitingName << param->getParameterName();
        text = TRANS ("Parameter waiting to be assigned") + ": " + waitingName;
    }
    else if (! handler.isActionPending())
    {
        // Nothing is waiting, so a name from an earlier wait must not turn up in a later message.
        waitingName.clear();
        text = TRANS ("Listening") + "...";
    }
    else
    {
        const auto id = handler.getPendingActionID();
        // No name is looked up for the none id. That case and an action with an empty name both
        // end up as "Unknown" below.
        waitingName = id == Action::none ? juce::String()
                                         : fervaline_engine::CustomControlSurface::getNameForActionID (id);

        if (waitingName.isEmpty())
            waitingName = TRANS ("Unknown");

        text = TRANS ("Control waiting to be assigned") + ": " + waitingName;
    }

    label.setText (text, juce::dontSendNotification);
}

void MidiLearnTransport::StatusComp::midiLearnAssignmentChanged (int changeType)
{
    // A repaint request is no news.
    if (changeType == added)
        label.setText (TRANS ("Assignment made") + ": " + waitingName, juce::dontSendNotification);
    else if (changeType == removed)
        label.setText (TRANS ("Assignment removed"), juce::dontSendNotification);
    else
        return;

    // Cleared only after the text above has used it.
    waitingName.clear();
    // A change during a running flash starts it afresh from full strength.
    flashStart = juce::Time::getCurrentTime();
    flashProgress = 0.0f;
    startTimer (40);
    repaint();
}

// Progress is the number of seconds since the start, held between 0 and 1, so a flash lasts one
// second: after 0.4 s it is 0.4.
void MidiLearnTransport::StatusComp::updateFlash (juce::Time now)
{
    flashProgress = juce::jlimit (0.0f, 1.0f, (float) (now - flashStart).inSeconds());

    if (flashProgress >= 1.0f)
        stopTimer();

    // Also needed on the last step, when paint() draws no band and so removes what is left of it.
    repaint();
}

void MidiLearnTransport::StatusComp::paint (juce::Graphics& g)
{
    if (flashProgress >= 1.0f)
        return;

    const auto h = (float) getHeight();
    // Squared, so the band fades quickly at first and then slowly: halfway through, its peak
    // opacity is 0.8 * 0.25 = 0.2.
    const auto fade = (1.0f - flashProgress) * (1.0f - flashProgress);
    // The band runs across the full width, is brightest at mid-height and clear at 10% and 90% of
    // the height. Beyond those points the clear end colours continue, so fillAll() leaves the
    // edges untouched.
    juce::ColourGradient gradient (juce::Colours::white.withAlpha (0.0f), 0.0f, 0.1f * h,
                                   juce::Colours::white.withAlpha (0.0f), 0.0f, 0.9f * h, false);
    gradient.addColour (0.5, juce::Colours::white.withAlpha (0.8f * fade));
    g.setGradientFill (gradient);
    g.fillAll();
}

//==============================================================================
MidiLearnTransport::MidiLearnComp::MidiLearnComp (const juce::String& name)
    : juce::Component (name)
{
    // The component names itself as owner, so users of the subclasses only have to set the action.
    setOwnerComponent (this);
}

MidiLearnTransport::MarkInOutComp::MarkInOutComp (const juce::String& name, bool isMarkIn)
    : MidiLearnComp (name), markIn (isMarkIn)
{
}

// Mark-in and mark-out are mirror images: the bar sits on the outer edge and the flag points
// inward. At the width of 20 used in resized(), the mark-in bar starts at 4.5 with the flag tip at
// 11.5; for mark-out these are 13.5 and 8.5.
void MidiLearnTransport::MarkInOutComp::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced (1.5f);
    const auto corner = juce::jmin (0.2f * (float) getWidth(), 0.15f * (float) getHeight());
    g.setColour (glow.withAlpha (0.4f));
    g.fillRoundedRectangle (bounds, corner);
    g.setColour (light.withAlpha (0.08f));
    g.drawRoundedRectangle (bounds, corner, 1.0f);

    const auto inner = getLocalBounds().toFloat().reduced (4.5f);
    const auto barX = markIn ? inner.getX() : inner.getRight() - 2.0f;
    g.setColour (glow);
    g.fillRect (barX, inner.getY(), 2.0f, inner.getHeight());

    // The flag points inward from the top of the bar.
    const auto flagX = markIn ? barX + 2.0f : barX;
    const auto tip = markIn ? flagX + 5.0f : flagX - 5.0f;
    juce::Path flag;
    flag.addTriangle (flagX, inner.getY(), tip, inner.getY() + 5.0f, flagX, inner.getY() + 10.0f);
    g.fillPath (flag);

    const auto letterBox = juce::Rectangle<float> (markIn ? flagX : flagX - 8.0f, inner.getY(), 8.0f, 8.0f);
    // The letter overlaps the flag, which has the glow colour, so it needs a contrasting one.
    g.setColour (glow.contrasting (1.0f));
    g.setFont (9.0f);
    g.drawText (markIn ? "I" : "O", letterBox, juce::Justification::centred, false);
}

void MidiLearnTransport::JogComp::paint (juce::Graphics& g)
{
    const auto side = (float) juce::jmin (getWidth(), getHeight());
    // The jog area can be taller than wide, so the circle takes the shorter side and is centred.
    const auto circle = getLocalBounds().toFloat().withSizeKeepingCentre (side, side);
    g.setColour (glow.withAlpha (0.4f));
    g.fillEllipse (circle);
    g.setColour (light.withAlpha (0.08f));
    g.drawEllipse (circle.reduced (0.5f), 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont ((float) getHeight() / 5.0f);
    g.drawText (TRANS ("Jog"), getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
MidiLearnTransport::SelectedFilter::SelectedFilter()
    : StandardFilterDrawComponent (&glow)
{
    setName (TRANS ("Selected Plugin"));
    setOwnerComponent (this);
    // Offers two actions under their own names, where the other controls here have a single
    // assignment.
    addParameter (TRANS ("Quick control parameter"), Action::quickParam);
    addParameter (TRANS ("Automatable parameters"), fervaline_engine::MidiAssignable::automatableParametersAction);
}

void MidiLearnTransport::SelectedFilter::paint (juce::Graphics& g)
{
    StandardFilterDrawComponent::paint (g);

    g.setColour (textColour);
    // The font grows with the height until it reaches 14, at a height of about 24.
    g.setFont (juce::jmin (0.6f * (float) getHeight(), 14.0f));
    g.drawFittedText (TRANS ("Selected Plugin") + "...", { 9, 1, getWidth() - 18, getHeight() - 5 },
                      juce::Justification::centred, 2);

    // Painted last, so that it lies above the plug-in drawing and the text.
    paintOverlay (g, getLocalBounds());
}
