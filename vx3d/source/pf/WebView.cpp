/*
 * Forwards a web view's requests to the platform implementation, passing itself along so that
 * reported loads name this view. It also keeps the two script-callback references, which stay -1
 * until the script interface sets them. Support is the platform's answer or a process-wide test
 * flag.
 */
#include "pf/WebView.h"

#include "pf/WebViewObserver.h"
#include "pf/linux/WebViewImpl.h"

namespace pf {

namespace {

// Shared by every view; once set true, isWebViewSupported answers true until it is set false.
bool g_supportedForTesting = false;

}  // namespace

WebView::WebView(int x, int y, int width, int height)
    : m_impl(new WebViewImpl(x, y, width, height)),
      m_pageLoadedCallback(-1),
      m_linkClickedCallback(-1) {}

WebView::~WebView() {}

void WebView::loadUrl(const lang::String& url) {
  m_impl->loadUrl(this, url);
}

void WebView::loadLocalUrl(const lang::String& path) {
  m_impl->loadLocalUrl(this, path);
}

void WebView::reload() {
  m_impl->reload(this);
}

void WebView::show() {
  m_impl->show();
}

void WebView::hide() {
  m_impl->hide();
}

void WebView::setObserver(WebViewObserver* observer) {
  if (!observer) {
    return;
  }
  // Written through friendship so getView answers this view; setting the same observer on another
  // view overwrites it.
  observer->m_view = this;
  m_impl->setObserver(observer);
}

WebViewObserver* WebView::getObserver() const {
  return m_impl->observer();
}

lang::String* WebView::executeJavaScript(const lang::String& code) {
  return m_impl->executeJavaScript(code);
}

void WebView::asyncExecuteJavaScript(const lang::String& code) {
  m_impl->asyncExecuteJavaScript(code);
}

bool WebView::isWebViewSupported() {
  return g_supportedForTesting || WebViewImpl::isSupported();
}

void WebView::setWebViewSupportedForTesting(bool supported) {
  g_supportedForTesting = supported;
}

}  // namespace pf
