#pragma once

// This platform has no embedded web view: the view shows nothing, runs no page script,
// and reports every load as failed, at once, to its observer.

#include "lang/Object.h"
#include "lang/String.h"

namespace pf {

class WebView;
class WebViewObserver;

class WebViewImpl : public lang::Object {
 public:
  // The rectangle is ignored.
  WebViewImpl(int x, int y, int width, int height);

  void loadUrl(WebView* view, const lang::String& url);
  void loadLocalUrl(WebView* view, const lang::String& path);
  void reload(WebView* view);
  void show() {}
  void hide() {}
  void setObserver(WebViewObserver* observer) { m_observer = observer; }
  WebViewObserver* observer() const { return m_observer; }
  lang::String* executeJavaScript(const lang::String&) { return nullptr; }
  void asyncExecuteJavaScript(const lang::String&) {}

  static bool isSupported() { return false; }

 private:
  void reportFailedLoad(WebView* view);

  WebViewObserver* m_observer;
};

}  // namespace pf
