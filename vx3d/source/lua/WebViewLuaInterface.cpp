#include "lua/WebViewLuaInterface.h"

#include <lauxlib.h>

#include <memory>
#include <new>

#include "lang/Ptr.h"
#include "lang/Saturate.h"
#include "lang/String.h"
#include "lua/LuaStackRestore.h"
#include "lua/ReturnValue.h"
#include "lua/WebViewLuaObserver.h"
#include "pf/WebView.h"

namespace lua {

const char* const WebViewLuaInterface::s_tableName = "WebView";
const char* const WebViewLuaInterface::s_metaTableName = "vantor.webview";
WebViewLuaInterface* WebViewLuaInterface::s_instance = nullptr;
framework::App* WebViewLuaInterface::s_app = nullptr;
bool WebViewLuaInterface::s_registered = false;

namespace {

// The registry key of the table that maps each live view (a light userdata of its
// address) to its script value.
char viewsKey;

// What a view's script value holds; both null once the view is deleted. Made in the
// userdata's memory, whose end Lua does not announce: endView empties it first.
struct ViewBox {
  lang::Ptr<pf::WebView> view;
  WebViewLuaObserver* observer = nullptr;
};

void pushViews(lua_State* lua) {
  lua_pushlightuserdata(lua, &viewsKey);
  lua_rawget(lua, LUA_REGISTRYINDEX);
  if (lua_istable(lua, -1)) {
    return;
  }
  lua_pop(lua, 1);
  lua_newtable(lua);
  lua_pushlightuserdata(lua, &viewsKey);
  lua_pushvalue(lua, -2);
  lua_rawset(lua, LUA_REGISTRYINDEX);
}

ViewBox* checkBox(lua_State* lua) {
  return static_cast<ViewBox*>(luaL_checkudata(lua, 1, WebViewLuaInterface::s_metaTableName));
}

// A text argument, whole, or empty text when the position holds none.
lang::String textArgument(lua_State* lua, int position) {
  return lua_isstring(lua, position) ? LuaState::wholeString(lua, position) : lang::String();
}

int intArgument(lua_State* lua, int position) {
  return lang::saturatedInt(float(lua_tonumber(lua, position)));
}

void unrefCallback(lua_State* lua, int reference) {
  if (reference >= 0) {
    luaL_unref(lua, LUA_REGISTRYINDEX, reference);
  }
}

// Ends a view: its callbacks, its registry entry, its observer and the reference its
// value held. A value already ended is left alone, so this serves "delete" and the
// finalizer alike.
void endView(lua_State* lua, ViewBox* box) {
  pf::WebView* view = box->view;
  if (!view) {
    return;
  }
  unrefCallback(lua, view->getPageLoadedCallback());
  unrefCallback(lua, view->getLinkClickedCallback());
  view->setPageLoadedCallback(-1);
  view->setLinkClickedCallback(-1);
  pushViews(lua);
  lua_pushlightuserdata(lua, view);
  lua_pushnil(lua);
  lua_rawset(lua, -3);
  lua_pop(lua, 1);
  delete box->observer;
  box->observer = nullptr;
  box->view = nullptr;
}

// Runs a method body on the view at position 1 inside the bridge's exception boundary.
template <class Body>
int viewMethod(lua_State* lua, Body body) {
  return LuaState::callNative(lua, [lua, &body]() -> int {
    pf::WebView* view = WebViewLuaInterface::checkWebView(lua);
    return body(view);
  });
}

int newView(lua_State* lua) {
  return LuaState::callNative(lua, [lua]() -> int {
    const int x = intArgument(lua, 1);
    const int y = intArgument(lua, 2);
    const int width = intArgument(lua, 3);
    const int height = intArgument(lua, 4);
    // The value exists (empty) before the view, so a failure on either side leaves
    // nothing behind.
    ViewBox* box = new (lua_newuserdata(lua, sizeof(ViewBox))) ViewBox();
    luaL_getmetatable(lua, WebViewLuaInterface::s_metaTableName);
    lua_setmetatable(lua, -2);
    pushViews(lua);
    lang::Ptr<pf::WebView> view = new pf::WebView(x, y, width, height);
    std::unique_ptr<WebViewLuaObserver> observer(new WebViewLuaObserver(lua));
    lua_pushlightuserdata(lua, view.ptr());
    lua_pushvalue(lua, -3);
    lua_rawset(lua, -3);
    lua_pop(lua, 1);
    view->setObserver(observer.get());
    box->view = view;
    box->observer = observer.release();
    return 1;
  });
}

int deleteView(lua_State* lua) {
  return LuaState::callNative(lua, [lua]() -> int {
    endView(lua, checkBox(lua));
    return 0;
  });
}

// Also reachable from scripts through "__index"; checked like every method.
int collectView(lua_State* lua) {
  endView(lua, checkBox(lua));
  return 0;
}

int show(lua_State* lua) {
  return viewMethod(lua, [](pf::WebView* view) {
    view->show();
    return 0;
  });
}

int hide(lua_State* lua) {
  return viewMethod(lua, [](pf::WebView* view) {
    view->hide();
    return 0;
  });
}

int loadPage(lua_State* lua) {
  return viewMethod(lua, [lua](pf::WebView* view) {
    view->loadUrl(textArgument(lua, 2));
    return 0;
  });
}

int loadLocalPage(lua_State* lua) {
  return viewMethod(lua, [lua](pf::WebView* view) {
    view->loadLocalUrl(textArgument(lua, 2));
    return 0;
  });
}

int reloadPage(lua_State* lua) {
  return viewMethod(lua, [](pf::WebView* view) {
    view->reload();
    return 0;
  });
}

// Stores the function at position 2 as a registry reference, or -1 for any other value;
// the reference it replaces is released.
int storeCallback(lua_State* lua, int current) {
  unrefCallback(lua, current);
  if (!lua_isfunction(lua, 2)) {
    return -1;
  }
  lua_pushvalue(lua, 2);
  return luaL_ref(lua, LUA_REGISTRYINDEX);
}

int setOnLinkClickedCallback(lua_State* lua) {
  return viewMethod(lua, [lua](pf::WebView* view) {
    view->setLinkClickedCallback(storeCallback(lua, view->getLinkClickedCallback()));
    return 0;
  });
}

int setOnPageLoadedCallback(lua_State* lua) {
  return viewMethod(lua, [lua](pf::WebView* view) {
    view->setPageLoadedCallback(storeCallback(lua, view->getPageLoadedCallback()));
    return 0;
  });
}

int allowCallsFromJavaScript(lua_State* lua) {
  return viewMethod(lua, [lua](pf::WebView* view) {
    static_cast<WebViewLuaObserver*>(view->getObserver())->setNamespace(textArgument(lua, 2));
    return 0;
  });
}

int executeJavaScript(lua_State* lua) {
  return viewMethod(lua, [lua](pf::WebView* view) {
    std::unique_ptr<lang::String> result(view->executeJavaScript(textArgument(lua, 2)));
    LuaState::pushString(lua, result ? *result : lang::String());
    return 1;
  });
}

int asyncExecuteJavaScript(lua_State* lua) {
  return viewMethod(lua, [lua](pf::WebView* view) {
    view->asyncExecuteJavaScript(textArgument(lua, 2));
    return 0;
  });
}

const luaL_Reg viewMethods[] = {
    {"delete", deleteView},
    {"show", show},
    {"hide", hide},
    {"loadPage", loadPage},
    {"loadLocalPage", loadLocalPage},
    {"reloadPage", reloadPage},
    {"setOnLinkClickedCallback", setOnLinkClickedCallback},
    {"setOnPageLoadedCallback", setOnPageLoadedCallback},
    {"allowCallsFromJavaScript", allowCallsFromJavaScript},
    {"executeJavaScript", executeJavaScript},
    {"asyncExecuteJavaScript", asyncExecuteJavaScript},
    {nullptr, nullptr},
};

const luaL_Reg tableFunctions[] = {
    {"new", newView},
    {nullptr, nullptr},
};

}  // namespace

WebViewLuaInterface::WebViewLuaInterface(framework::App* app, LuaState* state)
    : LuaObject(state), m_state(state) {
  s_app = app;
  if (pf::WebView::isWebViewSupported() && !s_registered) {
    registerTable();
  }
}

WebViewLuaInterface::~WebViewLuaInterface() {
  s_instance = nullptr;
}

void WebViewLuaInterface::registerTable() {
  lua_State* lua = m_state->interpreter();
  LuaStackRestore restore(lua);
  luaL_newmetatable(lua, s_metaTableName);
  lua_pushvalue(lua, -1);
  lua_setfield(lua, -2, "__index");
  // The finalizer ends a view still alive when the interpreter closes.
  lua_pushcfunction(lua, collectView);
  lua_setfield(lua, -2, "__gc");
  luaL_register(lua, nullptr, viewMethods);
  lua_pop(lua, 1);
  luaL_register(lua, s_tableName, tableFunctions);
  lua_pushstring(lua, "0");
  lua_setfield(lua, -2, "DONT_LOAD_PAGE");
  lua_pushstring(lua, "1");
  lua_setfield(lua, -2, "LOAD_PAGE_INTO_WEBVIEW");
  lua_pushstring(lua, "2");
  lua_setfield(lua, -2, "LOAD_PAGE_INTO_EXTERNAL_BROWSER");
  lua_pop(lua, 1);
  s_instance = this;
  s_registered = true;
}

pf::WebView* WebViewLuaInterface::checkWebView(lua_State* lua) {
  ViewBox* box = checkBox(lua);
  if (!box->view) {
    luaL_error(lua, "the web view has been deleted");
  }
  return box->view;
}

void WebViewLuaInterface::pushWebView(lua_State* lua, pf::WebView* view) {
  pushViews(lua);
  lua_pushlightuserdata(lua, view);
  lua_rawget(lua, -2);
  lua_remove(lua, -2);
}

}  // namespace lua
