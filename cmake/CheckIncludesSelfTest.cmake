# Proves that CheckIncludes.cmake catches each kind of wrong include: a copy of the app's sources
# must pass, and the same copy with one planted file must fail, naming that file.
#   cmake -DAPP_DIR=<app folder> -DWORK_DIR=<scratch folder> -P CheckIncludesSelfTest.cmake
cmake_minimum_required(VERSION 3.25)

set(check "${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake")
set(copy "${WORK_DIR}/app")
file(REMOVE_RECURSE "${WORK_DIR}")
file(COPY "${APP_DIR}/" DESTINATION "${copy}" FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp")

function(run_check result output)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DAPP_DIR=${copy} -P "${check}" RESULT_VARIABLE code
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "The copy of the tree fails the check:\n${out}")
endif()

# Each case: the planted file (relative to the app folder) | the line planted in it.
set(cases
  "ui/Planted.cpp|#include \"state/AppState.h\""
  "ui/Planted.h|#include \"api/ApiResult.h\""
  "theme/Planted.cpp|#include \"ui/Fonts.h\""
  "screens/topbar/Planted.cpp|#include \"screens/work/WorkScreen.h\""
  "screens/cards/Planted.cpp|#include \"screens/conversation/ChatView.h\""
  "screens/sidebar/Planted.cpp|#include \"settings/SettingsWindow.h\""
  "settings/Planted.cpp|#include \"screens/sidebar/LeftPanel.h\""
  "settings/Planted.cpp|#include \"services/Speech.h\""
  "settings/Planted.cpp|#include \"screens/Router.h\""
  "screens/sidebar/Planted.cpp|#include \"screens/Router.h\""
  "screens/conversation/Planted.h|#include \"../Router.h\""
  "screens/life/Planted.cpp|#include \"screens/Router.h\""
  "screens/sidebar/Planted.cpp|#include \"api/KeltoApi.h\""
  "screens/dashboards/Planted.cpp|#include \"api/Endpoints.h\""
  "main/Planted.cpp|#include \"api/KeltoApi.h\""
  "ui/Planted.cpp|#include \"../state/AppState.h\""
  "screens/topbar/Planted.cpp|#include \"../sidebar/LeftPanel.h\""
  "screens/cards/Planted.cpp|#include \"../../api/KeltoApi.h\""
  "screens/Planted.cpp|#include <api/KeltoApi.h>"
  "models/Planted.cpp|#include \"state/AppState.h\""
  "api/Planted.cpp|#include \"services/Speech.h\""
  "services/Planted.cpp|#include \"state/AppState.h\""
  "base/Planted.cpp|#include \"models/Thread.h\""
  "state/Planted.cpp|#include \"ui/Fonts.h\""
  "models/Planted.h|#include <QWidget>"
  "newroom/Planted.cpp|#include \"base/Json.h\"")

set(missed "")
foreach(case IN LISTS cases)
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} planted)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${case}" ${start} -1 line)
  file(WRITE "${copy}/${planted}" "${line}\n")
  run_check(code out)
  file(REMOVE "${copy}/${planted}")
  string(FIND "${out}" "  ${planted} " named)
  if(code EQUAL 0 OR named EQUAL -1)
    string(APPEND missed "  ${planted}: ${line}\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${copy}/newroom")

# Includes the rules allow must still pass.
set(allowed
  "screens/sidebar/Planted.cpp|#include \"screens/Opener.h\""
  "screens/shell/Planted.cpp|#include \"screens/Router.h\""
  "screens/sidebar/Planted.cpp|#include \"screens/cards/CardView.h\""
  "screens/sidebar/Planted.cpp|#include \"LeftPanel.h\""
  "screens/sidebar/Planted.cpp|#include \"api/ApiResult.h\""
  "screens/shell/Planted.cpp|#include \"screens/work/WorkScreen.h\""
  "screens/Planted.cpp|#include \"settings/SettingsWindow.h\""
  "settings/Planted.cpp|#include \"../state/AppState.h\""
  "state/Planted.cpp|#include \"api/KeltoApi.h\"")
foreach(case IN LISTS allowed)
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} planted)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${case}" ${start} -1 line)
  file(WRITE "${copy}/${planted}" "${line}\n")
  run_check(code out)
  file(REMOVE "${copy}/${planted}")
  if(NOT code EQUAL 0)
    string(APPEND missed "  ${planted}: ${line} (allowed, but failed)\n${out}\n")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
if(missed)
  message(FATAL_ERROR "The include check let these through:\n${missed}")
endif()
