# Fails when a view connects to the state's change signal itself instead of following it through
# ViewBinding (which coalesces refreshes and holds them while the view is hidden). The binding and
# the root view (main/) are the only places that connect to it. Likewise a view follows the theme
# only through ui::followTheme: only the theme and the kit (ui/) connect to its change signal.
# And the screens and settings show their texts in the kit's ui::PlainLabel, never in a QLabel of
# their own: a QLabel reads a text that looks like markup as markup (a picture naming a local
# file, a link), and a service text must show as written; the kit's label is plain unless the
# view asks for rich text. Their tool buttons come from the kit's IconButton too, so that every one
# has the same flat look, cursor and theme-following icon.
#   cmake -DAPP_DIR=<app folder> -P CheckBindings.cmake
#   cmake -DSELF_TEST=ON -DWORK_DIR=<scratch folder> -P CheckBindings.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/ViewScan.cmake")

# Sets `out` to the files under `dir` that connect to AppState::changed outside the allowed places.
function(find_direct_connections dir out)
  set(found "")
  file(GLOB_RECURSE sources "${dir}/*.h" "${dir}/*.cpp")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown "${dir}" "${source}")
    if(shown MATCHES "^main/" OR shown MATCHES "^ui/ViewBinding\\.(h|cpp)$")
      continue()
    endif()
    file(READ "${source}" text)
    # A connect call whose arguments, up to the end of the statement, name the signal.
    if(text MATCHES "connect[ \t\r\n]*\\([^;]*&[ \t\r\n]*AppState::changed")
      list(APPEND found "${shown}")
    elseif(NOT shown MATCHES "^(theme|ui)/" AND text MATCHES "connect[ \t\r\n]*\\([^;]*&[ \t\r\n]*KeltoThemeX::changed")
      list(APPEND found "${shown}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Sets `out` to the files of the screens and settings that make or derive from a QLabel.
function(find_bare_labels dir out)
  find_in_views("${dir}" found "new[ \t\r\n]+QLabel[ \t\r\n]*[(;{),]" "public[ \t\r\n]+QLabel[ \t\r\n]*[{,]")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Sets `out` to the files of the screens and settings that make a QToolButton of their own.
function(find_bare_tool_buttons dir out)
  find_in_views("${dir}" found "new[ \t\r\n]+QToolButton[ \t\r\n]*[(;{),]")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

if(SELF_TEST)
  # A planted direct connection must fail the check; a binding and the root view must pass.
  set(tree "${WORK_DIR}/bindings-self-test")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/screens/a/Good.cpp"
       "void Good::make() {\n    binding->followChanges(&state, &AppState::changed, AppState::Change::work);\n}\n")
  file(WRITE "${tree}/main/Root.cpp" "void Root::make() { connect(m_state, &AppState::changed, this, f); }\n")
  file(WRITE "${tree}/screens/b/Bad.cpp"
       "void Bad::make() {\n    connect(&state,\n            &AppState::changed, this, [this] { refresh(); });\n}\n")
  file(WRITE "${tree}/settings/AlsoBad.cpp"
       "void AlsoBad::make() { QObject::connect(state, &AppState::changed, this, &AlsoBad::refresh); }\n")
  file(WRITE "${tree}/screens/c/ThemeBad.cpp"
       "void ThemeBad::make() {\n    connect(KeltoThemeX::instance(), &KeltoThemeX::changed, this,\n            [this] { update(); });\n}\n")
  file(WRITE "${tree}/screens/c/ThemeGood.cpp" "void ThemeGood::make() { ui::followTheme(this); }\n")
  file(WRITE "${tree}/ui/Kit.cpp"
       "void Kit::make() { connect(KeltoThemeX::instance(), &KeltoThemeX::changed, this, f); }\n")
  # Labels: a bare one made in a screen or in the settings, or a class derived from QLabel, must
  # fail; the kit's label, a pointer to a QLabel and the kit making its own must pass.
  file(WRITE "${tree}/screens/d/LabelBad.cpp"
       "void LabelBad::make() {\n    auto* name = new QLabel(m_person.name, this);\n}\n")
  file(WRITE "${tree}/settings/blocks/LabelAlsoBad.cpp"
       "Row::Row()\n    : m_title(new\n              QLabel) {}\n")
  file(WRITE "${tree}/screens/d/LabelDerived.h" "class Title : public QLabel {\n};\n")
  file(WRITE "${tree}/screens/d/LabelGood.cpp"
       "void LabelGood::make() {\n    QLabel* name = new ui::PlainLabel(m_person.name, this);\n"
       "    connect(name, &QLabel::linkActivated, this, f);\n}\n")
  file(WRITE "${tree}/ui/LabelKit.cpp" "void Kit::make() { auto* label = new QLabel(this); }\n")
  # Tool buttons: one made by hand in a screen or in the settings must fail; the kit's button and
  # the kit making its own must pass.
  file(WRITE "${tree}/screens/e/ButtonBad.cpp" "void ButtonBad::make() {\n    auto* more = new QToolButton(card);\n}\n")
  file(WRITE "${tree}/settings/ButtonAlsoBad.cpp" "Dialog::Dialog()\n    : m_camera(new QToolButton) {}\n")
  file(WRITE "${tree}/screens/e/ButtonGood.cpp"
       "void ButtonGood::make() {\n    QToolButton* more = new IconButton(name, tip, {}, this);\n}\n")
  file(WRITE "${tree}/ui/ButtonKit.cpp" "IconButton* Kit::make() { return new QToolButton(this); }\n")
  find_direct_connections("${tree}" found)
  find_bare_labels("${tree}" labels)
  find_bare_tool_buttons("${tree}" buttons)
  file(REMOVE_RECURSE "${tree}")
  list(SORT found)
  if(NOT found STREQUAL "screens/b/Bad.cpp;screens/c/ThemeBad.cpp;settings/AlsoBad.cpp")
    message(FATAL_ERROR "The binding check found [${found}] instead of the three planted connections")
  endif()
  list(SORT labels)
  if(NOT labels STREQUAL "screens/d/LabelBad.cpp;screens/d/LabelDerived.h;settings/blocks/LabelAlsoBad.cpp")
    message(FATAL_ERROR "The label check found [${labels}] instead of the three planted labels")
  endif()
  list(SORT buttons)
  if(NOT buttons STREQUAL "screens/e/ButtonBad.cpp;settings/ButtonAlsoBad.cpp")
    message(FATAL_ERROR "The tool-button check found [${buttons}] instead of the two planted buttons")
  endif()
  return()
endif()

find_direct_connections("${APP_DIR}" found)
refuse_files("${found}" "Views that connect to AppState::changed instead of using ViewBinding, or to "
                        "KeltoThemeX::changed instead of using ui::followTheme")
find_bare_labels("${APP_DIR}" labels)
refuse_files("${labels}" "Views that make a QLabel (or derive from one) instead of using the kit's ui::PlainLabel")
find_bare_tool_buttons("${APP_DIR}" buttons)
refuse_files("${buttons}" "Views that make a QToolButton of their own instead of using the kit's IconButton")
