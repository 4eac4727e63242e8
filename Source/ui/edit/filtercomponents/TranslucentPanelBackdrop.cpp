#include "TranslucentPanelBackdrop.h"

namespace
{
    bool isEveryPixelOpaque (const juce::Image& image)
    {
        if (image.getFormat() != juce::Image::ARGB)
            return image.getFormat() == juce::Image::RGB;

        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

        // Read in place: the whole panel is checked on the first step of every scroll.
        for (int y = 0; y < data.height; ++y)
        {
            auto* pixel = data.getLinePointer (y);

            for (int x = 0; x < data.width; ++x, pixel += data.pixelStride)
                if (reinterpret_cast<const juce::PixelARGB*> (pixel)->getAlpha() != 255)
                    return false;
        }

        return true;
    }
}

TranslucentPanelBackdrop::TranslucentPanelBackdrop (juce::Component& p, std::function<void (juce::Graphics&)> f)
    : panel (p), fill (std::move (f))
{
}

TranslucentPanelBackdrop::~TranslucentPanelBackdrop()
{
    stopTimer();
}

void TranslucentPanelBackdrop::hold()
{
    if (! isHeld())
    {
        if (! canBeCaptured (panel))
            return;

        auto image = paintBeneath (panel);

        {
            juce::Graphics g (image);
            fill (g);
        }

        // Transparent pixels would show what the opaque panel no longer lets be painted.
        if (! isEveryPixelOpaque (image))
            return;

        picture = image;
        panelWasOpaque = panel.isOpaque();
        panel.setOpaque (true);
    }

    startTimer (releaseDelayMs);
}

void TranslucentPanelBackdrop::release()
{
    stopTimer();

    if (! isHeld())
        return;

    picture = {};
    panel.setOpaque (panelWasOpaque);
    panel.repaint();
}

void TranslucentPanelBackdrop::timerCallback()
{
    release();
}

void TranslucentPanelBackdrop::paint (juce::Graphics& g) const
{
    if (isHeld())
        g.drawImageAt (picture, 0, 0);
    else
        fill (g);
}

bool TranslucentPanelBackdrop::canBeCaptured (const juce::Component& panel)
{
    if (panel.getParentComponent() == nullptr || panel.getWidth() <= 0 || panel.getHeight() <= 0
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

juce::Image TranslucentPanelBackdrop::paintBeneath (juce::Component& panel)
{
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    auto* top = panel.getTopLevelComponent();

    // At zero alpha the walk skips the panel and its children; the repaint this asks for is the
    // scroll's own.
    const auto alpha = panel.getAlpha();
    panel.setAlpha (0.0f);

    {
        const auto area = top->getLocalArea (&panel, panel.getLocalBounds());
        juce::Graphics g (image);
        g.setOrigin (-area.getPosition());
        g.reduceClipRegion (area);
        top->paintEntireComponent (g, true);
    }

    panel.setAlpha (alpha);
    return image;
}
