/*
 * Every load fails synchronously: loadUrl, loadLocalUrl and reload report failure to the observer
 * before they return.
 */
#include "pf/linux/WebViewImpl.h"

#include "pf/WebViewObserver.h"

namespace pf {

WebViewImpl::WebViewImpl(int, int, int, int) : m_observer(nullptr) {}

void WebViewImpl::loadUrl(WebView* view, const lang::String&) {
  reportFailedLoad(view);
}

void WebViewImpl::loadLocalUrl(WebView* view, const lang::String&) {
  reportFailedLoad(view);
}

void WebViewImpl::reload(WebView* view) {
  reportFailedLoad(view);
}

void WebViewImpl::reportFailedLoad(WebView* view) {
  if (m_observer) {
    // The reported address is empty, not the requested one; with no observer set, nothing is
    // reported.
    m_observer->onUrlLoadCompleted(false, lang::String(), view);
  }
}

}  // namespace pf
