/*
 * Builds and runs one row of the track stack: the header with name, inputs and image, the clip
 * lane, the plug-in area and the overlays for freezing, ghost tracks and comps. The constructor
 * makes the children that the track's type calls for, the update methods rebuild those whose model
 * has changed, and resized() places them from the measures of the enclosing TrackComponentHolder.
 * Clicks go to the selection manager, whose later change callback brings the new state back to the
 * row. The MIDI keyboard popup is a child of the stack's parent, so the row has to place and
 * delete it itself.
 */
#include "TrackComponent.h"
#include "AdvancedComponentAnimator.h"
#include "AutomationReadout.h"
#include "DragDestinationIndicator.h"
#include "DraggedTracks.h"
#include "EditDrawing.h"
#include "FrozenTrackCover.h"
#include "GhostTrackContainer.h"
#include "HeaderChildPicture.h"
#include "InputDeviceComponent.h"
#include "LFOComponent.h"
#include "LFOConnectorComponent.h"
#include "../midi/MidiPopoutKeyboard.h"
#include "../midi/MidiStripToolbar.h"
#include "../midi/MidiToolStatus.h"
#include "MuteSoloComponent.h"
#include "OutputConnectorComponent.h"
#include "PlusButton.h"
#include "RenameItemCallback.h"
#include "RowBackdrop.h"
#include "StripWindow.h"
#include "TrackCompEditor.h"
#include "TrackImage.h"
#include "TrackComponentHolder.h"
#include "TrackItemHolder.h"
#include "TrackPluginAreaLayout.h"
#include "TrackSelectLearnable.h"
#include "sidebar/TrackWarningComponent.h"
#include "ui/plugins/FilterComponent.h"
#include "../ColourVariables.h"
#include "../FervalineLookAndFeelMethods.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_LFOList.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_AutomationTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_MarkerTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TempoTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <cmath>

using namespace fervaline_engine;

//==============================================================================
TrackComponent::TrackComponent (Track& t, EditViewState& v, SelectionManager& sm)
    : track (&t), viewState (v), selectionManager (sm)
{
    backdrop = std::make_unique<RowBackdrop>();
    frozenCover = std::make_unique<FrozenTrackCover>();
    // Always on top, so that children added later, such as rebuilt plug-in blocks, do not cover
    // it.
    frozenCover->setAlwaysOnTop (true);
    addChildComponent (*frozenCover);

    warningIcon = std::make_unique<TrackWarningComponent>();
    warningIcon->setAlwaysOnTop (true);
    addChildComponent (*warningIcon);

    lane = std::make_unique<TrackItemHolder> (viewState, track.get(), &selectionManager);
    addAndMakeVisible (*lane);
    lane->setInterceptsMouseClicks (true, true);

    if (isAudioTrack() || dynamic_cast<FolderTrack*> (track.get()) != nullptr)
    {
        muteSolo = std::make_unique<MuteSoloComponent> (*track);
        addChildComponent (*muteSolo);
    }

    if (isAudioTrack() || dynamic_cast<FolderTrack*> (track.get()) != nullptr)
    {
        plusButton = std::make_unique<PlusButton> (*track);
        // The button takes ownership of the cached image.
        plusButton->setCachedComponentImage (new HeaderChildPicture (*plusButton, *this));
        addChildComponent (*plusButton);
        // The button exists even without sub-tracks and is merely hidden, so refreshHeader can
        // show it when the track gains some.
        plusButton->setVisible (track->getSubTrackList() != nullptr);
    }

    if (track->canHaveImage())
    {
        trackImage = std::make_unique<TrackImage> (track->state[IDs::imageIdOrData].toString());
        addChildComponent (*trackImage);
    }

    if (dynamic_cast<AutomationTrack*> (track.get()) != nullptr)
    {
        automationReadout = std::make_unique<AutomationReadout> (*track);
        addAndMakeVisible (*automationReadout);
    }

    // These may call resized(), which finds no enclosing stack yet and returns early.
    updateInputDeviceComponents();
    updateFilterComponents();   // reads the warning too (a new row has no blocks yet)
    updateLFOComponents();
    selectLearnable = std::make_unique<TrackSelectLearnable> (*track);
    selectLearnable->setOwnerComponent (this);
    selectLearnable->getHeaderWidth = [this] { return getLearnableHeaderWidth(); };

    // The shown state is recorded before the row starts listening, so that later callbacks have
    // something to compare with.
    depth = computeDepth();
    shownName = track->getName();
    wasSelected = selectionManager.isSelected (track.get());
    selectionManager.addChangeListener (this);
    track->addSelectableListener (this);
}

TrackComponent::~TrackComponent()
{
    dragIndicator = nullptr;
    compEditor = nullptr;
    trackImage = nullptr;
    automationReadout = nullptr;
    inputs.clear();
    connectors.clear();
    filterComponents.clear();
    lfoConnectors.clear();
    lfoComponents.clear();
    selectionManager.removeChangeListener (this);
    track->removeSelectableListener (this);

    // The anchor is an index. Left in place, it could denote a different track after this one is
    // gone, and the next Shift-click would select from there.
    if (shiftAnchorIndex >= 0 && shiftAnchorIndex == track->getIndexInEditTrackList())
        shiftAnchorIndex = -1;

    // The keyboard was given a reference to this row but is not its child, so it would outlive the
    // row if it were not deleted here.
    closeMidiPopup();
    lane = nullptr;
}

TrackComponentHolder* TrackComponent::findTrackStack() const
{
    return findParentComponentOfClass<TrackComponentHolder>();
}

