/*
 * Shows the set-up tasks and their progress, taking both from the SetupTaskManager. A click on a
 * row only asks the manager to run the task; the tick and the ring change when the manager
 * broadcasts and updateFromTasks copies its state into the children. A broadcast that finds the
 * progress complete also starts the countdown, which ends in hidePanel just as the close button
 * does. Mouse movements over the children are heard by the panel itself, which finds the row under
 * the pointer and shows its description.
 */
#include "FirstRunComponent.h"
#include "MainWindow.h"
#include "MainWindowContent.h"
#include "WindowManager.h"
#include "../ColourVariables.h"
#include "../PredefinedGraphics.h"
#include "../RenderingHelpers.h"
#include "../StandardButton.h"
#include "../../misc/SetupTaskManager.h"

namespace
{
    constexpr int fontRowHeight = 23;
    constexpr float lineThickness = 3.0f;

    juce::Colour getAccentColour()      { return glow; }
    juce::Colour getHoverColour()       { return glow.withAlpha (0.8f); }
    juce::Colour getSeparatorColour()   { return light; }

    std::unique_ptr<juce::Drawable> createCloseDrawable()
    {
        auto cross = std::make_unique<juce::DrawablePath>();
        cross->setPath (PredefinedGraphics::getInstance().crossShape);
        cross->setFill (textColour);
        return cross;
    }
}

//==============================================================================
juce::Rectangle<float> FirstRunComponent::ProgressComponent::getCircleArea (int width, int height)
{
    // The diameter is 60 % of the shorter side, centred across and 6 pixels from the top: a 180 x
    // 90 ring gives a circle of 54 at x = 63.
    const auto d = 0.6f * (float) juce::jmin (width, height);
    return { (float) width / 2.0f - d / 2.0f, 6.0f, d, d };
}

void FirstRunComponent::ProgressComponent::paint (juce::Graphics& g)
{
    const auto circle = getCircleArea (getWidth(), getHeight());
    const auto centre = circle.getCentre();
    const auto radius = circle.getWidth() / 2.0f;

    juce::Path outline;
    outline.addEllipse (circle);
    g.setColour (textColour.withMultipliedAlpha (0.5f));
    g.strokePath (outline, juce::PathStrokeType (lineThickness));

    g.setColour (getAccentColour());

    if (progress > 0.0f)
    {
        // The angle runs clockwise from the top, so 0.25 draws a quarter turn to three o'clock.
        // The limit keeps the arc within one full turn.
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, 0.0f,
                           juce::MathConstants<float>::twoPi * juce::jlimit (0.0f, 1.0f, progress), true);
        g.strokePath (arc, juce::PathStrokeType (lineThickness));
    }

    g.setFont (getFontForRowHeight (fontRowHeight));
    g.drawText (juce::String::formatted ("%d%%", juce::roundToInt (progress * 100.0f)), circle, juce::Justification::centred);

    g.setColour (textColour);
    // The title starts 8 pixels below the circle, whose own top is at 6: with a diameter of 54
    // that is y = 68.
    g.drawText (TRANS ("Setup Progress"), getLocalBounds().withTrimmedTop ((int) circle.getWidth() + 6 + 8),
                juce::Justification::centredTop);

    g.setColour (getSeparatorColour().withAlpha (0.1f));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}

//==============================================================================
FirstRunComponent::TaskComponent::TaskComponent (int id, const juce::String& taskName)
    : taskID (id), name (taskName)
{
    auto& graphics = PredefinedGraphics::getInstance();
    tickIcon = graphics.getIconPath (0xf00c);
    openIcon = graphics.getIconPath (0xf19d);
}

void FirstRunComponent::TaskComponent::paint (juce::Graphics& g)
{
    const bool hovered = isMouseOver (true);
    const juce::Rectangle<float> circle (5.0f, 5.0f, 35.0f, 35.0f);
    // A completed task keeps the accent colour on its circle even under the mouse; only its name,
    // coloured separately below, then shows the hover.
    auto colour = completed ? getAccentColour()
                            : (hovered ? textColour.overlaidWith (getHoverColour()) : textColour);

    g.setColour (colour);
    juce::Path outline;
    outline.addEllipse (circle);
    g.strokePath (outline, juce::PathStrokeType (lineThickness));

    auto& icon = completed ? tickIcon : openIcon;

    if (! icon.isEmpty())
        g.fillPath (icon, icon.getTransformToScaleToFit (circle.reduced (7.0f), true));

    g.setColour (hovered ? textColour.overlaidWith (getHoverColour()) : textColour);
    g.setFont (getFontForRowHeight (fontRowHeight));
    g.drawText (TRANS (name), juce::Rectangle<int> (50, 5, getWidth() - 56, 35), juce::Justification::centredLeft, true);
}

void FirstRunComponent::TaskComponent::mouseDown (const juce::MouseEvent&)
{
    // The row doesn't mark itself as completed here. That comes through the manager's change
    // message, so a task that isn't finished by the click stays open.
    if (auto* tasks = SetupTaskManager::getInstance())
        tasks->runTask (taskID);
}

