#include "TranslucentPanelBackdrop.h"

namespace
{
    bool isEveryPixelOpaque (const juce::Image& image, const juce::RectangleList<int>& area)
    {
        if (image.getFormat() != juce::Image::ARGB)
            return image.getFormat() == juce::Image::RGB;

        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

        // Read in place: a whole picture is checked at each retake.
        for (auto r : area)
        {
            r = r.getIntersection ({ data.width, data.height });

            for (int y = r.getY(); y < r.getBottom(); ++y)
            {
                auto* pixel = data.getPixelPointer (r.getX(), y);

                for (int x = r.getX(); x < r.getRight(); ++x, pixel += data.pixelStride)
                    if (reinterpret_cast<const juce::PixelARGB*> (pixel)->getAlpha() != 255)
                        return false;
            }
        }

        return true;
    }
}

//==============================================================================
/** Sees every repaint that passes through its component and paints the component as the toolkit
    would without it. Owned by the component; it tells the backdrop when it goes. */
class TranslucentPanelBackdrop::RepaintWatch  : public juce::CachedComponentImage
{
public:
    RepaintWatch (TranslucentPanelBackdrop& b, juce::Component& c) : backdrop (&b), component (c) {}

    ~RepaintWatch() override
    {
        if (backdrop != nullptr)
            backdrop->watchDeleted (*this);
    }

    void detach() noexcept                          { backdrop = nullptr; }

    void paint (juce::Graphics& g) override         { component.paintEntireComponent (g, false); }
    bool invalidateAll() override                   { return invalidate (component.getLocalBounds()); }
    void releaseResources() override                {}

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        if (backdrop == nullptr)
            return true;

        if (&component == &backdrop->panel)
            return backdrop->panelRepainted (area);

        backdrop->windowRepainted (area);
        return true;
    }

private:
    TranslucentPanelBackdrop* backdrop;
    juce::Component& component;
};

//==============================================================================
TranslucentPanelBackdrop::TranslucentPanelBackdrop (juce::Component& p, std::function<void (juce::Graphics&)> f)
    : panel (p), fill (std::move (f))
{
}

TranslucentPanelBackdrop::~TranslucentPanelBackdrop()
{
    stopWatching();
}

void TranslucentPanelBackdrop::retake()
{
    wanted = true;
    beneathHasHoles = false;

    if (watch() && canBeCaptured (panel))
        startHolding();
    else
        stopHolding();
}

void TranslucentPanelBackdrop::hold()
{
    wanted = true;

    if (isHeld() && ! canBeCaptured (panel))
        stopHolding();

    if (! isHeld())
    {
        if (beneathHasHoles || ! watch() || ! canBeCaptured (panel))
            return;

        startHolding();
    }

    bringUpToDate();
}

void TranslucentPanelBackdrop::release()
{
    wanted = false;
    stopHolding();
}

void TranslucentPanelBackdrop::paint (juce::Graphics& g)
{
    // Whatever changed without a repaint reaching the window (a watch replaced, a sibling above).
    if (isHeld() && (topWatch == nullptr || panelWatch == nullptr || ! canBeCaptured (panel)))
        stopHolding();

    if (isHeld())
        bringUpToDate();

    if (isHeld())
        g.drawImageAt (shown, 0, 0);
    else
        fill (g);
}

//==============================================================================
void TranslucentPanelBackdrop::startHolding()
{
    if (! isHeld())
        panelWasOpaque = panel.isOpaque();

    if (picture.getWidth() != panel.getWidth() || picture.getHeight() != panel.getHeight())
    {
        picture = juce::Image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        shown = juce::Image (juce::Image::RGB, panel.getWidth(), panel.getHeight(), false);
    }

    stale = panel.getLocalBounds();
    panel.setOpaque (true);
}

void TranslucentPanelBackdrop::stopHolding()
{
    stale.clear();

    if (! isHeld())
        return;

    picture = shown = {};
    panel.setOpaque (panelWasOpaque);
    panel.repaint();
}

void TranslucentPanelBackdrop::bringUpToDate()
{
    if (stale.isEmpty())
        return;

    const auto area = stale;
    paintBeneath (area);

    {
        juce::Graphics g (picture);
        g.reduceClipRegion (area);
        fill (g);
    }

    stale.swapWith (repaintedWhileCapturing);
    repaintedWhileCapturing.clear();

    // Transparent pixels would show what the opaque panel no longer lets be painted.
    if (! isEveryPixelOpaque (picture, area))
    {
        beneathHasHoles = true;
        stopHolding();
        return;
    }

    // Opaque, the copy a step draws is a plain copy of rows rather than a blend of each pixel.
    juce::Graphics g (shown);
    g.reduceClipRegion (area);
    g.drawImageAt (picture, 0, 0);
}

