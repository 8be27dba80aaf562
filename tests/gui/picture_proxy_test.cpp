// The security image's requests go through the proxy of the settings: Qt's proxy
// factory answers each address as the page fetches would route it.
#include "gui/picture_proxy.h"

#include <QNetworkProxyFactory>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QNetworkProxy ProxyFor(const char* url)
{
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(QUrl(url)));
    return proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::DefaultProxy) : proxies.front();
}

ProxySettings SettingsWith(const std::string& proxyUrl)
{
    ProxySettings settings;
    ProxyAddress proxy;
    std::string problem;
    EXPECT_TRUE(ParseProxyUrl(proxyUrl, proxy, problem)) << problem;
    settings.Proxies.push_back(proxy);
    settings.NoProxy = {".intranet.test"};
    return settings;
}

class PictureProxy : public testing::Test {
protected:
    ~PictureProxy() override { QNetworkProxyFactory::setApplicationProxyFactory(nullptr); }
};

} // namespace

TEST_F(PictureProxy, AnHttpProxyWithItsCredentials)
{
    RoutePicturesThroughProxy(SettingsWith("http://us%40er:p%3Ass@proxy.test:3128"));
    const QNetworkProxy proxy = ProxyFor("http://captcha.test/image?id=1");
    EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(proxy.hostName(), "proxy.test");
    EXPECT_EQ(proxy.port(), 3128);
    EXPECT_EQ(proxy.user(), "us@er");
    EXPECT_EQ(proxy.password(), "p:ss");
}

TEST_F(PictureProxy, SocksAndTheHostsAskedDirectly)
{
    RoutePicturesThroughProxy(SettingsWith("socks5h://[::1]:1080"));
    const QNetworkProxy proxy = ProxyFor("https://captcha.test/image");
    EXPECT_EQ(proxy.type(), QNetworkProxy::Socks5Proxy);
    EXPECT_EQ(proxy.hostName(), "::1");
    EXPECT_EQ(proxy.port(), 1080);
    EXPECT_EQ(ProxyFor("http://img.intranet.test/x").type(), QNetworkProxy::NoProxy);

    RoutePicturesThroughProxy(ProxySettings{});
    EXPECT_EQ(ProxyFor("http://captcha.test/image").type(), QNetworkProxy::NoProxy);
}
