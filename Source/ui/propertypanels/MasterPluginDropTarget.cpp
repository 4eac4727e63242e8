/*
 * Draws a drop area for plug-in blocks and makes its own plug-in mirror the one dropped on it.
 * Drag events switch the highlight, and a drop passes through mirrorDropped(), which does the
 * checks. The text is looked up at every paint, so it follows the plug-in's present state.
 */
#include "MasterPluginDropTarget.h"
#include "ui/ColourVariables.h"
#include "ui/plugins/FilterDragSource.h"

#include <fervaline_engine/plugins/fervaline_AudioFilter.h>

using namespace fervaline_engine;

MasterPluginDropTarget::MasterPluginDropTarget (AudioFilter& f)
    : PropertyComp (PropertyId ("M"), {}, {}),
      plugin (&f)
{
}

MasterPluginDropTarget::~MasterPluginDropTarget() = default;

bool MasterPluginDropTarget::mirrorDropped (FilterDragSource& source)
{
    // The weak reference is null once the plug-in has been deleted.
    if (plugin == nullptr)
        return false;

    // allowCopy false: the dragged plug-in itself, never a copy that would die with this call.
    auto dragged = source.getFilter (plugin->edit, 0, false);
    // A plug-in dropped on its own panel is turned down here, before setMirroredFilter() is asked.
    return dragged != nullptr && dragged.get() != plugin.get() && plugin->setMirroredFilter (dragged.get());
}

juce::String MasterPluginDropTarget::getText() const
{
    if (plugin != nullptr)
        if (auto* mirrored = plugin->getMirroredFilter())
            return TRANS ("This plugin is currently mirroring:") + "\r\n" + mirrored->getDescription();

    return TRANS ("Drag-and-drop a plugin here to make this plugin mirror its parameters");
}

//==============================================================================
bool MasterPluginDropTarget::isInterestedInDragSource (const SourceDetails& details)
{
    // Any plug-in block is accepted while hovering; whether it can be mirrored is settled at the
    // drop.
    return FilterDragSource::fromDescription (details.description) != nullptr;
}

void MasterPluginDropTarget::itemDragEnter (const SourceDetails&)
{
    isDragOver = true;
    repaint();
}

void MasterPluginDropTarget::itemDragExit (const SourceDetails&)
{
    isDragOver = false;
    repaint();
}

void MasterPluginDropTarget::itemDropped (const SourceDetails& details)
{
    isDragOver = false;
    // Painting happens later, after this method has returned, so the new text already names the
    // plug-in mirrored below.
    repaint();

    if (auto* source = FilterDragSource::fromDescription (details.description))
        mirrorDropped (*source);
}

void MasterPluginDropTarget::paint (juce::Graphics& g)
{
    g.fillAll (light.withAlpha (0.2f));

    if (isDragOver)
        g.fillAll (red.withAlpha (0.3f));

    g.setColour (contrastingTextColour (containerBackground, 0.8f));
    g.setFont (15.0f);
    g.drawFittedText (getText(), getLocalBounds().reduced (4), juce::Justification::centred, 3, 0.85f);
}
