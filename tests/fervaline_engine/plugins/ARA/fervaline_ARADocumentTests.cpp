#include "../../model/clips/fervaline_WaveClipTestSupport.h"
#include "fakes/fervaline_FakeAraPlugin.h"

#include <fervaline_engine/plugins/ARA/fervaline_ARADocument.h>
#include <fervaline_engine/plugins/ARA/fervaline_ARADocumentHolder.h>
#include <fervaline_engine/plugins/ARA/fervaline_ARAWrapperFunctions.h>
#include <fervaline_engine/plugins/ARA/fervaline_MelodyneInstanceFactory.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

namespace
{
    using fervaline_test::FakeAraPlugin;
    using fervaline_test::LogCapture;

    /** Mode-5 clips of a sox tone in a listed project, with the fake ARA plug-in installed. */
    class ARADocumentTest  : public fervaline_test::WaveClipTest
    {
    protected:
        void SetUp() override
        {
            WaveClipTest::SetUp();
            fake = std::make_unique<FakeAraPlugin>();
        }

        void TearDown() override
        {
            edit = nullptr;
            fake = nullptr;
            WaveClipTest::TearDown();
        }

        /** An Edit of one mode-5 clip whose ARADOCUMENT holds the node text given. */
        void openWithDocument (const juce::String& araDocument = {})
        {
            open ("<TRACK mediaId=\"1/1\">" + clipOf (tone, "start=\"0\" length=\"1\" elastiqueMode=\"5\"") + "</TRACK>" + araDocument);
        }

        /** The Edit again from what its file holds now. */
        void reopen()
        {
            auto file = edit->getFile();
            edit = nullptr;
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, project->getProjectId()), file);
        }

        ARADocument* document() const   { return edit->getARADocument()->getDocumentIfCreated(); }

        juce::String storedData() const { return edit->getARADocument()->getState()[IDs::data].toString(); }

        std::unique_ptr<FakeAraPlugin> fake;
    };
}

//==============================================================================
TEST (MelodyneVersions, OnlyVersionTwoAndAboveStretch)
{
    struct Case { const char* version; bool usable; };

    for (auto c : { Case { "V1.2", false }, { "2.1.0", true }, { "V2", true }, { " v2 ", false }, { "1", false },
                    { "", false }, { "12.0", true }, { "VV3.5", true }, { "beta", false } })
        EXPECT_EQ (FilterManager::isUsableMelodyneVersion (c.version), c.usable) << c.version;
}

// The known list's qualifying entries, by name (any case) and version; only a VST3 of them is
// opened, so a matching name of another format leaves ARA without a factory.
TEST_F (ARADocumentTest, OnlyAKnownVst3MelodyneOfVersionTwoGivesAFactory)
{
    auto& known = FilterManager::getInstance()->getKnownPluginList();
    auto old = FakeAraPlugin::describe ("V1.2");
    old.fileOrIdentifier = "/fake/old.vst3";
    old.name = "MELODYNE old";
    auto other = FakeAraPlugin::describe();
    other.pluginFormatName = "LV2";
    other.fileOrIdentifier = "/fake/Melodyne.lv2";
    known.addType (old);
    known.addType (other);

    juce::StringArray found;

    for (auto& d : FilterManager::getInstance()->findMelodynePlugins())
        found.add (d.name + " " + d.pluginFormatName);

    found.sort (false);
    EXPECT_EQ (found.joinIntoString (","), "Melodyne (fake) LV2,Melodyne (fake) VST3");

    known.removeType (FakeAraPlugin::describe());
    EXPECT_EQ (createMelodynePlugin(), nullptr) << "the LV2 one is not opened";
    EXPECT_EQ (MelodyneInstanceFactory::getInstance().getFactory(), nullptr);
    EXPECT_EQ (fake->numInitialisations, 0);

    known.addType (FakeAraPlugin::describe());
    MelodyneInstanceFactory::shutdown();
    EXPECT_NE (MelodyneInstanceFactory::getInstance().getFactory(), nullptr);
    EXPECT_EQ (fake->numInitialisations, 1);
    ASSERT_NE (fake->lastConfiguration, nullptr);
    EXPECT_EQ (fake->lastConfiguration->desiredApiGeneration, 2);
    EXPECT_EQ (fake->assertFunction, &araAssertFunction);

    MelodyneInstanceFactory::shutdown();
    EXPECT_EQ (fake->numUninitialisations, 1);
    known.removeType (old);
    known.removeType (other);
}