bool TrackComponent::isAudioTrack() const
{
    return dynamic_cast<AudioTrack*> (track.get()) != nullptr;
}

bool TrackComponent::hasExpandColumn() const
{
    // A folder keeps its column even while it is empty, so its name does not jump.
    return dynamic_cast<FolderTrack*> (track.get()) != nullptr
            || (plusButton != nullptr && plusButton->isVisible());
}

bool TrackComponent::updateWarningText()
{
    auto* audioTrack = dynamic_cast<AudioTrack*> (track.get());
    return warningIcon->setWarningText (audioTrack != nullptr ? audioTrack->getWarningText() : juce::String());
}

int TrackComponent::computeDepth() const
{
    int d = 0;

    // Counts the enclosing folders. The header is indented 10 pixels for each, so a track in a
    // folder within a folder has depth 2 and starts at x 20.
    for (auto* f = track->getParentFolderTrack(); f != nullptr; f = f->getParentFolderTrack())
        ++d;

    return d;
}

//==============================================================================
void TrackComponent::refreshHeader()
{
    bool expandButtonChanged = false;

    if (plusButton != nullptr)
    {
        const bool hasSubTracks = track->getSubTrackList() != nullptr;
        expandButtonChanged = plusButton->isVisible() != hasSubTracks;
        plusButton->setVisible (hasSubTracks);
    }

    auto newDepth = computeDepth();
    auto name = track->getName();

    // Compared with what is shown now, so a refresh that finds nothing new costs no layout.
    if (newDepth != depth || name != shownName || expandButtonChanged)
    {
        depth = newDepth;
        shownName = name;
        resized();
        repaint();
    }
    else if (compEditor != nullptr && compEditor->isVisible() != viewState.trackCompsVisible.get())
    {
        // resized() reaches updateCompEditor, which takes the visibility from the view state.
        resized();
    }
}

void TrackComponent::trackChanged()
{
    // A new destination can make or clear the warning, and no rebuild of the stack follows it.
    updateWarningText();
    updateClipPositions (false);

    if (auto* stack = findTrackStack())
        stack->repaintClipArea();

    // The same reference again changes nothing, so no flag of the track's is needed.
    if (trackImage != nullptr)
        trackImage->setImageReference (track->state[IDs::imageIdOrData].toString());

    resized();
    repaint();
}

void TrackComponent::refreshForLayout()
{
    // Moving the clips is skipped while the range they were placed for is still the view's, unless
    // a refresh was missed.
    if (layoutRefreshMissed || placedViewLeft != viewState.viewLeft.get() || placedViewRight != viewState.viewRight.get())
        updateClipPositions (false);

    refreshHeader();
}

void TrackComponent::updateClipPositions (bool full)
{
    // Records the range being placed, which is what refreshForLayout compares with the view's.
    layoutRefreshMissed = false;
    placedViewLeft = viewState.viewLeft.get();
    placedViewRight = viewState.viewRight.get();
    lane->setVisibleRange (viewState.viewLeft.get(), viewState.viewRight.get());
    lane->updateClipPositions (false);

    if (compEditor != nullptr)
        compEditor->setVisibleRange (viewState.viewLeft.get(), viewState.viewRight.get(), false);

    // A changed warning calls for a new layout. The partial update leaves out the warning as well
    // as the filter and LFO parts below.
    if (full && isAudioTrack() && updateWarningText())
        resized();

    if (full)
    {
        updateFilterComponents();
        updateLFOComponents();
    }

    updateMidiPopupPosition();
}

void TrackComponent::refreshMuteSolo()
{
    if (muteSolo != nullptr)
        muteSolo->updateMuteSoloState();
}

void TrackComponent::refreshCurveEditor()
{
    lane->refreshCurveEditor();
}

void TrackComponent::refreshInputDisplays()
{
    lane->updateRecordingDisplay();

    for (auto* block : inputs)
        block->update();
}

void TrackComponent::updateInputBlocks()
{
    for (auto* block : inputs)
        block->update();
}

juce::Component* TrackComponent::getInputComponent (int index) const
{
    return inputs[index];
}

void TrackComponent::updateInputDeviceComponents()
{
    auto* audioTrack = dynamic_cast<AudioTrack*> (track.get());
    // Tracks that are not audio tracks get no input blocks; for the others the count is kept
    // within the slots there are.
    const int wanted = audioTrack != nullptr ? juce::jlimit (0, AudioTrack::maxNumInputSlots, audioTrack->getMaxNumOfInputs()) : 0;

    if (wanted == inputs.size())
        return;

    // Just the difference is removed or added, so the blocks that stay keep their state.
    while (inputs.size() > wanted)
        inputs.removeLast();

    while (inputs.size() < wanted)
    {
        // The size before the addition is the new block's index.
        auto* block = inputs.add (new InputDeviceComponent (track->edit, selectionManager, *this, inputs.size()));
        block->setCachedComponentImage (new HeaderChildPicture (*block, *this));
        addChildComponent (block);
    }

    resized();
}

