# The clock's display builds come from one list, STN_PROFILES in the top CMakeLists.txt; nothing
# else names them by hand. A name NAME there is the program stnclock-NAME, drawn with the table
# NameProfile (the name with its first letter in capitals) that clock/profiles/NAME.cpp defines.
# From the list this writes what the rest of the tree reads it from:
#   STN_CLOCK_PROGRAMS                the programs, for targets, tests and the package;
#   headers/stn_display_builds/...    clock/display_builds.h: the tables' declarations and the
#                                     list in C++ (link stn_display_builds);
#   bin/clock-builds.txt              one name a line, for the scripts, which take bin/;
#   stn_english_list()                the programs as a sentence's list, for the texts.

foreach(profile ${STN_PROFILES})
  if(NOT profile MATCHES "^[a-z][a-z0-9]*$")
    message(FATAL_ERROR "STN_PROFILES: \"${profile}\" is no build name; a name is lower-case "
                        "letters and digits, starting with a letter, as in vga or herc")
  endif()
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/clock/profiles/${profile}.cpp)
    message(FATAL_ERROR "STN_PROFILES names ${profile}, but there is no "
                        "clock/profiles/${profile}.cpp; see clock/README.md, "
                        "\"Adding a display build\"")
  endif()
endforeach()
list(TRANSFORM STN_PROFILES PREPEND stnclock- OUTPUT_VARIABLE STN_CLOCK_PROGRAMS)

# The name of the table that build `profile` is drawn with: herc gives HercProfile.
function(stn_profile_table out profile)
  string(SUBSTRING ${profile} 0 1 first)
  string(TOUPPER ${first} first)
  string(SUBSTRING ${profile} 1 -1 rest)
  set(${out} ${first}${rest}Profile PARENT_SCOPE)
endfunction()

# Joins the items as "a, b and c", broken into lines of at most `width` characters, with `used`
# characters already on the first line and `after` more to follow on the last.
function(stn_english_list out used after width)
  list(LENGTH ARGN count)
  set(words)
  set(index 0)
  foreach(item ${ARGN})
    math(EXPR index "${index} + 1")
    math(EXPR before_last "${count} - 1")
    if(index LESS before_last)
      list(APPEND words "${item},")
    elseif(index EQUAL before_last)
      list(APPEND words "${item}" and)
    else()
      list(APPEND words "${item}")
    endif()
  endforeach()
  list(LENGTH words word_count)
  set(text "")
  set(column ${used})
  set(index 0)
  foreach(word ${words})
    math(EXPR index "${index} + 1")
    string(LENGTH "${word}" length)
    math(EXPR end "${column} + 1 + ${length}")
    if(index EQUAL word_count)
      math(EXPR end "${end} + ${after}")
    endif()
    if(text STREQUAL "")
      set(text "${word}")
      math(EXPR column "${column} + ${length}")
    elseif(end GREATER width)
      string(APPEND text "\n${word}")
      set(column ${length})
    else()
      string(APPEND text " ${word}")
      math(EXPR column "${column} + 1 + ${length}")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(stn_profile_declarations "")
set(stn_profile_names)
set(stn_profile_builds)
foreach(profile ${STN_PROFILES})
  stn_profile_table(table ${profile})
  string(APPEND stn_profile_declarations "extern const DisplayProfile ${table};\n")
  list(APPEND stn_profile_names "\"${profile}\"")
  list(APPEND stn_profile_builds "DisplayBuild{\"${profile}\", &${table}}")
endforeach()
list(JOIN stn_profile_names ", " stn_profile_names)
list(JOIN stn_profile_builds ",\n    " stn_profile_builds)
add_library(stn_display_builds INTERFACE)
set(stn_display_builds_dir ${PROJECT_BINARY_DIR}/headers/stn_display_builds/public)
configure_file(${PROJECT_SOURCE_DIR}/clock/display_builds.h.in
               ${stn_display_builds_dir}/clock/display_builds.h @ONLY)
target_include_directories(stn_display_builds INTERFACE ${stn_display_builds_dir})

list(JOIN STN_PROFILES "\n" stn_profile_lines)
file(CONFIGURE OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/clock-builds.txt
     CONTENT "${stn_profile_lines}\n" @ONLY)
