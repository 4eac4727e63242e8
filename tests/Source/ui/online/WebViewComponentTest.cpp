/*
 * Drives the toolkit's web view against a small local web server and checks which pages it asks
 * about, what the sign-in form sends and how it reports the loss of its process. The evidence
 * comes from two sides: the view's callbacks fill lists in the test, and the server notes each GET
 * and POST in requests.log. The steps share one view and run in order, with the kill last because
 * the view stops working after it.
 */
#include "support/fervaline_LogCapture.h"
#include "support/fervaline_TestSupport.h"

#include "ui/online/DozazoBrowser.h"
#include "ui/online/WebView.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <signal.h>

namespace
{
    /** python3's http.server on 127.0.0.1 over a folder of fixture pages, killed with this object. */
    struct StaticPageServer
    {
        // Starts the script and blocks until it prints its port; port 0 in the script lets the
        // system pick a free one. A POST is answered with 303, so the browser then gets
        // /index.html?signedin=1, which tells the test that the form arrived.
        explicit StaticPageServer (const juce::File& folder)
        {
            // Pages from the folder; every request line, and a POST's body, goes to its log file.
            const juce::String script = "import http.server,functools,sys,os\n"
                                        "class H(http.server.SimpleHTTPRequestHandler):\n"
                                        "  def log_message(self,*a): pass\n"
                                        "  def note(self,text):\n"
                                        "    open(os.path.join(sys.argv[1],'requests.log'),'a').write(text+'\\n')\n"
                                        "  def do_GET(self):\n"
                                        "    self.note(self.requestline); super().do_GET()\n"
                                        "  def do_POST(self):\n"
                                        "    n=int(self.headers.get('Content-Length','0')); body=self.rfile.read(n).decode()\n"
                                        "    self.note(self.requestline); self.note('BODY '+body)\n"
                                        "    self.send_response(303); self.send_header('Location','/index.html?signedin=1'); self.send_header('Content-Length','0'); self.end_headers()\n"
                                        "h=functools.partial(H,directory=sys.argv[1])\n"
                                        "s=http.server.ThreadingHTTPServer(('127.0.0.1',0),h)\n"
                                        "print(s.server_address[1],flush=True)\n"
                                        "s.serve_forever()\n";
            ok = process.start (juce::StringArray { "python3", "-c", script, folder.getFullPathName() }, juce::ChildProcess::wantStdOut);

            if (ok)
            {
                // Byte by byte: the server keeps its output open.
                juce::String line;
                char c = 0;

                // A port has at most five digits, so eight characters are enough and bound the
                // loop. If the script dies first, the read returns no byte, the line gives port 0
                // and ok becomes false.
                while (line.length() < 8 && process.readProcessOutput (&c, 1) == 1 && c != '\n')
                    line += c;

                port = line.trim().getIntValue();
                ok = ok && port > 0;
            }
        }

        ~StaticPageServer()     { process.kill(); }

        juce::String url (const juce::String& path) const   { return "http://127.0.0.1:" + juce::String (port) + path; }

        juce::ChildProcess process;
        int port = 0;
        bool ok = false;
    };

    /** The living processes this one started. */
    juce::Array<int> livingChildren()
    {
        // Filled from the state and parent fields under /proc, so only direct children count.
        juce::Array<int> pids;
        const auto self = (int) getpid();

        if (auto* dir = ::opendir ("/proc"))
        {
            while (auto* entry = ::readdir (dir))
            {
                // Names that are not numbers, such as "self", give 0 and are skipped below.
                const auto pid = std::atoi (entry->d_name);
                char path[64], line[512] = {}, state = 0;
                int parent = -1;
                std::snprintf (path, sizeof (path), "/proc/%d/stat", pid);

                // A process may end between the listing and this open; the null file is then
                // passed over.
                if (auto* f = pid > 0 ? std::fopen (path, "r") : nullptr)
                {
                    const auto* got = std::fgets (line, sizeof (line), f);
                    std::fclose (f);
                    // The command name stands in brackets and may itself hold spaces or brackets,
                    // so parsing starts after the last one: "42 (a) b) S 7" leaves " S 7", state S
                    // and parent 7.
                    const auto* end = got != nullptr ? std::strrchr (line, ')') : nullptr;

                    // A zombie (Z) has ended and only waits to be reaped, so it is not living.
                    if (end != nullptr && std::sscanf (end + 1, " %c %d", &state, &parent) == 2 && parent == self && state != 'Z')
                        pids.add (pid);
                }
            }

            ::closedir (dir);
        }

        return pids;
    }
}

