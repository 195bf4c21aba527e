#pragma once

// Receives the events of a web view: finished page loads, clicked links and calls that
// page script makes into the game. The script interface's observer turns them into
// script calls.

#include "lang/String.h"

namespace pf {

class WebView;

class WebViewObserver {
 public:
  // What a clicked link does, as onLinkClicked answers.
  enum LoadMode {
    DONT_LOAD_PAGE = 0,
    LOAD_PAGE_INTO_WEBVIEW = 1,
    LOAD_PAGE_INTO_EXTERNAL_BROWSER = 2
  };

  WebViewObserver() : m_view(nullptr) {}
  virtual ~WebViewObserver() {}

  virtual void onUrlLoadCompleted(bool ok, const lang::String& url, WebView* view) = 0;
  // The load mode for the link.
  virtual int onLinkClicked(const lang::String& url, WebView* view) = 0;
  virtual void callLuaFunction(const lang::String& call) = 0;

  WebView* getView() const { return m_view; }

 private:
  friend class WebView;
  // Set by WebView::setObserver; not counted.
  WebView* m_view;
};

}  // namespace pf
