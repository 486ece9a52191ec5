# Fails when a source includes a header of a layer it must not depend on.
#   cmake -DAPP_DIR=<app folder> -P CheckIncludes.cmake
# Rules: the core (base api models state services platform) never includes views or Widgets;
# base includes nothing of the other core folders; models never include state; services reach the
# state only through their own interfaces; the view kit (ui) never includes state or api.
cmake_minimum_required(VERSION 3.25)

set(view_folders "main|theme|ui|screens|widgets|settings")
set(widget_headers "QWidget|QApplication|QDialog|QLabel|QLayout|QBoxLayout|QVBoxLayout|QHBoxLayout|QAbstractButton|QPushButton|QStackedWidget|QScrollArea|QLineEdit|QTextEdit|QtWidgets")
set(rules
  "base|(api|models|state|services|${view_folders})/"
  "api|(state|services|${view_folders})/"
  "models|(state|services|${view_folders})/"
  "state|(${view_folders})/"
  "services|(state|${view_folders})/"
  "platform|(state|services|${view_folders})/"
  "ui|(state|api|services|screens|settings)/")

set(failures "")
foreach(rule IN LISTS rules)
  string(FIND "${rule}" "|" bar)
  string(SUBSTRING "${rule}" 0 ${bar} folder)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${rule}" ${start} -1 forbidden)
  file(GLOB_RECURSE sources "${APP_DIR}/${folder}/*.h" "${APP_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" header "${line}")
      set(wrong FALSE)
      if(header MATCHES "^(${forbidden})")
        set(wrong TRUE)
      endif()
      if(NOT folder STREQUAL "ui" AND header MATCHES "^(${widget_headers})$")
        set(wrong TRUE)
      endif()
      if(wrong)
        file(RELATIVE_PATH shown "${APP_DIR}" "${source}")
        string(APPEND failures "  ${shown} includes ${header}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes that point the wrong way:\n${failures}")
endif()
