#include "net/errors.h"
#include "net/header_records.h"
#include "support/core/scoped_time_zone.h"
#include "support/net/date_times.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// --- Defaults --------------------------------------------------------------------------------

TEST(HeaderRecords, DefaultsAtCreation)
{
    const TIdHTTPRequest request;
    EXPECT_EQ(request.ContentType, "text/html");
    EXPECT_EQ(request.Accept, "text/html, */*");
    EXPECT_EQ(request.UserAgent, "Mozilla/3.0 (compatible; Talvira)");
    EXPECT_EQ(request.ContentLength(), -1);
    EXPECT_FALSE(request.ContentLengthGiven);
    EXPECT_EQ(request.ContentRangeStart, 0u);
    EXPECT_EQ(request.ContentRangeEnd, 0u);
    EXPECT_FALSE(request.BasicAuthentication);
    EXPECT_EQ(request.Authenticator, nullptr);
    EXPECT_EQ(request.RawLines.FoldWidth, 1024);
    EXPECT_EQ(request.CustomHeaders.FoldWidth, 78);
    EXPECT_EQ(request.Route, TIdHTTPRoute::rkDirect);
    EXPECT_EQ(request.UploadStream, nullptr);

    const TIdHTTPResponse response;
    EXPECT_EQ(response.ContentType, "text/html");
    EXPECT_EQ(response.ContentLength(), -1);
    EXPECT_EQ(response.Location, "");
    EXPECT_EQ(response.StatusLine, "");
    EXPECT_EQ(response.StatusCode(), -1);

    const TIdProxyConnectionInfo proxy;
    EXPECT_EQ(proxy.ProxyServer(), "");
    EXPECT_EQ(proxy.ProxyPort(), 0);
}

TEST(HeaderRecords, ResetFieldsKeepsRequestFieldsWithoutDefaults)
{
    TIdRequestHeaderInfo request;
    request.Host = "h";
    request.Accept = "x";
    request.ContentType.clear();
    request.SetContentLength(5);
    request.RawLines.Add("A: 1");
    request.ResetFields();
    EXPECT_EQ(request.Host, "h");
    EXPECT_EQ(request.Accept, "text/html, */*");
    EXPECT_EQ(request.ContentType, "text/html");
    EXPECT_EQ(request.ContentLength(), -1);
    EXPECT_EQ(request.RawLines.Count(), 0);
}

// --- Composing a request ---------------------------------------------------------------------

TEST(ComposeHeaders, DefaultRequestWithAHostGivesFourLines)
{
    TIdRequestHeaderInfo request;
    request.Host = "h";
    request.ComposeHeaders();
    EXPECT_EQ(request.RawLines.Lines(),
              (std::vector<std::string>{"Content-Type: text/html", "Host: h", "Accept: text/html, */*",
                                        "User-Agent: Mozilla/3.0 (compatible; Talvira)"}));
}

TEST(ComposeHeaders, EmptyFieldsGiveNoLine)
{
    TIdRequestHeaderInfo request;
    request.ContentType.clear();
    request.Accept.clear();
    request.UserAgent.clear();
    request.ComposeHeaders();
    EXPECT_EQ(request.RawLines.Count(), 0);
}

TEST(ComposeHeaders, EveryFieldInItsOrder)
{
    const ScopedTimeZone zone("XXX-1");
    TIdRequestHeaderInfo request;
    request.Connection = "keep-alive";
    request.ContentVersion = "1";
    request.ContentEncoding = "gzip";
    request.ContentLanguage = "en";
    request.SetContentLength(0);
    request.CacheControl = "no-cache";
    request.Date = At(2004, 1, 5, 10, 11, 12);
    request.Expires = At(2004, 1, 6, 0, 0, 0);
    request.Pragma = "no-cache";
    request.CustomHeaders.Add("X-Custom: 1");
    request.CustomHeaders.Add(" continued");
    request.ProxyConnection = "keep-alive";
    request.Host = "h:8080";
    request.AcceptCharSet = "iso-8859-1";
    request.AcceptEncoding = "identity";
    request.AcceptLanguage = "en";
    request.From = "me@h";
    request.Referer = "http://r/";
    request.LastModified = At(2003, 12, 31, 23, 0, 0);
    request.ContentRangeStart = 100;
    request.BasicAuthentication = true;
    request.Username = "Aladdin";
    request.Password = "open sesame";
    request.ComposeHeaders();
    EXPECT_EQ(request.RawLines.Lines(), (std::vector<std::string>{
                                            "Connection: keep-alive",
                                            "Content-Version: 1",
                                            "Content-Encoding: gzip",
                                            "Content-Language: en",
                                            "Content-Type: text/html",
                                            "Content-Length: 0",
                                            "Cache-control: no-cache",
                                            "Date: Mon, 5 Jan 2004 10:11:12 +0100",
                                            "Expires: Tue, 6 Jan 2004 00:00:00 +0100",
                                            "Pragma: no-cache",
                                            "X-Custom: 1",
                                            " continued",
                                            "Proxy-Connection: keep-alive",
                                            "Host: h:8080",
                                            "Accept: text/html, */*",
                                            "Accept-Charset: iso-8859-1",
                                            "Accept-Encoding: identity",
                                            "Accept-Language: en",
                                            "From: me@h",
                                            "Referer: http://r/",
                                            "User-Agent: Mozilla/3.0 (compatible; Talvira)",
                                            "If-Modified-Since: Wed, 31 Dec 2003 23:00:00 +0100",
                                            "Range: bytes=100-",
                                            "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==",
                                        }));
    ASSERT_NE(request.Authenticator, nullptr);
}

