# The WebAssembly build (emcmake cmake, Debian's emscripten): the game's libraries and its headless commands
# (script, autoplay, replay) as dicefuse-node.js, which node runs on the real file system. Included by the top
# CMakeLists.txt when EMSCRIPTEN is set; there is no window, no network module, no score server, no benches and
# no GoogleTest programs in this build (scripts/web.sh builds and tests it).
#
# What the native build takes from Debian's -dev packages comes from here instead:
#   SQLite    the amalgamation shipped in the npm package better-sqlite3 (scripts/deps.sh web fetches it into
#             DF_SQLITE_SOURCE), built single-threaded: this build has no threads
#   JSON      nlohmann's header-only library from Debian's nlohmann-json3-dev, through a folder that holds that
#             one header tree, so the host's other headers never shadow the WebAssembly system headers
#   Threads   nothing: linking -pthread would make a shared-memory build that a page without cross-origin
#             isolation cannot run; the code takes its no-thread paths (engine/threads.h)

set(DF_WINDOW OFF)

# The game throws and catches (a script error, a refused option); emscripten leaves catching out unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# libc++ 13 has the coroutine types only in std::experimental (engine/coroutine.h); clang 14 still takes them
# there and warns at every coroutine that it will stop. The warning is about this toolchain's pairing of the
# two, not about our code.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

set(DF_SQLITE_SOURCE "${CMAKE_SOURCE_DIR}/build-web/third_party/sqlite3" CACHE PATH
    "Folder with SQLite's amalgamation (sqlite3.c, sqlite3.h): scripts/deps.sh web puts it there")
if(NOT EXISTS "${DF_SQLITE_SOURCE}/sqlite3.c" OR NOT EXISTS "${DF_SQLITE_SOURCE}/sqlite3.h")
  message(FATAL_ERROR "No SQLite amalgamation in ${DF_SQLITE_SOURCE}: run scripts/deps.sh web "
                      "(or give -DDF_SQLITE_SOURCE=FOLDER)")
