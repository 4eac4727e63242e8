// Before the toolkit's header: its X declarations and the Xlib functions it loaded.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "NativeWindowSnapshot.h"

namespace
{
    int ignoreXError (Display*, XErrorEvent*)     { return 0; }

    /** One colour of a pixel, as 8 bits, from the image's mask for it. */
    juce::uint8 channel (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return 255;

        int shift = 0;

        while (((mask >> shift) & 1) == 0)
            ++shift;

        const auto maximum = mask >> shift;
        return (juce::uint8) (((pixel & mask) >> shift) * 255 / maximum);
    }

    /** The window's pixels as the server holds them, or an invalid image (a window that is gone
        or not mapped). The toolkit's own snapshot is not used: the image object it returns reads
        an unset flag when deleted, and may then take away the shared memory another window of
        ours still draws into (that window's next repaint crashes). */
    juce::Image grabWindowPixels (void* handle)
    {
        auto* x11 = juce::X11Symbols::getInstance();
        auto* display = x11->xOpenDisplay (nullptr);

        if (display == nullptr)
            return {};

        // The connection is ours alone, so are its errors; the handler itself is the process's.
        auto previousHandler = x11->xSetErrorHandler (ignoreXError);
        const auto window = (Drawable) (juce::pointer_sized_uint) handle;

        Window root;
        int wx = 0, wy = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        XImage* pixels = nullptr;

        if (x11->xGetGeometry (display, window, &root, &wx, &wy, &width, &height, &border, &depth) && width > 0 && height > 0)
            pixels = x11->xGetImage (display, window, 0, 0, width, height, AllPlanes, ZPixmap);

        x11->xSync (display, False);
        x11->xSetErrorHandler (previousHandler);

        juce::Image image;

        if (pixels != nullptr)
        {
            const bool hasAlpha = pixels->depth > 24;
            const auto alphaMask = hasAlpha ? ~(pixels->red_mask | pixels->green_mask | pixels->blue_mask) & 0xffffffffUL : 0UL;
            image = juce::Image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, (int) width, (int) height, false);
            juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < (int) height; ++y)
            {
                for (int x = 0; x < (int) width; ++x)
                {
                    const auto p = XGetPixel (pixels, x, y);
                    out.setPixelColour (x, y, juce::Colour (channel (p, pixels->red_mask), channel (p, pixels->green_mask),
                                                            channel (p, pixels->blue_mask), channel (p, alphaMask)));
                }
            }

            XDestroyImage (pixels);
        }

        x11->xCloseDisplay (display);

        // Handed back in logical pixels, as the toolkit's snapshot did.
        if (image.isValid())
            if (auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(); primary != nullptr && primary->scale != 1.0)
                image = image.rescaled ((int) (width / primary->scale), (int) (height / primary->scale));

        return image;
    }

    juce::ComponentPeer* findPeer (void* handle)
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (auto* peer = juce::ComponentPeer::getPeer (i); peer->getNativeHandle() == handle)
                return peer;

        return nullptr;
    }
}

juce::Image trimWindowFrame (const juce::Image& image, float scale)
{
    const auto area = image.getBounds().withTrimmedTop (juce::roundToInt (26.0f * scale))
                                       .reduced (juce::roundToInt (scale));

    if (area.isEmpty())
        return {};

    return image.getClippedImage (area);
}

void snapshotNativeWindow (bool trimFrame, juce::Image& image, void* handle, float displayScale)
{
    image = {};

    if (handle == nullptr)
        return;

    auto* peer = findPeer (handle);

    // Asking the server for the pixels of an unmapped window fails.
    if (peer != nullptr && ! peer->getComponent().isShowing())
        return;

    auto snapshot = grabWindowPixels (handle);

    if (! snapshot.isValid())
        return;

    if (! trimFrame)
    {
        image = snapshot;
        return;
    }

    auto scale = displayScale;

    if (peer != nullptr && peer->getComponent().getWidth() > 0)
        scale = (float) snapshot.getWidth() / (float) peer->getComponent().getWidth();

    image = trimWindowFrame (snapshot, scale);
}
