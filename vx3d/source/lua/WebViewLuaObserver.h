#pragma once

// Turns the events of one web view into script calls: finished page loads and clicked
// links go to the callbacks the script set on the view, and calls from page script
// ("name(argument, ...)") go to a function inside the namespace the script allowed.
// Script errors never leave it: they are printed through lang::Debug::printf and a link
// then loads into the view.

#include <lua.h>

#include "lang/String.h"
#include "pf/WebViewObserver.h"

namespace lua {

class WebViewLuaObserver : public pf::WebViewObserver {
 public:
  explicit WebViewLuaObserver(lua_State* lua);

  void onUrlLoadCompleted(bool ok, const lang::String& url, pf::WebView* view) override;
  // 0, 1 or 2 from the script's callback; 1 without one or for any other answer.
  int onLinkClicked(const lang::String& url, pf::WebView* view) override;
  void callLuaFunction(const lang::String& call) override;

  // Dot-separated names of the table whose functions page script may call; empty
  // forbids every call.
  void setNamespace(const lang::String& name) { m_namespace = name; }
  const lang::String& getNamespace() const { return m_namespace; }

  // Links reach the script cut to this many bytes.
  static const int kMaxLinkBytes = 150;

 private:
  lua_State* m_lua;
  lang::String m_namespace;
};

}  // namespace lua