void TrackComponent::updateFilterComponents()
{
    auto filters = track->getPluginList().getFilters();
    // An empty list does not count as unchanged, because a track without filters still needs its
    // one connector to be made.
    bool same = ! filterComponents.isEmpty() && filters.size() == filterComponents.size();

    // Compares the filter objects in order, so a filter that was moved or replaced leads to a
    // rebuild too.
    for (int i = 0; same && i < filters.size(); ++i)
        same = filterComponents.getUnchecked (i)->getFilter() == filters.getUnchecked (i);

    if (same)
        return;

    connectors.clear();
    filterComponents.clear();

    for (int i = 0; i < filters.size(); ++i)
    {
        auto* block = filterComponents.add (createFilterComponent (*filters.getUnchecked (i), selectionManager).release());
        block->setTrack (track.get());
        addChildComponent (block);
        addChildComponent (connectors.add (new OutputConnectorComponent (track->edit, *track, i)));
    }

    // There is one connector more than there are blocks: 3 filters give connectors 0 to 3.
    addChildComponent (connectors.add (new OutputConnectorComponent (track->edit, *track, filters.size())));

    // The mute and solo buttons stay above the blocks, which reach 8 pixels to their right.
    if (muteSolo != nullptr)
        muteSolo->toFront (false);

    updateWarningText();
    resized();
}

void TrackComponent::updateLFOComponents()
{
    juce::Array<LFO*> lfos;

    if (auto* list = track->getLFOList())
        lfos = list->getLFOs();

    // Two empty LFO lists would compare equal, so the connectors are checked as well: a new row
    // has none and must still get its single one.
    bool same = lfos.size() == lfoComponents.size() && ! lfoConnectors.isEmpty();

    for (int i = 0; same && i < lfos.size(); ++i)
        same = lfoComponents.getUnchecked (i)->getLFO() == lfos.getUnchecked (i);

    if (same)
        return;

    // The rebuild is complete, not by difference, so pointers to the old blocks must not be kept
    // across this call.
    lfoConnectors.clear();
    lfoComponents.clear();

    for (int i = 0; i < lfos.size(); ++i)
    {
        addChildComponent (lfoComponents.add (new LFOComponent (*lfos.getUnchecked (i), selectionManager)));
        addChildComponent (lfoConnectors.add (new LFOConnectorComponent (track->edit, track.get(), i)));
    }

    addChildComponent (lfoConnectors.add (new LFOConnectorComponent (track->edit, track.get(), lfos.size())));
    resized();
}

void TrackComponent::showRenameEditor()
{
    auto* stack = findTrackStack();
    auto headerWidth = stack != nullptr ? stack->getHeaderWidth() : nameArea.getRight();
    // The editor may use the whole header, not just the name's width: a header of 200 at depth 2
    // without an expand column gives 200 - 20 - 3 = 177. Without a stack the name's right edge
    // stands in for the header width.
    auto width = headerWidth - depth * 10 - (hasExpandColumn() ? expandColumnWidth : 0) - 3;
    auto bounds = nameArea.withWidth (juce::jmax (10, width)).withHeight (juce::jmax (nameArea.getHeight(), 16));

    // Captured by the callback, so the track stays alive until the rename has ended, even if this
    // row goes first.
    Track::Ptr t (track);
    new RenameItemCallback (*this, bounds, [t] (const juce::String& newName)
    {
        if (newName.isNotEmpty())
            t->setName (newName);
    });
}

//==============================================================================
juce::Array<juce::Rectangle<int>> TrackComponent::layoutInputComponents (juce::Rectangle<int> area, int n,
                                                                         juce::Rectangle<int>* areaLeft)
{
    juce::Array<juce::Rectangle<int>> blocks;

    if (areaLeft != nullptr)
        *areaLeft = area;

    if (n <= 0)
        return blocks;

    // As many rows as fit at 20 pixels each, but no more than blocks and at least one. For 4
    // blocks in an area of 100 by 60 this gives 3 rows of 20 pixels and, rounded up, 2 columns of
    // 50.
    auto rows = juce::jmax (1, juce::jmin (n, area.getHeight() / 20));
    auto rowHeight = juce::jmin (30, area.getHeight() / rows);
    auto columns = (n + rows - 1) / rows;
    auto columnWidth = area.getWidth() / columns;
    auto strip = area.removeFromTop (rowHeight);

    for (int i = 0; i < n; ++i)
    {
        // Starts a new row once the rest is narrower than a column. In the example above two rows
        // hold the 4 blocks and the third stays unused, so the area left over is 20 high.
        if (strip.getWidth() < columnWidth)
            strip = area.removeFromTop (rowHeight);

        blocks.add (strip.removeFromRight (columnWidth));
    }

    if (areaLeft != nullptr)
        *areaLeft = area;

    return blocks;
}

