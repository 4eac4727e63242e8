/*
 * Wraps a suite editor in an outer one that owns its size. The constructor measures the content,
 * then applies the stored or the measured size, and resized passes each new size on to the
 * content, the corner handle and the processor's state.
 */
#include "fervaline_ResizableAudioProcessorEditor.h"

#include <effects/framework/fervaline_SuiteIdentifiers.h>

namespace fervaline
{

// The base reads the processor from c before content takes ownership, so c must not be null.
ResizableAudioProcessorEditor::ResizableAudioProcessorEditor (FervalineAudioProcessorEditor* c)
    : FervalineAudioProcessorEditor (c->getProcessor()), content (c)
{
    wrappedWidth = content->getWidth();
    wrappedHeight = content->getHeight();
    addAndMakeVisible (*content);

    constrainer.setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    resizer = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);
    addAndMakeVisible (*resizer);

    auto& processor = getProcessor();
    auto& state = processor.getParameterState().state;

    // The size saved with the state is the processor's, not an edit: no undo step.
    sizeChanged = [&processor] (int w, int h)
    {
        // Fetched at each call, so that the size goes into the tree the state holds at that
        // moment.
        auto& tree = processor.getParameterState().state;
        tree.setProperty (SuiteIDs::uiWidth, w, nullptr);
        tree.setProperty (SuiteIDs::uiHeight, h, nullptr);
    };

    // Sizing comes last, when the resizer and sizeChanged exist for resized to use. A stored 2000
    // x 100 opens as 1200 x 270.
    if (state.hasProperty (SuiteIDs::uiWidth) && state.hasProperty (SuiteIDs::uiHeight))
        setSize (juce::jlimit (minimumWidth, maximumWidth, (int) state[SuiteIDs::uiWidth]),
                 juce::jlimit (minimumHeight, maximumHeight, (int) state[SuiteIDs::uiHeight]));
    else
        setSize (wrappedWidth, wrappedHeight);
}

ResizableAudioProcessorEditor::~ResizableAudioProcessorEditor()
{
    // The content's base tells the processor it goes; this editor is the processor's active one.
    resizer.reset();
    content.reset();
}

void ResizableAudioProcessorEditor::resized()
{
    const auto bounds = getLocalBounds();
    auto transform = juce::AffineTransform();

    // While scaleContent is false the transform stays the identity. With it, a 600-wide content in
    // a 900-wide editor would be scaled by 1.5 and keep 600 as its own width.
    if (scaleContent && wrappedWidth != 0 && wrappedHeight != 0)
        transform = juce::AffineTransform::scale ((float) bounds.getWidth() / (float) wrappedWidth,
                                                  (float) bounds.getHeight() / (float) wrappedHeight);

    if (content != nullptr)
    {
        content->setTransform (transform);
        content->setBounds (bounds.transformedBy (transform.inverted()));
    }

    if (resizer != nullptr)
        resizer->setBounds (bounds.withTrimmedLeft (bounds.getWidth() - cornerSize).withTrimmedTop (bounds.getHeight() - cornerSize));

    if (sizeChanged)
        sizeChanged (bounds.getWidth(), bounds.getHeight());
}

} // namespace fervaline