void TranslucentPanelBackdrop::paintBeneath (const juce::RectangleList<int>& area)
{
    for (auto r : area)
        picture.clear (r);

    // At zero alpha the walk skips the panel and its children; translucent, it clips nothing
    // beneath. The repaints both changes ask for are swallowed by the panel's watch.
    const juce::ScopedValueSetter<bool> capture (capturing, true);
    const auto alpha = panel.getAlpha();
    panel.setOpaque (false);
    panel.setAlpha (0.0f);

    {
        juce::Graphics g (picture);
        g.reduceClipRegion (area);
        g.setOrigin (-top->getLocalPoint (&panel, juce::Point<int>()));
        top->paintEntireComponent (g, true);
    }

    panel.setAlpha (alpha);
    panel.setOpaque (true);
}

//==============================================================================
bool TranslucentPanelBackdrop::watch()
{
    auto* newTop = panel.getParentComponent() != nullptr ? panel.getTopLevelComponent() : nullptr;

    if (newTop != nullptr && newTop == top.getComponent() && topWatch != nullptr && panelWatch != nullptr)
        return true;

    stopWatching();

    // Someone else's cached image would be replaced, and what it relies on lost.
    if (newTop == nullptr || newTop->getCachedComponentImage() != nullptr || panel.getCachedComponentImage() != nullptr)
        return false;

    top = newTop;
    top->addComponentListener (this);
    panelWatch = new RepaintWatch (*this, panel);
    panel.setCachedComponentImage (panelWatch);
    topWatch = new RepaintWatch (*this, *top);
    top->setCachedComponentImage (topWatch);
    return true;
}

void TranslucentPanelBackdrop::stopWatching()
{
    stopHolding();

    if (panelWatch != nullptr)
    {
        panelWatch->detach();

        if (panel.getCachedComponentImage() == panelWatch)
            panel.setCachedComponentImage (nullptr);

        panelWatch = nullptr;
    }

    if (topWatch != nullptr)
    {
        topWatch->detach();

        if (top != nullptr && top->getCachedComponentImage() == topWatch)
            top->setCachedComponentImage (nullptr);

        topWatch = nullptr;
    }

    if (top != nullptr)
        top->removeComponentListener (this);

    top = nullptr;
}

void TranslucentPanelBackdrop::watchDeleted (RepaintWatch& w)
{
    // Replaced by someone else: its repaints are no longer seen, so no picture can be kept true.
    (&w == panelWatch ? panelWatch : topWatch) = nullptr;
    stopWatching();
}

bool TranslucentPanelBackdrop::panelRepainted (juce::Rectangle<int> area)
{
    if (capturing)
        return false;

    // Passed on here rather than by the toolkit, so that the window's watch knows where it began.
    if (auto* parent = panel.getParentComponent())
    {
        const juce::ScopedValueSetter<bool> fromPanel (repaintFromPanel, true);
        parent->repaint (parent->getLocalArea (&panel, area));
    }

    return false;
}

void TranslucentPanelBackdrop::windowRepainted (juce::Rectangle<int> areaInTop)
{
    if (repaintFromPanel || ! wanted || beneathHasHoles || top == nullptr)
        return;

    const auto area = panel.getLocalArea (top, areaInTop).getIntersection (panel.getLocalBounds());

    if (capturing)
    {
        if (! area.isEmpty())
            repaintedWhileCapturing.add (area);

        return;
    }

    // A sibling shown over the panel, or a transform on a parent, arrives as a repaint too.
    if (const bool capturable = canBeCaptured (panel); capturable != isHeld())
    {
        if (capturable)
            startHolding();
        else
            stopHolding();
    }
    else if (isHeld() && ! area.isEmpty())
    {
        stale.add (area);
    }
}

void TranslucentPanelBackdrop::componentBroughtToFront (juce::Component&)
{
    // Shown again after being off the screen, where moves were not repainted.
    if (isHeld())
        stale = panel.getLocalBounds();
}

void TranslucentPanelBackdrop::componentVisibilityChanged (juce::Component&)
{
    if (isHeld())
        stale = panel.getLocalBounds();
}

void TranslucentPanelBackdrop::componentBeingDeleted (juce::Component& c)
{
    // Its watch goes with it; the panel has been taken out of it by now or is going too.
    if (topWatch != nullptr)
        topWatch->detach();

    topWatch = nullptr;
    c.removeComponentListener (this);
    top = nullptr;
    stopWatching();
}

//==============================================================================
bool TranslucentPanelBackdrop::canBeCaptured (const juce::Component& panel)
{
    if (panel.getParentComponent() == nullptr || ! panel.isVisible() || panel.getWidth() <= 0 || panel.getHeight() <= 0
         || panel.getAlpha() != 1.0f || panel.getComponentEffect() != nullptr
         || juce::Component::getApproximateScaleFactorForComponent (&panel) != 1.0f)
        return false;

    for (auto* c = &panel; c->getParentComponent() != nullptr; c = c->getParentComponent())
    {
        auto* parent = c->getParentComponent();

        if (c->isTransformed())
            return false;

        // A later sibling over the panel would be painted into the picture and again over it.
        const auto area = parent->getLocalArea (&panel, panel.getLocalBounds());

        for (int i = parent->getIndexOfChildComponent (c) + 1; i < parent->getNumChildComponents(); ++i)
            if (auto* sibling = parent->getChildComponent (i); sibling->isVisible() && sibling->getBounds().intersects (area))
                return false;
    }

    return true;
}