void TrackComponent::layoutInputArea (int headerWidth, bool showInputs)
{
    // Emptied first: if there turns out to be no room for the name, nameArea stays empty and paint
    // draws no name.
    nameGlyphs.clear();
    nameArea = {};

    auto header = juce::Rectangle<int> (0, 0, headerWidth, getHeight()).withTrimmedLeft (depth * 10);

    if (hasExpandColumn())
    {
        auto column = header.removeFromLeft (expandColumnWidth);

        if (plusButton != nullptr)
            plusButton->setBounds (column.removeFromTop (expandColumnWidth));
    }

    // Four fifths of the row height up to 16: a row of 15 gives 12, one of 20 or more gives 16.
    // Automation tracks take a fifth off that.
    auto fontHeight = juce::jmin (16.0f, 0.8f * (float) header.getHeight());

    if (dynamic_cast<AutomationTrack*> (track.get()) != nullptr)
        fontHeight *= 0.8f;

    // The lower limit keeps the font height above zero for a row without height.
    juce::Font font (juce::jlimit (0.1f, 10000.0f, fontHeight));
    const auto name = track->getName();

    const bool showImage = trackImage != nullptr && trackImage->isVisible();

    // A low row puts everything on one line, with 24 pixels reserved for each input. With a header
    // of 150 by 20, two inputs and an image, 102 remain; the image takes a square of 20 and the
    // name gets the other 82, less its 2-pixel margin.
    if (header.getHeight() < 30)
    {
        auto remaining = header.getWidth() - 24 * inputs.size();

        if (showImage)
        {
            if (remaining > header.getHeight())
            {
                trackImage->setBounds (header.removeFromLeft (header.getHeight()));
                remaining -= trackImage->getWidth();
            }
            else
            {
                trackImage->setBounds ({});
            }
        }

        if (remaining > 20)
            nameGlyphs.addFittedText (font, name, (float) header.getX() + 2.0f, (float) header.getY(),
                                      (float) remaining - 2.0f, (float) header.getHeight(),
                                      juce::Justification::centredLeft, 1, 1.0f);

        if (nameGlyphs.getNumGlyphs() > 0)
        {
            nameArea = nameGlyphs.getBoundingBox (0, -1, true).getSmallestIntegerContainer();
            header.removeFromLeft (nameArea.getWidth() + 3);
        }
    }
    else
    {
        // In a taller row the name stands on top and may wrap to as many lines as the height
        // holds, such as 4 lines of 16 in a header of 64. The inputs go below it.
        nameGlyphs.addFittedText (font, name, (float) header.getX() + 2.0f, (float) header.getY() + 2.0f,
                                  (float) header.getWidth() - 2.0f, (float) header.getHeight() - 1.0f,
                                  juce::Justification::topLeft,
                                  juce::jmax (1, (int) ((float) header.getHeight() / font.getHeight())), 1.0f);

        if (nameGlyphs.getNumGlyphs() > 0)
        {
            nameArea = nameGlyphs.getBoundingBox (0, -1, true).getSmallestIntegerContainer();
            header.removeFromTop (nameArea.getHeight() + 1);
        }

        // Kept so that the image column further down can start at the header's own left edge
        // instead of 4 pixels in.
        const auto beforeCut = header;
        header.removeFromLeft (4);

        if (showImage)
        {
            juce::Rectangle<int> left;
            // A trial run, used just for the space it leaves under the blocks. More than 30 pixels
            // there go to the image; otherwise the image takes a column 30 wide at the left, and
            // the final layout below works with the narrower header.
            layoutInputComponents (header, inputs.size(), &left);

            if (left.getHeight() > 30)
            {
                trackImage->setBounds (left);
            }
            else
            {
                header = beforeCut;
                trackImage->setBounds (header.removeFromLeft (30));
            }
        }
    }

    // A shown row fades its blocks in and out (250 ms); a hidden one just sets them.
    auto blocks = layoutInputComponents (header, inputs.size());

    for (int i = 0; i < inputs.size(); ++i)
    {
        auto* block = inputs.getUnchecked (i);
        // Set for hidden blocks too, so that one fading in appears at its right place.
        block->setBounds (blocks[i]);

        if (block->isVisible() == showInputs)
            continue;

        // A row's first layout (maybe when it is first scrolled into view) just sets them.
        if (isShowing() && laidOut)
        {
            if (showInputs)
                AdvancedComponentAnimator::getInstance()->fadeIn (block, 250);
            else
                AdvancedComponentAnimator::getInstance()->fadeOut (block, 250);
        }
        else
        {
            block->setVisible (showInputs);
        }
    }
}

void TrackComponent::resized()
{
    pluginAreaY = pluginAreaHeight = 0;
    auto* stack = findTrackStack();

    // The column measures come from the stack, so a row outside one is not laid out.
    if (stack == nullptr)
        return;

    const auto L = stack->getHeaderWidth(), R = stack->getClipAreaRight(), P = stack->getPluginAreaWidth();
    const auto H = getHeight();

    layoutInputArea (L, viewState.inputsVisible.get());

    // Plug-ins are hidden in rows lower than 13 pixels and on tracks frozen as part of a group.
    const bool showPlugins = H >= 13 && ! track->isFrozen (Track::groupFreeze);
    layoutPluginArea (R, P, showPlugins && P > 3);

    lane->setBounds (L, 0, juce::jmax (0, R - L), H);
    // On an audio track the cover spans the lane; on other tracks it reaches on to the row's right
    // edge.
    frozenCover->setBounds (L, 0, isAudioTrack() ? lane->getWidth() : juce::jmax (0, getWidth() - L), H);
    frozenCover->setVisible (track->isFrozen (Track::anyFreeze));

    // The icon is at most 16 square and sits near the bottom of low rows. A row of 40 puts it at y
    // 16, the upper limit; a row of 20 would give -2 and is raised to 1.
    const auto side = juce::jmax (0, juce::jmin (H - 2, 16));
    warningIcon->setBounds (L + 3, juce::jlimit (1, 16, H - side - 6), side, side);
    // These two must follow lane->setBounds, because they copy the lane's bounds.
    updateGhostTracks();
    updateCompEditor();
    updateMidiPopupPosition();
    // Set after layoutInputArea has read it, so the first layout with a real size shows the input
    // blocks without a fade. Once true it stays true.
    laidOut = laidOut || ! getLocalBounds().isEmpty();
    repaint();
}

