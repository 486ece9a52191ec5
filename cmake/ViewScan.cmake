# The scan the view checks share: which files of the screens and the settings match a pattern.

# Sets `out` to the files under `dir`/screens and `dir`/settings (paths relative to `dir`) whose
# text matches any of the regular expressions given after `out`.
function(find_in_views dir out)
  set(found "")
  file(GLOB_RECURSE sources "${dir}/screens/*.h" "${dir}/screens/*.cpp" "${dir}/settings/*.h"
       "${dir}/settings/*.cpp")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown "${dir}" "${source}")
    file(READ "${source}" text)
    foreach(pattern IN LISTS ARGN)
      if(text MATCHES "${pattern}")
        list(APPEND found "${shown}")
        break()
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Fails with the message given after `found` (its pieces joined) and the files in `found`, one a
# line, when there are any.
function(refuse_files found)
  if(found)
    string(JOIN "" message ${ARGN})
    list(JOIN found "\n  " shown)
    message(FATAL_ERROR "${message}:\n  ${shown}\n")
  endif()
endfunction()