TEST(ComposeHeaders, CustomLineOfAKnownNameKeepsItsPlace)
{
    TIdRequestHeaderInfo request;
    request.Host = "h";
    request.CustomHeaders.Add("X-A: 1");
    request.CustomHeaders.Add("Host: x");
    request.CustomHeaders.Add("X-B: 2");
    request.ComposeHeaders();
    EXPECT_EQ(request.RawLines.Lines(),
              (std::vector<std::string>{"Content-Type: text/html", "X-A: 1", "Host: h", "X-B: 2",
                                        "Accept: text/html, */*", "User-Agent: Mozilla/3.0 (compatible; Talvira)"}));
    EXPECT_EQ(request.CustomHeaders.Lines(), (std::vector<std::string>{"X-A: 1", "Host: x", "X-B: 2"}));
}

TEST(ComposeHeaders, RangeForms)
{
    struct Case {
        uint32_t Start;
        uint32_t End;
        std::string Range;
    };
    const Case cases[] = {{0, 0, ""}, {5, 0, "bytes=5-"}, {0, 9, "bytes=0-9"}, {4000000000u, 4000000001u, "bytes=4000000000-4000000001"}};
    for (const Case& c : cases) {
        TIdRequestHeaderInfo request;
        request.ContentRangeStart = c.Start;
        request.ContentRangeEnd = c.End;
        request.ComposeHeaders();
        EXPECT_EQ(request.RawLines.ValueOf("Range"), c.Range);
    }
}

TEST(ComposeHeaders, RebuildsFromScratchEachTime)
{
    TIdRequestHeaderInfo request;
    request.Referer = "http://first/";
    request.ComposeHeaders();
    request.Referer.clear();
    request.ContentType.clear();
    request.ComposeHeaders();
    EXPECT_EQ(request.RawLines.FindName("Referer"), -1);
    EXPECT_EQ(request.RawLines.FindName("Content-Type"), -1);
}

TEST(ComposeHeaders, UsesAnExistingAuthenticator)
{
    TIdRequestHeaderInfo request;
    request.Authenticator = std::make_unique<TIdBasicAuthentication>();
    request.Authenticator->SetUsername("u");
    request.Authenticator->SetPassword("p");
    request.Username = "ignored";
    request.BasicAuthentication = true;
    request.ComposeHeaders();
    EXPECT_EQ(request.RawLines.ValueOf("Authorization"), "Basic " + EncodeBase64("u:p"));
}

TEST(ProxyConnectionInfo, AddsProxyAuthorization)
{
    TIdProxyConnectionInfo proxy;
    TIdHeaderList lines;
    lines.Add("Host: h");
    proxy.ComposeHeaders(lines);
    EXPECT_EQ(lines.Count(), 1);

    proxy.BasicAuthentication = true;
    proxy.ProxyUsername = "Aladdin";
    proxy.ProxyPassword = "open sesame";
    proxy.ComposeHeaders(lines);
    EXPECT_EQ(lines.Lines(),
              (std::vector<std::string>{"Host: h", "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="}));
    EXPECT_NE(proxy.Authenticator, nullptr);
}

TEST(ProxyConnectionInfo, ChangingServerOrPortDropsTheScheme)
{
    TIdProxyConnectionInfo proxy;
    proxy.SetProxyServer("proxy.test");
    proxy.SetProxyPort(3128);
    proxy.Authenticator = std::make_unique<TIdBasicAuthentication>();
    proxy.SetProxyServer("PROXY.test");
    proxy.SetProxyPort(3128);
    EXPECT_NE(proxy.Authenticator, nullptr);
    proxy.SetProxyServer("other.test");
    EXPECT_EQ(proxy.Authenticator, nullptr);

    proxy.Authenticator = std::make_unique<TIdBasicAuthentication>();
    proxy.SetProxyPort(8080);
    EXPECT_EQ(proxy.Authenticator, nullptr);
}

