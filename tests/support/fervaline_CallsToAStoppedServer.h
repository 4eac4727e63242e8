#pragma once

#include "fervaline_JackTestServer.h"
#include "fervaline_LogCapture.h"
#include "fervaline_TestSupport.h"
#include "fervaline_engine/playback/devices/fervaline_JackServerCall.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace fervaline_test
{

/** Makes each case's call on a fresh Subject twice: while the server answers (the control: no
    wait and no error), then with the server stopped (the call ends within the limit, with one
    error line, which names the server and the call). Each case's isSound (subject, answered)
    then checks what the call left. The calls left to the stopped server end once it goes on,
    before the subject goes. A case has `name` (the call as the error line names it), `prepare`
    (made while the server answers; may be empty), `call` (timed) and `isSound`. */
template <typename Subject, typename Cases, typename Describe>
void makeEachCallWhileTheServerAnswersAndStopped (const OwnJackServer& server, const Cases& cases, Describe describe)
{
    using fervaline_engine::JackServerCall;

    for (auto& c : cases)
    {
        for (bool answers : { true, false })
        {
            SCOPED_TRACE (juce::String (c.name) + (answers ? ", the server answers" : ", the server stopped"));
            LogCapture log;
            auto subject = std::make_unique<Subject>();

            if (c.prepare != nullptr)
                c.prepare (*subject);

            ASSERT_FALSE (log.hasError()) << log.getLines().joinIntoString ("\n");
            std::optional<StoppedJackServer> stopped;

            if (! answers)
            {
                ASSERT_TRUE (stopped.emplace (server.pid).stopped);
            }

            const auto start = juce::Time::getMillisecondCounterHiRes();
            c.call (*subject);
            const auto ms = juce::Time::getMillisecondCounterHiRes() - start;

            if (answers)
            {
                EXPECT_LT (ms, JackServerCall::timeLimitMs);
                EXPECT_FALSE (log.hasError()) << log.getLines().joinIntoString ("\n");
            }
            else
            {
                EXPECT_GE (ms, JackServerCall::timeLimitMs - 100.0);
                EXPECT_LT (ms, JackServerCall::timeLimitMs + 5000.0);
                EXPECT_EQ (log.countLinesContaining ("*** ERROR: The JACK server \"" + server.name + "\" did not answer " + c.name), 1)
                    << log.getLines().joinIntoString ("\n");
                EXPECT_EQ (log.countLinesContaining ("*** ERROR: "), 1) << log.getLines().joinIntoString ("\n");
            }

            EXPECT_TRUE (c.isSound (*subject, answers)) << describe (*subject);

            stopped.reset();
            EXPECT_TRUE (pumpUntil ([] { return JackServerCall::getNumUnansweredCalls() == 0; }, 20000));
            subject = nullptr;
        }
    }
}

} // namespace fervaline_test