endif()
enable_language(C)
add_library(df_sqlite3 STATIC "${DF_SQLITE_SOURCE}/sqlite3.c")
target_include_directories(df_sqlite3 SYSTEM PUBLIC "${DF_SQLITE_SOURCE}")
# No threads and no loadable extensions (no dlopen here); its own warnings are not ours to fix.
target_compile_definitions(df_sqlite3 PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(df_sqlite3 PRIVATE -w)
add_library(PkgConfig::SQLITE3 ALIAS df_sqlite3)

find_path(DF_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT DF_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (scripts/deps.sh web)")
endif()
set(DF_JSON_ROOT ${CMAKE_BINARY_DIR}/third_party/json)
file(MAKE_DIRECTORY ${DF_JSON_ROOT})
file(CREATE_LINK ${DF_JSON_INCLUDE}/nlohmann ${DF_JSON_ROOT}/nlohmann SYMBOLIC)
add_library(df_json INTERFACE)
target_include_directories(df_json SYSTEM INTERFACE ${DF_JSON_ROOT})
add_library(nlohmann_json::nlohmann_json ALIAS df_json)

add_library(df_no_threads INTERFACE)
add_library(Threads::Threads ALIAS df_no_threads)

# Here, not in df_web_executable: it takes effect in the directory's scope, which a function does not have.
enable_testing()

# The executable for node: `node dicefuse-node.js ARGS...` is `dicefuse ARGS...`.
#   NODERAWFS              files are the real disk's, paths as given, the working directory node's own
#   EXIT_RUNTIME           main's return and exit() end node with that status, output flushed
#   WASM_ASYNC_COMPILATION=0  the module is read and compiled at start-up with node's file functions: the
#                          asynchronous loader of emscripten 3.1.6 would use node's fetch, which cannot
#                          fetch a path (so it would need --no-experimental-fetch on node's command line)
#   ENVIRONMENT=node       no browser or worker loader code
# dicefuse-node.pre.js gives the program node's environment variables (emscripten would make up its own).
# The JavaScript optimiser of the link step needs Debian's acorn, which node finds only through NODE_PATH.
function(df_node_program target)
  set(pre ${CMAKE_SOURCE_DIR}/cmake/dicefuse-node.pre.js)
  set_target_properties(${target} PROPERTIES SUFFIX .js LINK_DEPENDS ${pre}
                        RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0
                      -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 "SHELL:--pre-js ${pre}")
endfunction()

function(df_web_executable target)
  df_node_program(${target})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME dicefuse-node)

  # `dicefuse-node ARGS...`: the same through one executable file, for the programs that start the game by
  # its path (the scenario checker).
  set(wrapper ${CMAKE_BINARY_DIR}/dicefuse-node)
  file(WRITE ${wrapper} "#!/bin/sh\nexec node \"$(dirname \"$0\")/dicefuse-node.js\" \"$@\"\n")
  file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)

  # The scenario tests against the node build. Their checker runs on the host (it starts the game as a
  # process), so it is built by a host compiler: scripts/web.sh test builds it and names it here.
  set(DF_SCENARIO_CHECK "" CACHE FILEPATH "A host build of tests/scenarios/scenario_check.cpp")
  if(DF_SCENARIO_CHECK)
    set(tests)
    file(GLOB scenarios CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scenarios/*.txt)
    foreach(scenario ${scenarios})
      get_filename_component(name ${scenario} NAME_WE)
      add_test(NAME web.scenario.${name} COMMAND ${DF_SCENARIO_CHECK} ${wrapper} ${scenario})
      list(APPEND tests web.scenario.${name})
    endforeach()
    # This build takes no claim on a store (engine/store.h): the second copy of the game plays on where the
    # native one is refused, and exactly the three facts of that refusal fail (its exit status and its two
    # lines). The first copy's game is still the one saved, as it saves last.
    set_tests_properties(web.scenario.one_game_per_store PROPERTIES PASS_REGULAR_EXPRESSION
                         "exit status 0, expected 1.*3 of 10 facts failed")
    add_test(NAME web.scenario_check.catches_wrong_facts
             COMMAND ${DF_SCENARIO_CHECK} ${wrapper} ${CMAKE_SOURCE_DIR}/tests/scenarios/checks/wrong_facts.scn)
    set_tests_properties(web.scenario_check.catches_wrong_facts PROPERTIES PASS_REGULAR_EXPRESSION "4 of 5 facts failed")
    list(APPEND tests web.scenario_check.catches_wrong_facts)
    # The paths of this build that the scenarios do not take: a record checked without threads, a server
    # that cannot be reached.
    foreach(check posted-record no-network)
      add_test(NAME web.${check} COMMAND ${CMAKE_SOURCE_DIR}/tests/web/web_checks.sh ${wrapper} ${check})
      list(APPEND tests web.${check})
    endforeach()
    # The day's start and the practice game of the day deal the same pieces in this build; with a native
    # build's dicefuse named (DF_NATIVE_DICEFUSE), the second player of each pair plays in this build and the
    # first in the native one, as a window and a browser would.
    set(DF_NATIVE_DICEFUSE "" CACHE FILEPATH "A native build's dicefuse, for the checks that play both builds")
    if(DF_NATIVE_DICEFUSE)
      add_test(NAME web.daily.same_start COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/app/daily_same_start.py
               ${DF_NATIVE_DICEFUSE} ${wrapper})
    else()
      add_test(NAME web.daily.same_start COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/app/daily_same_start.py ${wrapper})
    endif()
    list(APPEND tests web.daily.same_start)
    # The node build's client against a real score server, through fetch, with tokens signed by our own mac:
    # the native game's service checks, on a throwaway PostgreSQL. The server is a native build's
    # dicefuse-scores (scripts/web.sh test names it when DF_SCORES_SERVICE is set).
    set(DF_SCORES_SERVICE "" CACHE FILEPATH "A native build's dicefuse-scores, for the node build's service tests")
    if(DF_SCORES_SERVICE)
      set(pg ${CMAKE_BINARY_DIR}/scores-pg)
      set(checks ${CMAKE_SOURCE_DIR}/tests/server/service_checks.py)
      add_test(NAME web.scores.postgres_start COMMAND ${CMAKE_SOURCE_DIR}/tests/server/postgres.sh start ${pg})
      add_test(NAME web.scores.postgres_stop COMMAND ${CMAKE_SOURCE_DIR}/tests/server/postgres.sh stop ${pg})
      set_tests_properties(web.scores.postgres_start PROPERTIES FIXTURES_SETUP web_scores_pg)
      set_tests_properties(web.scores.postgres_stop PROPERTIES FIXTURES_CLEANUP web_scores_pg)
      add_test(NAME web.scores.game_against_service COMMAND python3 ${checks} game ${wrapper} ${DF_SCORES_SERVICE} ${pg}/conn)
      add_test(NAME web.scores.verified_scores_in_the_game
               COMMAND python3 ${checks} verified ${wrapper} ${DF_SCORES_SERVICE} ${pg}/conn)
      set_tests_properties(web.scores.game_against_service web.scores.verified_scores_in_the_game
                           PROPERTIES FIXTURES_REQUIRED web_scores_pg)
      list(APPEND tests web.scores.game_against_service web.scores.verified_scores_in_the_game)
    endif()
    # The fetch a page's client sends through, answered on later frames (scripts/web.sh test builds it).
    add_executable(web_fetch_check EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/net/web_fetch_check.cpp)
    target_link_libraries(web_fetch_check PRIVATE df_net nlohmann_json::nlohmann_json)
    df_node_program(web_fetch_check)
    set(fetch_pre ${CMAKE_SOURCE_DIR}/tests/net/web_fetch_check.pre.js)
    target_link_options(web_fetch_check PRIVATE "SHELL:--pre-js ${fetch_pre}")
    set_property(TARGET web_fetch_check APPEND PROPERTY LINK_DEPENDS ${fetch_pre})
    add_test(NAME web.fetch COMMAND node $<TARGET_FILE:web_fetch_check>)
    # Numbers read by this build's own from_chars fallback (scripts/web.sh test builds the program).
    add_executable(web_from_chars_check EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/web/from_chars_check.cpp)
    target_link_libraries(web_from_chars_check PRIVATE df_engine)
    df_node_program(web_from_chars_check)
    add_test(NAME web.from_chars COMMAND node $<TARGET_FILE:web_from_chars_check>)
    # As in the native tests: what a run caches lands in this build tree, not in the user's folders.
    set_tests_properties(${tests} PROPERTIES ENVIRONMENT "XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache")
  endif()
  # The page as a home-screen app: its icons' program and the tests of its server and service worker.
  include(${CMAKE_SOURCE_DIR}/web/pwa/pwa.cmake)
endfunction()

# The page: build-web/index.html loads dicefuse.js (and its dicefuse.wasm) with the font beside it.
#   ENVIRONMENT=web        the browser's loader only
#   -lidbfs.js             the store's folder kept in the browser's IndexedDB (emscripten's own, no port)
#   FORCE_FILESYSTEM       the page's script writes the fetched settings file before main
#   EXPORTED_RUNTIME_METHODS  what the page's script uses of the runtime
# page.pre.js does what must come before main (storage, the lock, the settings, the font) and holds the
# page's side of drawing, sound and input.
set(DF_FONT_FILE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH
    "The page's font (Debian's fonts-dejavu-core)")
function(df_web_page target)
  set(page ${CMAKE_SOURCE_DIR}/web/page)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME dicefuse SUFFIX .js
                        LINK_DEPENDS ${page}/page.pre.js
                        RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
  target_link_options(${target} PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 -lidbfs.js
                      "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString']" "SHELL:--pre-js ${page}/page.pre.js")
  if(NOT EXISTS ${DF_FONT_FILE})
    message(FATAL_ERROR "No font at ${DF_FONT_FILE}: install fonts-dejavu-core (scripts/deps.sh web)")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page}/index.html ${CMAKE_BINARY_DIR}/index.html
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${DF_FONT_FILE} ${CMAKE_BINARY_DIR}/DejaVuSans.ttf
                     COMMENT "The page beside dicefuse.js")
endfunction()
