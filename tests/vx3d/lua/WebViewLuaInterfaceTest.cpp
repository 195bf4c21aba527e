// The web-view script interface, driven through this platform's dummy views with the
// platform's support answer made true. The table is registered once per process, so the
// tests share one interpreter.

#include "lua/WebViewLuaInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lang/Ptr.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/WebViewLuaObserver.h"
#include "pf/WebView.h"
#include "support/Failures.h"

namespace {

using vxtest::messageOf;

// The global is pushed, its type name read, and the value popped, so the stack stays balanced.
std::string typeOfGlobal(lua::LuaState* state, const char* name) {
  lua_State* lua = state->interpreter();
  lua_getglobal(lua, name);
  std::string type = lua_typename(lua, lua_type(lua, -1));
  lua_pop(lua, 1);
  return type;
}

class WebViewLuaInterfaceTest : public ::testing::Test {
 protected:
  // The support flag is true only while the interface is constructed; WebViewLuaUnsupportedTest
  // shows that with it false no WebView global is made.
  static void SetUpTestSuite() {
    pf::WebView::setWebViewSupportedForTesting(true);
    state = new lua::LuaState();
    // The app pointer is only stored and compared by these tests, never called through.
    app = reinterpret_cast<framework::App*>(&appStandIn);
    webView = new lua::WebViewLuaInterface(app, state);
    pf::WebView::setWebViewSupportedForTesting(false);
  }
  static void TearDownTestSuite() {
    // The interface is deleted before the interpreter is released.
    delete webView;
    webView = nullptr;
    // Views still alive end with the interpreter.
    state = nullptr;
  }

  void run(const std::string& source) {
    state->compile(source.c_str(), int(source.size()), "webview", nullptr);
  }

  // The message of the script error that running the source raises.
  std::string errorOf(const std::string& source) {
    try {
      run(source);
    } catch (const lang::Throwable& e) {
      return messageOf(e);
    }
    return "no error";
  }

  std::string global(const char* name) { return state->globals()->getString(name).c_str(); }

  // The engine object behind the view in the named global.
  pf::WebView* viewOf(const char* name) {
    // The stack is cleared so the global sits at index 1 for checkWebView; the check that top was
    // 0 shows the tests left nothing on the stack.
    lua_State* lua = state->interpreter();
    const int top = lua_gettop(lua);
    lua_settop(lua, 0);
    lua_getglobal(lua, name);
    pf::WebView* view = lua::WebViewLuaInterface::checkWebView(lua);
    lua_settop(lua, 0);
    EXPECT_EQ(0, top);
    return view;
  }

  lua::WebViewLuaObserver* observerOf(const char* name) {
    // The cast relies on the interface having installed a WebViewLuaObserver on each view it
    // created.
    return static_cast<lua::WebViewLuaObserver*>(viewOf(name)->getObserver());
  }

