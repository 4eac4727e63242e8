/*
 * Prepares and undoes the global state that tests of Edit files rely on, and gives them helpers to
 * write, open, save and inspect such files. SetUp puts the fixture's own services in place of the
 * current ApplicationServices and TearDown restores the former ones, so a test meets only the
 * answers it queued itself. A typical test calls writeFile and open, changes the Edit, saves it
 * through quietSave, and judges the result by bytes, modification time or xmllint.
 */
#pragma once

#include "../../project/fervaline_ProjectTestFixture.h"
#include "support/fervaline_LogCapture.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_EditFileReader.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

namespace fervaline_test
{

/** Edits saved into a scratch folder, with dialogs answered from a queue, a user name to stamp
    and a fresh temporary folder per test. */
class EditFileTest  : public ProjectTest
{
protected:
    static constexpr int projectNumber = 0x1234;

    void SetUp() override
    {
        ProjectTest::SetUp();
        fervaline_engine::SelectableUpdateTimer::getInstance();
        fervaline_engine::TempFolderHolder::resetForTests();
        // setInstance hands back the instance it replaces. TearDown has to restore that one,
        // because services is a member and is destroyed with the fixture.
        previousServices = fervaline_engine::ApplicationServices::setInstance (&services);
        fervaline_engine::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::userName, "Tester");
    }

    void TearDown() override
    {
        fervaline_engine::ApplicationServices::setInstance (previousServices);
        fervaline_engine::TempFolderHolder::resetForTests();
        ProjectTest::TearDown();
    }

    /** An Edit of two audio tracks, one clip and a marker. */
    static juce::String sampleEditText()
    {
        // Tests depend on these values: the kick's start of 1.000011 becomes 1.000012 in a case
        // that may not count, and the state AAAA becomes BBBB in one that must.
        return "<EDIT mediaId=\"1234/77\">"
               "<TRACK mediaId=\"1234/1\" name=\"Drums\">"
                 "<CLIP type=\"wave\" name=\"kick\" start=\"1.000011\" length=\"2\" mediaId=\"1234/2\"/>"
                 "<FILTER type=\"vst\" id=\"1234/3\" state=\"AAAA\"/>"
               "</TRACK>"
               "<TRACK mediaId=\"1234/4\" name=\"Bass\" inputDevice=\"in 1\"/>"
               "<MARKERTRACK mediaId=\"1234/5\" trackType=\"0\">"
                 "<CLIP type=\"marker\" name=\"Verse\" start=\"4\" length=\"1\" colour=\"ff00ff00\" mediaId=\"1234/6\"/>"
               "</MARKERTRACK>"
               "</EDIT>";
    }

    // Writing the same name again replaces the content, so each pass of a loop can start from the
    // same text.
    juce::File writeFile (const juce::String& text, const juce::String& name = "Song.fervalineedit")
    {
        auto f = folder.getChildFile (name);
        f.replaceWithText (text);
        return f;
    }

    static std::unique_ptr<fervaline_engine::Edit> open (const juce::File& f, int project = projectNumber)
    {
        // The item number is fixed, so an Edit and a second one opened from its saved file carry
        // the same id and their trees can be compared.
        return std::make_unique<fervaline_engine::Edit> (fervaline_engine::Edit::noPlayback, nullptr, 1, fervaline_engine::ProjectItemID (77, project), f);
    }

    static bool quietSave (fervaline_engine::Edit& e, bool evenIfUnchanged = false)
    {
        // The first and last arguments are false here; tests that expect a dialog pass true for
        // the first, and for the last too when they want the closing question.
        return e.save (false, true, evenIfUnchanged, false);
    }

    static juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock b;
        f.loadFileAsData (b);
        return b;
    }

    /** Backdates the file, so that a rewrite shows in its time. */
    static juce::Time backdate (const juce::File& f)
    {
        // Months count from 0, so this is noon on 1 January 2001. The time is read back from the
        // file rather than returned as set, so that rounding by the file system can't look like a
        // rewrite.
        auto old = juce::Time (2001, 0, 1, 12, 0);
        f.setLastModificationTime (old);
        return f.getLastModificationTime();
    }

    static juce::String xmllint (const juce::File& f)
    {
        // An empty result means well-formed. Starting at -1 makes a run that never sets the exit
        // code count as a failure.
        int exitCode = -1;
        auto output = runProgram ({ "xmllint", "--noout", f.getFullPathName() }, exitCode);
        return exitCode == 0 ? juce::String() : "exit " + juce::String (exitCode) + ": " + output;
    }

    fervaline_engine::HeadlessApplicationServices services;
    fervaline_engine::ApplicationServices* previousServices = nullptr;
    LogCapture log;
};

} // namespace fervaline_test