// The toolkit's web view under this display: a page loads and every page it is about to load is
// asked about (a refusal keeps it where it is); the sign-in form posts in the body; a view whose
// process is killed says so, and is then deleted without hanging.
TEST (WebViewComponentTest, PagesAreAskedAboutTheSignInFormPostsAndADeadViewIsReported)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display";

    auto folder = juce::File::createTempFile ("webviewpages");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    folder.getChildFile ("index.html").replaceWithText ("<html><body>Home<script>setTimeout(function(){location.href='/refused.html'},200)</script></body></html>");
    folder.getChildFile ("refused.html").replaceWithText ("<html><body>never</body></html>");

    StaticPageServer server (folder);
    ASSERT_TRUE (server.ok);

    // The callbacks refer to these locals, which are declared before the view and so outlive it.
    juce::StringArray asked, finished;
    bool failed = false;

    WebView::Callbacks callbacks;
    // Adds the address before answering, so refused pages are listed as well.
    callbacks.pageAboutToLoad = [&] (const juce::String& url) { asked.add (url); return ! url.endsWith ("/refused.html"); };
    callbacks.pageFinishedLoading = [&] (const juce::String& url) { finished.add (url); };
    callbacks.viewFailed = [&] { failed = true; };

    juce::Component window;
    window.setBounds (50, 50, 400, 300);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);

    // Taken after the server started and before the view exists, so a child missing from this list
    // is put down to the view.
    const auto before = livingChildren();
    auto view = createToolkitWebView (callbacks);
    window.addAndMakeVisible (*view);
    view->setBounds (window.getLocalBounds());
    ASSERT_TRUE (view->isWorking()) << "the web view's process did not start";

    view->goToURL (server.url ("/index.html"));
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return asked.contains (server.url ("/refused.html")); }, 30000)) << asked.joinIntoString (" ");
    EXPECT_TRUE (asked.contains (server.url ("/index.html")));
    EXPECT_TRUE (finished.contains (server.url ("/index.html")));
    EXPECT_FALSE (finished.contains (server.url ("/refused.html")));
    EXPECT_FALSE (failed);

    // The sign-in form posts its values, escaped, in the body; no request line holds them.
    view->goToURL (DozazoBrowser::Pimpl::makeSignInPage (server.url ("/login"), "u@x.org", "p&w=1 2", "token1"));
    // The redirect is sent after do_POST has written its log lines, so the log can be read as soon
    // as this address is asked about.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return asked.contains (server.url ("/index.html?signedin=1")); }, 30000)) << asked.joinIntoString (" ");
    const auto requests = folder.getChildFile ("requests.log").loadFileAsString();
    EXPECT_TRUE (requests.contains ("POST /login HTTP/1.1")) << requests;
    // Unescaped, the & and = in "p&w=1 2" would split the password into two fields.
    EXPECT_TRUE (requests.contains ("BODY useremail=u%40x.org&password=p%26w%3D1+2")) << requests;

    for (auto& line : juce::StringArray::fromLines (requests))
        if (! line.startsWith ("BODY"))
            EXPECT_FALSE (line.contains ("useremail") || line.contains ("p%26w")) << line;

    // The web view's process is killed: reported, and the view goes without a hang.
    int child = 0;

    for (auto pid : livingChildren())
        if (! before.contains (pid))
            child = pid;

    // This must be fatal: kill with pid 0 would signal the test's whole process group.
    ASSERT_GT (child, 0);
    ::kill (child, SIGKILL);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return failed; }, 10000));
    EXPECT_FALSE (view->isWorking());

    const auto start = juce::Time::getMillisecondCounter();
    // The time limit covers only this deletion, with the view's process already gone.
    view = nullptr;
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);

    folder.deleteRecursively();
}
