#pragma once

// Gives scripts embedded web views where the platform has them: the global table
// "WebView" with "new", and methods on each view (show, hide, load pages, run page
// script, callbacks). Registered at most once per process, and only when
// pf::WebView::isWebViewSupported() answers true, which it does not on this platform.
//
// A view reaches the scripts as a full userdata of its own metatable, so every method
// can tell its own views from any other value (a light userdata would pass for any
// pointer). The interface keeps each view's value in the registry from "new" to
// "delete", so dropping the value does not end the view; after "delete" the value no
// longer denotes a view and methods refuse it.

#include <lua.h>

#include "lua/LuaObject.h"
#include "lua/LuaState.h"

namespace framework {
class App;
}

namespace pf {
class WebView;
}

namespace lua {

class WebViewLuaInterface : public LuaObject {
 public:
  static const char* const s_tableName;
  static const char* const s_metaTableName;
  // The interface that registered the table; null once any interface is destroyed.
  static WebViewLuaInterface* s_instance;
  // The application given to the latest constructor; stored only.
  static framework::App* s_app;

  WebViewLuaInterface(framework::App* app, LuaState* state);
  ~WebViewLuaInterface() override;

  // The live view at stack position 1. Any value that is not one of these views raises
  // the Lua argument error; a deleted view raises a script error.
  static pf::WebView* checkWebView(lua_State* lua);
  // Pushes the script value of a live view, or nil.
  static void pushWebView(lua_State* lua, pf::WebView* view);

  static bool isRegistered() { return s_registered; }

 private:
  void registerTable();

  static bool s_registered;
  LuaState* m_state;
};

}  // namespace lua
