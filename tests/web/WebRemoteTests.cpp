/*
 * Checks the browser remote end to end through a WebRemoteRig, which runs the server beside the
 * slots, switches and keyboard state it controls. Each test sends real HTTP requests or opens
 * event streams, then compares the answers' statuses, headers and events with the rig's state.
 * Access is tested first: the key in the address, its swap for a cookie, the key file's
 * permissions and exact comparison. Later tests cover posted actions, changes made elsewhere
 * reaching every open page, turning the server off and on, and the list of addresses offered for
 * opening.
 */
#include "../remote/RemoteTestSupport.h"
#include "WebRemoteRig.h"
#include "matrix/MatrixModel.h"
#include "remote/RemoteSync.h"
#include "remote/RemoteTrees.h"

#include <sys/stat.h>

using namespace partivox::test;

namespace
{
// Flips the last character between '0' and '1', so the result always differs from the key in
// exactly one place while keeping its length; the key must not be empty.
std::string wrongKey (std::string key)
{
    key.back() = key.back() == '0' ? '1' : '0';
    return key;
}
} // namespace

TEST (WebRemoteAccess, OnlyRequestsWithTheKeyAreServedAndTheKeyMovesToAStrictCookie)
{
    WebRemoteRig rig;
    ASSERT_TRUE (rig.remote.isRunning());
    const auto key = rig.key();

    struct Case
    {
        const char* what;
        std::string target;
        std::map<std::string, std::string> headers;
        int status;
    };
    // Every request here must be refused the same way: no page, no event-stream script and no
    // cookie, whether the key is missing, wrong in one digit, one character short, one character
    // long, or sent under another cookie name.
    const Case refused[] = {
        {"no key", "/", {}, 403},
        {"no key, an asset", "/remote.js", {}, 403},
        {"no key, the stream", "/events", {}, 403},
        {"a key one digit off", "/?key=" + wrongKey (key), {}, 403},
        {"the key cut short", "/?key=" + key.substr (0, 31), {}, 403},
        {"the key and more", "/?key=" + key + "0", {}, 403},
        {"a cookie one digit off", "/", {{"Cookie", "partivox_remote_key=" + wrongKey (key)}}, 403},
        {"the key under another cookie's name", "/", {{"Cookie", "key=" + key}}, 403},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.what);
        const auto answer = rig.get (c.target, c.headers);
        EXPECT_EQ (answer.status, c.status);
        EXPECT_EQ (answer.body.find ("<html"), std::string::npos);
        EXPECT_EQ (answer.body.find ("EventSource"), std::string::npos);
        EXPECT_TRUE (answer.header ("set-cookie").empty());
    }

    // The address with the key: a cookie for the page, and the bare address.
    const auto opened = rig.get ("/?key=" + key);
    EXPECT_EQ (opened.status, 303);
    EXPECT_EQ (opened.header ("location"), "/");
    const auto cookie = opened.header ("set-cookie");
    // rfind with position 0 can only match at the start, so this checks that the cookie begins
    // with the key's name, the key and a ';'.
    EXPECT_EQ (cookie.rfind ("partivox_remote_key=" + key + ";", 0), 0u) << cookie;
    for (const auto* attribute : {"HttpOnly", "SameSite=Strict", "Path=/"})
        EXPECT_NE (cookie.find (attribute), std::string::npos) << attribute << " in " << cookie;

    // With the cookie, the page and its three assets are served. Any other path gets 404,
    // including one that climbs out of the served folder. An asset also opens with the key in its
    // address, without a cookie.
    const Case served[] = {
        {"the page with the cookie", "/", rig.cookie(), 200},
        {"its style", "/remote.css", rig.cookie(), 200},
        {"its script", "/remote.js", rig.cookie(), 200},
        {"its icon", "/icon.svg", rig.cookie(), 200},
        {"an asset with the key in its address", "/remote.js?key=" + key, {}, 200},
        {"anything else", "/GlobalSave.xml", rig.cookie(), 404},
        {"a path that climbs", "/../WebRemoteKey", rig.cookie(), 404},
    };
    for (const auto& c : served)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (rig.get (c.target, c.headers).status, c.status);
    }

    const auto page = rig.get ("/", rig.cookie());
    EXPECT_NE (page.body.find ("/remote.js"), std::string::npos);
    EXPECT_EQ (page.header ("content-type"), "text/html; charset=utf-8");
    // The page loads its script from /remote.js rather than inline, and the policy limits scripts
    // to the server's own origin.
    EXPECT_NE (page.header ("content-security-policy").find ("script-src 'self'"), std::string::npos);
    EXPECT_EQ (rig.get ("/remote.js", rig.cookie()).header ("content-type"), "text/javascript; charset=utf-8");

    EXPECT_EQ (httpRequest ("127.0.0.1", rig.port(), "PUT", "/", rig.cookie()).status, 405);
    EXPECT_EQ (httpRequest ("127.0.0.1", rig.port(), "DELETE", "/action", rig.cookie()).status, 405);
    // The earlier refused requests for /events must not have left a stream registered with the
    // server.
    EXPECT_EQ (rig.remote.getServer()->getNumStreams(), 0) << "a refused stream is no stream";
}