void TrackComponent::layoutPluginArea (int R, int P, bool showPlugins)
{
    const auto H = getHeight();

    if (automationReadout != nullptr)
    {
        automationReadout->setBounds (getWidth() - juce::jmax (0, P - 3), 0, juce::jmax (0, P - 3), H);
        automationReadout->setParameter (track->getCurrentAutomationParameter());
    }

    // The layout is computed from plain numbers and comes back as rectangles, which are applied to
    // the components below.
    TrackPluginAreaLayout::Input in;
    in.clipAreaRight = R;
    in.pluginAreaWidth = P;
    in.rowHeight = H;
    in.showPlugins = showPlugins;
    in.hasMuteSolo = muteSolo != nullptr;
    in.numBlocks = filterComponents.size();
    in.numLFOs = lfoComponents.size();

    const auto l = TrackPluginAreaLayout::compute (in);
    pluginAreaY = l.pluginAreaY;
    // A hidden area counts as zero high, so the room for the output name starts at pluginAreaY.
    pluginAreaHeight = l.visible ? l.pluginAreaHeight : 0;

    // Generic because the four lists hold different component types. A component without a
    // rectangle is hidden and keeps its former bounds.
    auto place = [&] (auto& components, const juce::Array<juce::Rectangle<int>>& bounds)
    {
        for (int i = 0; i < components.size(); ++i)
        {
            auto* c = components.getUnchecked (i);
            c->setVisible (l.visible && i < bounds.size());

            if (i < bounds.size())
                c->setBounds (bounds.getReference (i));
        }
    };

    place (filterComponents, l.blocks);
    place (connectors, l.connectors);
    place (lfoComponents, l.lfos);
    place (lfoConnectors, l.lfoConnectors);

    if (muteSolo != nullptr)
    {
        muteSolo->setBounds (l.muteSolo);
        muteSolo->setVisible (l.visible && l.muteSoloVisible);
    }
}

void TrackComponent::updateGhostTracks()
{
    auto* audioTrack = dynamic_cast<fervaline_engine::AudioTrack*> (track.get());
    const auto ghosts = audioTrack != nullptr ? audioTrack->getGhostTracks() : juce::Array<fervaline_engine::AudioTrack*>();

    // The container exists just while there are ghost tracks to show.
    if (ghosts.isEmpty())
    {
        ghostTrackContainer = nullptr;
        return;
    }

    juce::Array<fervaline_engine::ClipTrack*> clipTracks;

    for (auto* t : ghosts)
        clipTracks.add (t);

    if (ghostTrackContainer == nullptr)
    {
        ghostTrackContainer = std::make_unique<GhostTrackContainer> (*lane);
        addAndMakeVisible (*ghostTrackContainer);
    }

    // Handed over only when the list differs, since this runs at each layout.
    if (ghostTrackContainer->getGhostTracks() != clipTracks)
        ghostTrackContainer->setGhostTracks (clipTracks);

    ghostTrackContainer->setBounds (lane->getBounds());
}

void TrackComponent::updateCompEditor()
{
    auto comp = track->edit.getTrackCompManager().getTrackCompForTrack (track.get());

    if (comp == nullptr)
    {
        compEditor = nullptr;
        return;
    }

    // An editor serves one comp for its whole life, so a track that moves to another comp gets a
    // new editor.
    if (compEditor == nullptr || &compEditor->getComp() != comp.get())
    {
        compEditor = std::make_unique<CompEditor> (*track, *comp);
        addChildComponent (*compEditor);
    }

    // The editor is kept but hidden while comps are not shown. refreshHeader compares this flag
    // with the view state.
    compEditor->setVisible (viewState.trackCompsVisible.get());

    compEditor->setBounds (lane->getBounds());
    compEditor->setVisibleRange (viewState.viewLeft.get(), viewState.viewRight.get(), false);
}

void TrackComponent::moved()
{
    // The popup is not a child of this row and does not follow its moves by itself.
    updateMidiPopupPosition();
}

juce::Rectangle<int> TrackComponent::getOutputNameArea() const
{
    return juce::Rectangle<int>::leftTopRightBottom (lane->getRight(), pluginAreaY + pluginAreaHeight, getWidth(), getHeight());
}

RowBackdrop::Look TrackComponent::getBackdropLook() const
{
    // Gathers what the backdrop depends on in one value, so that coversItsArea judges the same
    // look that paint draws.
    RowBackdrop::Look look;
    look.rowSize = { getWidth(), getHeight() };
    look.indentWidth = juce::jmin (getWidth(), depth * 10);
    look.trackColour = track->getColour();
    look.stackColour = TrackComponentHolder::getBackgroundColour();
    look.lookAndFeel = EditDrawing::findLookAndFeel (const_cast<TrackComponent&> (*this));
    return look;
}

bool TrackComponent::coversItsArea() const
{
    return backdrop->coversRowFor (getBackdropLook());
}

void TrackComponent::paint (juce::Graphics& g)
{
    backdrop->paint (g, getBackdropLook(), liesInItsStack());

    if (! nameArea.isEmpty() && g.getClipBounds().intersects (nameArea))
        namePicture.paint (g, *this, nameGlyphs, nameArea, textColour);

    // Tracks that are not audio tracks get an empty area, which intersects nothing, so the
    // reference cast below is not reached for them.
    if (auto below = getOutputNameTextArea(); g.getClipBounds().intersects (below))
    {
        g.setColour (textColour);
        g.setFont (juce::Font (12.0f));
        g.drawText (dynamic_cast<AudioTrack&> (*track).getOutput().getDescriptiveOutputName(), below,
                    juce::Justification::centredTop, true);
    }
}

juce::Rectangle<int> TrackComponent::getOutputNameTextArea() const
{
    // A tall audio row names where its output goes, in the room below the plug-in area.
    if (dynamic_cast<AudioTrack*> (track.get()) == nullptr)
        return {};

    auto below = getOutputNameArea();
    return below.getHeight() > 16 ? below : juce::Rectangle<int>();
}

