/*
 * Carries notices to one re-used speech bubble. A request passes the quit check, then travels as a
 * message that holds its text and refers only weakly to its target, which may go while the message
 * waits. The delivery picks a window, then either removes the bubble or has it parented, aimed and
 * timed. Near-mouse requests make an extra trip to the message thread first, because their target
 * is chosen there, with the predicates the application has set.
 */
#include "BubbleController.h"
#include "../ui/mainwindow/MainWindow.h"

namespace
{
    constexpr int fadeOutMs = 150;

    // Two seconds plus 62 ms a character: the 16 characters of "Nothing to paste" give 2000 + 992
    // = 2992 ms.
    int getDisplayTimeMs (const juce::String& text) noexcept
    {
        return 2000 + 62 * text.length();
    }

    /** Once the application has been asked to quit, nothing new is shown. */
    bool isQuitting()
    {
        // Asks without creating one: a message manager that is already gone counts as quitting
        // too.
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        return messageManager == nullptr || messageManager->hasStopMessageBeenSent();
    }

    BubbleController::EnclosingTargetKinds& getEnclosingTargetKinds()
    {
        // Made on first use, so the order of set-up and first notice doesn't matter; until they
        // are set, both predicates are empty and match nothing.
        static BubbleController::EnclosingTargetKinds kinds;
        return kinds;
    }

    juce::Component* findEnclosing (juce::Component* component, const std::function<bool (const juce::Component&)>& isKind)
    {
        if (isKind == nullptr || component == nullptr)
            return nullptr;

        // Starts at the parent, so a component that is itself of the kind doesn't match.
        for (auto* parent = component->getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
            if (isKind (*parent))
                return parent;

        return nullptr;
    }
}

//==============================================================================
BubbleController::BubbleMessage::BubbleMessage (const juce::String& t, juce::Component* target,
                                                juce::Rectangle<int> a, int flags)
    : text (t), targetComponent (target), area (a), placementFlags (flags)
{
}

//==============================================================================
BubbleController::BubbleController()
{
    shadow.setShadowProperties (juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 6, { 0, 2 }));
}

BubbleController::~BubbleController()
{
    bubble = nullptr;
    clearSingletonInstance();
}

void BubbleController::postBubbleMessage (const juce::String& text, juce::Component* target,
                                          juce::Rectangle<int> area, int placementFlags)
{
    if (isQuitting())
        return;

    if (auto* controller = getInstance())
        controller->postMessage (new BubbleMessage (text, target, area, placementFlags));
}

void BubbleController::postBubbleMessageNearMouse (const juce::String& text)
{
    if (isQuitting())
        return;

    // The text is captured by copy because the caller's string may be gone when this runs. The
    // mouse is read then too, not at the time of the call.
    juce::MessageManager::callAsync ([text]
    {
        auto mouse = juce::Desktop::getInstance().getMainMouseSource();
        auto target = chooseTargetNearMouse (mouse.getComponentUnderMouse(), mouse.getScreenPosition().roundToInt());

        if (target.component != nullptr)
            postBubbleMessage (text, target.component, target.area, target.placementFlags);
    });
}

void BubbleController::setEnclosingTargetKinds (EnclosingTargetKinds kinds)
{
    getEnclosingTargetKinds() = std::move (kinds);
}

BubbleController::Target BubbleController::chooseTargetNearMouse (juce::Component* underMouse, juce::Point<int> mouseOnScreen)
{
    auto& kinds = getEnclosingTargetKinds();

    // The order decides: an enclosing button wins even when a property component is nearer.
    for (auto* isKind : { &kinds.isButton, &kinds.isPropertyComponent })
        if (auto* enclosing = findEnclosing (underMouse, *isKind))
            return { enclosing, enclosing->getLocalBounds(), 0 };

    if (auto* window = MainWindow::getFirstMainWindow())
    {
        // A mouse at (300, 200) in the window gives a 21 x 21 area whose corner is at (290, 190).
        auto mouse = window->getLocalPoint (nullptr, mouseOnScreen);
        return { window, juce::Rectangle<int> (mouse.x, mouse.y, 1, 1).expanded (10), 0 };
    }

    return {};
}

//==============================================================================
void BubbleController::handleMessage (const juce::Message& message)
{
    auto* request = dynamic_cast<const BubbleMessage*> (&message);

    if (request == nullptr)
        return;

    auto* target = request->targetComponent.get();
    auto* window = MainWindow::findMainWindowOf (target);

    if (window == nullptr)
        window = MainWindow::getFirstMainWindow();

    // Tested before the text, so without a window even a blank request leaves the bubble as it is.
    if (window == nullptr)
        return;

    // A target that exists but can't be seen takes the bubble down; one deleted meanwhile reads as
    // null and gets the mouse position instead.
    auto hides = request->text.trim().isEmpty()
                  || (target != nullptr && (! target->isShowing() || target->getWidth() == 0 || target->getHeight() == 0));

    if (hides)
    {
        bubble = nullptr;
        shownText.clear();
        return;
    }

    show (*window, *request);
}

void BubbleController::show (MainWindow& window, const BubbleMessage& request)
{
    auto* parent = window.getContentComponent() != nullptr ? window.getContentComponent()
                                                           : static_cast<juce::Component*> (&window);

    if (bubble == nullptr)
    {
        bubble = std::make_unique<juce::BubbleMessageComponent> (fadeOutMs);
        bubble->setComponentEffect (&shadow);
    }

    // A fade that is still running would, when it ends, hide the bubble shown now and move it
    // back to where the old one was.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (bubble.get(), false);

    // The bubble outlives windows: one whose window has closed moves to the window now in use.
    if (bubble->getParentComponent() != parent)
        parent->addChildComponent (*bubble);

    // The colour is looked up once the bubble has its parent, whose look-and-feel then applies.
    juce::AttributedString text;
    text.append (request.text, juce::Font(), bubble->findColour (juce::TooltipWindow::textColourId));

    using Placement = juce::BubbleComponent::BubblePlacement;
    bubble->setAllowedPlacement (request.placementFlags != 0 ? request.placementFlags
                                                             : (Placement::above | Placement::below
                                                                 | Placement::left | Placement::right));

    // The bubble places itself in its parent's coordinates.
    auto* target = request.targetComponent.get();
    juce::Rectangle<int> aim;

    if (target != nullptr)
    {
        // An empty area stands for the whole target.
        aim = parent->getLocalArea (target, request.area.isEmpty() ? target->getLocalBounds() : request.area);
    }
    else
    {
        auto mouse = parent->getLocalPoint (nullptr, juce::Desktop::getMousePosition());
        aim = { mouse.x, mouse.y, 1, 1 };
    }

    // Lays the text out at most 256 pixels wide, 15 pixels from the aim with a 10-pixel arrow.
    shownDurationMs = getDisplayTimeMs (request.text);
    // The last two arguments: a click removes the bubble, and it doesn't delete itself, since the
    // unique_ptr owns it and the next request uses it again.
    bubble->showAt (aim, text, shownDurationMs, true, false);

    // Pushes an overhanging bubble back inside: 200 wide at x = 700 in a parent 800 wide, it moves
    // to x = 600.
    bubble->setBounds (bubble->getBounds().constrainedWithin (parent->getLocalBounds()));
    bubble->toFront (false);
    shownText = request.text;
}