TEST (WebRemoteAccess, TheKeyIsMadeOnceKeptPrivateAndComparedWhole)
{
    const auto folder = juce::File::createTempFile ("web-key");
    folder.createDirectory();
    const auto file = folder.getChildFile ("WebRemoteKey");

    const auto first = WebAccessKey::loadOrCreate (file);
    ASSERT_TRUE (WebAccessKey::isWellFormed (first.getText()));
    struct stat info
    {
    };
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // Only the owner's read and write bits may remain, here and after the mode is widened to 0644
    // below.
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_EQ (WebAccessKey::loadOrCreate (file).getText(), first.getText()) << "the key is kept between runs";
    EXPECT_NE (WebAccessKey::makeRandom().getText(), first.getText());

    // Made readable by others: it stays the same key, and private again.
    ::chmod (file.getFullPathName().toRawUTF8(), 0644);
    EXPECT_EQ (WebAccessKey::loadOrCreate (file).getText(), first.getText());
    ::stat (file.getFullPathName().toRawUTF8(), &info);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    // A file that holds no key gets a new one.
    file.replaceWithText ("not a key at all");
    const auto replaced = WebAccessKey::loadOrCreate (file);
    EXPECT_TRUE (WebAccessKey::isWellFormed (replaced.getText()));
    EXPECT_EQ (file.loadFileAsString().trim().toStdString(), replaced.getText());
    // The replacement must be written in place or renamed into place, leaving the key file as the
    // folder's only entry.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary is left";

    // The key is compared whole: a prefix, an extension, an empty string and an all-'0' string of
    // the same length all fail.
    const auto& k = first.getText();
    const std::pair<std::string, bool> candidates[] = {
        {k, true},        {wrongKey (k), false}, {k.substr (0, 31), false},
        {k + "a", false}, {"", false},           {std::string (k.size(), '0'), false},
    };
    for (const auto& [candidate, expected] : candidates)
        EXPECT_EQ (first.matches (candidate), expected) << candidate;
    EXPECT_FALSE (WebAccessKey().matches (std::string())) << "an empty key matches nothing";

    folder.deleteRecursively();
}

