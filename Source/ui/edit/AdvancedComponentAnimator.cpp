#include "AdvancedComponentAnimator.h"

#include <cmath>

namespace
{
    /** Negative, infinite or undefined speeds count as 0, so the easing stays finite. */
    double sanitiseSpeed (double speed) noexcept
    {
        return std::isfinite (speed) && speed > 0.0 ? speed : 0.0;
    }

    float sanitiseAlpha (float alpha) noexcept
    {
        return std::isfinite (alpha) ? juce::jlimit (0.0f, 1.0f, alpha) : 1.0f;
    }

    //==============================================================================
    /** An image of a component shown in its place while it moves or fades. */
    class ProxyComponent  : public juce::Component
    {
    public:
        /** Null when the component has nowhere to show an image (no parent, not on the desktop). */
        static std::unique_ptr<ProxyComponent> createFor (juce::Component& c)
        {
            if (c.getParentComponent() == nullptr && ! (c.isOnDesktop() && c.getPeer() != nullptr))
                return {};

            return std::unique_ptr<ProxyComponent> (new ProxyComponent (c));
        }

        void paint (juce::Graphics& g) override
        {
            g.setOpacity (1.0f);
            g.drawImageTransformed (image, juce::AffineTransform::scale ((float) getWidth() / (float) juce::jmax (1, image.getWidth()),
                                                                         (float) getHeight() / (float) juce::jmax (1, image.getHeight())),
                                    false);
        }

    private:
        explicit ProxyComponent (juce::Component& c)
        {
            setWantsKeyboardFocus (false);
            setBounds (c.getBounds());
            setTransform (c.getTransform());
            setAlpha (c.getAlpha());
            setInterceptsMouseClicks (false, false);

            if (auto* parent = c.getParentComponent())
                parent->addAndMakeVisible (this);
            else
                addToDesktop (c.getPeer()->getStyleFlags() | juce::ComponentPeer::windowIgnoresKeyPresses);

            image = c.createComponentSnapshot (c.getLocalBounds(), false,
                                               juce::Component::getApproximateScaleFactorForComponent (&c));
            setVisible (true);
            toBehind (&c);
        }

        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
        {
            return createIgnoredAccessibilityHandler (*this);
        }

        juce::Image image;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProxyComponent)
    };
}

//==============================================================================
/** One animated component: where it goes, how fast, and how far it has got. */
class AdvancedComponentAnimator::Task
{
public:
    explicit Task (juce::Component& c)  : component (&c) {}

    /** Starts the task afresh from the component's present bounds and alpha. */
    void reset (juce::Rectangle<int> finalBounds, float finalAlpha, int milliseconds,
                double startSpd, double endSpd)
    {
        msElapsed = 0;
        msTotal = juce::jmax (1, milliseconds);
        lastProgress = 0.0;
        destination = finalBounds;
        destAlpha = finalAlpha;

        isMoving = finalBounds != component->getBounds();
        isChangingAlpha = finalAlpha != component->getAlpha();

        left = component->getX();
        top = component->getY();
        right = component->getRight();
        bottom = component->getBottom();
        alpha = component->getAlpha();

        startSpd = sanitiseSpeed (startSpd);
        endSpd = sanitiseSpeed (endSpd);
        midSpeed = 4.0 / (startSpd + endSpd + 2.0);
        startSpeed = startSpd * midSpeed;
        endSpeed = endSpd * midSpeed;
    }

    void setUpMove (juce::Rectangle<int> finalBounds, float finalAlpha, int milliseconds, bool useProxy,
                    double startSpd, double endSpd)
    {
        callback = nullptr;
        reset (finalBounds, finalAlpha, milliseconds, startSpd, endSpd);

        proxy = nullptr;

        if (useProxy)
            proxy = ProxyComponent::createFor (*component);

        component->setVisible (proxy == nullptr);
    }

    void setUpCallback (ProgressCallback newCallback, int milliseconds, double startSpd, double endSpd)
    {
        // The component keeps its bounds and alpha; one a proxy stood in for shows again.
        const bool wasHiddenByProxy = proxy != nullptr;
        proxy = nullptr;

        if (wasHiddenByProxy)
            component->setVisible (true);

        callback = std::move (newCallback);
        reset (component->getBounds(), component->getAlpha(), milliseconds, startSpd, endSpd);
    }

    /** One step; false when the task has ended. */
    bool advance (int elapsedMs)
    {
        if (component == nullptr)
            return false;

        msElapsed += elapsedMs;
        const auto t = msElapsed / (double) msTotal;

        if (! (t >= 0.0 && t < 1.0))
            return false;

        const auto d = timeToDistance (t);

        if (callback != nullptr)
            return d < 1.0 && callback (component.get(), (float) d);

        const auto delta = (d - lastProgress) / (1.0 - lastProgress);
        lastProgress = d;

        if (! (delta < 1.0))
            return false;

        auto* target = proxy != nullptr ? static_cast<juce::Component*> (proxy.get()) : component.get();
        bool stillBusy = false;

        if (isMoving)
        {
            left   += (destination.getX()      - left)   * delta;
            top    += (destination.getY()      - top)    * delta;
            right  += (destination.getRight()  - right)  * delta;
            bottom += (destination.getBottom() - bottom) * delta;

            const juce::Rectangle<int> newBounds (juce::roundToInt (left), juce::roundToInt (top),
                                                  juce::roundToInt (right - left), juce::roundToInt (bottom - top));

            if (newBounds != destination)
            {
                target->setBounds (newBounds);
                stillBusy = true;
            }
        }

        // Moving may have deleted the component (a listener of its bounds).
        if (component == nullptr)
            return false;

        if (isChangingAlpha)
        {
            alpha += (destAlpha - alpha) * delta;
            target->setAlpha ((float) alpha);
            stillBusy = true;
        }

        return stillBusy;
    }