// --- Parsing a response ----------------------------------------------------------------------

// Records own their lists and are not copied, so the parsed record comes on the heap.
std::unique_ptr<TIdHTTPResponse> Parsed(const std::vector<std::string>& lines)
{
    auto response = std::make_unique<TIdHTTPResponse>();
    for (const std::string& line : lines)
        response->RawLines.Add(line);
    response->ParseHeaders();
    return response;
}

TEST(ParseHeaders, ContentLengthVariants)
{
    struct Case {
        std::vector<std::string> Lines;
        int32_t Length;
        bool Given;
    };
    const Case cases[] = {
        {{"content-length: 12"}, 12, true},
        {{"Content-Length: abc"}, -1, false},
        {{"Content-Length:   7  "}, 7, true},
        {{"Content-Length: 0"}, 0, true},
        {{"Content-Length: -5"}, -5, false},
        {{"Content-Length: 99999999999"}, -1, false},
        {{"Content-Length: 3", "Content-Length: 4"}, 3, true},
        {{}, -1, false},
    };
    for (const Case& c : cases) {
        const auto response = Parsed(c.Lines);
        EXPECT_EQ(response->ContentLength(), c.Length) << testing::PrintToString(c.Lines);
        EXPECT_EQ(response->ContentLengthGiven, c.Given) << testing::PrintToString(c.Lines);
    }
}

TEST(ParseHeaders, TextFieldsFirstLineWins)
{
    const auto parsed =
        Parsed({"Server: srv/1.0", "Location:", " /next", "connection: close", "Proxy-Connection: keep-alive",
                "Content-Type: text/plain", "Content-Encoding: gzip", "Content-Language: fi", "Content-Version: 2",
                "Pragma: no-cache", "Server: second"});
    const TIdHTTPResponse& response = *parsed;
    EXPECT_EQ(response.Server, "srv/1.0");
    EXPECT_EQ(response.Location, "/next");
    EXPECT_EQ(response.Connection, "close");
    EXPECT_EQ(response.ProxyConnection, "keep-alive");
    EXPECT_EQ(response.ContentType, "text/plain");
    EXPECT_EQ(response.ContentEncoding, "gzip");
    EXPECT_EQ(response.ContentLanguage, "fi");
    EXPECT_EQ(response.ContentVersion, "2");
    EXPECT_EQ(response.Pragma, "no-cache");
}

TEST(ParseHeaders, AbsentHeadersEmptyTheFields)
{
    TIdHTTPResponse response;
    response.RawLines.Add("Location: /a");
    response.RawLines.Add("Content-Type: text/plain");
    response.ParseHeaders();
    response.RawLines.Clear();
    response.ParseHeaders();
    EXPECT_EQ(response.Location, "");
    EXPECT_EQ(response.ContentType, "");
}

TEST(ParseHeaders, AuthenticateListsCollectEveryLine)
{
    TIdHTTPResponse response;
    response.WWWAuthenticate.Add("from an earlier response");
    response.RawLines.Add("WWW-Authenticate: Basic realm=\"a\"");
    response.RawLines.Add("Proxy-Authenticate: Basic realm=\"p\"");
    response.RawLines.Add("www-authenticate: Digest realm=\"b\"");
    response.ParseHeaders();
    EXPECT_EQ(response.WWWAuthenticate.Lines(),
              (std::vector<std::string>{"Basic realm=\"a\"", "Digest realm=\"b\""}));
    EXPECT_EQ(response.ProxyAuthenticate.Lines(), (std::vector<std::string>{"Basic realm=\"p\""}));
    EXPECT_EQ(response.RawLines.ValueOf("WWW-Authenticate"), "Basic realm=\"a\"");
}

TEST(ParseHeaders, ContentRange)
{
    TIdHTTPResponse response;
    response.RawLines.Add("Content-Range: bytes 21010-47021/47022");
    response.ParseHeaders();
    EXPECT_EQ(response.ContentRangeStart, 21010u);
    EXPECT_EQ(response.ContentRangeEnd, 47021u);

    // Without the header both keep their values.
    response.RawLines.Clear();
    response.ParseHeaders();
    EXPECT_EQ(response.ContentRangeStart, 21010u);
    EXPECT_EQ(response.ContentRangeEnd, 47021u);

    response.RawLines.Add("Content-Range: bytes 0-4294967295/*");
    response.ParseHeaders();
    EXPECT_EQ(response.ContentRangeEnd, 4294967295u);

    for (const std::string bad : {"bytes */47022", "bytes x-1/2", "bytes 1-y/2", "0-1/2", "bytes 1-4294967296/5"}) {
        TIdHTTPResponse failing;
        failing.RawLines.Add("Content-Range: " + bad);
        EXPECT_THROW(failing.ParseHeaders(), EConvertError) << bad;
    }
}

