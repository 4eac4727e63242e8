/*
 * Shows the part of a file that one sampler sound uses, and turns drags of its ends into a new
 * start and length. setSound picks the sound and decides between the thumbnail and the button for
 * finding a file. For a drag, mouseMove chooses the end, mouseDown records the excerpt, and
 * mouseDrag works from that record through getDraggedExcerpt, so steps do not add up their
 * rounding. The button leads through a file browser to relinkToFile, which calls setSound again to
 * refresh the display.
 */
#include "SamplerWaveformComp.h"
#include "PropertyComp.h"
#include "SamplerImport.h"

#include "ui/ColourVariables.h"
#include "ui/workspace/AudioFilePreviewComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <cmath>

using namespace fervaline_engine;

//==============================================================================
SamplerWaveformComp::SamplerWaveformComp (SamplerFilter* s)
    : sampler (s),
      findFileButton (TRANS ("Find missing file") + "...", 3, TRANS ("Searches for a new file to use for this sample"))
{
    // Added hidden; setSound decides when it shows.
    addChildComponent (findFileButton);
    findFileButton.addListener (this);
}

SamplerWaveformComp::~SamplerWaveformComp()
{
    findFileButton.removeListener (this);
}

juce::String SamplerWaveformComp::getTooltip()
{
    return TRANS ("Drag the ends to change the extent of the sample") + "$samplerwaveform";
}

void SamplerWaveformComp::setSound (int index)
{
    // Stored even when out of range, which is why the other methods test it against the current
    // number of sounds before use.
    soundIndex = index;
    auto* s = sampler.get();
    const auto valid = s != nullptr && index >= 0 && index < s->getNumSounds();
    const auto file = valid ? s->getSoundFile (index) : AudioFile();

    // Every change of the sampler lands here (a drag makes many): the summary being built for
    // the same file is kept.
    if (file.getHash() == 0 || file.getSampleRate() <= 0.0)
        thumbnail = nullptr;
    else if (thumbnail != nullptr)
        thumbnail->setNewFile (file);
    else
        thumbnail = std::make_unique<SmartThumbnail> (file, *this, &s->edit);

    // A sampler with no sounds has nothing to relink, so the button stays hidden there.
    findFileButton.setVisible (thumbnail == nullptr && s != nullptr && s->getNumSounds() > 0);
    repaint();
}

//==============================================================================
void SamplerWaveformComp::paint (juce::Graphics& g)
{
    g.setColour (containerBackground.darker (0.3f));
    g.fillRect (getLocalBounds());

    auto* s = sampler.get();
    g.setColour (textColour);

    // Sounds may have been removed since setSound, so the index is tested again. A thumbnail
    // without a valid sound leaves just the background.
    if (thumbnail != nullptr && s != nullptr && soundIndex >= 0 && soundIndex < s->getNumSounds())
    {
        const auto start = s->getSoundStartTime (soundIndex);
        thumbnail->drawChannels (g, getLocalBounds().reduced (2), start, start + s->getSoundLength (soundIndex), 1.0f);
    }
    else if (thumbnail == nullptr)
    {
        g.setFont (14.0f);
        g.drawText ("(" + TRANS ("File missing") + ")", getLocalBounds(), juce::Justification::centred, true);
    }
}

void SamplerWaveformComp::resized()
{
    findFileButton.setBoundsRelative (0.65f, 0.2f, 0.3f, 0.6f);
}

//==============================================================================
void SamplerWaveformComp::mouseMove (const juce::MouseEvent& e)
{
    // The outer two fifths on each side grab an end and the middle fifth grabs neither: at width
    // 500, x below 200 is left and above 300 is right. Both flags are never set together for a
    // positive width. They hold during a drag, since JUCE then sends mouseDrag instead of
    // mouseMove.
    draggingLeft = e.x < juce::roundToInt (getWidth() * 0.4);
    draggingRight = e.x > juce::roundToInt (getWidth() * 0.6);
    setMouseCursor (draggingLeft || draggingRight ? juce::MouseCursor::DraggingHandCursor
                                                  : juce::MouseCursor::ParentCursor);
}

void SamplerWaveformComp::mouseDown (const juce::MouseEvent& e)
{
    // A press can come without a move before it, as on a touch screen, so the end is chosen again
    // here.
    mouseMove (e);

    if (auto* s = sampler.get(); s != nullptr && soundIndex >= 0 && soundIndex < s->getNumSounds())
    {
        startAtPress = s->getSoundStartTime (soundIndex);
        lengthAtPress = s->getSoundLength (soundIndex);
    }
}

