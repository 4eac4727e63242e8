#pragma once

#include "../support/WindowTest.h"
#include "ui/macros/FervalineCommandManager.h"
#include "ui/ColourScheme.h"
#include "ui/DarkLookAndFeel.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

namespace fervaline_test
{

/** What the Edit tab is to its transport: the component that owns the selection manager, which
    clicks in the transport select in. */
struct SelectionOwner  : public juce::Component,
                         public fervaline_engine::SelectionManager::ComponentWithSelectionManager
{
    fervaline_engine::SelectionManager* getSelectionManager() override     { return &selection; }
    fervaline_engine::SelectionManager selection;
};

//==============================================================================
/** An Edit with one audio track, made the active Edit, and the application's command manager
    with the built-in commands, so that the transport's buttons run what the keys run. */
class TransportTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        commands = std::make_unique<FervalineCommandManager>();
        commands->registerBuiltInCommands();
        openEditFromXml (editXml);
        services.setActiveEdit (edit.get());
    }

    /** Opens the Edit again, this time able to play. */
    void reopenForPlayback()
    {
        services.setActiveEdit (nullptr);
        edit = openEdit (editXml, projectNumber, 0);
        services.setActiveEdit (edit.get());
    }

    void TearDown() override
    {
        services.setActiveEdit (nullptr);
        commands = nullptr;
        WindowTest::TearDown();
    }

    fervaline_engine::EditViewState& view() const           { return edit->getViewState(); }
    fervaline_engine::TransportControl& transport() const   { return edit->getTransport(); }

    std::unique_ptr<FervalineCommandManager> commands;
    DarkLookAndFeel lookAndFeel;
    const juce::String editXml { "<EDIT><TRACK name=\"a\" mediaId=\"1234/1\"/></EDIT>" };
};

} // namespace fervaline_test
