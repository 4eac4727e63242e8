#include "NativeWindowSnapshot.h"

namespace
{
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

    auto snapshot = juce::createSnapshotOfNativeWindow (handle);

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