void SamplerWaveformComp::mouseDrag (const juce::MouseEvent& e)
{
    auto* s = sampler.get();

    if (s == nullptr || soundIndex < 0 || soundIndex >= s->getNumSounds() || ! (draggingLeft || draggingRight))
        return;

    // Measured from the press, not from the last step, so dragging back to the press point
    // restores the original excerpt.
    const auto excerpt = getDraggedExcerpt (draggingLeft, getWidth(), e.getMouseDownX(), e.x, startAtPress, lengthAtPress);
    PropertyComp::startUndoTimerForUserChange (*this);
    s->setSoundExcerpt (soundIndex, excerpt.start, excerpt.length);
}

SamplerWaveformComp::Excerpt SamplerWaveformComp::getDraggedExcerpt (bool leftEnd, int width, int x0, int x,
                                                                      double start0, double length0)
{
    // The fallback also keeps the rule that a start is never negative.
    const Excerpt unchanged { juce::jmax (0.0, start0), length0 };

    // The formulas divide by the distance from the kept end; at or past it there is no
    // sensible excerpt, so the one at the press stays.
    if (leftEnd)
    {
        if (x >= width || x0 >= width)
            return unchanged;

        const auto end = start0 + length0;
        // The pressed moment lies (width - x0) / width of the old length before the kept end, and
        // must lie (width - x) / width of the new one before it. With width 400, start 5, length
        // 4, x0 = 100 and x = 200, the length becomes 300 * 4 / 200 = 6 and the start 9 - 6 = 3;
        // the moment at 6 seconds stays under the mouse.
        auto length = (double) (width - x0) * length0 / (double) (width - x);
        auto start = end - length;

        // The file has nothing before 0, so the start stops there and the length takes up the
        // rest, keeping the end fixed. Start 1 in the example above would give -1, and becomes
        // start 0 with length 5.
        if (start < 0.0)
        {
            start = 0.0;
            length = end;
        }

        // A zero length at the press, or an end at or before 0, is caught here.
        if (! std::isfinite (length) || length <= 0.0)
            return unchanged;

        return { start, length };
    }

    if (x <= 0 || x0 <= 0)
        return unchanged;

    // The same reasoning with the start kept: x0 = 300, x = 200 and length 4 give 300 * 4 / 200 =
    // 6.
    const auto length = (double) x0 * length0 / (double) x;

    if (! std::isfinite (length) || length <= 0.0)
        return unchanged;

    return { juce::jmax (0.0, start0), length };
}

//==============================================================================
void SamplerWaveformComp::buttonClicked (juce::Button*)
{
    // Lives on the stack, so it outlasts the browse call that is given its address.
    AudioFilePreviewComponent preview;
    const auto file = ApplicationServices::get().browseForFileToOpen (TRANS ("Select the new file that this sample should use"),
                                                                      GlobalFunctions::getLastPath ("findSampleDir"), "*", &preview);

    // An empty File means that the browser was cancelled.
    if (file != juce::File())
        relinkToFile (file);
}

bool SamplerWaveformComp::relinkToFile (const juce::File& file)
{
    // Fetched afresh, since the sampler or its sounds may have changed while the browser was open.
    auto* s = sampler.get();

    if (s == nullptr || soundIndex < 0 || soundIndex >= s->getNumSounds() || ! isReadableAudioFile (file))
        return false;

    // Remembered as soon as the file proves readable, even if making the project item then fails.
    GlobalFunctions::setLastPath (file, "findSampleDir");

    if (auto project = s->edit.findOwningProject())
    {
        if (auto item = project->createNewItem (file, "wave", file.getFileNameWithoutExtension(), {}, 5, true))
        {
            PropertyComp::startUndoTimerForUserChange (*this);
            // The sound refers to its media by the project item's ID, not by a path, hence the
            // need for an owning project.
            s->setSoundMedia (soundIndex, item->getID());
            setSound (soundIndex);
            return true;
        }
    }

    // Reached when no project owns the edit or the project made no item.
    GlobalFunctions::showBubbleMessageForComponent (TRANS ("Couldn't import this file!"), *this);
    return false;
}