TEST (WebRemoteActions, ATapLoadsOrWaitsLikeTheWindowAndEveryPageSeesIt)
{
    WebRemoteRig rig;
    rig.place (3, "Strings");
    rig.place (7, "Brass");
    pumpMessages (50); // the remote publishes changes on the next turn of the message loop
    auto a = rig.openStream();
    auto b = rig.openStream();

    // A new page gets the whole state at once.
    for (auto* stream : {a.get(), b.get()})
    {
        const auto slots = parseJson (nextEvent (*stream, "slots"));
        // A new page receives all 100 slots. Slot 4 was never placed, so it reports itself
        // unassigned.
        ASSERT_EQ (slots["slots"].size(), 100);
        EXPECT_EQ (slots["slots"][3]["name"].toString(), "Strings");
        EXPECT_EQ (slots["slots"][3]["inst"].toString(), "Cello, Harp");
        EXPECT_EQ (slots["slots"][3]["desc"].toString(), "L | 3 |");
        EXPECT_FALSE ((bool) slots["slots"][4]["assigned"]);
        EXPECT_EQ ((int) parseJson (nextEvent (*stream, "selection"))["selected"], -1);
        EXPECT_EQ ((int) parseJson (nextEvent (*stream, "page"))["page"], 0);
        EXPECT_TRUE ((bool) parseJson (nextEvent (*stream, "switches"))["power"]);
        ASSERT_TRUE (nextEvent (*stream, "preset").has_value());
    }

    EXPECT_EQ (rig.post (R"({"action":"load","slot":3})").status, 204);
    for (auto* stream : {a.get(), b.get()})
    {
        const auto selection = parseJson (nextEvent (*stream, "selection"));
        EXPECT_EQ ((int) selection["selected"], 3);
        EXPECT_EQ ((int) selection["waiting"], -1);
        // Waits, through the predicate, for a preset event naming the loaded slot, so earlier
        // preset events do not end the check.
        EXPECT_TRUE (awaitEvent (*stream, "preset", [] (auto& p) { return p["name"].toString() == "Strings"; }));
    }
    // rig.loads records each loaded name in order, so exactly one load has happened so far.
    EXPECT_EQ (rig.loads, juce::StringArray ("Strings"));

    // With a key held the tap waits; both pages show it waiting, and nothing loads.
    rig.keyboard.heldNoteCount = 1;
    EXPECT_EQ (rig.post (R"({"action":"load","slot":7})").status, 204);
    for (auto* stream : {a.get(), b.get()})
    {
        const auto selection = parseJson (nextEvent (*stream, "selection"));
        EXPECT_EQ ((int) selection["selected"], 3);
        EXPECT_EQ ((int) selection["waiting"], 7);
    }
    EXPECT_EQ (rig.loads.size(), 1);

    // The keys come up: the engine loads the waiting slot.
    rig.keyboard.heldNoteCount = 0;
    // Called here in place of the engine. With no notes held, it loads slot 7 and clears the
    // waiting mark on both pages.
    rig.slots.loadFirstWaitingSlot();
    for (auto* stream : {a.get(), b.get()})
    {
        const auto selection = parseJson (nextEvent (*stream, "selection"));
        EXPECT_EQ ((int) selection["selected"], 7);
        EXPECT_EQ ((int) selection["waiting"], -1);
    }
    EXPECT_EQ (rig.loads, juce::StringArray ({"Strings", "Brass"}));

    // Switches and pages.
    EXPECT_EQ (rig.post (R"({"action":"power","on":false})").status, 204);
    // Each switch change is checked on a different page, and the second check also shows that the
    // power state is kept when bypass changes.
    EXPECT_TRUE (awaitEvent (*b, "switches", [] (auto& s) { return !(bool) s["power"]; }));
    EXPECT_FALSE (rig.switches.isPowerOn());
    EXPECT_EQ (rig.post (R"({"action":"bypass","on":true})").status, 204);
    EXPECT_TRUE (awaitEvent (*a, "switches", [] (auto& s) { return (bool) s["bypass"] && !(bool) s["power"]; }));
    EXPECT_TRUE (rig.switches.isBypassOn());
    EXPECT_EQ (rig.post (R"({"action":"page","page":4})").status, 204);
    EXPECT_TRUE (awaitEvent (*a, "page", [] (auto& p) { return (int) p["page"] == 4; }));
    EXPECT_EQ (rig.slots.getCurrentPage(), 4);
}