    /** Puts the component where the task was taking it; a component that has gone gets nothing. */
    void finish()
    {
        if (component == nullptr)
            return;

        if (callback != nullptr)
        {
            callback (component.get(), 1.0f);
            return;
        }

        const bool usedProxy = proxy != nullptr;
        proxy = nullptr;

        juce::Component::SafePointer<juce::Component> c (component.get());
        c->setAlpha (destAlpha);

        // A fade leaves the bounds to the component's owner: a layout during a fade-in put an
        // input block where it now belongs, and the fade's end put it back (empty, at a row's first layout).
        if (isMoving)
            c->setBounds (destination);

        if (usedProxy && c != nullptr)
            c->setVisible (destAlpha > 0.0f);
    }

    juce::WeakReference<juce::Component> component;

private:
    std::unique_ptr<ProxyComponent> proxy;
    ProgressCallback callback;

    juce::Rectangle<int> destination;
    float destAlpha = 1.0f;
    int msElapsed = 0, msTotal = 1;
    double startSpeed = 0.0, midSpeed = 0.0, endSpeed = 0.0, lastProgress = 0.0;
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0, alpha = 1.0;
    bool isMoving = false, isChangingAlpha = false;

    double timeToDistance (double t) const noexcept
    {
        return t < 0.5 ? t * (startSpeed + t * (midSpeed - startSpeed))
                       : 0.5 * (startSpeed + 0.5 * (midSpeed - startSpeed))
                           + (t - 0.5) * (midSpeed + (t - 0.5) * (endSpeed - midSpeed));
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Task)
};

//==============================================================================
AdvancedComponentAnimator::AdvancedComponentAnimator (Clock c)
    : clock (c != nullptr ? std::move (c) : Clock ([] { return juce::Time::getMillisecondCounter(); }))
{
}

AdvancedComponentAnimator::~AdvancedComponentAnimator()
{
    stopTimer();
    clearSingletonInstance();
}

AdvancedComponentAnimator::Task* AdvancedComponentAnimator::findTaskFor (juce::Component* component) const
{
    for (int i = tasks.size(); --i >= 0;)
        if (tasks.getUnchecked (i)->component.get() == component)
            return tasks.getUnchecked (i);

    return nullptr;
}

AdvancedComponentAnimator::Task& AdvancedComponentAnimator::getOrAddTaskFor (juce::Component& component)
{
    if (auto* existing = findTaskFor (&component))
        return *existing;

    auto* task = tasks.add (new Task (component));
    sendChangeMessage();
    return *task;
}

void AdvancedComponentAnimator::startTicksIfNeeded()
{
    if (! isTimerRunning())
    {
        lastTime = clock();
        startTimer (tickIntervalMs);
    }
}

void AdvancedComponentAnimator::animateComponent (juce::Component* component, juce::Rectangle<int> finalBounds,
                                                  float finalAlpha, int milliseconds, bool useProxy,
                                                  double startSpeed, double endSpeed)
{
    if (component == nullptr)
        return;

    getOrAddTaskFor (*component).setUpMove (finalBounds, sanitiseAlpha (finalAlpha), milliseconds, useProxy,
                                            startSpeed, endSpeed);
    startTicksIfNeeded();
}

void AdvancedComponentAnimator::animateWithCallback (juce::Component* component, ProgressCallback callback,
                                                     int milliseconds, double startSpeed, double endSpeed)
{
    if (component == nullptr || callback == nullptr)
        return;

    getOrAddTaskFor (*component).setUpCallback (std::move (callback), milliseconds, startSpeed, endSpeed);
    startTicksIfNeeded();
}

bool AdvancedComponentAnimator::isAnimating (juce::Component* component) const
{
    return component != nullptr && findTaskFor (component) != nullptr;
}

void AdvancedComponentAnimator::timerCallback()
{
    const auto now = clock();
    const auto elapsed = (int) (now - lastTime);
    lastTime = now;

    // A callback or a moved component may start other tasks meanwhile: those go to the end of
    // the list, so the index of every task not yet visited stays as it was.
    for (int i = tasks.size(); --i >= 0;)
    {
        if (i >= tasks.size())
            continue;

        auto* task = tasks.getUnchecked (i);

        if (! task->advance (elapsed))
        {
            // Out of the list first: a final call that starts a new animation of the same
            // component gets a task of its own.
            std::unique_ptr<Task> ended (tasks.removeAndReturn (i));
            ended->finish();
            sendChangeMessage();
        }
    }

    if (tasks.isEmpty())
        stopTimer();
}

//==============================================================================
void AdvancedComponentAnimator::fadeOut (juce::Component* component, int milliseconds)
{
    if (component == nullptr)
        return;

    // The image fades; the component itself goes at once.
    if (component->isShowing())
        animateComponent (component, component->getBounds(), 0.0f, milliseconds, true, 1.0, 1.0);

    component->setVisible (false);
}

void AdvancedComponentAnimator::fadeIn (juce::Component* component, int milliseconds)
{
    if (component == nullptr || (component->isVisible() && component->getAlpha() >= 1.0f))
        return;

    component->setAlpha (0.0f);
    component->setVisible (true);
    animateComponent (component, component->getBounds(), 1.0f, milliseconds, false, 1.0, 1.0);
}
