# Fails when a screen or a settings view empties a layout by hand (a `takeAt(` loop) instead of
# syncing its children by key with KeyedRows or updating a known child in place: a hand loop
# rebuilds every row, so focus, scroll position and open parts are lost on each update.
#   cmake -DAPP_DIR=<app folder> -P CheckKeyedLists.cmake
#   cmake -DSELF_TEST=ON -DWORK_DIR=<scratch folder> -P CheckKeyedLists.cmake
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/ViewScan.cmake")

# Sets `out` to the files under `dir`/screens and `dir`/settings that call takeAt( .
function(find_hand_loops dir out)
  find_in_views("${dir}" found "takeAt[ \t\r\n]*\\(")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

if(SELF_TEST)
  # Planted hand loops in both folders must fail the check; KeyedRows and the kit must pass.
  set(tree "${WORK_DIR}/keyed-lists-self-test")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/screens/a/Bad.cpp"
       "void Bad::fill() {\n    while (QLayoutItem* item = m_rows->takeAt(0)) {\n        delete item;\n    }\n}\n")
  file(WRITE "${tree}/settings/sections/AlsoBad.cpp"
       "void AlsoBad::fill() { delete m_rows->takeAt (m_rows->count() - 1)->widget(); }\n")
  file(WRITE "${tree}/screens/a/Good.cpp"
       "void Good::fill() {\n    m_rows.sync(keys, [&](const QString& key) { return new Row(key); });\n}\n")
  file(WRITE "${tree}/ui/Kit.cpp" "void Kit::clear() { while (auto* item = layout->takeAt(0)) delete item; }\n")
  find_hand_loops("${tree}" found)
  file(REMOVE_RECURSE "${tree}")
  list(SORT found)
  if(NOT found STREQUAL "screens/a/Bad.cpp;settings/sections/AlsoBad.cpp")
    message(FATAL_ERROR "The keyed-lists check found [${found}] instead of the two planted loops")
  endif()
  return()
endif()

find_hand_loops("${APP_DIR}" found)
refuse_files("${found}" "Views that empty a layout by hand (takeAt) instead of syncing it with KeyedRows or "
                        "updating the child in place")