// A factory that cannot stretch both ways is dropped with the error line, and no document is made.
TEST_F (ARADocumentTest, AFactoryWithoutBothStretchFlagsIsNotUsed)
{
    for (int flags : { 0, 1, 2, 3 })
    {
        SCOPED_TRACE (flags);
        MelodyneInstanceFactory::shutdown();
        fake->factory.supportedPlaybackTransformationFlags = flags;
        LogCapture log;
        openWithDocument();

        const bool usable = flags == 3;
        EXPECT_EQ (document() != nullptr, usable);
        EXPECT_EQ (log.contains ("*** ERROR: ARA-compatible plugin could not be used for time-stretching!"), ! usable);
        EXPECT_EQ (fake->numInitialisations, usable ? 1 : 0);
        fake->numInitialisations = 0;
        edit = nullptr;
    }
}

//==============================================================================
// Saved, the plug-in's bytes go into "data"; reopened, they come back to the plug-in before
// the clips are set up, and the restore is closed after them.
TEST_F (ARADocumentTest, TheArchiveRoundTripsThroughAnEditSaveAndReload)
{
    openWithDocument();
    ASSERT_NE (document(), nullptr) << "asked for at load: the Edit has a mode-5 clip";
    ASSERT_EQ (fake->documents.size(), 1u);
    EXPECT_EQ (fake->documents[0]->name, edit->getProjectItemID().toString().toStdString());
    EXPECT_FALSE (fake->wasCalled ("beginRestoringDocumentFromArchive")) << "no data: a fresh document";
    EXPECT_TRUE (fake->wasCalled ("createMusicalContext"));

    fake->archiveToStore = std::string ("Melodyne\0edits \xff of the clip", 29);
    ASSERT_TRUE (quietSave (*edit, true));
    juce::MemoryBlock expected (fake->archiveToStore.data(), fake->archiveToStore.size());
    EXPECT_EQ (storedData(), expected.toBase64Encoding());
    EXPECT_TRUE (edit->getFile().loadFileAsString().contains ("data=\"" + expected.toBase64Encoding() + "\""));

    fake->calls.clear();
    reopen();
    ASSERT_NE (document(), nullptr);
    ASSERT_EQ (fake->documents.size(), 2u);
    EXPECT_TRUE (fake->documents[0]->destroyed);
    EXPECT_EQ (fake->documents[1]->restoredArchive, fake->archiveToStore);
    EXPECT_TRUE (fake->documents[1]->restoreReadFailedPastEnd);

    const auto begin = fake->indexOfCall ("beginRestoringDocumentFromArchive");
    const auto end = fake->indexOfCall ("endRestoringDocumentFromArchive");
    ASSERT_GE (begin, 0);
    EXPECT_GT (end, begin);

    // The clip's source and region are made inside the restore, so the plug-in finds its edits.
    const auto region = fake->indexOfCall ("createPlaybackRegion");
    EXPECT_GT (fake->indexOfCall ("createAudioSource"), begin);
    EXPECT_GT (region, begin);
    EXPECT_LT (region, end);
    EXPECT_FALSE (document()->isRestoring());

    // Editing cycles stay shut while restoring: none between the two calls.
    for (int i = begin; i < end; ++i)
        EXPECT_NE (fake->calls[(size_t) i], "beginEditing");
}

// "data" that is not an archive: logged, the plug-in starts afresh, and the node is kept for
// the next store to replace.
TEST_F (ARADocumentTest, UndecodableDataStartsAFreshDocument)
{
    LogCapture log;
    openWithDocument ("<ARADOCUMENT data=\"not base 64 at all\"/>");
    ASSERT_NE (document(), nullptr);
    EXPECT_FALSE (fake->wasCalled ("beginRestoringDocumentFromArchive"));
    EXPECT_TRUE (log.contains ("*** ERROR: The Edit's ARA document could not be read"));
    EXPECT_EQ (storedData(), "not base 64 at all");
}