bool TrackComponent::showsOnlyBackdropBeneath (const juce::Component& child) const
{
    // Tells whether paintBackdropBeneath can reproduce what lies behind a child. That needs an
    // untransformed, opaque child of this row and a backdrop that covers the row.
    if (child.getParentComponent() != this || child.isTransformed() || child.getAlpha() < 1.0f
         || ! liesInItsStack() || ! coversItsArea())
        return false;

    const auto area = child.getBounds();

    // The child must also keep clear of the name, the output name and earlier siblings, since
    // these would be drawn beneath it as well.
    return getLocalBounds().contains (area) && ! area.intersects (nameArea) && ! area.intersects (getOutputNameTextArea())
            && ! EditDrawing::isOverlappedByAnEarlierSibling (child);
}

bool TrackComponent::liesInItsStack() const
{
    return getParentComponent() != nullptr && getParentComponent() == findTrackStack();
}

bool TrackComponent::showsOnlyBackdropBeneathName() const
{
    return liesInItsStack() && coversItsArea() && getLocalBounds().contains (nameArea);
}

void TrackComponent::paintBackdropBeneath (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // Moves the origin so that the area's corner lands at 0, 0: for an area at (30, 5) the row is
    // drawn shifted by (-30, -5).
    g.setOrigin (-area.getPosition());
    backdrop->paint (g, getBackdropLook(), true);
}

void TrackComponent::paintOverChildren (juce::Graphics& g)
{
    // Drawn here and not in paint, so that the children cannot cover the outline. It begins after
    // the folder indent.
    if (selectionManager.isSelected (track.get()))
    {
        auto area = getLocalBounds().withTrimmedLeft (depth * 10);

        if (auto* lf = EditDrawing::findLookAndFeel (*this))
        {
            lf->drawSelectionOutline (g, area);
        }
        else
        {
            g.setColour (red);
            g.drawRect (area, 2);
        }
    }

    selectLearnable->paintOverlay (g, getLocalBounds().withWidth (getLearnableHeaderWidth()));
}

int TrackComponent::getLearnableHeaderWidth() const
{
    auto* stack = findTrackStack();
    return stack != nullptr ? stack->getHeaderWidth() : lane->getX();
}

juce::String TrackComponent::getTooltip()
{
    auto helpId = dynamic_cast<MarkerTrack*> (track.get()) != nullptr ? "$markertrack"
                : dynamic_cast<TempoTrack*> (track.get()) != nullptr  ? "$globaltrack"
                                                                      : "$track";

    return TRANS ("Click to select this track; double-click to expand or shrink it") + helpId;
}

//==============================================================================
juce::MouseCursor TrackComponent::getMouseCursor()
{
    const bool movable = isAudioTrack() || dynamic_cast<FolderTrack*> (track.get()) != nullptr;

    if (movable && juce::ModifierKeys::getCurrentModifiers().isAnyMouseButtonDown())
        return juce::MouseCursor::DraggingHandCursor;

    if (auto* parent = getParentComponent())
        return parent->getMouseCursor();

    return juce::MouseCursor::NormalCursor;
}

void TrackComponent::mouseMove (const juce::MouseEvent& e)
{
    auto* stack = findTrackStack();
    auto laneLeft = stack != nullptr ? stack->getHeaderWidth() : lane->getX();
    auto over = e.x >= 0 && e.y >= 0 && e.x < laneLeft && e.y < getHeight();

    // Repaints when the mouse enters or leaves the header, not at each move within it.
    if (over != mouseOverHeader)
    {
        mouseOverHeader = over;
        repaint();
    }
}

void TrackComponent::mouseDown (const juce::MouseEvent& e)
{
    dragStarted = false;
    const bool before = selectionManager.isSelected (track.get());

    // An unselected track is selected at once, so that a drag can take it along. On a selected one
    // the click waits for mouseUp, because acting now would break up a multiple selection that is
    // about to be dragged.
    if (! e.mods.isRightButtonDown() && ! before)
        userPressedMouse (e);

    // Tells mouseUp that this click has been dealt with. Otherwise a Ctrl-click would select the
    // track here and deselect it again on release.
    selectionChangedOnMouseDown = before != selectionManager.isSelected (track.get());
    track->edit.startUndoTransactionTimer();
}

void TrackComponent::userPressedMouse (const juce::MouseEvent& e)
{
    auto index = track->getIndexInEditTrackList();

    // Selects from the anchor to this row in either direction, both included: anchor 6 and row 3
    // select 3 to 6. The anchor stays, so a further Shift-click starts from the same track.
    if (e.mods.isShiftDown() && shiftAnchorIndex >= 0)
    {
        auto all = collectAllTracks (track->edit);
        selectionManager.deselectAll();

        // The array answers null for an index outside it, which covers an anchor left beyond the
        // end of a shortened track list.
        for (int i = juce::jmin (shiftAnchorIndex, index); i <= juce::jmax (shiftAnchorIndex, index); ++i)
            if (auto* t = all[i])
                selectionManager.addToSelection (t);

        return;
    }

    if (! e.mods.isCtrlDown())
        selectionManager.deselectAll();

    // Becomes the anchor even when the Ctrl-click below takes the track out of the selection.
    shiftAnchorIndex = index;

    if (e.mods.isCtrlDown() && selectionManager.isSelected (track.get()))
        selectionManager.deselect (track.get());
    else
        selectionManager.select (track.get(), e.mods.isShiftDown() || e.mods.isCtrlDown());
}

void TrackComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto selected = selectionManager.isSelected (track.get());

    // The manager reports changes to its whole selection, so a row reacts just when its own state
    // has flipped.
    if (selected != wasSelected)
    {
        wasSelected = selected;
        selectedStateChanged (selected);
    }
}

