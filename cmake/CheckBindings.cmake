# Fails when a view connects to the state's change signal itself instead of following it through
# ViewBinding (which coalesces refreshes and holds them while the view is hidden). The binding and
# the root view (main/) are the only places that connect to it. Likewise a view follows the theme
# only through ui::followTheme: only the theme and the kit (ui/) connect to its change signal.
# And the screens and settings show their texts in the kit's ui::PlainLabel, never in a QLabel of
# their own: a QLabel reads a text that looks like markup as markup (a picture naming a local
# file, a link), and a service text must show as written; the kit's label is plain unless the
# view asks for rich text.
#   cmake -DAPP_DIR=<app folder> -P CheckBindings.cmake
#   cmake -DSELF_TEST=ON -DWORK_DIR=<scratch folder> -P CheckBindings.cmake
cmake_minimum_required(VERSION 3.25)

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
  set(found "")
  file(GLOB_RECURSE sources "${dir}/screens/*.h" "${dir}/screens/*.cpp" "${dir}/settings/*.h"
       "${dir}/settings/*.cpp")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown "${dir}" "${source}")
    file(READ "${source}" text)
    if(text MATCHES "new[ \t\r\n]+QLabel[ \t\r\n]*[(;{),]" OR text MATCHES "public[ \t\r\n]+QLabel[ \t\r\n]*[{,]")
      list(APPEND found "${shown}")
    endif()
  endforeach()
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
  find_direct_connections("${tree}" found)
  find_bare_labels("${tree}" labels)
  file(REMOVE_RECURSE "${tree}")
  list(SORT found)
  if(NOT found STREQUAL "screens/b/Bad.cpp;screens/c/ThemeBad.cpp;settings/AlsoBad.cpp")
    message(FATAL_ERROR "The binding check found [${found}] instead of the three planted connections")
  endif()
  list(SORT labels)
  if(NOT labels STREQUAL "screens/d/LabelBad.cpp;screens/d/LabelDerived.h;settings/blocks/LabelAlsoBad.cpp")
    message(FATAL_ERROR "The label check found [${labels}] instead of the three planted labels")
  endif()
  return()
endif()

find_direct_connections("${APP_DIR}" found)
if(found)
  list(JOIN found "\n  " shown)
  message(FATAL_ERROR "Views that connect to AppState::changed instead of using ViewBinding, or to "
                      "KeltoThemeX::changed instead of using ui::followTheme:\n  ${shown}\n")
endif()
find_bare_labels("${APP_DIR}" labels)
if(labels)
  list(JOIN labels "\n  " shown)
  message(FATAL_ERROR "Views that make a QLabel (or derive from one) instead of using the kit's "
                      "ui::PlainLabel:\n  ${shown}\n")
endif()