TEST (WebRemoteActions, AnythingButAWellFormedActionIsRefusedAndChangesNothing)
{
    WebRemoteRig rig;
    rig.place (0, "Solo");

    // Each body is malformed or out of range: a wrong JSON type, a missing field, slot 100 or -1,
    // a fractional or non-numeric slot, page 5, an unknown action, or a truncated object. Each
    // gets 400.
    const std::pair<const char*, int> bodies[] = {
        {"", 400},
        {"{", 400},
        {"null", 400},
        {"[]", 400},
        {R"(["load", 0])", 400},
        {R"({"slot":0})", 400},
        {R"({"action":"load"})", 400},
        {R"({"action":"load","slot":100})", 400},
        {R"({"action":"load","slot":-1})", 400},
        {R"({"action":"load","slot":1.5})", 400},
        {R"({"action":"load","slot":"0x"})", 400},
        {R"({"action":"load","slot":{"n":0}})", 400},
        {R"({"action":"power","on":"maybe"})", 400},
        {R"({"action":"power"})", 400},
        {R"({"action":"page","page":5})", 400},
        {R"({"action":"fly","slot":0})", 400},
        {R"({"action":["load"],"slot":0})", 400},
        {"{\"action\":\"load\",\"slot\":0", 400},
    };
    for (const auto& [body, status] : bodies)
    {
        SCOPED_TRACE (body);
        EXPECT_EQ (rig.post (body).status, status);
    }
    // Only an application/json content type is accepted. A cross-site form can send text/plain
    // without a preflight, but not JSON.
    EXPECT_EQ (rig.post (R"({"action":"load","slot":0})", "text/plain").status, 415) << "a form of another site cannot post JSON";

    auto headers = rig.cookie();
    headers["Content-Type"] = "application/json";
    headers["Origin"] = "http://example.invalid";
    // A foreign Origin header is refused even when the cookie is right.
    EXPECT_EQ (httpRequest ("127.0.0.1", rig.port(), "POST", "/action", headers, R"({"action":"load","slot":0})").status, 403);
    EXPECT_EQ (httpRequest ("127.0.0.1", rig.port(), "POST", "/action", {}, R"({"action":"load","slot":0})").status, 403)
        << "no key";

    // A body over the cap is not read to its end: the connection closes unanswered.
    const std::string huge = R"({"action":"load","slot":0,"pad":")" + std::string (4096, 'x') + "\"}";
    // The padded body is a little over 4 KB, which is over the cap. HttpAnswer keeps status 0 when
    // the server closes without answering.
    EXPECT_EQ (rig.post (huge).status, 0);

    // After every refusal, nothing has loaded, power is still on and the page is still 0.
    pumpMessages (100);
    EXPECT_TRUE (rig.loads.isEmpty());
    EXPECT_TRUE (rig.switches.isPowerOn());
    EXPECT_EQ (rig.slots.getCurrentPage(), 0);

    // The same connection's neighbour, well formed, still works.
    EXPECT_EQ (rig.post (R"({"action":"load","slot":0})").status, 204);
    // The load runs on the message loop, so the loop is pumped until a load is recorded or two
    // seconds pass.
    EXPECT_TRUE (pumpWhile ([&] { return rig.loads.isEmpty(); }, 2000));
}