// A store that fails or writes nothing keeps the archive saved before, and says so; the
// control: a store that writes replaces it quietly.
TEST_F (ARADocumentTest, AStoreThatFailsOrWritesNothingKeepsTheOldDataAndSaysSo)
{
    juce::MemoryBlock old ("old edits", 9);

    struct Case { const char* name; bool fail; std::string bytes; bool replaced; };

    for (auto c : { Case { "fails", true, "new", false }, Case { "writes nothing", false, "", false },
                    Case { "writes", false, "new", true } })
    {
        SCOPED_TRACE (c.name);
        openWithDocument ("<ARADOCUMENT data=\"" + old.toBase64Encoding() + "\"/>");
        ASSERT_NE (document(), nullptr);
        fake->failStore = c.fail;
        fake->archiveToStore = c.bytes;
        services.clearShownItems();
        LogCapture log;

        EXPECT_EQ (edit->getARADocument()->flushStateToValueTree(), c.replaced);
        EXPECT_EQ (storedData() == old.toBase64Encoding(), ! c.replaced);
        EXPECT_EQ (log.hasError(), ! c.replaced);

        bool warned = false;

        for (auto& shown : services.getShownItems())
            warned = warned || (shown.kind == "warning" && shown.text.contains ("ARA"));

        EXPECT_EQ (warned, ! c.replaced);
    }
}

//==============================================================================
// Two Edits open at once: two documents, each with its own bound plug-in, one factory
// initialised once.
TEST_F (ARADocumentTest, TwoEditsHaveTwoDocumentsAndShareOneFactory)
{
    openWithDocument();
    auto first = std::move (edit);
    openWithDocument();

    auto* a = first->getARADocument()->getDocumentIfCreated();
    auto* b = document();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_NE (a->getControllerRef(), b->getControllerRef());
    EXPECT_NE (a->getBinding().plugin.get(), b->getBinding().plugin.get());
    EXPECT_NE (a->getBinding().extensionInstance, b->getBinding().extensionInstance);
    EXPECT_EQ (a->getBinding().factory, b->getBinding().factory);
    EXPECT_EQ (fake->numInitialisations, 1);
    EXPECT_EQ (fake->numBindings, 4) << "each document's plug-in, and each clip player's own";

    first = nullptr;
    EXPECT_TRUE (fake->documents[0]->destroyed);
    EXPECT_FALSE (fake->documents[1]->destroyed);
}

// A plug-in that refuses the controller or the binding leaves the Edit without a document,
// once: later requests do not try again.
TEST_F (ARADocumentTest, ARefusedControllerOrBindingLeavesNoDocumentAndIsNotRetried)
{

    struct Case { const char* name; bool refuseController, refuseBinding; };

    for (auto c : { Case { "controller", true, false }, Case { "binding", false, true } })
    {
        SCOPED_TRACE (c.name);
        fake->refuseController = c.refuseController;
        fake->refuseBinding = c.refuseBinding;
        fake->calls.clear();
        LogCapture log;
        openWithDocument();

        EXPECT_EQ (document(), nullptr);
        EXPECT_TRUE (log.hasError());
        EXPECT_EQ (fake->documents.empty() || fake->documents.back()->destroyed, true) << "a refused binding frees its controller";

        auto* clip = dynamic_cast<AudioClipBase*> (track->getClips()[0]);
        EXPECT_FALSE (clip->setupARA (*edit, true));
        edit->getARADocument()->getPimpl();
        int creations = 0;

        for (auto& call : fake->calls)
            creations += call == "createDocumentControllerWithDocument" ? 1 : 0;

        EXPECT_EQ (creations, 1);
        edit = nullptr;
    }
}

//==============================================================================
// Without an ARA library (the program's own interface, no fake): an Edit with an archive and a
// mode-5 clip opens without a document, and saves its ARADOCUMENT as it came.
TEST_F (ARADocumentTest, WithoutAraTheArchiveIsSavedAsItCame)
{
    fake = nullptr;
    juce::MemoryBlock archive ("someone's edits", 15);
    openWithDocument ("<ARADOCUMENT data=\"" + archive.toBase64Encoding() + "\"/>");
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (document(), nullptr);

    ASSERT_TRUE (quietSave (*edit, true));
    reopen();
    EXPECT_EQ (storedData(), archive.toBase64Encoding());
    EXPECT_TRUE (edit->getFile().loadFileAsString().contains (archive.toBase64Encoding()));
}
