#include "net/errors.h"
#include "net/prepare_target.h"
#include "net/streams.h"
#include "net/uri.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// --- Text operations ---------------------------------------------------------------------

TEST(TakeToken, CutsAtTheFirstDelimiter)
{
    struct Case {
        std::string Text;
        std::string Delimiter;
        bool Remove;
        bool MatchCase;
        std::string Token;
        std::string Rest;
    };
    const Case cases[] = {
        {"a:b:c", ":", true, true, "a", "b:c"},
        {"abc", ":", true, true, "abc", ""},
        {"abc", ":", false, true, "abc", "abc"},
        {"a:b", ":", false, true, "a", "a:b"},
        {"xANDy", "and", true, true, "xANDy", ""},
        {"xANDy", "and", true, false, "x", "y"},
        {"::", "::", true, true, "", ""},
        {"", ":", true, true, "", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.Text;
        EXPECT_EQ(TakeToken(text, c.Delimiter, c.Remove, c.MatchCase), c.Token) << c.Text;
        EXPECT_EQ(text, c.Rest) << c.Text;
    }
}

TEST(PosBackward, FindsTheLastOccurrenceStartingAtOrBeforeStart)
{
    struct Case {
        std::string Sub;
        std::string Text;
        int Start;
        int Position;
    };
    const Case cases[] = {
        {"/", "a/b/c", -1, 4},  {"/", "a/b/c", 3, 2},    {"/", "a/b/c", 4, 4},  {"/", "a/b/c", 1, 0},
        {"/", "abc", -1, 0},    {"ab", "xabab", 99, 4},  {"AB", "xabab", 3, 2}, {"ab", "xabab", 0, 0},
        {"abc", "ab", -1, 0},   {"b/", "a/b/c", -1, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PosBackward(c.Sub, c.Text, c.Start), c.Position) << c.Sub << " in " << c.Text << " from " << c.Start;
}

TEST(MergePath, ResolvesAgainstTheBasePath)
{
    struct Case {
        std::string Base;
        std::string Path;
        std::string Result;
    };
    const Case cases[] = {
        {"/a/b/", "", "/a/b/"},
        {"/a/b/", "sub/", "/a/b/sub/"},
        {"/a/b/", "../", "/a/"},
        {"/a/b/", "x", "/a/b/x"},
        {"/a/", "/c/", "/c/"},
        {"", "/", "/"},
        {"/a/b", "c", "/a/b/c"},
        {"/a/b/", "./c/", "/a/b/./c/"},
        {"/a/b/", "x/../y", "/a/b/y"},
        {"/a/", "../../", "/"},
        {"/a//b/", "c//d", "/a/b/c/d"},
        {"/a/", "/x/../y//", "/x/../y//"}, // absolute paths are not cleaned up
        {"/a/b/", "..", "/a"},
        {"/a/b/", "x..y/", "/a/b/x..y/"},
        {"", "", ""},
        {"/", "", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MergePath(c.Base, c.Path, '/'), c.Result) << "(" << c.Base << ", " << c.Path << ")";
}

// --- Parsing -----------------------------------------------------------------------------

struct ParseCase {
    const char* Name;
    std::string Text;
    std::vector<std::string> Fields; // Protocol, AuthUser, AuthPassword, Host, PortText, Directory,
                                     // DocName, QueryPart, Fragment
};

class ParseUriTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseUriTable, SplitsIntoFields)
{
    const TIdURI uri(GetParam().Text);
    const std::vector<std::string> fields = {uri.Protocol, uri.AuthUser,  uri.AuthPassword,
                                             uri.Host,     uri.PortText,  uri.Directory,
                                             uri.DocName,  uri.QueryPart, uri.Fragment};
    EXPECT_EQ(fields, GetParam().Fields);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseUriTable,
    testing::Values(
        ParseCase{"AllParts", "http://u:p@h:81/a/b/c.html?x=1#top",
                  {"http", "u", "p", "h", "81", "/a/b/", "c.html", "?x=1", "top"}},
        ParseCase{"HostOnly", "http://h", {"http", "", "", "h", "", "/", "", "", ""}},
        // An IPv6 literal: the colons inside the brackets are not the port's.
        ParseCase{"Ipv6LiteralWithPort", "http://u@[::1]:8080/a?q", {"http", "u", "", "::1", "8080", "/", "a", "?q", ""}},
        ParseCase{"Ipv6LiteralWithoutPort", "https://[2001:db8::5]/", {"https", "", "", "2001:db8::5", "", "/", "", "", ""}},
        ParseCase{"UserWithoutPassword", "http://u@h/", {"http", "u", "", "h", "", "/", "", "", ""}},
        ParseCase{"PasswordWithoutUser", "http://:p@h/", {"http", "", "", "h", "", "/", "", "", ""}},
        ParseCase{"EqualsStartsTheQuery", "http://h/a/b=c/d", {"http", "", "", "h", "", "/a/", "b", "=c/d", ""}},
        ParseCase{"SlashInQueryIsNotADirectory", "http://h/a/s?u=/x/y",
                  {"http", "", "", "h", "", "/a/", "s", "?u=/x/y", ""}},
        ParseCase{"FragmentInDocumentKeepsQuery", "http://h/a/d#f?q=1",
                  {"http", "", "", "h", "", "/a/", "d", "?q=1", "f"}},
        ParseCase{"FragmentBeforeQuery", "http://h/a/d#f/x?q=1",
                  {"http", "", "", "h", "", "/a/d#f/", "x", "?q=1", ""}},
        ParseCase{"FragmentInQuery", "http://h/search?q=c#sharp", {"http", "", "", "h", "", "/", "search", "?q=c", "sharp"}},
        ParseCase{"RelativeDocument", "page2.html?x=1", {"", "", "", "", "", "", "page2.html", "?x=1", ""}},
        ParseCase{"RelativeQueryOnly", "?x=1", {"", "", "", "", "", "", "", "?x=1", ""}},
        ParseCase{"RelativeParent", "../d.html", {"", "", "", "", "", "../", "d.html", "", ""}},
        ParseCase{"RelativeKeepsHashInDocument", "a/b#c", {"", "", "", "", "", "a/", "b#c", "", ""}},
        ParseCase{"RelativeHashInQuery", "b?q=c#d", {"", "", "", "", "", "", "b", "?q=c", "d"}},
        ParseCase{"AbsolutePath", "/x/y.html", {"", "", "", "", "", "/x/", "y.html", "", ""}},
        ParseCase{"SchemeMarkerInQueryMakesItAbsolute", "go?to=http://h2/p",
                  {"go?to=http", "", "", "h2", "", "/", "p", "", ""}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.Name; });

TEST(ParseUri, BackslashesAnywhereBecomeSlashes)
{
    const TIdURI uri("http://h\\a\\b.html?x=\\y");
    EXPECT_EQ(uri.Directory, "/a/");
    EXPECT_EQ(uri.DocName, "b.html");
    EXPECT_EQ(uri.QueryPart, "?x=/y");
    EXPECT_EQ(uri.UriText, "http://h/a/b.html?x=/y");
}

TEST(ParseUri, ReplacesEveryFieldOfAnEarlierUrl)
{
    TIdURI uri("http://u:p@h:81/a/b.html?x#y");
    uri.ParseUri("c.html");
    EXPECT_EQ(uri.Protocol, "");
    EXPECT_EQ(uri.AuthUser, "");
    EXPECT_EQ(uri.Host, "");
    EXPECT_EQ(uri.PortText, "");
    EXPECT_EQ(uri.Directory, "");
    EXPECT_EQ(uri.DocName, "c.html");
    EXPECT_EQ(uri.QueryPart, "");
    EXPECT_EQ(uri.Fragment, "");
}

// --- Composing -----------------------------------------------------------------------------

TEST(ComposeUri, AddsUserInfoAndFragmentOnlyWhenAsked)
{
    TIdURI uri("http://u:p@h:80/a/b.html?x=1#top");
    EXPECT_EQ(uri.ComposeUri(uoNone), "http://h:80/a/b.html?x=1");
    EXPECT_EQ(uri.ComposeUri(uoUserInfo), "http://u:p@h:80/a/b.html?x=1");
    EXPECT_EQ(uri.ComposeUri(uoUserInfo | uoFragment), "http://u:p@h:80/a/b.html?x=1#top");
    uri.AuthPassword.clear();
    EXPECT_EQ(uri.ComposeUri(uoUserInfo), "http://u@h:80/a/b.html?x=1");

    EXPECT_EQ(uri.PlainUri(), "http://h:80/a/b.html?x=1");
    EXPECT_EQ(uri.UriText, "http://u@h:80/a/b.html?x=1#top");
}

TEST(ComposeUri, RefusesAMissingProtocolOrHost)
{
    TIdURI uri;
    uri.Host = "h";
    try {
        uri.ComposeUri(uoNone);
        FAIL() << "composed without a protocol";
    } catch (const EIdURIException& error) {
        EXPECT_STREQ(error.what(), "Protocol field is empty");
    }
    uri.Protocol = "http";
    uri.Host.clear();
    try {
        uri.PlainUri();
        FAIL() << "composed without a host";
    } catch (const EIdURIException& error) {
        EXPECT_STREQ(error.what(), "Host field is empty");
    }
}

// --- Preparing requests --------------------------------------------------------------------

// The client's current URI as created: port text "80" (the client's Port), all else empty.
struct Client {
    Client() { CurrentUri.PortText = "80"; }

    void Prepare(const std::string& url, TIdHTTPMethod method = TIdHTTPMethod::hmGet,
                 TIdHTTPProtocolVersion version = TIdHTTPProtocolVersion::pv1_1)
    {
        Request.Target = url;
        Request.RequestMethod = method;
        PrepareTarget(CurrentUri, Request, version);
    }

    TIdURI CurrentUri;
    TIdHTTPRequest Request;
};

struct TargetCase {
    const char* Name;
    std::string PathAndQuery;
    std::string Directory;
    std::string DocName;
    std::string QueryPart;
    std::string Target;
};

class PrepareTargetTable : public testing::TestWithParam<TargetCase> {};

TEST_P(PrepareTargetTable, SendsThePathAndQueryUnchanged)
{
    const TargetCase& c = GetParam();
    Client client;
    client.Prepare("http://service.test" + c.PathAndQuery);
    EXPECT_EQ(client.CurrentUri.Directory, c.Directory);
    EXPECT_EQ(client.CurrentUri.DocName, c.DocName);
    EXPECT_EQ(client.CurrentUri.QueryPart, c.QueryPart);
    EXPECT_EQ(client.Request.Target, c.Target);
    EXPECT_EQ(client.Request.Host, "service.test");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareTargetTable,
    testing::Values(
        TargetCase{"EncodedQuote", "/search?q=%22golf+clubs%22", "/", "search", "?q=%22golf+clubs%22",
                   "/search?q=%22golf+clubs%22"},
        TargetCase{"SuggestionQuery", "/?seed=golf+clubs&adult_filter=remove_offensive&suggest=Hit+Me", "/", "",
                   "?seed=golf+clubs&adult_filter=remove_offensive&suggest=Hit+Me",
                   "/?seed=golf+clubs&adult_filter=remove_offensive&suggest=Hit+Me"},
        TargetCase{"EngineQuery", "/results.aspx?q=golf+clubs", "/", "results.aspx", "?q=golf+clubs",
                   "/results.aspx?q=golf+clubs"},
        TargetCase{"LonePercent", "/s?q=100%", "/", "s", "?q=100%", "/s?q=100%"},
        TargetCase{"HashInQueryCutsTheRest", "/s?q=c#&x=1", "/", "s", "?q=c", "/s?q=c"},
        TargetCase{"HashInDocumentKeepsTheQuery", "/a/d#f?q=1", "/a/", "d", "?q=1", "/a/d?q=1"},
        TargetCase{"HashInEarlierSegmentIsSent", "/a#b/c", "/a#b/", "c", "", "/a#b/c"},
        TargetCase{"BackslashInQuery", "/s?q=a\\b", "/", "s", "?q=a/b", "/s?q=a/b"},
        // A blank would split the request line: it is sent escaped; other bytes stay raw.
        TargetCase{"BlanksEscapedOtherBytesRaw", "/s?q=a b\"\xe9", "/", "s", "?q=a b\"\xe9", "/s?q=a%20b\"\xe9"},
        TargetCase{"NoPath", "", "/", "", "", "/"}),
    [](const testing::TestParamInfo<TargetCase>& info) { return info.param.Name; });

TEST(PrepareTarget, ResolvesRelativeRedirectsAgainstThePreviousUrl)
{
    const std::pair<std::string, std::string> steps[] = {
        {"page2.html?x=1", "/a/b/page2.html?x=1"},
        {"?x=1", "/a/b/?x=1"},
        {"../d.html", "/a/d.html"},
        {"/e/f.html", "/e/f.html"},
        {"sub/", "/a/b/sub/"},
    };
    for (const auto& [redirect, target] : steps) {
        Client client;
        client.Prepare("http://h.test:8080/a/b/c.html");
        client.Prepare(redirect);
        EXPECT_EQ(client.Request.Target, target) << redirect;
        EXPECT_EQ(client.CurrentUri.Host, "h.test");
        EXPECT_EQ(client.CurrentUri.PortText, "8080");
        EXPECT_EQ(client.Request.Host, "h.test:8080");
    }
}

TEST(PrepareTarget, CarriesPortsAcrossSuccessiveUrls)
{
    struct Step {
        std::string Url;
        std::string Protocol;
        std::string PortText;
        std::string Host;
    };
    const std::vector<Step> steps = {
        {"http://a.test/", "http", "80", "a.test"},
        {"http://a.test:8080/x", "http", "8080", "a.test:8080"},
        {"rel.html", "http", "8080", "a.test:8080"},       // a relative reference keeps the port
        {"/abs/path", "http", "8080", "a.test:8080"},      // so does a path from the root
        {"http://a.test/y", "http", "80", "a.test"},       // an absolute URL without a port: the default
        {"http://b.test:8080/", "http", "8080", "b.test:8080"},
        {"http://c.test/z", "http", "80", "c.test"},       // another host without a port: the default
        {"https://b.test:8443/", "https", "8443", "b.test:8443"},
        {"https://b.test/", "https", "443", "b.test:443"},
        {"https://b.test:443/", "https", "443", "b.test:443"},
        {"http://c.test/", "http", "80", "c.test"},
        {"https://c.test/", "https", "443", "c.test:443"},
        {"rel.html", "https", "443", "c.test:443"}, // relative after https stays https
        {"http://c.test/", "http", "80", "c.test"},
        {"rel.html", "http", "80", "c.test"}, // relative after http stays http
        {"HTTPS://d.test/", "HTTPS", "443", "d.test:443"},
        {"http://e.test:80/", "http", "80", "e.test"},
    };
    Client client;
    for (const Step& step : steps) {
        client.Prepare(step.Url);
        EXPECT_EQ(client.CurrentUri.Protocol, step.Protocol) << step.Url;
        EXPECT_EQ(client.CurrentUri.PortText, step.PortText) << step.Url;
        EXPECT_EQ(client.Request.Host, step.Host) << step.Url;
    }
}

// The Host line and the absolute URL write an IPv6 literal in brackets again.
TEST(PrepareTarget, AnIpv6LiteralKeepsItsBrackets)
{
    Client client;
    client.Prepare("http://[::1]:8080/a");
    EXPECT_EQ(client.CurrentUri.Host, "::1");
    EXPECT_EQ(client.Request.Host, "[::1]:8080");
    EXPECT_EQ(client.CurrentUri.PlainUri(), "http://[::1]:8080/a");
    client.Prepare("http://[::1]/b");
    EXPECT_EQ(client.Request.Host, "[::1]");
}

TEST(PrepareTarget, UnknownProtocolNeedingADefaultPortFails)
{
    Client client;
    client.Prepare("http://a.test/a/x.html");
    client.Request.Target = "ftp://b.test/dir/f.txt";
    EXPECT_THROW(PrepareTarget(client.CurrentUri, client.Request, TIdHTTPProtocolVersion::pv1_1), EIdUnknownProtocol);
    // The target stays as given; the current URI keeps what was merged before the port.
    EXPECT_EQ(client.Request.Target, "ftp://b.test/dir/f.txt");
    EXPECT_EQ(client.CurrentUri.Host, "b.test");
    EXPECT_EQ(client.CurrentUri.Protocol, "ftp");
    EXPECT_EQ(client.CurrentUri.PortText, "80");

    // With its own port no default is needed; a port of the URL before does not count.
    Client withPort;
    withPort.Prepare("ftp://b.test:21/f.txt");
    EXPECT_EQ(withPort.Request.Host, "b.test:21");
    withPort.Request.Target = "gopher://c.test/";
    EXPECT_THROW(PrepareTarget(withPort.CurrentUri, withPort.Request, TIdHTTPProtocolVersion::pv1_1),
                 EIdUnknownProtocol);
}

TEST(PrepareTarget, EmptyMessageForUnknownProtocol)
{
    Client client;
    try {
        client.Prepare("ftp://b.test/");
        FAIL() << "no error";
    } catch (const EIdUnknownProtocol& error) {
        EXPECT_STREQ(error.what(), "");
    }
}

TEST(PrepareTarget, UserInfoBecomesTheRequestCredentials)
{
    Client client;
    client.Prepare("http://user:secret@h.test/a?q");
    EXPECT_EQ(client.Request.Username, "user");
    EXPECT_EQ(client.Request.Password, "secret");
    EXPECT_EQ(client.CurrentUri.AuthUser, "user");
    EXPECT_EQ(client.CurrentUri.AuthPassword, "secret");
    EXPECT_EQ(client.Request.Target, "/a?q");
    EXPECT_EQ(client.Request.Host, "h.test");

    // A later URL without user info keeps the request's credentials.
    client.Prepare("http://h.test/b");
    EXPECT_EQ(client.CurrentUri.AuthUser, "user");
    EXPECT_EQ(client.Request.Username, "user");
}

TEST(PrepareTarget, ContentLengthOnlyForUploads)
{
    MemoryStream upload("12345");
    Client client;
    client.Request.UploadStream = &upload;
    client.Prepare("http://h.test/", TIdHTTPMethod::hmGet);
    EXPECT_EQ(client.Request.ContentLength(), -1);
    EXPECT_FALSE(client.Request.ContentLengthGiven);
    client.Prepare("http://h.test/", TIdHTTPMethod::hmPost);
    EXPECT_EQ(client.Request.ContentLength(), 5);
    client.Prepare("http://h.test/", TIdHTTPMethod::hmPut);
    EXPECT_EQ(client.Request.ContentLength(), 5);
    client.Prepare("http://h.test/", TIdHTTPMethod::hmHead);
    EXPECT_EQ(client.Request.ContentLength(), -1);

    client.Request.UploadStream = nullptr;
    client.Prepare("http://h.test/", TIdHTTPMethod::hmPost);
    EXPECT_EQ(client.Request.ContentLength(), 0);
}

TEST(PrepareTarget, MethodsThatNeedHttp11)
{
    const TIdHTTPMethod needing[] = {TIdHTTPMethod::hmOptions, TIdHTTPMethod::hmTrace, TIdHTTPMethod::hmPut,
                                     TIdHTTPMethod::hmDelete};
    for (TIdHTTPMethod method : needing) {
        Client client;
        try {
            client.Prepare("http://h.test/x", method, TIdHTTPProtocolVersion::pv1_0);
            ADD_FAILURE() << "no error for method " << static_cast<int>(method);
        } catch (const EIdException& error) {
            EXPECT_STREQ(error.what(), "This request method is supported in HTTP 1.1");
        }
        EXPECT_NO_THROW(client.Prepare("http://h.test/x", method, TIdHTTPProtocolVersion::pv1_1));
    }
    Client client;
    EXPECT_NO_THROW(client.Prepare("http://h.test/x", TIdHTTPMethod::hmGet, TIdHTTPProtocolVersion::pv1_0));
    EXPECT_NO_THROW(client.Prepare("http://h.test/x", TIdHTTPMethod::hmPost, TIdHTTPProtocolVersion::pv1_0));
}

TEST(PrepareTarget, OptionsStarTargetsTheServer)
{
    Client client;
    client.Prepare("http://h.test/*", TIdHTTPMethod::hmOptions);
    EXPECT_EQ(client.Request.Target, "*");
    client.Prepare("http://h.test/*", TIdHTTPMethod::hmGet);
    EXPECT_EQ(client.Request.Target, "/*");
}

} // namespace
