// The render dialog's small rows and its close retrier.

#include "GeneralExporter.h"
#include "../ColourVariables.h"
#include "../../misc/SpinningWaitComponent.h"

//==============================================================================
GeneralExporter::ErrorPropertyComp::ErrorPropertyComp (const fervaline_engine::SelectableList& selection)
    : PropertyComp (GeneralExporter::renderErrorsId, {}, selection)
{
    // It lies over the progress row, which must stay reachable.
    setInterceptsMouseClicks (false, false);
}

// Copies the dialog's current text into the row. The comparison keeps a refresh that finds the
// same text from repainting.
void GeneralExporter::ErrorPropertyComp::refresh()
{
    auto text = getValue().toString();

    if (text != message)
    {
        message = text;
        repaint();
    }
}

void GeneralExporter::ErrorPropertyComp::paint (juce::Graphics& g)
{
    if (message.isEmpty())
        return;

    g.setColour (red.darker (0.4f));
    g.drawFittedText (message, getLocalBounds(), juce::Justification::centred, 1);
}

//==============================================================================
GeneralExporter::PreparingPropertyComp::PreparingPropertyComp (const fervaline_engine::SelectableList& selection)
    : PropertyComp (GeneralExporter::preparingRenderId, TRANS ("Live Render Preview"), selection),
      spinner (std::make_unique<SpinningWaitComponent>())
{
    // The spinner starts hidden to match `shown`, which begins false, so a first refresh with
    // nothing scheduled has nothing to do.
    addChildComponent (*spinner);
}

GeneralExporter::PreparingPropertyComp::~PreparingPropertyComp() = default;

void GeneralExporter::PreparingPropertyComp::refresh()
{
    const bool scheduled = (bool) getValue();

    if (scheduled != shown)
    {
        shown = scheduled;
        spinner->setVisible (shown);
    }
}

void GeneralExporter::PreparingPropertyComp::resized()
{
    // Leaves 2 px on each side and caps the square at 25 px: a row 200 by 24 gives a side of 20,
    // one 200 by 40 gives 25.
    const auto side = juce::jmin (getWidth() - 4, getHeight() - 4, 25);
    spinner->setBounds (getLocalBounds().withSizeKeepingCentre (side, side));
}

//==============================================================================
GeneralExporter::CloseRetrier::CloseRetrier (GeneralExporter& d)
    : dialog (d)
{
    startTimer (50);
}

// Polls the dialog's job pointer. While a job is set, the timer keeps running and the next tick
// looks again, so the deletion comes at most about one interval after the job is let go.
void GeneralExporter::CloseRetrier::timerCallback()
{
    if (dialog.job != nullptr)
        return;

    // Deleting the dialog deletes this retrier.
    stopTimer();
    // Has to be set before the delete: afterwards neither the dialog nor this object may be
    // touched.
    dialog.closing = true;
    delete &dialog;
}
