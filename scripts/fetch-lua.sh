#!/usr/bin/env bash
# Fetches Lua 5.1.5 from Debian's source package without touching the machine's
# apt configuration, applies Debian's vararg stack fix and our own pattern-matcher
# bounds, and configures luaconf.h for single-precision numbers. The result lands in
# DEPS/lua5.1 and is reused while its stamp carries the current version of these edits.
set -euo pipefail

deps="$1"
target="$deps/lua5.1"
stamp="$target/.configured"
# Raise this whenever the edits below change, so existing deps folders are prepared again.
version="vx-lua-4"
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && exit 0

work="$deps/lua-fetch"
rm -rf "$work" "$target"
mkdir -p "$work/sources" "$work/lists/partial" "$work/download"

# A private deb-src list for the same archive and suites as the machine's own.
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$work/sources/debian-src.sources"
else
  sed -n -e 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list > "$work/sources/debian-src.list"
fi

apt_private=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$work/sources"
  -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o "Debug::NoLocking=1")
apt-get "${apt_private[@]}" update -q
(cd "$work/download" && apt-get "${apt_private[@]}" source --download-only lua5.1)

orig=$(ls "$work"/download/lua5.1_*.orig.tar.gz | head -n 1)
debian_tar=$(ls "$work"/download/lua5.1_*.debian.tar.* | head -n 1)
mkdir -p "$work/upstream" "$work/debian"
tar -xzf "$orig" -C "$work/upstream" --strip-components=1
tar -xf "$debian_tar" -C "$work/debian"

# Debian's fix for the stack check of vararg functions.
patch_file=$(ls "$work"/debian/debian/patches/*stack-overflow-in-vararg* 2>/dev/null | head -n 1 || true)
if [ -n "$patch_file" ]; then
  patch -d "$work/upstream" -p1 < "$patch_file"
else
  echo "fetch-lua: Debian's vararg patch was not found" >&2
  exit 1
fi

conf="$work/upstream/src/luaconf.h"
python3 - "$conf" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path).read()
edits = [
    (r'#define LUA_NUMBER\s+double', '#define LUA_NUMBER\tfloat'),
    (r'#define LUA_NUMBER_SCAN\s+"%lf"', '#define LUA_NUMBER_SCAN\t\t"%f"'),
    (r'#define LUA_NUMBER_FMT\s+"%\.14g"', '#define LUA_NUMBER_FMT\t\t"%.7g"'),
    (r'#define lua_str2number\(s,p\)\s+strtod\(\(s\), \(p\)\)', '#define lua_str2number(s,p)\tstrtof((s), (p))'),
    (r'#define luai_nummod\(a,b\)\s+\(\(a\) - floor\(\(a\)/\(b\)\)\*\(b\)\)', '#define luai_nummod(a,b)\t((a) - floorf((a)/(b))*(b))'),
    (r'#define luai_numpow\(a,b\)\s+\(pow\(a,b\)\)', '#define luai_numpow(a,b)\t(powf(a,b))'),
]
for pattern, replacement in edits:
    text, count = re.subn(pattern, replacement, text)
    if count != 1:
        sys.exit("luaconf.h: expected one match of " + pattern)
open(path, 'w').write(text)
PY

# The pattern matcher recurses once per pattern item and backtracks without limit, so
# one call from a script could overflow the C stack or run for hours. Cap its depth
# with the error later Lua versions give, and count its steps (and those of rep, plain
# find, string comparison, string interning and reading numbers from strings) against the
# instruction-count hook like the interpreter's own instructions, so that a budget set
# through the hook bounds them.
debughdr="$work/upstream/src/ldebug.h"
python3 - "$debughdr" <<'PY'
import sys
path = sys.argv[1]
text = open(path).read()
old = '#define resethookcount(L)\t(L->hookcount = L->basehookcount)\n'
new = old + (
    '\n'
    '/* charges n units of work done outside the VM to the count hook; the hook runs at\n'
    '   the next instruction once they use up its count */\n'
    '#define luaG_chargework(L,n) \\\n'
    '  ((L)->hookcount = !((L)->hookmask & LUA_MASKCOUNT) ? (L)->hookcount : \\\n'
    '   (n) >= (L)->hookcount ? 1 : (L)->hookcount - (n))\n')
if text.count(old) != 1:
    sys.exit("ldebug.h: expected one match of " + old)