TEST(ParseHeaders, DatesAreMovedIntoTheLocalZone)
{
    const ScopedTimeZone zone("XXX-1");
    const auto parsed = Parsed({"Date: Sun, 06 Nov 1994 08:49:37 GMT",
                                            "Last-Modified: Sat, 05 Nov 1994 08:49:37 +0200",
                                            "Expires: Mon, 07 Nov 1994 08:49:37 GMT"});
    const TIdHTTPResponse& response = *parsed;
    EXPECT_NEAR(response.Date, At(1994, 11, 6, 9, 49, 37), OneSecond / 10);
    EXPECT_NEAR(response.LastModified, At(1994, 11, 5, 7, 49, 37), OneSecond / 10);
    EXPECT_NEAR(response.Expires, At(1994, 11, 7, 9, 49, 37), OneSecond / 10);
}

TEST(ParseHeaders, ExpiresInSecondsCountsFromNow)
{
    const ScopedTimeZone zone("UTC0");
    for (const int seconds : {0, 86400, 60}) {
        const DateTime before = LocalNow();
        const auto response = Parsed({"Expires: " + std::to_string(seconds)});
        const DateTime after = LocalNow();
        EXPECT_GE(response->Expires, before + seconds * OneSecond - 1e-9) << seconds;
        EXPECT_LE(response->Expires, after + seconds * OneSecond + 1e-9) << seconds;
    }
    // -1 is read as a date, which it is not: day 0.
    EXPECT_EQ(Parsed({"Expires: -1"})->Expires, 0);
}

// --- Exchange records ---------------------------------------------------------------------------

TEST(HTTPResponse, StatusCodeFromTheStatusLine)
{
    const std::pair<std::string, int> cases[] = {
        {"HTTP/1.1 200 OK", 200},          {"HTTP/1.1 200", 200},  {"HTTP/1.1  404  Not Found", 404},
        {"HTTP/1.0 302 Found\r", 302},     {"", -1},               {"HTTP/1.1", -1},
        {"HTTP/1.1 abc", -1},              {"HTTP/1.1 20x OK", -1}, {"HTTP/1.1 100 Continue", 100},
    };
    for (const auto& [line, code] : cases) {
        TIdHTTPResponse response;
        response.StatusLine = line;
        EXPECT_EQ(response.StatusCode(), code) << line;
    }
}

// --- Authentication -------------------------------------------------------------------------------

TEST(Authentication, BasicSchemeValue)
{
    TIdBasicAuthentication basic;
    basic.SetUsername("Aladdin");
    basic.SetPassword("open sesame");
    EXPECT_FALSE(basic.StepsComplete());
    EXPECT_EQ(basic.Authentication(), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    EXPECT_TRUE(basic.StepsComplete());
    basic.Reset();
    EXPECT_FALSE(basic.StepsComplete());

    // Parameters are found without regard to case; a long password is kept whole.
    const std::string longPassword(300, 'p');
    basic.Params.SetValueOf("PASSWORD", longPassword);
    EXPECT_EQ(basic.Password(), longPassword);
    EXPECT_EQ(basic.Params.Count(), 2);

    TIdBasicAuthentication empty;
    EXPECT_EQ(empty.Authentication(), "Basic Og==");
}

TEST(Authentication, Base64)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},      {"fo", "Zm8="},     {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\x80", "//6A"},
    };
    for (const auto& [bytes, encoded] : cases)
        EXPECT_EQ(EncodeBase64(bytes), encoded) << bytes;

    std::string sixtyBytesEncoded;
    for (int i = 0; i < 20; ++i)
        sixtyBytesEncoded += "YWFh";
    EXPECT_EQ(EncodeBase64(std::string(60, 'a')), sixtyBytesEncoded); // no line breaks
}

TEST(Authentication, SchemeRegistryKnowsBasic)
{
    const TIdAuthenticationClass basic = FindAuthenticationScheme("Basic realm=\"x\"");
    ASSERT_NE(basic, nullptr);
    EXPECT_NE(dynamic_cast<TIdBasicAuthentication*>(basic().get()), nullptr);
    EXPECT_NE(FindAuthenticationScheme("basic"), nullptr);
    EXPECT_EQ(FindAuthenticationScheme("Digest realm=\"x\""), nullptr);
    EXPECT_EQ(FindAuthenticationScheme("Basically"), nullptr);
    EXPECT_EQ(FindAuthenticationScheme(""), nullptr);
}

} // namespace