//==============================================================================
FirstRunComponent::FirstRunComponent()
    : progressRing (std::make_unique<ProgressComponent>())
{
    descriptionLabel.setFont (getFontForRowHeight (fontRowHeight));
    descriptionLabel.setJustificationType (juce::Justification::topLeft);
    descriptionLabel.setColour (juce::Label::textColourId, textColour);
    // A scale of 1 keeps the label from squeezing long descriptions horizontally to make them fit.
    descriptionLabel.setMinimumHorizontalScale (1.0f);

    closeButton = std::make_unique<StandardButton> (TRANS ("Close"), nullptr, createCloseDrawable().release(),
                                                    TRANS ("Close this pane"), 0.6f);
    closeButton->onClick = [] { hidePanel(); };

    addAndMakeVisible (*progressRing);
    addAndMakeVisible (descriptionLabel);
    addAndMakeVisible (*closeButton);

    // The manager must exist before a panel is built: its task list is read once here, and no rows
    // are added later.
    auto* tasks = SetupTaskManager::getInstance();

    for (auto id : tasks->getTaskIDs())
        addAndMakeVisible (taskRows.add (new TaskComponent (id, tasks->getTaskName (id))));

    tasks->addChangeListener (this);
    // Called directly rather than through changeListenerCallback, so the first state fills the
    // ring and the ticks without starting the countdown.
    updateFromTasks();

    // Listening to itself with nested children included brings in the rows' movements, but also
    // delivers the panel's own events twice. setHoveredTask ignores the repeat.
    addMouseListener (this, true);
}

FirstRunComponent::~FirstRunComponent()
{
    removeMouseListener (this);

    if (auto* tasks = SetupTaskManager::getInstance())
        tasks->removeChangeListener (this);
}

juce::Button& FirstRunComponent::getCloseButton() noexcept
{
    return *closeButton;
}

FirstRunComponent::TaskComponent* FirstRunComponent::getTaskRow (int taskID) const
{
    for (auto* row : taskRows)
        if (row->taskID == taskID)
            return row;

    return nullptr;
}

void FirstRunComponent::paint (juce::Graphics& g)
{
    drawPanelBackground (g, getLocalBounds().toFloat(), containerBackground);

    if (auto* last = taskRows.getLast())
    {
        g.setColour (getSeparatorColour().withAlpha (0.1f));
        // The line lies 3 pixels below the last row, inside the 6-pixel gap that resized leaves
        // before the description.
        g.fillRect (last->getX(), last->getBottom() - 1 + 4, last->getWidth(), 1);
    }
}

void FirstRunComponent::resized()
{
    // A 14-pixel square, 4 pixels from the top and right edges. It overlaps the ring's area and
    // stays clickable because it was added after the ring.
    closeButton->setBounds (getWidth() - 18, 4, 14, 14);

    auto r = getLocalBounds().reduced (6);
    // Each removeFromTop shortens what is left, so the order of these calls is the order on
    // screen. With four tasks the rows cover y = 102 to 282 and the description starts at 288.
    progressRing->setBounds (r.removeFromTop (90));
    r.removeFromTop (6);

    for (auto* row : taskRows)
        row->setBounds (r.removeFromTop (45));

    r.removeFromTop (6);
    descriptionLabel.setBounds (r);
}

void FirstRunComponent::mouseMove (const juce::MouseEvent& e)
{
    // Events of the children come here too (the panel listens to them all).
    TaskComponent* over = nullptr;

    // The event's position is relative to the child that received it, so it is converted first.
    // The walk up from the deepest component finds the row even when the pointer is over something
    // inside it; elsewhere the result is null.
    for (auto* c = getComponentAt (e.getEventRelativeTo (this).getPosition()); c != nullptr && c != this; c = c->getParentComponent())
        if (auto* row = dynamic_cast<TaskComponent*> (c))
            over = row;

    setHoveredTask (over);
}

void FirstRunComponent::setHoveredTask (TaskComponent* over)
{
    if (over == hoveredTask)
        return;

    // Stays empty when no row is under the mouse, which clears the label.
    juce::String text;

    if (over != nullptr)
        if (auto* tasks = SetupTaskManager::getInstance())
            text = TRANS (tasks->getTaskDescription (over->taskID));

    descriptionLabel.setText (text, juce::dontSendNotification);
    repaint();
    hoveredTask = over;
}

void FirstRunComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateFromTasks();

    // Reads the value that updateFromTasks has just stored, so the update has to come first.
    if (progressRing->progress >= 1.0f)
        startCountdown (hideDelayMs);      // never sooner, however busy the machine
}

void FirstRunComponent::updateFromTasks()
{
    auto* tasks = SetupTaskManager::getInstance();
    progressRing->progress = tasks->getProgress();
    progressRing->repaint();

    for (auto* row : taskRows)
    {
        // Compared in both directions, so a task that becomes open again loses its tick; rows that
        // didn't change aren't repainted.
        const bool done = tasks->isTaskCompleted (row->taskID);

        if (row->completed != done)
        {
            row->completed = done;
            row->repaint();
        }
    }
}

void FirstRunComponent::countdownEnded()
{
    hidePanel();
}

void FirstRunComponent::hidePanel()
{
    // Does nothing if there is no manager, active window or content to pass the request to.
    if (auto* wm = WindowManager::getInstance())
        if (auto* window = wm->getActiveMainWindow())
            if (auto* content = window->getContent())
                content->setFirstRunPanelShown (false);
}