open(path, 'w').write(text.replace(old, new))
PY
python3 - "$work/upstream/src/lstring.c" "$work/upstream/src/lvm.c" "$work/upstream/src/lapi.c" <<'PY'
import sys
number = ('  luaG_chargework(L, ttisstring(o) ? 1 + (int)(tsvalue(o)->len >> 6) : 0);\n')
edits = {
    sys.argv[1]: [
        ('#include "lstate.h"\n', '#include "ldebug.h"\n#include "lstate.h"\n', 1),
        ('    TString *ts = rawgco2ts(o);\n',
         '    TString *ts = rawgco2ts(o);\n'
         '    luaG_chargework(L, ts->tsv.len == l ? 1 + (int)(l >> 6) : 1);\n', 1),
    ],
    sys.argv[2]: [
        ('    return l_strcmp(rawtsvalue(l), rawtsvalue(r)) < 0;\n',
         '    return luaG_chargework(L, 1 + (int)(tsvalue(l)->len >> 6)),\n'
         '           l_strcmp(rawtsvalue(l), rawtsvalue(r)) < 0;\n', 1),
        ('    return l_strcmp(rawtsvalue(l), rawtsvalue(r)) <= 0;\n',
         '    return luaG_chargework(L, 1 + (int)(tsvalue(l)->len >> 6)),\n'
         '           l_strcmp(rawtsvalue(l), rawtsvalue(r)) <= 0;\n', 1),
        ('  TValue tempb, tempc;\n  const TValue *b, *c;\n',
         '  TValue tempb, tempc;\n  const TValue *b, *c;\n'
         '  luaG_chargework(L, 1 + (int)((ttisstring(rb) ? tsvalue(rb)->len : 0) >> 6) +\n'
         '                     (int)((ttisstring(rc) ? tsvalue(rc)->len : 0) >> 6));\n', 1),
    ],
    sys.argv[3]: [
        ('  const TValue *o = index2adr(L, idx);\n  return tonumber(o, &n);\n',
         '  const TValue *o = index2adr(L, idx);\n' + number + '  return tonumber(o, &n);\n', 1),
        ('  const TValue *o = index2adr(L, idx);\n  if (tonumber(o, &n))',
         '  const TValue *o = index2adr(L, idx);\n' + number + '  if (tonumber(o, &n))', 2),
    ],
}
for path, changes in edits.items():
    text = open(path).read()
    for old, new, expected in changes:
        count = text.count(old)
        if count != expected:
            sys.exit("%s: expected %d matches of %r, found %d" % (path, expected, old, count))
        text = text.replace(old, new)
    open(path, 'w').write(text)
PY
strlib="$work/upstream/src/lstrlib.c"
python3 - "$strlib" <<'PY'
import sys
path = sys.argv[1]
text = open(path).read()
edits = [
    ('#include "lualib.h"\n',
     '#include "lualib.h"\n'
     '\n'
     '#include "ldebug.h"\n'
     '#include "ldo.h"\n'
     '#include "lstate.h"\n'
     '\n'
     '/* maximum recursion depth of the pattern matcher */\n'
     '#define MAXCCALLS 200\n'
     '\n'
     '/* n units of work of a library loop, counted like VM instructions */\n'
     'static void count_steps (lua_State *L, int n) {\n'
     '  if ((L->hookmask & LUA_MASKCOUNT) && (L->hookcount -= n) <= 0) {\n'
     '    resethookcount(L);\n'
     '    luaD_callhook(L, LUA_HOOKCOUNT, -1);\n'
     '  }\n'
     '}\n'
     '\n'
     '#define count_step(L)\tcount_steps(L, 1)\n', 1),
    ('  while (n-- > 0)\n    luaL_addlstring(&b, s, l);\n',
     '  while (n-- > 0) {\n    luaL_addlstring(&b, s, l);\n    count_step(L);\n  }\n', 1),
    ('  lua_State *L;\n  int level;  /* total number of captures (finished or unfinished) */\n',
     '  lua_State *L;\n  int matchdepth;  /* control for recursive depth */\n'
     '  int level;  /* total number of captures (finished or unfinished) */\n', 1),
    ('static const char *match (MatchState *ms, const char *s, const char *p);\n',
     'static const char *match (MatchState *ms, const char *s, const char *p);\n'
     'static const char *do_match (MatchState *ms, const char *s, const char *p);\n', 1),
    ('static const char *match (MatchState *ms, const char *s, const char *p) {\n'
     '  init: /* using goto\'s to optimize tail recursion */\n',
     'static const char *do_match (MatchState *ms, const char *s, const char *p) {\n'
     '  init: /* using goto\'s to optimize tail recursion */\n'
     '  count_step(ms->L);\n', 1),
    ('    while (++s < ms->src_end) {\n',
     '    while (++s < ms->src_end) {\n      count_step(ms->L);\n', 1),
    ('    const char *s2 = lmemfind(s+init, l1-init, p, l2);\n',
     '    const char *s2;\n'
     '    count_steps(L, 1 + (int)((l1-init) >> 6));\n'
     '    s2 = lmemfind(s+init, l1-init, p, l2);\n', 1),
    ('\n\n\nstatic const char *lmemfind (',
     '\n\n\nstatic const char *match (MatchState *ms, const char *s, const char *p) {\n'
     '  const char *res;\n'
     '  if (ms->matchdepth-- == 0)\n'
     '    luaL_error(ms->L, "pattern too complex");\n'
     '  res = do_match(ms, s, p);\n'
     '  ms->matchdepth++;\n'
     '  return res;\n'
     '}\n'
     '\n\n\nstatic const char *lmemfind (', 1),
    ('  ms.L = L;\n', '  ms.L = L;\n  ms.matchdepth = MAXCCALLS;\n', 3),
]
for old, new, expected in edits:
    count = text.count(old)
    if count != expected:
        sys.exit("lstrlib.c: expected %d matches of %r, found %d" % (expected, old, count))
    text = text.replace(old, new)
open(path, 'w').write(text)
PY

mv "$work/upstream" "$target"
rm -rf "$work"
echo "$version" > "$stamp"
echo "fetch-lua: Lua sources ready in $target"
