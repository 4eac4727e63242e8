/*
 * Keeps one FaderVolPanComp matched to the volume-and-pan plug-in that the track has now. update()
 * compares the plug-in it finds with the watched one and swaps listener and control together; a
 * change reported by the watched plug-in leads back into it.
 */
#include "FaderVolPanHolder.h"
#include "ui/FervalineLookAndFeel.h"

using namespace fervaline_engine;

FaderVolPanHolder::FaderVolPanHolder (Track& t)
    : track (t)
{
    update();
}

FaderVolPanHolder::~FaderVolPanHolder()
{
    stopWatching();
}

void FaderVolPanHolder::stopWatching()
{
    if (auto* f = filter.get())
        f->removeSelectableListener (this);

    filter = nullptr;
}

void FaderVolPanHolder::update()
{
    auto* volPan = dynamic_cast<AudioTrack*> (&track) != nullptr ? track.getPluginList().getVolumeAndPanFilter()
                                                                 : nullptr;

    if (volPan == nullptr)
    {
        if (control != nullptr)
        {
            stopWatching();
            control = nullptr;
            repaint();
        }

        return;
    }

    if (filter.get() == volPan)
        return;

    // The old plug-in loses this listener before the new one gains it, so only one is watched at a
    // time.
    stopWatching();
    volPan->addSelectableListener (this);
    filter = volPan;
    control = std::make_unique<FaderVolPanComp> (*volPan);
    addAndMakeVisible (*control);
    // The holder's own bounds have not changed, so the new control must be sized by hand.
    resized();
    repaint();
}

void FaderVolPanHolder::paint (juce::Graphics& g)
{
    if (control == nullptr)
        if (auto* lookAndFeel = FervalineLookAndFeel::getFor (this))
            lookAndFeel->drawInsetBox (g, getLocalBounds(), true, false);
}

void FaderVolPanHolder::resized()
{
    if (control != nullptr)
        control->setBounds (getLocalBounds());
}

void FaderVolPanHolder::selectableObjectChanged (Selectable*)
{
    update();

    if (control != nullptr)
        control->repaint();
}

void FaderVolPanHolder::selectableObjectAboutToBeDeleted (Selectable*)
{
    // The object is already going, so the reference is dropped without removing the listener.
    filter = nullptr;
    control = nullptr;
    repaint();
}
