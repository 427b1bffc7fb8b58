# Each library shows other targets only its public headers. Its headers are reached through
# folders of links in the build, one for the public and one for the private headers of each
# library, and those folders are its only include paths; so a target reaches only the public
# headers of the libraries it links, and an include that runs against the one-way order of the
# libraries fails to build.
#
#   stn_headers(<target> [PUBLIC <header>...] [PRIVATE <header>...])
#
# Headers are named relative to the current source folder; code includes them by their path from
# the top of the tree, as "platform/console/console.h".
function(stn_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE")
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  get_target_property(type ${target} TYPE)
  foreach(scope PUBLIC PRIVATE)
    string(TOLOWER ${scope} kind)
    set(root ${PROJECT_BINARY_DIR}/headers/${target}/${kind})
    # Made afresh, so a header taken off the list is no longer reachable.
    file(REMOVE_RECURSE ${root})
    foreach(header ${arg_${scope}})
      get_filename_component(parent ${root}/${folder}/${header} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${folder}/${header} SYMBOLIC)
    endforeach()
    if(NOT arg_${scope})
      continue()
    endif()
    if(type STREQUAL INTERFACE_LIBRARY)
      target_include_directories(${target} INTERFACE ${root})
    else()
      target_include_directories(${target} ${scope} ${root})
    endif()
  endforeach()
endfunction()

# Lets `target` (a fake or a tool beside `owner`, in its folder) include the private headers of
# `owner`.
function(stn_private_headers_of target owner)
  target_include_directories(${target} PRIVATE ${PROJECT_BINARY_DIR}/headers/${owner}/private)
endfunction()
