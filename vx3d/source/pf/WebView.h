#pragma once

// An embedded web view over a screen rectangle. It reports its events to one observer
// and keeps the Lua registry references of the two script callbacks that the web-view
// script interface sets. Where the platform has no web views (as here) the view is a
// dummy: it shows nothing, and every load fails at once.

#include "lang/Object.h"
#include "lang/String.h"

namespace pf {

class WebViewImpl;
class WebViewObserver;

class WebView : public lang::Object {
 public:
  WebView(int x, int y, int width, int height);
  ~WebView() override;

  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  void loadUrl(const lang::String& url);
  void loadLocalUrl(const lang::String& path);
  void reload();
  void show();
  void hide();

  // Records this view in the observer and the observer here; null is ignored. The
  // observer is not owned.
  void setObserver(WebViewObserver* observer);
  WebViewObserver* getObserver() const;

  // The result of the page script, which the caller deletes, or null.
  lang::String* executeJavaScript(const lang::String& code);
  void asyncExecuteJavaScript(const lang::String& code);

  // Lua registry references of the script callbacks; -1 when none.
  int getPageLoadedCallback() const { return m_pageLoadedCallback; }
  void setPageLoadedCallback(int reference) { m_pageLoadedCallback = reference; }
  int getLinkClickedCallback() const { return m_linkClickedCallback; }
  void setLinkClickedCallback(int reference) { m_linkClickedCallback = reference; }

  static bool isWebViewSupported();
  // Tests of the script interface make the platform answer true; the views stay
  // dummies.
  static void setWebViewSupportedForTesting(bool supported);

 private:
  lang::Ptr<WebViewImpl> m_impl;
  int m_pageLoadedCallback;
  int m_linkClickedCallback;
};

}  // namespace pf