  // These members are static because the table is registered once per process, so every test in
  // the suite uses this one interpreter.
  static lang::Ptr<lua::LuaState> state;
  static lua::WebViewLuaInterface* webView;
  static framework::App* app;
  static int appStandIn;
};

lang::Ptr<lua::LuaState> WebViewLuaInterfaceTest::state;
lua::WebViewLuaInterface* WebViewLuaInterfaceTest::webView = nullptr;
framework::App* WebViewLuaInterfaceTest::app = nullptr;
int WebViewLuaInterfaceTest::appStandIn = 0;

TEST(WebViewLuaUnsupportedTest, LeavesNoGlobalWhereThePlatformHasNoWebViews) {
  lang::Ptr<lua::LuaState> state = new lua::LuaState();
  {
    // Built on a fresh interpreter with a null app, without setting the support flag true.
    lua::WebViewLuaInterface unsupported(nullptr, state);
    EXPECT_EQ("nil", typeOfGlobal(state, "WebView"));
    EXPECT_EQ(nullptr, lua::WebViewLuaInterface::s_app);
  }
  // Once the interface is destroyed, s_instance is null again.
  EXPECT_EQ(nullptr, lua::WebViewLuaInterface::s_instance);
}

TEST_F(WebViewLuaInterfaceTest, RegistersTheTableOnceWithItsLoadModes) {
  EXPECT_TRUE(lua::WebViewLuaInterface::isRegistered());
  EXPECT_EQ(webView, lua::WebViewLuaInterface::s_instance);
  EXPECT_EQ(app, lua::WebViewLuaInterface::s_app);
  run("modes = WebView.DONT_LOAD_PAGE .. WebView.LOAD_PAGE_INTO_WEBVIEW .. "
      "WebView.LOAD_PAGE_INTO_EXTERNAL_BROWSER .. type(WebView.new)");
  // The three load modes are 0, 1 and 2, and new is a function.
  EXPECT_EQ("012function", global("modes"));
  // A later interface, even on another interpreter, registers nothing.
  pf::WebView::setWebViewSupportedForTesting(true);
  lang::Ptr<lua::LuaState> other = new lua::LuaState();
  {
    // The second interface makes no global and clears s_app while it lives, so both statics are
    // restored below for later tests of the shared suite.
    lua::WebViewLuaInterface second(nullptr, other);
    EXPECT_EQ("nil", typeOfGlobal(other, "WebView"));
    EXPECT_EQ(nullptr, lua::WebViewLuaInterface::s_app);
  }
  pf::WebView::setWebViewSupportedForTesting(false);
  lua::WebViewLuaInterface::s_app = app;
  lua::WebViewLuaInterface::s_instance = webView;
}

TEST_F(WebViewLuaInterfaceTest, MethodsTakeOnlyTheirOwnViews) {
  // A light userdata (the address in a script object's key 0 is one), another full
  // userdata, a table and nothing at all are refused with the argument error.
  state->pushLightUserData(&appStandIn);
  lua_setglobal(state->interpreter(), "pointer");
  run("view = WebView.new(0, 0, 100, 100)");
  const struct {
    const char* call;
    const char* expected;
  } cases[] = {
      {"view.show(pointer)", "bad argument #1 to 'show' (vantor.webview expected, got userdata)"},
      {"view.hide(io.stdout)", "bad argument #1 to 'hide' (vantor.webview expected, got userdata)"},
      {"view.loadPage({}, 'x')",
       "bad argument #1 to 'loadPage' (vantor.webview expected, got table)"},
      {"view.executeJavaScript()",
       "bad argument #1 to 'executeJavaScript' (vantor.webview expected, got no value)"},
      {"view.delete(1)", "bad argument #1 to 'delete' (vantor.webview expected, got number)"},
      {"view.__gc(pointer)", "bad argument #1 to '__gc' (vantor.webview expected, got userdata)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    const std::string message = errorOf(c.call);
    // find rather than equality, because the message carries more than the argument error.
    EXPECT_NE(std::string::npos, message.find(c.expected)) << message;
  }
  // Each refused call leaves the stack empty.
  EXPECT_EQ(0, state->top());
  // Views are deleted at the end of each test, so none outlives it in the shared interpreter.
  run("view:delete()");
}

TEST_F(WebViewLuaInterfaceTest, ADeletedViewIsRefusedAndDeletedOnce) {
  // A second delete and a __gc after delete raise no error.
  run("view = WebView.new(0, 0, 10, 10) view:delete() view:delete() view.__gc(view)");
  const char* calls[] = {"view:show()", "view:loadPage('x')", "view:reloadPage()",
                         "view:executeJavaScript('1')"};
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    const std::string message = errorOf(call);
    EXPECT_NE(std::string::npos, message.find("the web view has been deleted")) << message;
  }
}

TEST_F(WebViewLuaInterfaceTest, PageLoadsReachTheCallbackWithTheViewItself) {
  // new accepts a string, nil, 1e30 and -5 as its arguments; the dummy view reports each of
  // loadPage, loadLocalPage and reloadPage as a failed load with an empty url.
  run("loads = ''\n"
      "view = WebView.new('a', nil, 1e30, -5)\n"
      "view:show() view:hide()\n"
      "view:setOnPageLoadedCallback(function(v, ok, url)\n"
      "  loads = loads .. tostring(rawequal(v, view)) .. ',' .. tostring(ok) .. ',[' .. url .. "
      "'];'\n"
      "end)\n"
      "view:loadPage('http://example.com') view:loadLocalPage() view:reloadPage()\n"
      "result = '[' .. view:executeJavaScript('1 + 1') .. ']'\n"
      "view:asyncExecuteJavaScript('1 + 1')\n");
  EXPECT_EQ("true,false,[];true,false,[];true,false,[];", global("loads"));
  // executeJavaScript on the dummy view returns an empty string.
  EXPECT_EQ("[]", global("result"));
  // Any value that is not a function clears the callback.
  run("view:setOnPageLoadedCallback(42) view:reloadPage()");
  EXPECT_EQ("true,false,[];true,false,[];true,false,[];", global("loads"));
  // A cleared callback is stored as -1.
  EXPECT_EQ(-1, viewOf("view")->getPageLoadedCallback());
  run("view:delete()");
}

TEST_F(WebViewLuaInterfaceTest, LinkCallbacksAnswerTheLoadMode) {
  run("view = WebView.new(0, 0, 10, 10)");
  pf::WebView* view = viewOf("view");
  lua::WebViewLuaObserver* observer = observerOf("view");
  // With no callback the answer is 1, the mode that loads into the web view.
  EXPECT_EQ(1, observer->onLinkClicked("http://example.com", view));  // no callback
  const struct {
    const char* body;
    int mode;
  } cases[] = {
      {"return WebView.LOAD_PAGE_INTO_EXTERNAL_BROWSER", 2},
      {"return WebView.DONT_LOAD_PAGE", 0},
      {"return 0", 0},
      {"return 2.5", 2},
      {"return 7", 1},
      {"return -1", 1},
      {"return 'x'", 1},
      {"return", 1},
      {"error('broken')", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    run(std::string("view:setOnLinkClickedCallback(function(v, url) ") + c.body + " end)");
    EXPECT_EQ(c.mode, observer->onLinkClicked("http://example.com", view));
    // The stack stays empty even when the callback raises an error.
    EXPECT_EQ(0, state->top());
  }
  run("view:setOnLinkClickedCallback(function(v, url) link = url seen = rawequal(v, view) end)");
  const std::string longLink = "http://example.com/" + std::string(200, 'x');
  observer->onLinkClicked(longLink.c_str(), view);
  // A 219-byte link reaches the callback cut to its first 150 bytes.
  EXPECT_EQ(longLink.substr(0, 150), global("link"));
  // 19 bytes of prefix plus 131 is exactly 150, which passes whole.
  const std::string shortLink = "http://example.com/" + std::string(131, 'y');  // 150 bytes
  observer->onLinkClicked(shortLink.c_str(), view);
  EXPECT_EQ(shortLink, global("link"));
  EXPECT_TRUE(state->globals()->getBoolean("seen"));
  run("view:delete()");
}

TEST_F(WebViewLuaInterfaceTest, PageScriptCallsFunctionsOfTheAllowedNamespace) {
  run("game = {web = {}}\n"
      "function game.web.record(...)\n"
      "  local t = {}\n"
      "  for i = 1, select('#', ...) do\n"
      "    local a = select(i, ...)\n"
      "    t[#t + 1] = type(a) .. ':' .. tostring(a)\n"
      "  end\n"
      "  log = log .. '(' .. table.concat(t, ',') .. ')'\n"
      "end\n"
      "function game.web.fail() error('from page') end\n"
      "view = WebView.new(0, 0, 10, 10)");
  lua::WebViewLuaObserver* observer = observerOf("view");
  const struct {
    const char* nameSpace;
    const char* call;
    const char* log;
  } cases[] = {
      {"", "record(1)", ""},
      {"game.web", "record(3, 'level1')", "(number:3,string:level1)"},
      {"game.web", "record()", "()"},
      {"game.web", "record( )", "(number:0)"},
      {"game.web", "record(,)", "(number:0,number:0)"},
      {"game.web", "record(\"a b\" ,  'c')", "(string:a b,string:c)"},
      {"game.web", "record('open)", "(string:open)"},
      {"game.web", "record(12')", "(number:12)"},
      {"game.web", "record(x)", "(number:0)"},
      {"game.web", "record(1) x", ""},
      {"game.web", "(1)", ""},
      {"game.web", "record", ""},
      {"game..web", "record(2)", "(number:2)"},
      {".web", "record(1)", ""},
      {".", "record(1)", ""},
      {"nosuch.web", "record(1)", ""},
      {"game.nosuch", "record(1)", ""},
      {"game.web", "missing(1)", ""},
      {"game.web", "fail()", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.nameSpace) + " " + c.call);
    run(std::string("log = '' view:allowCallsFromJavaScript('") + c.nameSpace + "')");
    EXPECT_EQ(c.nameSpace, std::string(observer->getNamespace().c_str()));
    // A value is pushed below the call so the check can show that callLuaFunction leaves the stack
    // as it found it, even for a missing or failing function.
    state->pushString("below");
    observer->callLuaFunction(c.call);
    EXPECT_EQ(1, state->top());
    state->pop(1);
    EXPECT_EQ(c.log, global("log"));
  }
  run("view:allowCallsFromJavaScript()");
  EXPECT_EQ("", std::string(observer->getNamespace().c_str()));

  // A namespace and a page call are read whole: cut at the zero byte, each would reach
  // game.web.record.
  run("log = '' view:allowCallsFromJavaScript('game.web\\0x')");
  const lang::String allowed = observer->getNamespace();
  EXPECT_EQ(std::string("game.web\0x", 10), std::string(allowed.c_str(), size_t(allowed.length())));
  observer->callLuaFunction("record(1)");
  EXPECT_EQ("", global("log"));
  // A field whose key holds the zero byte lets the whole namespace resolve, and then the call
  // reaches record.
  run("game['web\\0x'] = {record = game.web.record}");
  observer->callLuaFunction("record(2)");
  EXPECT_EQ("(number:2)", global("log"));
  run("log = '' view:allowCallsFromJavaScript('game.web')");
  lang::String cutCall;
  // 11 bytes with a zero inside; the call is not made.
  cutCall.assign("record(3)\0x", 11);
  observer->callLuaFunction(cutCall);
  EXPECT_EQ("", global("log"));
  run("view:delete()");
}

TEST_F(WebViewLuaInterfaceTest, ADroppedViewLivesUntilDeleted) {
  run("called = 0 view = WebView.new(0, 0, 10, 10)\n"
      "view:setOnPageLoadedCallback(function(v) called = called + 1 keep = v end)");
  pf::WebView* view = viewOf("view");
  // The script drops its only global reference and collects twice.
  run("view = nil collectgarbage('collect') collectgarbage('collect')");
  // The reload still runs the callback, which receives the view as v and keeps it in keep.
  view->reload();
  EXPECT_EQ(1.0f, state->globals()->getNumber("called"));
  // Deleting through keep releases the view before the next test.
  run("keep:delete() keep = nil collectgarbage('collect')");
}

}  // namespace