TEST (WebRemoteFollows, ChangesMadeInTheWindowAndByTheTabletReachEveryPage)
{
    WebRemoteRig rig;
    // The tablet's server and glue beside it, listening to the same slots.
    RemoteServer server (loopbackServerOptions());
    MatrixModel matrix;
    // RemoteSync ties the tablet server to the same slots and switches as the web remote, so a
    // change from either side reaches the other through the shared models.
    RemoteSync sync (server, rig.slots, rig.switches, matrix);
    PumpingClient tablet;
    ASSERT_TRUE (tablet.connect (server.getPort()));
    tablet.receiveGreeting();

    auto page = rig.openStream();
    ASSERT_TRUE (nextEvent (*page, "preset").has_value());

    // The window assigns a slot: the page hears it, and so does the tablet.
    rig.place (12, "Choir");
    EXPECT_TRUE (awaitEvent (*page, "slots", [] (auto& s) { return s["slots"][12]["name"].toString() == "Choir"; }));
    // After the greeting, the tablet's next message is the slot list, with slot 12 now named.
    const auto slotList = tablet.receive();
    ASSERT_TRUE (slotList.hasType (RemoteIds::performSyncTree));
    EXPECT_EQ (slotList.getChild (12)[RemoteIds::name].toString(), "Choir");

    // The tablet asks for the slot: the page shows the selection.
    tablet.send (RemoteTrees::buildPresetRequest (12));
    EXPECT_TRUE (awaitEvent (*page, "selection", [] (auto& s) { return (int) s["selected"] == 12; }));

    // The window's page buttons and switches.
    rig.slots.setCurrentPage (2);
    EXPECT_TRUE (awaitEvent (*page, "page", [] (auto& p) { return (int) p["page"] == 2; }));
    rig.switches.setBypass (true);
    EXPECT_TRUE (awaitEvent (*page, "switches", [] (auto& s) { return (bool) s["bypass"]; }));

    // A page change from the browser reaches the tablet as well.
    EXPECT_EQ (rig.post (R"({"action":"page","page":3})").status, 204);
    juce::ValueTree visible;
    // Other trees, such as switch updates, can arrive first. The loop keeps receiving until a
    // visible-page tree with page 3 comes, for up to three seconds.
    pumpWhile (
        [&]
        {
            visible = tablet.receive (10);
            return !(visible.hasType (RemoteIds::syncVisiblePageTree) && (int) visible[RemoteIds::visiblePage] == 3);
        },
        3000);
    EXPECT_EQ ((int) visible[RemoteIds::visiblePage], 3);
}

TEST (WebRemoteSwitch, OffClosesEveryPageAndOnServesAgainWithTheSameKey)
{
    WebRemoteRig rig ({}, false);
    // Disabled before begin(): begin must not start the server, and no addresses are offered.
    rig.remote.setEnabled (false);
    rig.remote.begin();
    EXPECT_FALSE (rig.remote.isRunning());
    EXPECT_TRUE (rig.remote.getAddressesToOpen().empty());

    rig.remote.setEnabled (true);
    ASSERT_TRUE (rig.remote.isRunning());
    const auto key = rig.key();
    auto page = rig.openStream();
    ASSERT_TRUE (nextEvent (*page, "preset").has_value());

    rig.remote.setEnabled (false);
    // Turning the remote off closes open streams from the server side, not just new connections.
    EXPECT_TRUE (page->closedWithin (2000));
    EXPECT_FALSE (rig.remote.isRunning());

    rig.remote.setEnabled (true);
    // The key is kept across off and on, so the cookie set earlier still works.
    EXPECT_EQ (rig.key(), key);
    EXPECT_EQ (rig.get ("/", rig.cookie()).status, 200);
}

TEST (WebRemoteSwitch, TheAddressesToOpenAreTheLocalOnesWithTheKey)
{
    const WebAccessKey key ("0123456789abcdef0123456789abcdef");
    juce::Array<juce::IPAddress> addresses{juce::IPAddress ("192.168.1.20"), juce::IPAddress ("127.0.0.1"),
                                           juce::IPAddress ("203.0.113.9"), juce::IPAddress ("10.0.0.5"),
                                           juce::IPAddress ("169.254.3.4")};
    // Of the five addresses, the loopback one and the one outside private and link-local ranges
    // are left out. The other three keep their given order, each with the port and key in its URL.
    const auto list = WebRemote::addressesToOpen (addresses, 45455, key);
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list[0].address, "192.168.1.20");
    EXPECT_EQ (list[0].url, "http://192.168.1.20:45455/?key=0123456789abcdef0123456789abcdef");
    EXPECT_EQ (list[1].address, "10.0.0.5");
    EXPECT_EQ (list[2].address, "169.254.3.4");
}