void TrackComponent::selectedStateChanged (bool isNowSelected)
{
    // The selection manager tells its listeners later, when the keys of the click may no longer
    // be held: a click sets the anchor itself (userPressedMouse), so here a track selected in
    // another way only becomes the anchor when there is none.
    auto index = track->getIndexInEditTrackList();

    if (isNowSelected)
    {
        // Selecting a track also moves the insert point to it, at the current cursor position.
        viewState.setInsertPoint (track.get(), viewState.cursorPosition.get());

        if (shiftAnchorIndex < 0)
            shiftAnchorIndex = index;
    }
    else if (shiftAnchorIndex == index && ! selectionManager.isSelected (track.get()))
    {
        // A later click may have moved the anchor here again; only a track still unselected drops it.
        if (selectionManager.getNumObjectsSelected() == 0)
            shiftAnchorIndex = -1;
    }

    repaint();
}

void TrackComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        showTrackMenu();
        return;
    }

    if (! e.mouseWasDraggedSinceMouseDown() && ! selectionChangedOnMouseDown)
        userPressedMouse (e);
}

void TrackComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        viewState.toggleTrackExpansion (*track);
}

juce::Array<Track*> TrackComponent::getTracksToDrag() const
{
    auto selected = selectionManager.getSelectedObjectsOf<Track>();
    juce::Array<Track*> result;

    // One pinned track in the selection rules out the whole drag.
    for (auto* t : selected)
        if (t->isPinnedTrack())
            return {};

    for (auto* t : selected)
    {
        if (dynamic_cast<AutomationTrack*> (t) != nullptr)
            continue;

        bool insideAnother = false;

        // A track inside another selected one is left out, because it moves along with its parent.
        // With a folder and its child both selected, the result holds the folder alone.
        for (auto* other : selected)
            insideAnother = insideAnother || (other != t && t->isAChildOf (other));

        if (! insideAnother)
            result.add (t);
    }

    return result;
}

void TrackComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStarted || ! e.mods.isLeftButtonDown() || e.getDistanceFromDragStart() < dragThreshold)
        return;

    auto tracks = getTracksToDrag();

    if (tracks.isEmpty())
        return;

    // Set before the drag begins, so that further drag events of the same press do not start
    // another.
    dragStarted = true;

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
    {
        // startDragging takes a snapshot of this component, which has an alpha channel only when
        // the component is not opaque. The flag is restored right after.
        setOpaque (false);
        container->startDragging (juce::var (new DraggedTracks (tracks)), this);
        setOpaque (true);
    }
}

//==============================================================================
bool TrackComponent::isInterestedInDragSource (const SourceDetails& details)
{
    // Checked before the presets, so that dragged tracks are judged solely by whether there are
    // any.
    if (auto* dragged = dynamic_cast<DraggedTracks*> (details.description.getDynamicObject()))
        return ! dragged->tracks.isEmpty();

    return isPresetDropForHeader (details);
}

void TrackComponent::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void TrackComponent::itemDragMove (const SourceDetails& details)
{
    // Presets dropped on the header are no track moves: they show no destination marker.
    const bool movesTracks = dynamic_cast<DraggedTracks*> (details.description.getDynamicObject()) != nullptr;

    // Made on the first move, since itemDragEnter simply forwards here.
    if (movesTracks && dragIndicator == nullptr && getParentComponent() != nullptr)
        dragIndicator = std::make_unique<DragDestinationIndicator> (*this);

    if (dragIndicator != nullptr)
        dragIndicator->update (details);

    auto* window = StripWindow::findFor (this);

    if (window == nullptr)
        return;

    auto h = window->getHeight();
    auto y = juce::jlimit (0, h, window->getLocalPoint (this, details.localPosition).y);

    if (y < juce::roundToInt (0.1 * h))
        viewState.scrollTracksVertically (y - 10, window->getTrackStack().getHeight());
    else if (y > juce::roundToInt (0.9 * h))
        viewState.scrollTracksVertically (y - h + 10, window->getTrackStack().getHeight());

    // Repeats the drag events every 50 ms, so the scrolling goes on while the mouse is held still
    // near an edge.
    juce::Desktop::getInstance().beginDragAutoRepeat (50);
}

void TrackComponent::itemDragExit (const SourceDetails&)
{
    dragIndicator = nullptr;
}

void TrackComponent::itemDropped (const SourceDetails& details)
{
    // Moved out of the member, so the marker disappears when this method ends, whichever way it
    // returns.
    auto indicator = std::move (dragIndicator);
    auto* dragged = dynamic_cast<DraggedTracks*> (details.description.getDynamicObject());

    if (dragged == nullptr)
    {
        handleDroppedPreset (details);
        return;
    }

    // A hidden or absent indicator means there is no destination, and the tracks stay where they
    // are.
    if (indicator != nullptr && dragged != nullptr && indicator->isVisible())
        indicator->apply (dragged->tracks);
}

//==============================================================================
double TrackComponent::getMidiProportion() const
{
    auto* at = dynamic_cast<AudioTrack*> (track.get());
    // At least 0.1, because the note mappings below divide by it.
    return at != nullptr ? juce::jmax (0.1, at->getMidiVisibleProportion()) : 1.0;
}

double TrackComponent::getMidiOffset() const
{
    auto* at = dynamic_cast<AudioTrack*> (track.get());
    return at != nullptr ? at->getMidiVisibleOffset() : 0.0;
}

