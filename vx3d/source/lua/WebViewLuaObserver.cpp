#include "lua/WebViewLuaObserver.h"

#include <lauxlib.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "lang/Debug.h"
#include "lang/Saturate.h"
#include "lua/LuaStackRestore.h"
#include "lua/ReturnValue.h"
#include "lua/WebViewLuaInterface.h"
#include "pf/WebView.h"

namespace lua {

namespace {

void printError(lua_State* lua) {
  const char* text = lua_tostring(lua, -1);
  lang::Debug::printf("WebView Lua: %s\n", text ? text : "(error object is not a string)");
  lua_pop(lua, 1);
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    if (end == std::string::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string trim(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) {
    ++first;
  }
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) {
    --last;
  }
  return text.substr(first, last - first);
}

bool isQuote(char c) {
  return c == '"' || c == '\'';
}

// A call of page script, parsed: name(argument, ...).
struct PageCall {
  struct Argument {
    bool isString;
    std::string text;
  };

  std::vector<std::string> names;
  std::string function;
  std::vector<Argument> arguments;
};

// False for a text that is not a call: no "(", an empty name, or anything after the
// first ")".
bool parseCall(const std::string& call, PageCall& parsed) {
  const size_t open = call.find('(');
  if (open == std::string::npos || open == 0) {
    return false;
  }
  const size_t close = call.find(')', open + 1);
  if (close == std::string::npos || close != call.size() - 1) {
    return false;
  }
  parsed.function = call.substr(0, open);
  std::vector<std::string> pieces = split(call.substr(open + 1, close - open - 1), ',');
  if (pieces.size() == 1 && pieces[0].empty()) {
    pieces.clear();
  }
  for (const std::string& piece : pieces) {
    PageCall::Argument argument{false, trim(piece)};
    if (!argument.text.empty() && isQuote(argument.text[0])) {
      argument.isString = true;
      argument.text.erase(0, 1);
    }
    if (!argument.text.empty() && isQuote(argument.text.back())) {
      argument.text.pop_back();
    }
    parsed.arguments.push_back(argument);
  }
  return true;
}

// Pushes the field of the table at the index under the whole name, zero bytes included.
// A relative index moves down by the key pushed; pseudo-indices such as the globals stay.
void getField(lua_State* lua, int table, const std::string& name) {
  lua_pushlstring(lua, name.data(), name.size());
  lua_gettable(lua, table < 0 && table > LUA_REGISTRYINDEX ? table - 1 : table);
}

// Finds the function in the namespace and calls it with the arguments; runs as a
// protected call, so a missing table, a lookup that fails or an error of the function
// ends it as an error value.
int lookUpAndCall(lua_State* lua) {
  const PageCall& call = *static_cast<const PageCall*>(lua_touserdata(lua, 1));
  getField(lua, LUA_GLOBALSINDEX, call.names[0]);
  for (size_t i = 1; i < call.names.size(); ++i) {
    if (call.names[i].empty()) {
      continue;
    }
    getField(lua, -1, call.names[i]);
    lua_remove(lua, -2);
  }
  getField(lua, -1, call.function);
  for (const PageCall::Argument& argument : call.arguments) {
    if (argument.isString) {
      lua_pushlstring(lua, argument.text.data(), argument.text.size());
    } else {
      lua_pushnumber(lua, lua_Number(std::atof(argument.text.c_str())));
    }
  }
  lua_call(lua, int(call.arguments.size()), 0);
  return 0;
}

}  // namespace

WebViewLuaObserver::WebViewLuaObserver(lua_State* lua) : m_lua(lua) {}

void WebViewLuaObserver::onUrlLoadCompleted(bool ok, const lang::String& url, pf::WebView* view) {
  const int callback = view->getPageLoadedCallback();
  if (callback < 0) {
    return;
  }
  LuaStackRestore restore(m_lua);
  lua_rawgeti(m_lua, LUA_REGISTRYINDEX, callback);
  WebViewLuaInterface::pushWebView(m_lua, view);
  lua_pushboolean(m_lua, ok);
  LuaState::pushString(m_lua, url);
  if (lua_pcall(m_lua, 3, 0, 0) != 0) {
    printError(m_lua);
  }
}

int WebViewLuaObserver::onLinkClicked(const lang::String& url, pf::WebView* view) {
  const int callback = view->getLinkClickedCallback();
  if (callback < 0) {
    return LOAD_PAGE_INTO_WEBVIEW;
  }
  LuaStackRestore restore(m_lua);
  lua_rawgeti(m_lua, LUA_REGISTRYINDEX, callback);
  WebViewLuaInterface::pushWebView(m_lua, view);
  const int length = url.length() < kMaxLinkBytes ? url.length() : kMaxLinkBytes;
  lua_pushlstring(m_lua, url.c_str(), size_t(length));
  if (lua_pcall(m_lua, 2, 1, 0) != 0) {
    printError(m_lua);
    return LOAD_PAGE_INTO_WEBVIEW;
  }
  // A number, or text such as the table's "2".
  const int mode =
      lua_isnumber(m_lua, -1) ? lang::saturatedInt(float(lua_tonumber(m_lua, -1))) : -1;
  if (mode < DONT_LOAD_PAGE || mode > LOAD_PAGE_INTO_EXTERNAL_BROWSER) {
    lang::Debug::printf("WebView Lua: unknown return code from onLinkClicked()\n");
    return LOAD_PAGE_INTO_WEBVIEW;
  }
  return mode;
}

void WebViewLuaObserver::callLuaFunction(const lang::String& call) {
  if (m_namespace.length() == 0) {
    return;
  }
  PageCall parsed;
  // Both whole: cut at a zero byte, "game.web\0x" would allow the calls of game.web.
  parsed.names = split(std::string(m_namespace.c_str(), size_t(m_namespace.length())), '.');
  // Without a first name there is no table to start from.
  if (parsed.names[0].empty() ||
      !parseCall(std::string(call.c_str(), size_t(call.length())), parsed)) {
    return;
  }
  LuaStackRestore restore(m_lua);
  if (lua_cpcall(m_lua, lookUpAndCall, &parsed) != 0) {
    printError(m_lua);
  }
}

}  // namespace lua
