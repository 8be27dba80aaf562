// Section "Proxy" of the settings: proxy URLs, the list file, NoProxy, and which proxy
// each request goes through as proxies fail and are set aside.
#include "config/ini_file.h"
#include "config/proxy_settings.h"
#include "core/proxy_rotation.h"
#include "support/core/temp_dir.h"

#include <gtest/gtest.h>

namespace {

struct UrlCase {
    const char* text;
    bool valid;
    ProxyScheme scheme = ProxyScheme::Http;
    const char* host = "";
    int32_t port = 0;
    const char* username = "";
    const char* password = "";
};

ProxySettings SettingsOf(const std::string& text, const std::string& folder = {})
{
    return ReadProxySettings(IniFile::FromText(text), folder);
}

ProxySettings ListOf(int count)
{
    ProxySettings settings;
    for (int i = 0; i < count; ++i) {
        ProxyAddress proxy;
        proxy.Host = "p" + std::to_string(i) + ".test";
        proxy.Port = 8080;
        settings.Proxies.push_back(proxy);
    }
    return settings;
}

} // namespace

TEST(ProxyUrl, ReadsEachKindAndRefusesWhatIsNotAProxy)
{
    const UrlCase cases[] = {
        {"http://proxy.test:3128", true, ProxyScheme::Http, "proxy.test", 3128},
        {"HTTP://proxy.test:3128/", true, ProxyScheme::Http, "proxy.test", 3128},
        {"http://proxy.test", true, ProxyScheme::Http, "proxy.test", 8080},
        {"socks5://10.0.0.1:1080", true, ProxyScheme::Socks5, "10.0.0.1", 1080},
        {"socks5h://s.test", true, ProxyScheme::Socks5Remote, "s.test", 1080},
        {"socks5://[::1]:1080", true, ProxyScheme::Socks5, "::1", 1080},
        {"http://us%40r:p%3Ass%25@proxy.test:1", true, ProxyScheme::Http, "proxy.test", 1, "us@r", "p:ss%"},
        {"http://user@proxy.test:1", true, ProxyScheme::Http, "proxy.test", 1, "user", ""},
        {"proxy.test:3128", false},
        {"ftp://proxy.test:21", false},
        {"http://proxy.test:0", false},
        {"http://proxy.test:65536", false},
        {"http://proxy.test:+80", false},
        {"http://proxy.test:80/path", false},
        {"http://:80", false},
        {"http://[::1:80", false},
        {"http://u:p%2@proxy.test:80", false},
        {"http://u%0d%0aX:p@proxy.test:80", false},
        {"http://pro xy.test:80", false},
    };
    for (const UrlCase& c : cases) {
        ProxyAddress proxy;
        std::string problem;
        EXPECT_EQ(ParseProxyUrl(c.text, proxy, problem), c.valid) << c.text;
        if (!c.valid) {
            EXPECT_FALSE(problem.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(proxy.Scheme, c.scheme) << c.text;
        EXPECT_EQ(proxy.Host, c.host) << c.text;
        EXPECT_EQ(proxy.Port, c.port) << c.text;
        EXPECT_EQ(proxy.Username, c.username) << c.text;
        EXPECT_EQ(proxy.Password, c.password) << c.text;
    }
}

TEST(ProxyUrl, TheDisplayNameLeavesTheCredentialsOut)
{
    ProxyAddress proxy;
    std::string problem;
    ASSERT_TRUE(ParseProxyUrl("socks5h://user:secret@[::1]:1080", proxy, problem));
    EXPECT_EQ(proxy.DisplayName(), "socks5h://[::1]:1080");
}

TEST(ProxySettingsFile, OneProxyRotateAndNoProxy)
{
    const ProxySettings settings =
        SettingsOf("[Proxy]\nProxy=http://p.test:3128\nRotate=engine\nNoProxy=.corp.test, ,intra\n");
    ASSERT_EQ(settings.Proxies.size(), 1u);
    EXPECT_EQ(settings.Proxies[0].Host, "p.test");
    EXPECT_EQ(settings.Rotate, ProxyRotate::PerEngine);
    EXPECT_EQ(settings.NoProxy, (std::vector<std::string>{".corp.test", "intra"}));
    EXPECT_TRUE(settings.Problems.empty());

    const ProxySettings defaults = SettingsOf("[Proxy]\n");
    EXPECT_TRUE(defaults.Proxies.empty());
    EXPECT_EQ(defaults.Rotate, ProxyRotate::PerRequest);
    EXPECT_EQ(defaults.NoProxy, (std::vector<std::string>{"localhost", "127.0.0.1", "::1"}));
}

// A bare list name lies beside the settings; comments and blank lines are skipped, and
// a bad line is reported, not taken for "no proxy".
TEST(ProxySettingsFile, AListFileBesideTheSettings)
{
    TempDir folder;
    folder.WriteFile("proxies.txt", "# ours\nhttp://a.test:1\n\n  socks5://b.test:2  \nnot a proxy\n");
    const std::string beside = folder.Path().string() + "/";
    const ProxySettings settings = SettingsOf("[Proxy]\nProxyList=proxies.txt\nProxy=http://ignored.test:1\n", beside);
    ASSERT_EQ(settings.Proxies.size(), 2u);
    EXPECT_EQ(settings.Proxies[0].Host, "a.test");
    EXPECT_EQ(settings.Proxies[1].Scheme, ProxyScheme::Socks5);
    ASSERT_EQ(settings.Problems.size(), 1u);
    EXPECT_NE(settings.Problems[0].find("line 5"), std::string::npos) << settings.Problems[0];

    const ProxySettings missing = SettingsOf("[Proxy]\nProxyList=none.txt\n", beside);
    EXPECT_TRUE(missing.Proxies.empty());
    EXPECT_EQ(missing.Problems.size(), 1u);
}

TEST(NoProxy, NamesAddressesAndDomains)
{
    const std::vector<std::string> noProxy = {".corp.test", "Intra", "::1", "10.0.0.1"};
    const std::pair<const char*, bool> hosts[] = {
        {"corp.test", true},      {"a.corp.test", true}, {"A.B.CORP.TEST", true}, {"xcorp.test", false},
        {"corp.test.evil", false}, {"intra", true},      {"intra.test", false},   {"::1", true},
        {"[::1]", true},          {"10.0.0.1", true},    {"10.0.0.10", false},
    };
    for (const auto& [host, bypassed] : hosts)
        EXPECT_EQ(BypassesProxy(host, noProxy), bypassed) << host;
}

TEST(ProxyRotationTest, RequestsTakeTheProxiesInTurnAndSkipTheSetAside)
{
    ProxyRotation rotation(ListOf(3));
    EXPECT_EQ(rotation.ProxyFor("a.test"), 0u);
    EXPECT_EQ(rotation.ProxyFor("a.test"), 1u);
    EXPECT_EQ(rotation.ProxyFor("localhost"), std::nullopt) << "NoProxy's default";
    EXPECT_EQ(rotation.ProxyFor("a.test"), 2u);

    // Two failures, a success, two failures: never three in a row.
    EXPECT_FALSE(rotation.Failed(1));
    EXPECT_FALSE(rotation.Failed(1));
    rotation.Succeeded(1);
    EXPECT_FALSE(rotation.Failed(1));
    EXPECT_FALSE(rotation.Failed(1));
    EXPECT_TRUE(rotation.Failed(1)) << "the third in a row sets it aside";
    EXPECT_TRUE(rotation.SetAside(1));

    EXPECT_EQ(rotation.ProxyFor("a.test"), 0u);
    EXPECT_EQ(rotation.ProxyFor("a.test"), 2u);
    EXPECT_EQ(rotation.ProxyFor("a.test"), 0u);
}

TEST(ProxyRotationTest, TheRunFailsOnlyWhenEveryProxyIsSetAside)
{
    ProxyRotation rotation(ListOf(2));
    for (int i = 0; i < ProxyFailuresBeforeSetAside; ++i)
        rotation.Failed(0);
    EXPECT_FALSE(rotation.AllSetAside());
    EXPECT_EQ(rotation.ProxyFor("a.test"), 1u);
    for (int i = 0; i < ProxyFailuresBeforeSetAside; ++i)
        rotation.Failed(1);
    EXPECT_TRUE(rotation.AllSetAside());
    EXPECT_THROW(rotation.ProxyFor("a.test"), EEveryProxySetAside);
    EXPECT_EQ(rotation.ProxyFor("localhost"), std::nullopt) << "a host asked directly still is";

    ProxyRotation none(ProxySettings{});
    EXPECT_FALSE(none.AllSetAside());
    EXPECT_EQ(none.ProxyFor("a.test"), std::nullopt);
}

// A proxy asked for but unreadable never means "go direct".
TEST(ProxyRotationTest, AProxyAskedForButUnusableStopsEveryRequest)
{
    ProxyRotation broken(SettingsOf("[Proxy]\nProxy=http://p.test:99999\n"));
    EXPECT_THROW(broken.ProxyFor("a.test"), EProxySettingsUnusable);
    EXPECT_EQ(broken.ProxyFor("localhost"), std::nullopt);
}

TEST(ProxyRotationTest, AnEngineKeepsItsProxyUntilItFails)
{
    ProxySettings settings = ListOf(3);
    settings.Rotate = ProxyRotate::PerEngine;
    ProxyRotation rotation(settings);
    EXPECT_EQ(rotation.ProxyFor("g.test", 0), 0u);
    EXPECT_EQ(rotation.ProxyFor("y.test", 1), 1u);
    EXPECT_EQ(rotation.ProxyFor("g.test", 0), 0u);
    EXPECT_EQ(rotation.ProxyFor("y.test", 1), 1u);
    rotation.Failed(0);
    EXPECT_EQ(rotation.ProxyFor("g.test", 0), 2u) << "after a failure the engine moves on";
    EXPECT_EQ(rotation.ProxyFor("g.test", 0), 2u);
}