double TrackComponent::getNoteAreaPixels() const
{
    // A row of 22 pixels or less has no note area: one pixel keeps the mapping finite.
    return juce::jmax (1.0, (double) getHeight() - 22.0);
}

void TrackComponent::setVerticalScale (double anchorPosition, double anchorFraction, double newProportion)
{
    if (auto* at = dynamic_cast<AudioTrack*> (track.get()))
    {
        // Keeps anchorPosition in place: (1 - anchorFraction) of the visible part lies between the
        // offset and it. Position 0.5, fraction 0.25 and proportion 0.4 give the offset 0.5 - 0.75
        // * 0.4 = 0.2.
        at->setMidiVerticalPos (newProportion, anchorPosition - (1.0 - anchorFraction) * newProportion);
        repaint();
    }
}

void TrackComponent::setVerticalOffset (int pixels)
{
    if (auto* at = dynamic_cast<AudioTrack*> (track.get()))
    {
        auto p = getMidiProportion();
        // The reverse of getVerticalOffset. With a note area of 200 pixels and proportion 0.5 the
        // full range is 400 pixels tall, so 100 pixels become an offset of 0.25.
        at->setMidiVerticalPos (p, pixels * p / getNoteAreaPixels());
        repaint();
    }
}

int TrackComponent::getVerticalOffset() const
{
    return isAudioTrack() ? juce::roundToInt (getNoteAreaPixels() / getMidiProportion() * getMidiOffset()) : 0;
}

int TrackComponent::getNoteHeight() const
{
    // The full range shared by 128 notes: a note area of 256 pixels at proportion 0.5 is 512 in
    // full, so 4 for each note. Fractions are cut off, so a small area can give 0.
    return isAudioTrack() ? (int) (getNoteAreaPixels() / getMidiProportion() / 128.0) : 0;
}

int TrackComponent::getNoteNumberForY (int y) const
{
    if (! isAudioTrack())
        return 0;

    // Notes count down from 127 at the top of the full range. With 512 pixels in full and offset
    // 0.25, a y 10 pixels below noteAreaTop gives (10 / 512 + 0.25) * 128 = 34.5, cut to 34, so
    // note 93.
    return 127 - (int) (((y - noteAreaTop) / (getNoteAreaPixels() / getMidiProportion()) + getMidiOffset()) * 128.0);
}

int TrackComponent::getYForNoteNumber (int noteNumber) const
{
    if (! isAudioTrack())
        return 0;

    // Answers the lower edge of the note. In the same setting note 93 covers 8 to 12 pixels below
    // noteAreaTop, and the result is noteAreaTop + 12.
    return noteAreaTop - (int) (getNoteAreaPixels() / getMidiProportion() * ((noteNumber - 128) / 128.0 + getMidiOffset()));
}

//==============================================================================
void TrackComponent::showMidiPopups()
{
    // An open keyboard is placed again, which may also close it if it is unpinned and the mouse is
    // elsewhere.
    if (popoutKeyboard != nullptr)
    {
        updateMidiPopupPosition();
        return;
    }

    auto* stack = findTrackStack();

    if (stack == nullptr || stack->getParentComponent() == nullptr)
        return;

    // The other rows of the stack close their keyboards first, so that one shows at a time.
    for (auto* row : stack->getRows())
        if (row != this)
            row->closeMidiPopup();

    auto* keyboard = new MidiPopoutKeyboard (*this, MidiToolStatus::getInstance());
    // The stack's parent does not take ownership; closeMidiPopup deletes the keyboard.
    stack->getParentComponent()->addAndMakeVisible (keyboard);
    popoutKeyboard = keyboard;

    // Opened because the mouse entered one of this row's strips: placed without asking again.
    keyboard->setBounds (keyboard->getParentComponent()->getLocalArea (this, getMidiPopupArea()));
    keyboard->mouseEnteredStrip();
}

void TrackComponent::closeMidiPopup()
{
    if (popoutKeyboard != nullptr)
        delete popoutKeyboard.getComponent();

    popoutKeyboard = nullptr;
}

juce::Rectangle<int> TrackComponent::getMidiPopupArea() const
{
    // On the left the keyboard ends where the lane begins and so lies over the header; on the
    // right it covers the last part of the lane.
    const int x = isPopupOnLeft() ? lane->getX() - MidiPopoutKeyboard::width : lane->getRight() - MidiPopoutKeyboard::width;
    return { x, 0, MidiPopoutKeyboard::width, getHeight() };
}

MidiPopoutKeyboard* TrackComponent::getMidiPopup() const
{
    return popoutKeyboard.getComponent();
}

void TrackComponent::updateMidiPopupPosition()
{
    auto* keyboard = popoutKeyboard.getComponent();

    if (keyboard == nullptr || keyboard->getParentComponent() == nullptr)
        return;

    auto area = getMidiPopupArea();

    if (! keyboard->isPinned())
    {
        bool keep = false;

        // An unpinned keyboard stays while the mouse is over it, its toolbar or this row. Walking
        // up the parents makes their child components count as well.
        for (auto* c = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(); c != nullptr; c = c->getParentComponent())
        {
            if (c == keyboard || c == this || c == keyboard->getToolbar())
            {
                keep = true;
                break;
            }
        }

        if (! keep)
        {
            closeMidiPopup();
            // The keyboard has just been deleted, so the code below must not touch it.
            return;
        }
    }

    // The area is in this row's coordinates and has to be converted to those of the keyboard's own
    // parent.
    keyboard->setBounds (keyboard->getParentComponent()->getLocalArea (this, area));
    keyboard->mouseEnteredStrip();
}
