// The web view of this platform is a dummy: not supported, shows nothing, and reports
// every load as failed at once to its observer.

#include "pf/WebView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lang/Ptr.h"
#include "pf/WebViewObserver.h"

namespace {

// Logs each load report as loaded or failed, the url in brackets, and whether the view passed in
// is the one bound by setObserver.
class LoggingObserver : public pf::WebViewObserver {
 public:
  void onUrlLoadCompleted(bool ok, const lang::String& url, pf::WebView* view) override {
    log.push_back(std::string(ok ? "loaded " : "failed ") + "[" + url.c_str() + "]" +
                  (view == getView() ? " own view" : " other view"));
  }
  // Interface stubs; these tests check only the load reports.
  int onLinkClicked(const lang::String&, pf::WebView*) override { return 1; }
  void callLuaFunction(const lang::String&) override {}

  std::vector<std::string> log;
};

TEST(WebViewTest, IsNotSupportedUnlessATestSaysSo) {
  EXPECT_FALSE(pf::WebView::isWebViewSupported());
  // The switch is static, and the test turns it off again so later tests see the default.
  pf::WebView::setWebViewSupportedForTesting(true);
  EXPECT_TRUE(pf::WebView::isWebViewSupported());
  pf::WebView::setWebViewSupportedForTesting(false);
  EXPECT_FALSE(pf::WebView::isWebViewSupported());
}

TEST(WebViewTest, EveryLoadFailsAtOnceToTheObserver) {
  lang::Ptr<pf::WebView> view = new pf::WebView(1, 2, 300, 200);
  // A load with no observer set must pass without a report.
  view->loadUrl("http://example.com");  // no observer yet: nothing to tell
  LoggingObserver observer;
  view->setObserver(&observer);
  EXPECT_EQ(view.ptr(), observer.getView());
  EXPECT_EQ(&observer, view->getObserver());
  view->loadUrl("http://example.com");
  view->loadLocalUrl("index.html");
  view->reload();
  // Three loads give three identical reports: a failure with an empty url rather than the
  // requested one, each naming this view.
  EXPECT_EQ(std::vector<std::string>(3, "failed [] own view"), observer.log);
}

TEST(WebViewTest, ANullObserverIsIgnored) {
  lang::Ptr<pf::WebView> view = new pf::WebView(0, 0, 0, 0);
  LoggingObserver observer;
  view->setObserver(&observer);
  // setObserver(nullptr) keeps the previous observer instead of clearing it.
  view->setObserver(nullptr);
  EXPECT_EQ(&observer, view->getObserver());
}

TEST(WebViewTest, RunsNoPageScriptAndStartsWithoutCallbacks) {
  lang::Ptr<pf::WebView> view = new pf::WebView(0, 0, 10, 10);
  // A value of -1 means no Lua callback is registered.
  EXPECT_EQ(-1, view->getPageLoadedCallback());
  EXPECT_EQ(-1, view->getLinkClickedCallback());
  // The result goes into a unique_ptr so any returned string would be freed; here it is null.
  std::unique_ptr<lang::String> result(view->executeJavaScript("1 + 1"));
  EXPECT_EQ(nullptr, result.get());
  view->asyncExecuteJavaScript("1 + 1");
  view->show();
  view->hide();
  // The callback ids are stored and returned as given, even though no page ever loads.
  view->setPageLoadedCallback(4);
  view->setLinkClickedCallback(5);
  EXPECT_EQ(4, view->getPageLoadedCallback());
  EXPECT_EQ(5, view->getLinkClickedCallback());
}

}  // namespace
