# The page as a home-screen app (web/pwa/): the program that draws its icons for web/pwa/build.js, and the
# tests of what build.js writes, of the page's server and of its service worker. Included by
# df_web_executable (cmake/web.cmake), where the game's libraries exist.
add_executable(dicefuse_web_icon EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/web/pwa/icon.cpp)
target_link_libraries(dicefuse_web_icon PRIVATE df_scenes)
df_node_program(dicefuse_web_icon)
set_target_properties(dicefuse_web_icon PROPERTIES OUTPUT_NAME dicefuse-web-icon)

add_test(NAME web.pwa.build COMMAND node ${CMAKE_SOURCE_DIR}/tests/pwa/build_test.js)
add_test(NAME web.pwa.serve COMMAND node ${CMAKE_SOURCE_DIR}/tests/pwa/serve_test.js)
add_test(NAME web.pwa.offline COMMAND node ${CMAKE_SOURCE_DIR}/tests/pwa/offline_test.js)
# Chromium drives the last; without one (77) it is skipped, not passed. None waits on the clock: the
# timeouts only end a run that hangs.
set_tests_properties(web.pwa.offline PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
set_tests_properties(web.pwa.serve PROPERTIES TIMEOUT 60)
